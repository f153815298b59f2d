// Ids of the launcher's string table (resources/strings_*.rc), named by use.
// Every id exists in the five UI languages (1033, 1031, 1034, 1036 and
// Japanese 17). The comments give the printf arguments in order; texts
// without arguments may still be passed through the formatter.
#pragma once

namespace string_ids {

// Application title and start-up messages
// %s = master product name; window and message-box caption.
inline constexpr unsigned kStrAppTitle = 1;
inline constexpr unsigned kStrResourceMissing = 2; // %s = resource name
inline constexpr unsigned kStrOsNotSupported = 10; // %s = running system, %s = minimum system
inline constexpr unsigned kStrDirect2DMissingDetail = 66;

// Message boxes of the exit codes
inline constexpr unsigned kStrInstallerCorrupted = 6;     // code 1
inline constexpr unsigned kStrIncompatibleWindows = 25;   // code 4
inline constexpr unsigned kStrDirect2DNotFound = 67;      // code 5
inline constexpr unsigned kStrAlreadyRunning = 27;        // code 6
inline constexpr unsigned kStrNoAdminRights = 18;         // code 7
inline constexpr unsigned kStrOtherVersionInstalled = 24; // code 8 (installer result 1638)
inline constexpr unsigned kStrMsiFileNotFound = 60;       // code 9
inline constexpr unsigned kStr64BitOn32Bit = 64;          // code 10
inline constexpr unsigned kStrDiskFull = 1130;            // code 11
inline constexpr unsigned kStrEmptyPackageCode = 1146;    // code 13
inline constexpr unsigned kStrForbiddenByPolicy = 26;     // code 1625
inline constexpr unsigned kStrPlatformNotSupported = 63;  // code 1633

// Language names, in the language of the table
inline constexpr unsigned kStrLanguageEnglish = 50;
inline constexpr unsigned kStrLanguageGerman = 51;
inline constexpr unsigned kStrLanguageSpanish = 52;
inline constexpr unsigned kStrLanguageJapanese = 53;
inline constexpr unsigned kStrLanguageFrench = 65;

// Wizard buttons
inline constexpr unsigned kStrButtonNext = 54;
inline constexpr unsigned kStrButtonFinish = 55;
inline constexpr unsigned kStrButtonBack = 56;
inline constexpr unsigned kStrButtonCancel = 57;

// Welcome page
// Ends with a blank; the product name follows on its own line.
inline constexpr unsigned kStrWelcomeHeading = 150;
// New install, any minimum system (formatted with the product name, which it does not use).
inline constexpr unsigned kStrWelcomeDefault = 35;
inline constexpr unsigned kStrWelcomeWinXpSp3 = 1042; // %s = product name; minimum 5.1 SP3
inline constexpr unsigned kStrWelcomeVista = 1043;    // %s = product name; minimum 6.0
// %s = product name; minimum 6.1 without service pack.
inline constexpr unsigned kStrWelcomeWin7 = 1044;
inline constexpr unsigned kStrWelcomeWin7Sp1 = 1324; // %s = product name; minimum 6.1 SP1
inline constexpr unsigned kStrWelcomeUninstall = 36;
inline constexpr unsigned kStrWelcomeModify = 37;
inline constexpr unsigned kStrWelcomeRepair = 38;
inline constexpr unsigned kStrWelcomeNotice = 1045; // legal notice line

// Unpack page
inline constexpr unsigned kStrPreparingInstallers = 4;   // also the title of the backup page
inline constexpr unsigned kStrUnpackDescriptionOne = 3;  // %s = wizard title; one package
inline constexpr unsigned kStrUnpackDescriptionMany = 7; // %s = wizard title; several packages
inline constexpr unsigned kStrReadingPackage = 5;        // %s = product name; status line

// Sub-packages page
inline constexpr unsigned kStrSubPackagesTitle = 1041;
inline constexpr unsigned kStrSubPackagesInstall = 39;
inline constexpr unsigned kStrSubPackagesUninstall = 40;
inline constexpr unsigned kStrSubPackagesRepair = 41;
inline constexpr unsigned kStrSubPackagesModify = 42;

// Finish page
inline constexpr unsigned kStrFinishTitleSucceeded = 28;
inline constexpr unsigned kStrFinishTitleAborted = 29;
inline constexpr unsigned kStrFinishInstalled = 30;          // %s = product name
inline constexpr unsigned kStrFinishInstallInterrupted = 31; // %s = product name
inline constexpr unsigned kStrFinishNotModifiedInstallLater = 32;
inline constexpr unsigned kStrFinishClickFinish = 33;
inline constexpr unsigned kStrFinishUninstalled = 43;          // %s = product name
inline constexpr unsigned kStrFinishRepaired = 44;             // %s = product name
inline constexpr unsigned kStrFinishModified = 45;             // %s = product name
inline constexpr unsigned kStrFinishUninstallInterrupted = 46; // %s = product name
// Formatted with the product name, which it does not use.
inline constexpr unsigned kStrFinishModifyInterrupted = 47;
inline constexpr unsigned kStrFinishRepairInterrupted = 48; // %s = product name
// Formatted with the product name, which it does not use.
inline constexpr unsigned kStrFinishNotModified = 1046;

// Products installed by another installer
inline constexpr unsigned kStrForeignInstallMain = 1047; // %s = product name
// Formatted with the product name, which it does not use.
inline constexpr unsigned kStrForeignSubPackagesOnly = 1141;
inline constexpr unsigned kStrForeignSubPackagesRemove = 1140; // check-box text

// Console help: title, commands, options (\n, \t lay out the wrapped text; %s = file name)
inline constexpr unsigned kStrHelpTitle = 1068;            // after "<file name> - "
inline constexpr unsigned kStrHelpCommandHelp = 1062;      // /h
inline constexpr unsigned kStrHelpCommandInstall = 1063;   // plain install
inline constexpr unsigned kStrHelpCommandRepair = 1065;    // /f
inline constexpr unsigned kStrHelpCommandUninstall = 1066; // /x
inline constexpr unsigned kStrHelpCommandAdmin = 1064;     // /a
inline constexpr unsigned kStrHelpCommandUnpack = 1067;    // /u
inline constexpr unsigned kStrHelpOptions = 1069;          // heading of the option list
// Lang=; %s = launcher file name (English language names are the values that always work).
inline constexpr unsigned kStrHelpLang = 1049;
inline constexpr unsigned kStrHelpQuiet = 1051;          // /q
inline constexpr unsigned kStrHelpLog = 1053;            // /L
inline constexpr unsigned kStrHelpMif = 1055;            // /m
inline constexpr unsigned kStrHelpSubPackages = 1057;    // SubPackages=
inline constexpr unsigned kStrHelpTransforms = 1059;     // TRANSFORMS=
inline constexpr unsigned kStrHelpProperty = 1061;       // PROPERTY=value
inline constexpr unsigned kStrHelpWordNamePart = 1070;   // placeholder in SubPackages=
inline constexpr unsigned kStrHelpWordLanguage = 1071;   // placeholder in lang=
inline constexpr unsigned kStrHelpWordTransforms = 1072; // placeholder in TRANSFORMS=
inline constexpr unsigned kStrHelpWordProperty = 1073;   // placeholder before =
inline constexpr unsigned kStrHelpWordValue = 1074;      // placeholder after =
inline constexpr unsigned kStrHelpWordLogFile = 1075;    // placeholder after /L
inline constexpr unsigned kStrHelpWordMifFile = 1076;    // placeholder after /m

// Console: command-line properties
inline constexpr unsigned kStrUnknownProperty = 1277;   // %s = property name
inline constexpr unsigned kStrPortMustBeNumeric = 1310; // %s = property name
inline constexpr unsigned kStrMifNotSupported = 1400;   // console error for /m <file>

// Console help: server properties (placeholder / description pairs, then group headings)
inline constexpr unsigned kStrHelpProperties = 1262;   // heading of the property groups
inline constexpr unsigned kStrPropEnabledValue = 1240; // placeholder of *_Enabled
inline constexpr unsigned kStrPropEnabledDescription = 1241;
inline constexpr unsigned kStrPropHostValue = 1242; // placeholder of *_WebServer_Host
inline constexpr unsigned kStrPropHostDescription = 1243;
inline constexpr unsigned kStrPropPortValue = 1244; // placeholder of *_WebServer_Port
inline constexpr unsigned kStrPropPortDescription = 1245;
inline constexpr unsigned kStrPropSslHostValue = 1246; // placeholder of *_SSLWebServer_Host
inline constexpr unsigned kStrPropSslHostDescription = 1247;
inline constexpr unsigned kStrPropSslPortValue = 1248; // placeholder of *_SSLWebServer_Port
inline constexpr unsigned kStrPropSslPortDescription = 1249;
// Placeholder of *_SSLWebServer_Certificate.
inline constexpr unsigned kStrPropCertificateValue = 1250;
inline constexpr unsigned kStrPropCertificateDescription = 1251;
// Placeholder of *_SSLWebServer_PrivateKey.
inline constexpr unsigned kStrPropPrivateKeyValue = 1252;
inline constexpr unsigned kStrPropPrivateKeyDescription = 1253;
inline constexpr unsigned kStrPropDisplayNameValue = 1254; // placeholder of *_Service_DisplayName
inline constexpr unsigned kStrPropDisplayNameDescription = 1255;
// Placeholder of *_Service_StartType (the values themselves).
inline constexpr unsigned kStrPropStartTypeValue = 1256;
inline constexpr unsigned kStrPropStartTypeDescription = 1257;
inline constexpr unsigned kStrPropUsernameValue = 1258; // placeholder of *_Service_Username
inline constexpr unsigned kStrPropUsernameDescription = 1259;
inline constexpr unsigned kStrPropPasswordValue = 1260; // placeholder of *_Service_Password
inline constexpr unsigned kStrPropPasswordDescription = 1261;

// Console help: property group headings
inline constexpr unsigned kStrGroupStrandelWebWeb = 1263;      // SNWeb_ web servers
inline constexpr unsigned kStrGroupStrandelWebService = 1264;  // SNWeb_ service
inline constexpr unsigned kStrGroupStrandelWeb = 1265;         // SN_ web servers
inline constexpr unsigned kStrGroupStrandelService = 1266;     // SN_ service
inline constexpr unsigned kStrGroupStrandelCertificate = 1276; // SN_ certificate and key
inline constexpr unsigned kStrGroupHalvernWeb = 1267;          // HV_ web server
inline constexpr unsigned kStrGroupHalvernService = 1268;      // HV_ service
inline constexpr unsigned kStrGroupCorvelleWeb = 1269;         // CRVL_ web servers
inline constexpr unsigned kStrGroupCorvelleService = 1270;     // CRVL_ service
inline constexpr unsigned kStrGroupCorvelleXbrlWeb = 1271;     // CRVLX_ web servers
inline constexpr unsigned kStrGroupCorvelleXbrlService = 1272; // CRVLX_ service
inline constexpr unsigned kStrGroupPellucorAdminWeb = 1273;    // PCSAdmin_ web servers
inline constexpr unsigned kStrGroupPellucorClientWeb = 1274;   // PCSClient_ web servers
inline constexpr unsigned kStrGroupPellucorCertificate = 1275; // PCS_ certificate and key
inline constexpr unsigned kStrGroupPellucorService = 1278;     // PCS_ service
inline constexpr unsigned kStrGroupMirrantWeb = 1325;          // MR_ web servers
inline constexpr unsigned kStrGroupMirrantService = 1326;      // MR_ service

// Service configuration page
// Also the title of the plain web-server dialog.
inline constexpr unsigned kStrServiceWebHeading = 1177;
// Also the title of the SSL web-server dialog.
inline constexpr unsigned kStrServiceSslHeading = 1178;
inline constexpr unsigned kStrServiceHeading = 1182;        // also the title of the service dialog
inline constexpr unsigned kStrServicePortNumber = 1180;     // summary: "<text>: <port>"
inline constexpr unsigned kStrServiceDisabled = 1191;       // summary of a switched-off web server
inline constexpr unsigned kStrServiceStartType = 1184;      // summary
inline constexpr unsigned kStrServiceLogonAccount = 1185;   // summary
inline constexpr unsigned kStrServiceLocalService = 1186;   // summary
inline constexpr unsigned kStrServiceLocalSystem = 1187;    // summary
inline constexpr unsigned kStrServiceNetworkService = 1188; // summary
inline constexpr unsigned kStrStartTypeAuto = 1217;         // summary and start-type list
inline constexpr unsigned kStrStartTypeDemand = 1218;       // summary and start-type list
inline constexpr unsigned kStrStartTypeAutoDelayed = 1219;  // summary and start-type list
inline constexpr unsigned kStrStartTypeDisabled = 1220;     // summary and start-type list
inline constexpr unsigned kStrServiceChangeService = 1172;  // service button
inline constexpr unsigned kStrServiceChangeWeb = 1174;      // web button
inline constexpr unsigned kStrServiceChangeSsl = 1176;      // SSL button

// Web-server dialog
inline constexpr unsigned kStrWebDialogInstruction = 1204; // plain mode
inline constexpr unsigned kStrSslDialogInstruction = 1205; // SSL mode
inline constexpr unsigned kStrWebDialogEnabled = 1280;     // check box
inline constexpr unsigned kStrWebDialogPort = 1281;
inline constexpr unsigned kStrWebDialogCertificate = 1282;
inline constexpr unsigned kStrWebDialogBrowseCertificate = 1283;
inline constexpr unsigned kStrWebDialogPrivateKey = 1284;
inline constexpr unsigned kStrWebDialogBrowsePrivateKey = 1285;
inline constexpr unsigned kStrWebDialogOk = 1286;
inline constexpr unsigned kStrWebDialogCancel = 1287;

// Service dialog
inline constexpr unsigned kStrServiceDialogInstruction = 1231;
inline constexpr unsigned kStrServiceDialogServiceName = 1290;
inline constexpr unsigned kStrServiceDialogDisplayName = 1291;
inline constexpr unsigned kStrServiceDialogStartType = 1292;
inline constexpr unsigned kStrServiceDialogLogonUser = 1293;
inline constexpr unsigned kStrServiceDialogLocalSystem = 1294;    // radio button
inline constexpr unsigned kStrServiceDialogLocalService = 1295;   // radio button
inline constexpr unsigned kStrServiceDialogNetworkService = 1296; // radio button
inline constexpr unsigned kStrServiceDialogOtherUser = 1297;      // radio button
inline constexpr unsigned kStrServiceDialogUserName = 1298;
inline constexpr unsigned kStrServiceDialogPassword = 1299;
inline constexpr unsigned kStrServiceDialogOk = 1300;
inline constexpr unsigned kStrServiceDialogCancel = 1301;
inline constexpr unsigned kStrServiceDialogUserNameTip = 1302;  // tool tip of the user-name field
inline constexpr unsigned kStrServiceDialogStartTypeTip = 1304; // tool tip of the start-type list

// Password dialog
inline constexpr unsigned kStrPasswordDialogTitle = 1315;
inline constexpr unsigned kStrPasswordDialogInstruction = 1314;
inline constexpr unsigned kStrPasswordDialogServiceName = 1311;
inline constexpr unsigned kStrPasswordDialogAccount = 1312;
inline constexpr unsigned kStrPasswordDialogPassword = 1313;

// Server product labels
inline constexpr unsigned kStrPellucorAdminLabel = 1308;  // tab caption
inline constexpr unsigned kStrPellucorClientLabel = 1309; // tab caption

// Cluster configuration page
inline constexpr unsigned kStrClusterTitle = 1341;
inline constexpr unsigned kStrClusterDescription = 1342;
inline constexpr unsigned kStrClusterStandAlone = 1335; // radio button
inline constexpr unsigned kStrClusterMaster = 1336;     // radio button
inline constexpr unsigned kStrClusterWorker = 1337;     // radio button
inline constexpr unsigned kStrClusterPortLabel = 1338;
inline constexpr unsigned kStrClusterStandAloneExplanation = 1334;
inline constexpr unsigned kStrClusterMasterExplanation = 1339;
inline constexpr unsigned kStrClusterWorkerExplanation = 1340;

// Data backup page
inline constexpr unsigned kStrBackupDescription = 1150;
inline constexpr unsigned kStrBackupCalculating = 1151;
inline constexpr unsigned kStrBackupSizeLabel = 1152;
inline constexpr unsigned kStrBackupAvailableLabel = 1153;
inline constexpr unsigned kStrBackupSkip = 1154;          // check box
inline constexpr unsigned kStrBackupResetDatabase = 1157; // check box
inline constexpr unsigned kStrBackupResetExplanation = 1159;
inline constexpr unsigned kStrBackupResetConfirm = 1164; // message box
inline constexpr unsigned kStrBackupSkipConfirm = 1165;  // message box

// Service configuration dialogs: messages
inline constexpr unsigned kStrServicePortInvalid = 1390;  // web-server dialog, port refused
inline constexpr unsigned kStrServiceDialogFailed = 1391; // a dialog could not be created

// Every id above, ascending.
// clang-format off
inline constexpr unsigned kAllStringIds[] = {
    1,    2,    3,    4,    5,    6,    7,    10,   18,   24,   25,   26,   27,   28,   29,   30,
    31,   32,   33,   35,   36,   37,   38,   39,   40,   41,   42,   43,   44,   45,   46,   47,
    48,   50,   51,   52,   53,   54,   55,   56,   57,   60,   63,   64,   65,   66,   67,   150,
    1041, 1042, 1043, 1044, 1045, 1046, 1047, 1049, 1051, 1053, 1055, 1057, 1059, 1061, 1062, 1063,
    1064, 1065, 1066, 1067, 1068, 1069, 1070, 1071, 1072, 1073, 1074, 1075, 1076, 1130, 1140, 1141,
    1146, 1150, 1151, 1152, 1153, 1154, 1157, 1159, 1164, 1165, 1172, 1174, 1176, 1177, 1178, 1180,
    1182, 1184, 1185, 1186, 1187, 1188, 1191, 1204, 1205, 1217, 1218, 1219, 1220, 1231, 1240, 1241,
    1242, 1243, 1244, 1245, 1246, 1247, 1248, 1249, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
    1258, 1259, 1260, 1261, 1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269, 1270, 1271, 1272, 1273,
    1274, 1275, 1276, 1277, 1278, 1280, 1281, 1282, 1283, 1284, 1285, 1286, 1287, 1290, 1291, 1292,
    1293, 1294, 1295, 1296, 1297, 1298, 1299, 1300, 1301, 1302, 1304, 1308, 1309, 1310, 1311, 1312,
    1313, 1314, 1315, 1324, 1325, 1326, 1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341, 1342,
    1390, 1391, 1400,
};
// clang-format on

} // namespace string_ids
