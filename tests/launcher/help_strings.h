// English help texts as the string tables could carry them, for tests that
// compose help output without resources. The texts are chosen so that the
// wrapping meets its cases: a substitution at a line end, "\n\t" lines,
// quoted phrases, a word that ends exactly at column 79.
#pragma once

#include "launcher/help_model.h"

#include <map>
#include <string>

namespace launcher::test {

// Ids map to the English texts. The map is a function-local static, built on the first call and
// then shared by every lookup through the returned reference.
inline const std::map<unsigned, std::wstring>& HelpStrings() {
    // Placeholder texts 1070 to 1076 become the angle-bracketed parts of the option syntaxes the
    // help model test expects: 1075 gives "/L[...] <log file>", and 1073 with 1074 give
    // "<PROPERTY>=<value>". Texts holding %s get the substitution WrapText is given, and "\n\t"
    // starts an example line indented four more columns. Entries 1250, 1252 and 1254 carry their
    // own quotes. The pairs 1242/1246 and 1244/1248 repeat a text under separate ids, which the
    // map keeps apart.
    static const std::map<unsigned, std::wstring> strings = {
        {1049, L"Selects the language of the user interface instead of the language of the "
               L"current user, for example:\n\t%s lang=German"},
        {1051, L"Sets the user interface: n none, b basic, r reduced, f full. A trailing + adds "
               L"the dialog at the end."},
        {1053, L"Writes a log file. The letters select the messages: i status, w warnings, e "
               L"errors, a actions, r action data, u user requests, c initial UI parameters, m "
               L"out of memory, o out of disk space, v verbose, x extra debug, * all but v and "
               L"x, + append, ! flush each line."},
        {1055, L"Writes a status file in MIF format."},
        {1057, L"Selects the sub-packages: all, none, or those whose product name contains one "
               L"of the given name parts."},
        {1059, L"Applies the listed transforms, separated by semicolons, to the master package."},
        {1061, L"Passes a public property to Windows Installer. Values with blanks must be "
               L"enclosed in double quotes, for example: INSTALLDIR=\"C:\\Program "
               L"Files\\Tarsyn\\Pellucor Server\""},
        {1062, L"Shows this help text."},
        {1063, L"Installs the product. When the product is already installed, %s opens the "
               L"maintenance dialog where you can modify, repair or remove it."},
        {1064, L"Creates an administrative installation point, for example:\n\t%s /a "
               L"TARGETDIR=\"D:\\Admin Image\""},
        {1065, L"Repairs the installed product. The letters select what is checked and "
               L"reinstalled; without letters files, registry entries and shortcuts are "
               L"repaired."},
        {1066, L"Removes the product from this computer."},
        {1067, L"Unpacks the installer packages into the common data folder without installing "
               L"them."},
        {1068, L"Installer Wizard command line help"},
        {1069, L"Options:"},
        {1070, L"name part"},
        {1071, L"language"},
        {1072, L"transforms"},
        {1073, L"PROPERTY"},
        {1074, L"value"},
        {1075, L"log file"},
        {1076, L"MIF file"},
        {1240, L"0|1"},
        {1241, L"Switches the web server on (1) or off (0)."},
        {1242, L"address"},
        {1243, L"Address the web server listens on: 127.0.0.1 for this computer only, 0.0.0.0 "
               L"for all network interfaces."},
        {1244, L"port"},
        {1245, L"Port of the web server."},
        {1246, L"address"},
        {1247, L"Address the SSL web server listens on."},
        {1248, L"port"},
        {1249, L"Port of the SSL web server."},
        {1250, L"\"file\""},
        {1251, L"Full path of the SSL certificate."},
        {1252, L"\"file\""},
        {1253, L"Full path of the private key of the SSL certificate."},
        {1254, L"\"name\""},
        {1255, L"Display name of the service."},
        {1256, L"auto|auto-delayed|demand|disabled"},
        {1257, L"Start type of the service."},
        {1258, L"account"},
        {1259, L"Account the service runs under: LocalSystem, \"NT AUTHORITY\\LocalService\", "
               L"\"NT AUTHORITY\\NetworkService\" or an existing user."},
        {1260, L"password"},
        {1261, L"Password of that account."},
        {1262, L"Server settings: the following properties configure the services and web "
               L"servers of the product. They are passed on to Windows Installer."},
        {1263, L"StrandelWeb web server"},
        {1264, L"StrandelWeb service"},
        {1265, L"Strandel web server"},
        {1266, L"Strandel service"},
        {1267, L"Halvern web server"},
        {1268, L"Halvern service"},
        {1269, L"Corvelle Server web server"},
        {1270, L"Corvelle Server service"},
        {1273, L"Pellucor Server administration interface"},
        {1274, L"Pellucor Server client interface"},
        {1275, L"Pellucor Server SSL certificate"},
        {1276, L"Strandel SSL certificate"},
        {1277, L"Warning: unknown property %s"},
        {1278, L"Pellucor Server service"},
        {1310, L"Error: Parameter %s must be numeric"},
    };
    // Returns a reference, so each lookup reads the one map instead of copying it.
    return strings;
}

// A loader over HelpStrings(); a missing id gives an empty text, as the
// string-table loader does.
inline StringLoader HelpStringLoader() {
    // The lambda captures nothing and reaches the map through HelpStrings() on every call, so the
    // loader can outlive the scope that made it.
    return [](unsigned id) {
        const auto found = HelpStrings().find(id);
        // HelpStrings() returns the same static map on each call, so find() and end() refer to one
        // container.
        return found == HelpStrings().end() ? std::wstring() : found->second;
    };
}

} // namespace launcher::test
