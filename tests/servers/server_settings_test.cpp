// The server settings model with doubles for the services, the
// configuration files, the folders, the string table, the password prompt
// and the password protection.
#include "servers/server_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ini_file.h"
#include "support/xml_ini_file.h"

namespace {

using servers::ServerPackage;
using servers::ServerServiceEntry;
using servers::ServiceAccountKind;
using servers::ServiceConfigSnapshot;
using servers::ServiceStartType;
using support::ConfigFileFormat;

// Common-data folder that FakeFolders returns by default. Every ini-format path expected in kRows
// and kFiles starts with this folder, so the builder joins its relative paths onto whatever
// CommonDataFolder returns.
constexpr const wchar_t* kCommonData = L"C:\\ProgramData\\Tarsyn";
// Program-files folder that FakeFolders returns by default. It ends in " (x86)", so the XML paths
// land under it unless the product name contains "x64". In that case ProgramFilesFolderForProduct
// strips the suffix, as the ProgramFilesRule cases show.
constexpr const wchar_t* kProgramFilesX86 = L"C:\\Program Files (x86)";

// ------------------------------------------------------------------ doubles

class FakeServices : public servers::ServiceConfigSource {
public:
    // Records every queried name in call order, so tests can check which entries asked for a
    // service and in what order. A name missing from the map (exact, case-sensitive key match)
    // yields a default-constructed snapshot.
    ServiceConfigSnapshot Query(const std::wstring& serviceName) override {
        queried.push_back(serviceName);
        const auto found = services.find(serviceName);
        return found == services.end() ? ServiceConfigSnapshot{} : found->second;
    }
    // Snapshots keyed by service name. Tests fill this before Build so an entry can pick up an
    // existing service's start type and account.
    std::map<std::wstring, ServiceConfigSnapshot> services;
    // Accumulates across Build calls on the same Machine; it is never cleared.
    std::vector<std::wstring> queried;
};

class FakeFiles : public support::ConfigFileSource {
public:
    // Records each open, then parses the stored bytes. An unknown path parses an empty string,
    // which leaves every entry value at its default. The format argument picks the XML reader for
    // Xml and the ini reader for everything else.
    std::unique_ptr<support::ZEDEIniFileBase> Open(const std::wstring& path,
                                                   ConfigFileFormat format) override {
        opened.emplace_back(path, format);
        const auto found = files.find(path);
        const std::string bytes = found == files.end() ? std::string{} : found->second;
        if (format == ConfigFileFormat::Xml) {
            return std::make_unique<support::ICBSXMLIniFile>(
                support::ICBSXMLIniFile::FromBytes(bytes));
        }
        return std::make_unique<support::ZEDEIniFile>(support::ZEDEIniFile::FromBytes(bytes));
    }
    // File contents keyed by exact path. A test stores bytes under the path the builder should
    // open, or under another path to simulate a missing file.
    std::map<std::wstring, std::string> files;
    // One record per Open call in call order. ProductRows compares record i with entry i, so the
    // builder opens exactly one file per entry. The two PCS entries both open the same path.
    std::vector<std::pair<std::wstring, ConfigFileFormat>> opened;
};

// Folder double whose two fields tests overwrite. Clearing them simulates folders that cannot be
// resolved.
class FakeFolders : public servers::ServerFolders {
public:
    std::wstring CommonDataFolder() override { return commonData; }
    std::wstring ProgramFilesFolder() override { return programFiles; }
    std::wstring commonData = kCommonData;
    std::wstring programFiles = kProgramFilesX86;
};

// Default string loader. Ids 1308 and 1309 are the label ids the builder asks for on the two PCS
// entries. Any other id returns empty, and an empty text makes the builder fall back to the
// table's own label.
std::wstring EnglishStrings(unsigned id) {
    switch (id) {
    case 1308:
        return L"Pellucor Server Admin Interface";
    case 1309:
        return L"Pellucor Server Client Interface";
    default:
        return {};
    }
}

// Bundles one of each double so a test can prepare services, files, folders and the loader, then
// call Build. The doubles keep their recorded calls across Builds, so a second Build on the same
// Machine adds to queried and opened.
class Machine {
public:
    // Wraps the doubles in a sources struct on each call, so changes made to the doubles between
    // Builds take effect. The entries come back by value.
    std::vector<ServerServiceEntry> Build(const std::vector<ServerPackage>& packages) {
        servers::ServerSettingsSources sources{services, files, folders, loadString};
        return servers::BuildServerEntries(packages, sources);
    }
    // Convenience for a single selected package, so every entry it yields has packageIndex 0.
    std::vector<ServerServiceEntry> Build(const std::wstring& productName) {
        return Build(std::vector<ServerPackage>{{productName, true}});
    }

    // Exposed so tests can preset service snapshots before Build and inspect the query log
    // afterwards.
    FakeServices services;
    FakeFiles files;
    FakeFolders folders;
    // Replaced or set to null by the label tests before they call Build.
    servers::StringLoader loadString = EnglishStrings;
};

// The page's first showing: partners, command line, initial values.
void FirstShowing(std::vector<ServerServiceEntry>& entries,
                  const std::vector<std::wstring>& commandLine = {}) {
    // Partners are linked first. Only after ApplyCommandLineProperties are the values captured as
    // initial, so a command-line value counts as unchanged and Compose emits nothing for it.
    servers::LinkPartners(entries);
    // An empty command line still matters here: for HV it adds the delayed-start default (see the
    // CommandLine tests).
    servers::ApplyCommandLineProperties(entries, commandLine);
    // Must come last. Compose compares each entry against what this stores, so values set before
    // this call are never emitted unless edited later.
    servers::CaptureInitialValues(entries);
}

// ------------------------------------------------------- product table

struct ExpectedEntry {
    // Expected text of the entry's label, which comes from the string table for the two PCS
    // entries.
    const wchar_t* label;
    const wchar_t* prefix;
    const wchar_t* serviceName;
    const wchar_t* displayName;
    // False for the PCSClient entry only. Such an entry is never queried and emits no service
    // items.
    bool hasService;
    ServiceStartType startType;
    int webPort;
    int sslPort;
    bool sslSettings;
    // True only for the SN entry in the table.
    bool webSwitchHidden;
    // Path the builder must open for this entry, also returned by ConfigFileOfEntry.
    const wchar_t* configFile;
    ConfigFileFormat format;
};

struct RowCase {
    const char* name;
    const wchar_t* productName;
    // Empty when the product name matches no row, in which case neither entries nor file opens are
    // expected.
    std::vector<ExpectedEntry> entries;
};

// Rows map product names to entries. Matching is case-sensitive substring search, and the first
// row in table order wins: a name holding both the HV and SN keys yields only HV, and one holding
// the PCS and CRVL keys yields the two PCS entries. The display name is not simply the product
// name: one row drops a trailing " sp1", and the row without a year keeps a trailing space.
const RowCase kRows[] = {
    {"Halvern",
     L"Tarsyn Halvern 2019 rel. 3 sp1",
     {{L"Halvern", L"HV", L"TarsynHalvern", L"Tarsyn Halvern 2019 rel. 3", true,
       ServiceStartType::Auto, 8088, 8083, false, false,
       L"C:\\ProgramData\\Tarsyn\\Halvern\\server.cfg", ConfigFileFormat::Ini}}},
    {"PellucorTwoEntries",
     L"Tarsyn Pellucor Server 2020",
     {{L"Pellucor Server Admin Interface", L"PCSAdmin", L"TarsynPellucorServer",
       L"Tarsyn Pellucor Server", true, ServiceStartType::Auto, 8085, 8086, true, false,
       L"C:\\ProgramData\\Tarsyn\\PellucorServer\\pellucorserver.cfg", ConfigFileFormat::Ini},
      {L"Pellucor Server Client Interface", L"PCSClient", L"Pellucor Server Client Interface",
       L"Tarsyn Pellucor Server", false, ServiceStartType::Auto, 8083, 8084, true, false,
       L"C:\\ProgramData\\Tarsyn\\PellucorServer\\pellucorserver.cfg", ConfigFileFormat::Ini}}},
    {"Corvelle",
     L"Tarsyn Corvelle Server 2019 rel. 2",
     {{L"Corvelle Server", L"CRVL", L"TarsynCorvelleServer", L"Tarsyn Corvelle Server 2019 rel. 2",
       true, ServiceStartType::Demand, 8087, 463, true, false,
       L"C:\\Program Files (x86)\\Tarsyn\\CorvelleServer2019\\etc\\server_config.xml",
       ConfigFileFormat::Xml}}},
    {"CorvelleXbrl",
     L"Tarsyn Corvelle+XBRL Server 2021",
     {{L"Corvelle+XBRL Server", L"CRVLX", L"TarsynCorvelleXBRLServer",
       L"Tarsyn Corvelle+XBRL Server 2021", true, ServiceStartType::Demand, 8087, 463, true, false,
       L"C:\\Program Files (x86)\\Tarsyn\\CorvelleXBRLServer2021\\etc\\server_config.xml",
       ConfigFileFormat::Xml}}},
    {"StrandelTwoEntries",
     L"Tarsyn Strandel Server 2019 rel. 3 Enterprise Edition",
     {{L"Strandel Server", L"SN", L"TarsynStrandel", L"Tarsyn Strandel 2019 rel. 3", true,
       ServiceStartType::Auto, 4646, 4647, true, true,
       L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandel.ini", ConfigFileFormat::Ini},
      {L"StrandelWeb Server", L"SNWeb", L"TarsynStrandelWeb", L"Tarsyn Strandel Web 2019 rel. 3",
       true, ServiceStartType::Auto, 8082, 8089, true, false,
       L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandelweb.ini",
       ConfigFileFormat::Ini}}},
    {"Mirrant",
     L"Tarsyn Mirrant Server 2022.1",
     {{L"Mirrant Server", L"MR", L"TarsynMirrantServer", L"Tarsyn Mirrant Server 2022.1", true,
       ServiceStartType::Auto, 29800, 8083, false, false,
       L"C:\\ProgramData\\Tarsyn\\MirrantServer2022\\server_config.ini", ConfigFileFormat::Ini}}},
    {"MirrantClientIsNoServer", L"Tarsyn Mirrant Server Client 2022", {}},
    {"HalvernWinsOverLaterRows",
     L"Tarsyn Halvern 2019 for Strandel Server",
     {{L"Halvern", L"HV", L"TarsynHalvern", L"Tarsyn Halvern 2019", true, ServiceStartType::Auto,
       8088, 8083, false, false, L"C:\\ProgramData\\Tarsyn\\Halvern\\server.cfg",
       ConfigFileFormat::Ini}}},
    {"PellucorBeforeCorvelle",
     L"Tarsyn Pellucor Server Corvelle Server 7",
     {{L"Pellucor Server Admin Interface", L"PCSAdmin", L"TarsynPellucorServer",
       L"Tarsyn Pellucor Server", true, ServiceStartType::Auto, 8085, 8086, true, false,
       L"C:\\ProgramData\\Tarsyn\\PellucorServer\\pellucorserver.cfg", ConfigFileFormat::Ini},
      {L"Pellucor Server Client Interface", L"PCSClient", L"Pellucor Server Client Interface",
       L"Tarsyn Pellucor Server", false, ServiceStartType::Auto, 8083, 8084, true, false,
       L"C:\\ProgramData\\Tarsyn\\PellucorServer\\pellucorserver.cfg", ConfigFileFormat::Ini}}},
    {"MatchIsCaseSensitive", L"Tarsyn halvern 2019", {}},
    {"OtherProductIsNoServer", L"Tarsyn Lumetra Server 2019", {}},
    {"VersionLessNameKeepsTheSpace",
     L"Tarsyn Halvern",
     {{L"Halvern", L"HV", L"TarsynHalvern", L"Tarsyn Halvern ", true, ServiceStartType::Auto, 8088,
       8083, false, false, L"C:\\ProgramData\\Tarsyn\\Halvern\\server.cfg",
       ConfigFileFormat::Ini}}},
};

// Parameterised fixture over kRows; each row builds on a fresh Machine.
class ProductRows : public ::testing::TestWithParam<RowCase> {};

// Checks the defaults every new entry gets before any file or service overrides them. These are
// LocalSystem with an empty user and password, web on, SSL off, and the placeholder certificate
// and key paths. It also checks the per-row table values and the file opened for each entry.
TEST_P(ProductRows, CreateTheirEntriesWithDefaultsAndFiles) {
    const RowCase& c = GetParam();
    Machine machine;
    const auto entries = machine.Build(c.productName);
    // Both sizes are equal because each entry opens its configuration file once, even when two
    // entries share one file.
    ASSERT_EQ(entries.size(), c.entries.size());
    ASSERT_EQ(machine.files.opened.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const ServerServiceEntry& e = entries[i];
        const ExpectedEntry& x = c.entries[i];
        EXPECT_EQ(e.label, x.label);
        EXPECT_EQ(e.prefix, x.prefix);
        // Only one package was passed, so every entry belongs to package 0.
        EXPECT_EQ(e.packageIndex, 0);
        // Before LinkPartners each entry is its own partner, and with a single package the entry's
        // index equals its position.
        EXPECT_EQ(e.partnerIndex, static_cast<int>(i));
        EXPECT_EQ(e.hasService, x.hasService);
        EXPECT_EQ(e.serviceName, x.serviceName);
        EXPECT_EQ(e.displayName, x.displayName);
        EXPECT_EQ(e.startType, x.startType);
        EXPECT_EQ(e.account, ServiceAccountKind::LocalSystem);
        EXPECT_EQ(e.userName, L"");
        EXPECT_EQ(e.password, L"");
        EXPECT_EQ(e.webSwitchHidden, x.webSwitchHidden);
        EXPECT_EQ(e.webPort, x.webPort);
        EXPECT_TRUE(e.webEnabled);
        EXPECT_EQ(e.sslSettings, x.sslSettings);
        EXPECT_EQ(e.sslPort, x.sslPort);
        EXPECT_FALSE(e.sslEnabled);
        EXPECT_EQ(e.certificatePath, L"C:\\path_to\\certificate");
        EXPECT_EQ(e.privateKeyPath, L"C:\\path_to\\PrivateKey");
        EXPECT_EQ(machine.files.opened[i].first, x.configFile);
        EXPECT_EQ(machine.files.opened[i].second, x.format);

        // ConfigFileOfEntry needs the package list because the path depends on the product name
        // (the x64 rule). It must agree with the path Build opened.
        const std::vector<ServerPackage> packages{{c.productName, true}};
        const auto file = servers::ConfigFileOfEntry(e, packages, machine.folders);
        EXPECT_EQ(file.path, x.configFile);
        EXPECT_EQ(file.format, x.format);
    }
}

// The row name becomes the test name, so each name must stay a valid identifier of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ProductRows, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries follow package order, including unselected packages. Packages matching no row add none,
// so the package indexes skip 0 and 2. For example, the unselected SN package at index 1 still
// yields SN and SNWeb with packageIndex 1.
TEST(ServerEntries, FollowPackageOrderWithOwnIndexesAsPartners) {
    Machine machine;
    const auto entries = machine.Build({{L"Tarsyn Launcher Suite 2019", true},
                                        {L"Tarsyn Strandel Server 2019", false},
                                        {L"Tarsyn Lumetra Server 2019", true},
                                        {L"Tarsyn Pellucor Server 2019", true},
                                        {L"Tarsyn Halvern 2019", true}});
    ASSERT_EQ(entries.size(), 5u);
    // Expected prefix per entry position.
    const wchar_t* prefixes[] = {L"SN", L"SNWeb", L"PCSAdmin", L"PCSClient", L"HV"};
    // Expected index of the owning package in the list above.
    const int packages[] = {1, 1, 3, 3, 4};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].prefix, prefixes[i]);
        EXPECT_EQ(entries[i].packageIndex, packages[i]);
        EXPECT_EQ(entries[i].partnerIndex, static_cast<int>(i));
    }
}

// The loader is swapped before Build, so both PCS labels take the translated texts for ids 1308
// and 1309.
TEST(ServerEntries, PellucorLabelsComeFromTheStringTable) {
    Machine machine;
    // Returns text only for the two label ids; any other id gets an empty string.
    machine.loadString = [](unsigned id) -> std::wstring {
        if (id == 1308) {
            return L"Pellucor Server-Verwaltungsschnittstelle";
        }
        return id == 1309 ? L"Pellucor Server Client-Schnittstelle" : L"";
    };
    const auto entries = machine.Build(L"Tarsyn Pellucor Server 2020");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, L"Pellucor Server-Verwaltungsschnittstelle");
    EXPECT_EQ(entries[1].label, L"Pellucor Server Client-Schnittstelle");
    // The service name stays the table's, whatever the label.
    EXPECT_EQ(entries[1].serviceName, L"Pellucor Server Client Interface");
}

TEST(ServerEntries, MissingLabelTextFallsBackToTheKey) {
    Machine machine;
    // A null loader is allowed: the label falls back to the table's key text instead of failing.
    machine.loadString = nullptr;
    auto entries = machine.Build(L"Tarsyn Pellucor Server 2020");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].label, L"Pellucor Server Admin Interface");
    // A loader that returns empty text gets the same fallback as no loader at all.
    machine.loadString = [](unsigned) { return std::wstring{}; };
    entries = machine.Build(L"Tarsyn Pellucor Server 2020");
    EXPECT_EQ(entries[1].label, L"Pellucor Server Client Interface");
}

// ------------------------------------------------------- program files

struct ProgramFilesCase {
    // Folder given to the rule; the result is either this folder or the folder with its " (x86)"
    // suffix removed.
    const wchar_t* folder;
    const wchar_t* productName;
    const wchar_t* result;
};

class ProgramFilesRule : public ::testing::TestWithParam<ProgramFilesCase> {};

// ProgramFilesFolderForProduct is pure, so it is tested here without a Machine.
TEST_P(ProgramFilesRule, DropsX86OnlyForX64Products) {
    EXPECT_EQ(servers::ProgramFilesFolderForProduct(GetParam().folder, GetParam().productName),
              GetParam().result);
}

// The suffix is removed only when the folder ends in exactly " (x86)" and the name contains
// lower-case "x64". For example, "C:\Program Files (x86)" minus its last six characters gives
// "C:\Program Files". A folder that is only " (x86)" becomes empty, and an empty folder stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFilesRule,
    ::testing::Values(
        ProgramFilesCase{L"C:\\Program Files (x86)", L"Tarsyn Corvelle Server 2019 x64",
                         L"C:\\Program Files"},
        ProgramFilesCase{L"C:\\Program Files (x86)", L"Tarsyn Corvelle Server 2019",
                         L"C:\\Program Files (x86)"},
        ProgramFilesCase{L"C:\\Program Files", L"Tarsyn Corvelle Server 2019 x64",
                         L"C:\\Program Files"},
        // "x64" is searched case-sensitively, anywhere in the name.
        ProgramFilesCase{L"C:\\Program Files (x86)", L"Tarsyn Corvelle Server 2019 X64",
                         L"C:\\Program Files (x86)"},
        ProgramFilesCase{L"C:\\Program Files (x86)", L"Tarsyn Corvelle Server x64bit 2019",
                         L"C:\\Program Files"},
        // The folder must end in exactly " (x86)".
        ProgramFilesCase{L"D:\\Apps (X86)", L"Tarsyn Corvelle Server 2019 x64", L"D:\\Apps (X86)"},
        ProgramFilesCase{L"D:\\Apps(x86)", L"Tarsyn Corvelle Server 2019 x64", L"D:\\Apps(x86)"},
        ProgramFilesCase{L" (x86)", L"x64", L""}, ProgramFilesCase{L"", L"x64", L""}));

// Proves the native folder is both the path opened and the file actually read: the port 9000 can
// only come from the bytes stored there.
TEST(ServerEntries, X64CorvelleReadsTheNativeProgramFilesFolder) {
    Machine machine;
    // A bare element without a root or declaration is still enough for the XML reader to find the
    // port.
    machine.files.files[L"C:\\Program Files\\Tarsyn\\CorvelleServer2019\\etc\\server_config.xml"] =
        "<http.socket-port>9000</http.socket-port>\r\n";
    const auto entries = machine.Build(L"Tarsyn Corvelle Server 2019 rel. 3 x64");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(machine.files.opened.at(0).first,
              L"C:\\Program Files\\Tarsyn\\CorvelleServer2019\\etc\\server_config.xml");
    EXPECT_EQ(entries[0].webPort, 9000);
}

// The x64 rule only touches folders derived from the program-files folder. Common-data paths of an
// x64 product are unchanged.
TEST(ServerEntries, X64DoesNotMoveCommonDataFiles) {
    Machine machine;
    (void)machine.Build(L"Tarsyn Strandel Server 2019 x64");
    ASSERT_EQ(machine.files.opened.size(), 2u);
    EXPECT_EQ(machine.files.opened[0].first,
              L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandel.ini");
}

// With both folders empty the builder skips opening files entirely, instead of opening a relative
// path. The entries keep their table defaults, so the CRVL entry still has port 8087.
TEST(ServerEntries, UnknownFolderReadsNoFile) {
    Machine machine;
    machine.folders.commonData.clear();
    machine.folders.programFiles.clear();
    const auto entries =
        machine.Build({{L"Tarsyn Halvern 2019", true}, {L"Tarsyn Corvelle Server 2019", true}});
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(machine.files.opened.empty());
    EXPECT_EQ(entries[1].webPort, 8087);
}

// -------------------------------------------------------- existing service

struct ServiceCase {
    const char* name;
    // Snapshot stored under the CRVL service name before Build.
    ServiceConfigSnapshot service;
    ServiceStartType startType;
    ServiceAccountKind account;
    // Expected user name, copied verbatim from the snapshot's account text when the service
    // exists.
    const wchar_t* userName;
};

class ExistingService : public ::testing::TestWithParam<ServiceCase> {};

// The snapshot overrides only start type, account and user name. The password stays empty, and the
// names come from the table.
TEST_P(ExistingService, GivesStartTypeAndAccount) {
    const ServiceCase& c = GetParam();
    Machine machine;
    machine.services.services[L"TarsynCorvelleServer"] = c.service;
    const auto entries = machine.Build(L"Tarsyn Corvelle Server 2019");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].startType, c.startType);
    EXPECT_EQ(entries[0].account, c.account);
    EXPECT_EQ(entries[0].userName, c.userName);
    EXPECT_EQ(entries[0].password, L"");
    // Names stay the table's.
    EXPECT_EQ(entries[0].serviceName, L"TarsynCorvelleServer");
    EXPECT_EQ(entries[0].displayName, L"Tarsyn Corvelle Server 2019");
}

// Each snapshot is written as {exists, start code, delayed flag, account}, as the rows show. A
// missing service keeps the table's Demand and LocalSystem and ignores the other fields. Code 2
// gives Auto, or AutoDelayed with the flag; code 3 gives Demand even with the flag; code 4 gives
// Disabled. Only the exact built-in account texts map to their kinds.
const ServiceCase kServices[] = {
    {"Absent",
     {false, 2, true, L"svc"},
     ServiceStartType::Demand,
     ServiceAccountKind::LocalSystem,
     L""},
    {"AutoLocalSystem",
     {true, 2, false, L"LocalSystem"},
     ServiceStartType::Auto,
     ServiceAccountKind::LocalSystem,
     L"LocalSystem"},
    {"DelayedAuto",
     {true, 2, true, L"LocalSystem"},
     ServiceStartType::AutoDelayed,
     ServiceAccountKind::LocalSystem,
     L"LocalSystem"},
    {"DelayedFlagOnDemandIsDemand",
     {true, 3, true, L"LocalSystem"},
     ServiceStartType::Demand,
     ServiceAccountKind::LocalSystem,
     L"LocalSystem"},
    {"DisabledLocalService",
     {true, 4, false, L"NT AUTHORITY\\LocalService"},
     ServiceStartType::Disabled,
     ServiceAccountKind::LocalService,
     L"NT AUTHORITY\\LocalService"},
    {"NetworkService",
     {true, 3, false, L"NT AUTHORITY\\NetworkService"},
     ServiceStartType::Demand,
     ServiceAccountKind::NetworkService,
     L"NT AUTHORITY\\NetworkService"},
    {"AccountComparedCaseSensitively",
     {true, 3, false, L"localsystem"},
     ServiceStartType::Demand,
     ServiceAccountKind::OtherUser,
     L"localsystem"},
    {"OtherUser",
     {true, 2, false, L"svcuser"},
     ServiceStartType::Auto,
     ServiceAccountKind::OtherUser,
     L"svcuser"},
    // The service query: an unreadable configuration maps to another user without a
    // name, and its start type 0 is kept.
    {"UnreadableConfiguration",
     {true, 0, false, L""},
     static_cast<ServiceStartType>(0),
     ServiceAccountKind::OtherUser,
     L""},
};

// Names the instances by row name so a failing row is easy to find.
INSTANTIATE_TEST_SUITE_P(Cases, ExistingService, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.name); });

// The PCSClient entry has no service, so it is never queried even though the fake holds a snapshot
// under its name. For the same reason it keeps its table Auto and LocalSystem instead of the
// snapshot's Disabled and user "x". The other entries are queried in entry order.
TEST(ServerEntries, OnlyEntriesWithAServiceQueryIt) {
    Machine machine;
    machine.services.services[L"Pellucor Server Client Interface"] = {true, 4, false, L"x"};
    const auto entries = machine.Build({{L"Tarsyn Pellucor Server 2020", true},
                                        {L"Tarsyn Strandel Server 2019", true},
                                        {L"Tarsyn Halvern 2019", true}});
    const std::vector<std::wstring> expected{L"TarsynPellucorServer", L"TarsynStrandel",
                                             L"TarsynStrandelWeb", L"TarsynHalvern"};
    EXPECT_EQ(machine.services.queried, expected);
    EXPECT_EQ(entries[1].startType, ServiceStartType::Auto);
    EXPECT_EQ(entries[1].account, ServiceAccountKind::LocalSystem);
}

// --------------------------------------------------- configuration files

struct FileCase {
    const char* name;
    const wchar_t* productName;
    // Which of the product's entries to check, because the PCS and SN products yield two entries.
    std::size_t entryIndex;
    // Path the bytes are stored under. When it differs from the path the builder opens, the file
    // counts as missing.
    const wchar_t* path;
    std::string bytes;
    int webPort;
    bool webEnabled;
    int sslPort;
    bool sslEnabled;
    const wchar_t* certificate;
    const wchar_t* privateKey;
};

// Placeholder certificate path every entry starts with, kept when the file gives none.
constexpr const wchar_t* kCert = L"C:\\path_to\\certificate";
// Placeholder private-key path, kept when the file gives none.
constexpr const wchar_t* kKey = L"C:\\path_to\\PrivateKey";

// Ini rows read port and active under [Listen] and [ListenSSL], plus certificate and private_key
// under [SSL]. PCSAdmin reads [ListenAdmin] and [ListenAdminSSL] instead. Ports take their leading
// number after blanks and an optional sign, so "\t 80abc" gives 80, "+7x" gives 7 and "abc" gives
// 0. An active value is on when that number is non-zero: -3 and 5 are on, while "x1" and "+0" are
// off. Section and key names ignore case, but values keep their quotes.
const FileCase kFiles[] = {
    {"HalvernListenKeys", L"Tarsyn Halvern 2019", 0,
     L"C:\\ProgramData\\Tarsyn\\Halvern\\server.cfg",
     "[Listen]\r\nport=9088\r\nactive=0\r\n[ListenSSL]\r\nport=9443\r\nactive=1\r\n"
     "[SSL]\r\ncertificate=C:\\certs\\hv.pem\r\nprivate_key=C:\\certs\\hv.key\r\n",
     9088, false, 9443, true, L"C:\\certs\\hv.pem", L"C:\\certs\\hv.key"},
    {"PellucorAdminReadsListenAdmin", L"Tarsyn Pellucor Server 2020", 0,
     L"C:\\ProgramData\\Tarsyn\\PellucorServer\\pellucorserver.cfg",
     "[Listen]\nport=1\nactive=0\n[ListenSSL]\nport=2\nactive=1\n"
     "[ListenAdmin]\nport=7085\nactive=0\n[ListenAdminSSL]\nport=7086\nactive=5\n"
     "[SSL]\ncertificate=c.pem\nprivate_key=k.pem\n",
     7085, false, 7086, true, L"c.pem", L"k.pem"},
    {"PellucorClientReadsListen", L"Tarsyn Pellucor Server 2020", 1,
     L"C:\\ProgramData\\Tarsyn\\PellucorServer\\pellucorserver.cfg",
     "[Listen]\nport=1\nactive=0\n[ListenSSL]\nport=2\nactive=1\n"
     "[ListenAdmin]\nport=7085\nactive=0\n[ListenAdminSSL]\nport=7086\nactive=5\n"
     "[SSL]\ncertificate=c.pem\nprivate_key=k.pem\n",
     1, false, 2, true, L"c.pem", L"k.pem"},
    {"StrandelOwnFile", L"Tarsyn Strandel Server 2019", 0,
     L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandel.ini",
     "[Listen]\nport=5646\n[ListenSSL]\nactive=1\n", 5646, true, 4647, true, kCert, kKey},
    {"StrandelWebOwnFile", L"Tarsyn Strandel Server 2019", 1,
     L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandelweb.ini",
     "[Listen]\nactive=0\n[ListenSSL]\nport=9089\n[SSL]\nprivate_key=web.key\n", 8082, false, 9089,
     false, kCert, L"web.key"},
    {"MirrantKeys", L"Tarsyn Mirrant Server 2022", 0,
     L"C:\\ProgramData\\Tarsyn\\MirrantServer2022\\server_config.ini",
     "[MirrantServer]\nhttp.socket-port=39800\nhttp.enable=false\n"
     "[Listen]\nport=1\n[ListenSSL]\nport=2\nactive=1\n[SSL]\ncertificate=m.pem\n",
     39800, false, 8083, false, L"m.pem", kKey},
    {"MirrantEnableIgnoresCase", L"Tarsyn Mirrant Server 2022", 0,
     L"C:\\ProgramData\\Tarsyn\\MirrantServer2022\\server_config.ini",
     "[MirrantServer]\nhttp.enable= TRUE \n", 29800, true, 8083, false, kCert, kKey},
    {"MirrantEnableOnlyTrue", L"Tarsyn Mirrant Server 2022", 0,
     L"C:\\ProgramData\\Tarsyn\\MirrantServer2022\\server_config.ini",
     "[MirrantServer]\nhttp.enable=1\n", 29800, false, 8083, false, kCert, kKey},
    {"CorvelleXml", L"Tarsyn Corvelle Server 2019", 0,
     L"C:\\Program Files (x86)\\Tarsyn\\CorvelleServer2019\\etc\\server_config.xml",
     "<?xml version=\"1.0\"?>\r\n<config>\r\n"
     "  <http.socket-port> 8187 </http.socket-port>\r\n"
     "  <http.enable>0</http.enable>\r\n"
     "  <https.socket-port>8443</https.socket-port>\r\n"
     "  <https.enable>1</https.enable>\r\n"
     "  <https.certificate>\tC:\\srv\\cert.pem </https.certificate>\r\n"
     "  <https.private-key>C:\\srv\\key.pem</https.private-key>\r\n</config>\r\n",
     8187, false, 8443, true, L"C:\\srv\\cert.pem", L"C:\\srv\\key.pem"},
    {"CorvelleXbrlXml", L"Tarsyn Corvelle+XBRL Server 2021", 0,
     L"C:\\Program Files (x86)\\Tarsyn\\CorvelleXBRLServer2021\\etc\\server_config.xml",
     "<config>\n<https.enable>true</https.enable>\n<http.enable>1</http.enable>\n</config>\n", 8087,
     true, 463, false, kCert, kKey},
    {"XmlEnableIsOnlyOne", L"Tarsyn Corvelle Server 2019", 0,
     L"C:\\Program Files (x86)\\Tarsyn\\CorvelleServer2019\\etc\\server_config.xml",
     "<config>\n<http.enable>01</http.enable>\n<https.enable> 1 </https.enable>\n</config>\n", 8087,
     false, 463, true, kCert, kKey},
    {"XmlCommentedElementIsAbsent", L"Tarsyn Corvelle Server 2019", 0,
     L"C:\\Program Files (x86)\\Tarsyn\\CorvelleServer2019\\etc\\server_config.xml",
     "<config>\n<!-- <http.socket-port>1234</http.socket-port> -->\n</config>\n", 8087, true, 463,
     false, kCert, kKey},
    {"MissingXmlKeepsDefaults", L"Tarsyn Corvelle Server 2019", 0, L"C:\\elsewhere.xml", "", 8087,
     true, 463, false, kCert, kKey},
    {"MissingIniKeepsDefaults", L"Tarsyn Halvern 2019", 0, L"C:\\elsewhere.cfg", "", 8088, true,
     8083, false, kCert, kKey},
    {"IniWithoutSectionsIsNotLoaded", L"Tarsyn Halvern 2019", 0,
     L"C:\\ProgramData\\Tarsyn\\Halvern\\server.cfg", "; only a comment\n[Listen]\n", 8088, true,
     8083, false, kCert, kKey},
    {"NamelessKeyIsNotAListenKey", L"Tarsyn Halvern 2019", 0,
     L"C:\\ProgramData\\Tarsyn\\Halvern\\server.cfg", "port=1\n[Other]\nx=1\n", 8088, true, 8083,
     false, kCert, kKey},
    {"PortsKeepTheirNumericPrefix", L"Tarsyn Strandel Server 2019", 0,
     L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandel.ini",
     "[Listen]\nport=\t 80abc \nactive=x1\n[ListenSSL]\nport=abc\nactive=-3\n", 80, false, 0, true,
     kCert, kKey},
    {"PortsTakeASign", L"Tarsyn Strandel Server 2019", 1,
     L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandelweb.ini",
     "[Listen]\nport=-12\nactive= 0 \n[ListenSSL]\nport=+7x\nactive=+0\n", -12, false, 7, false,
     kCert, kKey},
    {"SectionsAndKeysIgnoreCase", L"Tarsyn Halvern 2019", 0,
     L"C:\\ProgramData\\Tarsyn\\Halvern\\server.cfg",
     "[LISTEN]\nPort=7000\n[ssl]\nCertificate= \"C:\\x y\\c.pem\" \n", 7000, true, 8083, false,
     L"\"C:\\x y\\c.pem\"", kKey},
};

// Each row builds on a fresh Machine, with only its own file present.
class ConfigurationFiles : public ::testing::TestWithParam<FileCase> {};

// Besides the ini rows, the MR entry reads http.socket-port and http.enable from [MirrantServer].
// Its enable is on only for "true" in any case after trimming, so "1" is off. It ignores
// [ListenSSL] but still reads [SSL]. XML elements are trimmed, and enable is on only for "1" after
// trimming, so "01" and "true" are off. A commented-out element counts as absent.
TEST_P(ConfigurationFiles, GiveTheEntryItsKeys) {
    const FileCase& c = GetParam();
    Machine machine;
    machine.files.files[c.path] = c.bytes;
    const auto entries = machine.Build(c.productName);
    // Guards the index before it is used below.
    ASSERT_GT(entries.size(), c.entryIndex);
    const ServerServiceEntry& e = entries[c.entryIndex];
    EXPECT_EQ(e.webPort, c.webPort);
    EXPECT_EQ(e.webEnabled, c.webEnabled);
    EXPECT_EQ(e.sslPort, c.sslPort);
    EXPECT_EQ(e.sslEnabled, c.sslEnabled);
    EXPECT_EQ(e.certificatePath, c.certificate);
    EXPECT_EQ(e.privateKeyPath, c.privateKey);
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigurationFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The service snapshot and the file apply to the SNWeb entry independently: the start type and
// account come from the service, the port from the file. The SN entry next to it keeps its table
// values because neither its service nor its file exists.
TEST(ServerEntries, ServiceAndFileTogether) {
    Machine machine;
    machine.services.services[L"TarsynStrandelWeb"] = {true, 4, false, L"svc"};
    machine.files.files[L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandelweb.ini"] =
        "[Listen]\nport=8182\n";
    const auto entries = machine.Build(L"Tarsyn Strandel Server 2019");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].startType, ServiceStartType::Auto);
    EXPECT_EQ(entries[0].webPort, 4646);
    EXPECT_EQ(entries[1].startType, ServiceStartType::Disabled);
    EXPECT_EQ(entries[1].account, ServiceAccountKind::OtherUser);
    EXPECT_EQ(entries[1].userName, L"svc");
    EXPECT_EQ(entries[1].webPort, 8182);
}

// ----------------------------------------------------------- partners

TEST(LinkPartners, StrandelWebAndPellucorClientEditTheirPartners) {
    Machine machine;
    // The entries are PCSAdmin 0, PCSClient 1, HV 2, SN 3 and SNWeb 4.
    auto entries = machine.Build({{L"Tarsyn Pellucor Server 2020", true},
                                  {L"Tarsyn Halvern 2019", true},
                                  {L"Tarsyn Strandel Server 2019", true}});
    ASSERT_EQ(entries.size(), 5u);
    // Build leaves every entry as its own partner; only this call points the client and web
    // entries at their partners.
    servers::LinkPartners(entries);
    // PCSClient points at PCSAdmin and SNWeb points at SN. The others keep their own index.
    const int partners[] = {0, 0, 2, 3, 3};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].partnerIndex, partners[i]) << i;
    }
}

// Two SN packages give SN 0, SNWeb 1, SN 2 and SNWeb 3. Only the last SNWeb is linked, to the last
// SN (index 2). The first SNWeb stays its own partner.
TEST(LinkPartners, TakesTheLastEntriesOfEachKind) {
    Machine machine;
    auto entries = machine.Build(
        {{L"Tarsyn Strandel Server 2019", true}, {L"Tarsyn Strandel Server 2020", true}});
    ASSERT_EQ(entries.size(), 4u);
    servers::LinkPartners(entries);
    EXPECT_EQ(entries[1].partnerIndex, 1);
    EXPECT_EQ(entries[3].partnerIndex, 2);
}

// Without the SN entry, SNWeb finds nothing to pair with and keeps its index.
TEST(LinkPartners, NeedsBothEntriesOfAPair) {
    Machine machine;
    auto entries = machine.Build(L"Tarsyn Strandel Server 2019");
    // After erasing, SNWeb sits at position 0 but still holds its old partner index 1, which is
    // out of range.
    entries.erase(entries.begin());
    // Resets the stale index so the assertion below tests LinkPartners alone.
    entries[0].partnerIndex = 0;
    servers::LinkPartners(entries);
    EXPECT_EQ(entries[0].partnerIndex, 0);

    entries = machine.Build(L"Tarsyn Pellucor Server 2020");
    // The prefix lookup is case-sensitive, so the client finds no admin entry and keeps index 1.
    entries[0].prefix = L"pcsadmin"; // exact comparison
    servers::LinkPartners(entries);
    EXPECT_EQ(entries[1].partnerIndex, 1);
}

// ------------------------------------------------- command-line properties

TEST(CommandLine, HalvernDefaultsToDelayedStart) {
    // An existing service with code 3 (Demand) is still overridden: the default applies when no
    // item names the HV start type.
    Machine machine;
    machine.services.services[L"TarsynHalvern"] = {true, 3, false, L"LocalSystem"};
    auto entries = machine.Build(L"Tarsyn Halvern 2019");
    servers::ApplyCommandLineProperties(entries, {});
    EXPECT_EQ(entries[0].startType, ServiceStartType::AutoDelayed);

    entries = machine.Build(L"Tarsyn Halvern 2019");
    // An explicit item replaces the default, so Auto from the item wins.
    servers::ApplyCommandLineProperties(entries, {L"HV_Service_StartType=auto"});
    EXPECT_EQ(entries[0].startType, ServiceStartType::Auto);
}

TEST(CommandLine, HalvernDefaultIsAddedUnlessAnItemBeginsExactlyWithIt) {
    Machine machine;
    // Only an item beginning with "HV_Service_StartType=" (case-sensitive)
    // suppresses the default; the default then comes last and wins.
    auto entries = machine.Build(L"Tarsyn Halvern 2019");
    servers::ApplyCommandLineProperties(entries, {L"hv_service_starttype=demand"});
    // The lower-case item does not count as present, so the default is still added and, coming
    // last, sets AutoDelayed.
    EXPECT_EQ(entries[0].startType, ServiceStartType::AutoDelayed);

    entries = machine.Build(L"Tarsyn Halvern 2019");
    // An item with the exact name suppresses the default even though its value is unknown and
    // ignored, so the entry keeps its built-in Auto.
    servers::ApplyCommandLineProperties(entries, {L"HV_Service_StartType=unknown"});
    EXPECT_EQ(entries[0].startType, ServiceStartType::Auto);
}

// The delayed default is tied to the HV prefix: the CRVL entry in the same list keeps its table
// Demand.
TEST(CommandLine, DefaultTouchesOnlyHalvern) {
    Machine machine;
    auto entries =
        machine.Build({{L"Tarsyn Corvelle Server 2019", true}, {L"Tarsyn Halvern 2019", true}});
    servers::ApplyCommandLineProperties(entries, {});
    EXPECT_EQ(entries[0].startType, ServiceStartType::Demand);
    EXPECT_EQ(entries[1].startType, ServiceStartType::AutoDelayed);
}

// The call must not add the HV default to, or otherwise change, the caller's list.
TEST(CommandLine, ListIsNotChanged) {
    Machine machine;
    auto entries = machine.Build(L"Tarsyn Halvern 2019");
    const std::vector<std::wstring> list{L"SN_WebServer_Port=5000", L"FOO=1"};
    auto copy = list;
    servers::ApplyCommandLineProperties(entries, copy);
    EXPECT_EQ(copy, list);
}

struct ApplyCase {
    const char* name;
    // Items applied in order to the four entries built in SetTheEntries.
    std::vector<std::wstring> items;
    // Which entry of "Strandel + Pellucor" to check, and what.
    std::size_t entry;
    // Assertions run on the chosen entry after the items are applied.
    std::function<void(const ServerServiceEntry&)> check;
};

class ApplyItems : public ::testing::TestWithParam<ApplyCase> {};

// The four entries are SN 0, SNWeb 1, PCSAdmin 2 and PCSClient 3. Each case checks one of them.
TEST_P(ApplyItems, SetTheEntries) {
    Machine machine;
    auto entries = machine.Build(
        {{L"Tarsyn Strandel Server 2019", true}, {L"Tarsyn Pellucor Server 2020", true}});
    ASSERT_EQ(entries.size(), 4u);
    servers::ApplyCommandLineProperties(entries, GetParam().items);
    GetParam().check(entries[GetParam().entry]);
}

// An item is split at its first '_' into prefix and rest, and the rest at its first '=' into name
// and value. An item lacking either is skipped. The prefix must equal the entry's prefix (or its
// service prefix for service and SSL-path items), ignoring ASCII case. Values are trimmed of
// blanks and lose one pair of outer quotes. Later items override earlier ones.
const ApplyCase kApply[] = {
    {"WebValues",
     {L"SN_WebServer_Port=5000", L"SN_WebServer_Enabled=0", L"SN_SSLWebServer_Port=5443",
      L"SN_SSLWebServer_Enabled=1"},
     0,
     [](const ServerServiceEntry& e) {
         // "0" turns the web server off, and "1" turns SSL on.
         EXPECT_EQ(e.webPort, 5000);
         EXPECT_FALSE(e.webEnabled);
         EXPECT_EQ(e.sslPort, 5443);
         EXPECT_TRUE(e.sslEnabled);
     }},
    {"PrefixAndNameIgnoreCase",
     {L"sn_webserver_port=5001", L"Sn_SSLWEBSERVER_ENABLED=2"},
     0,
     [](const ServerServiceEntry& e) {
         // Prefix and property name match without regard to case, and "2" counts as enabled
         // because it is non-zero.
         EXPECT_EQ(e.webPort, 5001);
         EXPECT_TRUE(e.sslEnabled);
     }},
    {"PrefixMustMatchWhole",
     {L"SNWeb_WebServer_Port=5002"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.webPort, 4646); }},
    {"OtherPrefixGoesToItsEntry",
     {L"SNWeb_WebServer_Port=5002"},
     1,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.webPort, 5002); }},
    {"ServiceValues",
     {L"SN_Service_DisplayName=\"My Strandel\"", L"SN_Service_StartType=demand",
      L"SN_SSLWebServer_Certificate=\"C:\\c.pem\"", L"SN_SSLWebServer_PrivateKey=C:\\k.pem"},
     0,
     [](const ServerServiceEntry& e) {
         // Quotes around the display name and certificate are removed, and the start type "demand"
         // maps to Demand.
         EXPECT_EQ(e.displayName, L"My Strandel");
         EXPECT_EQ(e.startType, ServiceStartType::Demand);
         EXPECT_EQ(e.certificatePath, L"C:\\c.pem");
         EXPECT_EQ(e.privateKeyPath, L"C:\\k.pem");
     }},
    {"StartTypes",
     {L"SN_Service_StartType=disabled", L"SNWeb_Service_StartType=auto-delayed"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.startType, ServiceStartType::Disabled); }},
    {"StartTypeDelayed",
     {L"SNWeb_Service_StartType=\"auto-delayed\""},
     1,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.startType, ServiceStartType::AutoDelayed); }},
    // Only the account values are compared case-sensitively; start-type
    // values, like prefixes and names, ignore ASCII case.
    {"StartTypeValueIgnoresCase",
     {L"SN_Service_StartType=Demand"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.startType, ServiceStartType::Demand); }},
    {"UnknownStartTypeIsIgnored",
     {L"SN_Service_StartType=demand", L"SN_Service_StartType=manual"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.startType, ServiceStartType::Demand); }},
    {"BuiltInAccountsKeepTheUserName",
     {L"SN_Service_Username=svc", L"SN_Service_Username=NT AUTHORITY\\NetworkService"},
     0,
     [](const ServerServiceEntry& e) {
         // The first item sets OtherUser with the name "svc". The second matches a built-in
         // account, which sets only the kind and leaves the stored name untouched.
         EXPECT_EQ(e.account, ServiceAccountKind::NetworkService);
         EXPECT_EQ(e.userName, L"svc");
     }},
    {"LocalServiceAndSystem",
     {L"SN_Service_Username=\"NT AUTHORITY\\LocalService\""},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.account, ServiceAccountKind::LocalService); }},
    {"AccountValuesAreCaseSensitive",
     {L"SN_Service_Username=localsystem"},
     0,
     [](const ServerServiceEntry& e) {
         // Only the exact text "LocalSystem" is built-in, so the lower-case form is an ordinary
         // user name.
         EXPECT_EQ(e.account, ServiceAccountKind::OtherUser);
         EXPECT_EQ(e.userName, L"localsystem");
     }},
    {"PasswordNameIsCaseSensitive",
     {L"SN_Service_Password=secret", L"SN_service_password=other"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.password, L"secret"); }},
    {"PasswordPrefixIgnoresCase",
     {L"sn_Service_Password=secret"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.password, L"secret"); }},
    {"ValueTrimmedAndUnquoted",
     {L"SN_Service_DisplayName= \t\"Strandel \"\"Main\"\" \" \t"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.displayName, L"Strandel \"\"Main\"\" "); }},
    {"OneQuoteGivesEmpty",
     {L"SN_Service_DisplayName=\""},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.displayName, L""); }},
    {"OpeningQuoteAloneStays",
     {L"SN_Service_DisplayName=\"abc"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.displayName, L"\"abc"); }},
    {"ValueKeepsLaterEqualsSigns",
     {L"SN_SSLWebServer_Certificate=a=b"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.certificatePath, L"a=b"); }},
    {"ItemsWithoutUnderscoreOrEqualsAreSkipped",
     {L"SNWebServer_Port", L"SN_WebServer_Port", L"SN=1", L"SN_WebServer_Port5000"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.webPort, 4646); }},
    {"PortTakesNumericPrefix",
     {L"SN_WebServer_Port= 81x", L"SN_SSLWebServer_Enabled=x"},
     0,
     [](const ServerServiceEntry& e) {
         // " 81x" gives its leading number 81, and a value without a number reads as 0, which
         // turns SSL off.
         EXPECT_EQ(e.webPort, 81);
         EXPECT_FALSE(e.sslEnabled);
     }},
    {"HostIsNotRead",
     {L"SN_WebServer_Host=0.0.0.0", L"SN_Service_Unknown=1"},
     0,
     [](const ServerServiceEntry& e) {
         // Unrecognised names such as Host or Unknown leave every field as built.
         EXPECT_EQ(e.webPort, 4646);
         EXPECT_EQ(e.displayName, L"Tarsyn Strandel 2019");
     }},
    {"PellucorServiceUsesPcs",
     {L"PCS_Service_Username=svc", L"PCS_SSLWebServer_Certificate=p.pem",
      L"PCSAdmin_Service_StartType=disabled", L"PCSAdmin_WebServer_Port=9085",
      L"PCS_WebServer_Port=1"},
     2,
     [](const ServerServiceEntry& e) {
         // For PCSAdmin, service and certificate items use the "PCS" prefix, but web items use the
         // full "PCSAdmin". So "PCSAdmin_Service_StartType" is not recognised and the start type
         // stays Auto, while "PCS_WebServer_Port" is not applied.
         EXPECT_EQ(e.account, ServiceAccountKind::OtherUser);
         EXPECT_EQ(e.userName, L"svc");
         EXPECT_EQ(e.certificatePath, L"p.pem");
         EXPECT_EQ(e.startType, ServiceStartType::Auto);
         EXPECT_EQ(e.webPort, 9085);
     }},
    {"PellucorClientHasItsOwnWebPrefix",
     {L"PCSClient_WebServer_Port=9083", L"PCS_SSLWebServer_Certificate=p.pem",
      L"PCSAdmin_WebServer_Port=9085"},
     3,
     [](const ServerServiceEntry& e) {
         // The client's service prefix is its own "PCSClient", so the PCS certificate item does
         // not reach it, while its web port item does.
         EXPECT_EQ(e.webPort, 9083);
         EXPECT_EQ(e.certificatePath, L"C:\\path_to\\certificate");
     }},
    {"LaterItemsWin",
     {L"SN_WebServer_Port=1", L"SN_WebServer_Port=2"},
     0,
     [](const ServerServiceEntry& e) { EXPECT_EQ(e.webPort, 2); }},
};

// Names the instances by case name.
INSTANTIATE_TEST_SUITE_P(Table, ApplyItems, ::testing::ValuesIn(kApply),
                         [](const auto& info) { return std::string(info.param.name); });

// The ten values captured are start type, account, user name, password, web port and flag, SSL
// port and flag, and both SSL paths.
TEST(CaptureInitialValues, CopiesTheTenEditableValues) {
    Machine machine;
    auto entries = machine.Build(L"Tarsyn Strandel Server 2019");
    // Applied before capture, so these command-line values become the initial values Compose
    // compares against.
    servers::ApplyCommandLineProperties(entries,
                                        {L"SN_Service_Username=svc", L"SN_Service_Password=pw",
                                         L"SN_WebServer_Port=1", L"SN_SSLWebServer_Enabled=1"});
    servers::CaptureInitialValues(entries);
    const auto& i = entries[0].initial;
    EXPECT_EQ(i.startType, ServiceStartType::Auto);
    EXPECT_EQ(i.account, ServiceAccountKind::OtherUser);
    EXPECT_EQ(i.userName, L"svc");
    EXPECT_EQ(i.password, L"pw");
    EXPECT_EQ(i.webPort, 1);
    EXPECT_TRUE(i.webEnabled);
    EXPECT_EQ(i.sslPort, 4647);
    EXPECT_TRUE(i.sslEnabled);
    EXPECT_EQ(i.certificatePath, L"C:\\path_to\\certificate");
    EXPECT_EQ(i.privateKeyPath, L"C:\\path_to\\PrivateKey");
    // For an untouched entry the captured block equals a fresh snapshot of its current values,
    // which is the comparison Compose relies on.
    EXPECT_EQ(entries[1].initial, entries[1].CurrentValues());
}

// -------------------------------------------------------------- composition

// Records the prompts and answers from a script; protects a password by
// wrapping it, with the CR LF that ends ProtectValue's Base64 text.
class Composer {
public:
    // True only for a full composition; a cancelled prompt or failed protection both give false.
    bool Compose(std::vector<ServerServiceEntry>& entries,
                 const std::vector<ServerPackage>& packages) {
        return Result(entries, packages) == servers::ComposeResult::Composed;
    }
    servers::ComposeResult Result(std::vector<ServerServiceEntry>& entries,
                                  const std::vector<ServerPackage>& packages) {
        // The prompt returns nullopt to cancel, and the protector signals failure with an empty
        // string.
        return servers::ComposeServiceProperties(
            entries, packages, commandLine,
            [this](const std::wstring& displayName,
                   const std::wstring& userName) -> std::optional<std::wstring> {
                // Logged as "display name|user name" so tests can check who was asked, in order.
                prompts.push_back(displayName + L"|" + userName);
                // Running out of scripted answers acts as a cancel.
                if (answers.empty()) {
                    return std::nullopt;
                }
                // Answers are used first in, first out.
                std::optional<std::wstring> answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            },
            [this](const std::wstring& password) {
                // Wraps the password in a marker so the emitted text shows where the protector's
                // output was placed.
                return protectionFails ? std::wstring{} : L"P(" + password + L")\r\n";
            },
            text);
    }

    // Compose removes from this list the items whose properties it emits.
    std::vector<std::wstring> commandLine;
    // Scripted prompt answers; nullopt in the list cancels at that prompt.
    std::vector<std::optional<std::wstring>> answers;
    std::vector<std::wstring> prompts;
    // Starts non-empty so tests can see that a failed or cancelled composition leaves the text
    // untouched.
    std::wstring text = L"previous";
    // Makes the protector return empty, which Compose reports as ProtectionFailed.
    bool protectionFails = false;
};

struct Setup {
    std::vector<ServerPackage> packages;
    std::vector<ServerServiceEntry> entries;
};

// Builds with a throw-away Machine and applies the first showing, so the returned entries hold
// captured initial values.
Setup Prepare(const std::vector<ServerPackage>& packages,
              const std::vector<std::wstring>& commandLine = {}) {
    Machine machine;
    Setup setup{packages, machine.Build(packages)};
    // The same command line is given to FirstShowing, so its values count as unchanged unless a
    // test edits them.
    FirstShowing(setup.entries, commandLine);
    return setup;
}

// With every entry at its initial values, the text is empty and no password is asked for, even
// across five products.
TEST(Compose, NothingChangedGivesEmptyText) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true},
                      {L"Tarsyn Halvern 2019", true},
                      {L"Tarsyn Pellucor Server 2020", true},
                      {L"Tarsyn Corvelle Server 2019", true},
                      {L"Tarsyn Mirrant Server 2019", true}});
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"");
    EXPECT_TRUE(composer.prompts.empty());
}

// Items come in a fixed order: web port, web flag, SSL port, SSL flag, certificate, key, start
// type, user name, password. Flags are written as 0 or 1. Text values are quoted with inner quotes
// doubled, and each item ends in one space. The preset password means no prompt; its protected
// form has its quote doubled too.
TEST(Compose, EveryItemInOrderWithOneSpace) {
    auto s = Prepare({{L"Tarsyn Corvelle Server 2019", true}});
    auto& e = s.entries[0];
    e.webPort = 9087;
    e.webEnabled = false;
    e.sslPort = 9443;
    e.sslEnabled = true;
    e.certificatePath = L"C:\\My Certs\\c.pem";
    e.privateKeyPath = L"C:\\My Certs\\k.pem";
    e.startType = ServiceStartType::Disabled;
    e.account = ServiceAccountKind::OtherUser;
    e.userName = L"MACHINE\\svc";
    // A preset password is emitted without a prompt.
    e.password = L"pa\"ss";
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"CRVL_WebServer_Port=9087 "
                             L"CRVL_WebServer_Enabled=0 "
                             L"CRVL_SSLWebServer_Port=9443 "
                             L"CRVL_SSLWebServer_Enabled=1 "
                             L"CRVL_SSLWebServer_Certificate=\"C:\\My Certs\\c.pem\" "
                             L"CRVL_SSLWebServer_PrivateKey=\"C:\\My Certs\\k.pem\" "
                             L"CRVL_Service_StartType=\"disabled\" "
                             L"CRVL_Service_Username=\"MACHINE\\svc\" "
                             L"CRVL_Service_Password=\"P(pa\"\"ss)\r\n\" ");
    EXPECT_TRUE(composer.prompts.empty());
}

struct FlagCase {
    const char* name;
    std::function<void(ServerServiceEntry&)> change;
    // Exact text expected from the one change, including its trailing space.
    const wchar_t* text;
};

class ComposeSingleChange : public ::testing::TestWithParam<FlagCase> {};

// Every case starts from SN at its initial values and changes one field.
TEST_P(ComposeSingleChange, EmitsOneItem) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}});
    GetParam().change(s.entries[0]);
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, GetParam().text);
}

// A changed user name alone emits the account name, here "LocalSystem". A password on a built-in
// account is never emitted. A certificate path differing only in case counts as changed.
const FlagCase kSingleChanges[] = {
    {"WebPortNegative", [](ServerServiceEntry& e) { e.webPort = -1; }, L"SN_WebServer_Port=-1 "},
    {"WebOff", [](ServerServiceEntry& e) { e.webEnabled = false; }, L"SN_WebServer_Enabled=0 "},
    {"SslOn", [](ServerServiceEntry& e) { e.sslEnabled = true; }, L"SN_SSLWebServer_Enabled=1 "},
    {"SslPort", [](ServerServiceEntry& e) { e.sslPort = 0; }, L"SN_SSLWebServer_Port=0 "},
    {"StartAuto", [](ServerServiceEntry& e) { e.startType = ServiceStartType::AutoDelayed; },
     L"SN_Service_StartType=\"auto-delayed\" "},
    {"StartDemand", [](ServerServiceEntry& e) { e.startType = ServiceStartType::Demand; },
     L"SN_Service_StartType=\"demand\" "},
    {"LocalService", [](ServerServiceEntry& e) { e.account = ServiceAccountKind::LocalService; },
     L"SN_Service_Username=\"NT AUTHORITY\\LocalService\" "},
    {"NetworkService",
     [](ServerServiceEntry& e) { e.account = ServiceAccountKind::NetworkService; },
     L"SN_Service_Username=\"NT AUTHORITY\\NetworkService\" "},
    {"UserNameChangeAloneEmitsTheAccount", [](ServerServiceEntry& e) { e.userName = L"old"; },
     L"SN_Service_Username=\"LocalSystem\" "},
    {"SamePortAgainIsUnchanged",
     [](ServerServiceEntry& e) {
         // Only the final value is compared with the initial one, so changing a port and then
         // restoring it emits nothing.
         e.webPort = 1;
         e.webPort = 4646;
     },
     L""},
    {"CertificatePathComparedExactly",
     [](ServerServiceEntry& e) { e.certificatePath = L"C:\\PATH_TO\\certificate"; },
     L"SN_SSLWebServer_Certificate=\"C:\\PATH_TO\\certificate\" "},
    {"PasswordOfABuiltInAccountIsNotEmitted", [](ServerServiceEntry& e) { e.password = L"x"; },
     L""},
};

INSTANTIATE_TEST_SUITE_P(Table, ComposeSingleChange, ::testing::ValuesIn(kSingleChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// SN with SSL on and another user: the prompt asks for the missing password, and the answer is
// stored on the entry.
TEST(Compose, StrandelWithSslAndOtherUserGivesEveryItemInOrder) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}});
    s.entries[0].sslEnabled = true;
    s.entries[0].account = ServiceAccountKind::OtherUser;
    s.entries[0].userName = L"PC01\\strandel";
    Composer composer;
    // The one scripted answer for the single prompt this test expects.
    composer.answers = {std::wstring(L"secret")};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"SN_SSLWebServer_Enabled=1 "
                             L"SN_Service_Username=\"PC01\\strandel\" "
                             L"SN_Service_Password=\"P(secret)\r\n\" ");
    EXPECT_EQ(composer.prompts, std::vector<std::wstring>{L"Tarsyn Strandel 2019|PC01\\strandel"});
    // The typed password is kept on the entry, unprotected.
    EXPECT_EQ(s.entries[0].password, L"secret");

    // The password is kept and emitted again on the next Next, unasked.
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.prompts.size(), 1u);
    EXPECT_EQ(composer.text, L"SN_SSLWebServer_Enabled=1 "
                             L"SN_Service_Username=\"PC01\\strandel\" "
                             L"SN_Service_Password=\"P(secret)\r\n\" ");
}

// Another user's name and password are emitted even when equal to their initial values. The two
// matching command-line items are removed because the composed items replace them.
TEST(Compose, OtherUserIsEmittedEvenWhenUnchanged) {
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}},
                     {L"HV_Service_Username=svc", L"HV_Service_Password=pw"});
    Composer composer;
    composer.commandLine = {L"HV_Service_Username=svc", L"HV_Service_Password=pw"};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"HV_Service_Username=\"svc\" HV_Service_Password=\"P(pw)\r\n\" ");
    EXPECT_TRUE(composer.prompts.empty());
    // Both command-line items are replaced.
    EXPECT_TRUE(composer.commandLine.empty());
}

// The password is only protected once composition has gone through. When protection fails, neither
// the text nor the command line is changed.
TEST(Compose, ProtectionFailureSendsNeitherAnEmptyNorThePlainPassword) {
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}}, {L"HV_Service_Username=svc"});
    Composer composer;
    composer.commandLine = {L"HV_Service_Username=svc", L"HV_Service_Password=pw"};
    composer.answers = {std::wstring(L"typed")};
    composer.protectionFails = true;
    // The stored password "pw" came from the command line. The scripted answer stays unused
    // because no prompt is needed.
    EXPECT_EQ(composer.Result(s.entries, s.packages), servers::ComposeResult::ProtectionFailed);
    EXPECT_EQ(composer.text, L"previous");
    EXPECT_EQ(composer.commandLine.size(), 2u);

    // An empty password has nothing to protect and is no failure.
    s.entries[0].password.clear();
    composer.answers = {std::wstring()};
    EXPECT_EQ(composer.Result(s.entries, s.packages), servers::ComposeResult::Composed);
}

// A typed value that holds a double quote stays one value: the quote is
// doubled the way msiexec reads it, so it cannot start a property of its own.
TEST(Compose, QuotesInTypedValuesCannotStartAnotherProperty) {
    // The quote in the user name is doubled, so the fake property text stays inside the user-name
    // value.
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}});
    s.entries[0].account = ServiceAccountKind::OtherUser;
    s.entries[0].userName = L"svc\" ADMIN=\"1";
    s.entries[0].password = L"pw";
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"HV_Service_Username=\"svc\"\" ADMIN=\"\"1\" "
                             L"HV_Service_Password=\"P(pw)\r\n\" ");
}

TEST(Compose, FirstEntryWithoutPasswordIsTheOneAskedFirst) {
    // Entries are SN 0, SNWeb 1, HV 2, PCSAdmin 3 and PCSClient 4. Entries of unselected packages,
    // entries with a password and entries without a service are all skipped.
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", false},
                      {L"Tarsyn Halvern 2019", true},
                      {L"Tarsyn Pellucor Server 2020", true}});
    // Strandel (unselected), Halvern with a password, the Pellucor client
    // (no service): none of them is asked about.
    s.entries[0].account = ServiceAccountKind::OtherUser;
    s.entries[2].account = ServiceAccountKind::OtherUser;
    s.entries[2].password = L"pw";
    s.entries[4].account = ServiceAccountKind::OtherUser;
    EXPECT_EQ(servers::FirstEntryWithoutPassword(s.entries, s.packages), std::nullopt);

    // PCSAdmin is now the only entry with a service, another user and no password.
    s.entries[3].account = ServiceAccountKind::OtherUser;
    s.entries[3].userName = L"admin";
    const auto first = servers::FirstEntryWithoutPassword(s.entries, s.packages);
    ASSERT_EQ(first, std::optional<std::size_t>(3));
    // The password property uses the service prefix "PCS", not "PCSAdmin".
    EXPECT_EQ(servers::PasswordPropertyName(s.entries[*first]), L"PCS_Service_Password");
    Composer composer;
    // No scripted answers are left, so the prompt cancels and Compose returns false after asking
    // once.
    EXPECT_FALSE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.prompts, std::vector<std::wstring>{L"Tarsyn Pellucor Server|admin"});
}

// The first prompt's answer is stored on the HV entry even though the second prompt cancels. So
// the next Compose asks only about the MR entry.
TEST(Compose, CancelledPromptChangesNothing) {
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}, {L"Tarsyn Mirrant Server 2019", true}},
                     {L"HV_WebServer_Port=1"});
    s.entries[0].webPort = 2;
    s.entries[0].account = ServiceAccountKind::OtherUser;
    s.entries[0].userName = L"a";
    s.entries[1].account = ServiceAccountKind::OtherUser;
    s.entries[1].userName = L"b";
    Composer composer;
    composer.commandLine = {L"HV_WebServer_Port=1", L"X=1"};
    // An answer for HV, then a cancel for MR.
    composer.answers = {std::wstring(L"pa"), std::nullopt};
    EXPECT_FALSE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"previous");
    // On cancel the command line is left intact. Later, success removes only the HV port item it
    // replaces.
    EXPECT_EQ(composer.commandLine, (std::vector<std::wstring>{L"HV_WebServer_Port=1", L"X=1"}));
    EXPECT_EQ(composer.prompts, (std::vector<std::wstring>{L"Tarsyn Halvern 2019|a",
                                                           L"Tarsyn Mirrant Server 2019|b"}));

    // Next again prompts again, for the entry still without a password.
    composer.answers = {std::wstring(L"pb")};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.prompts.size(), 3u);
    EXPECT_EQ(composer.prompts[2], L"Tarsyn Mirrant Server 2019|b");
    EXPECT_EQ(composer.text, L"HV_WebServer_Port=2 "
                             L"HV_Service_Username=\"a\" HV_Service_Password=\"P(pa)\r\n\" "
                             L"MR_Service_Username=\"b\" MR_Service_Password=\"P(pb)\r\n\" ");
    EXPECT_EQ(composer.commandLine, std::vector<std::wstring>{L"X=1"});
}

// An empty answer is a valid password: it is stored and emitted protected.
TEST(Compose, EmptyAnswerIsStoredAndEmitted) {
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}}, {L"HV_Service_Username=svc"});
    Composer composer;
    composer.answers = {std::wstring()};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"HV_Service_Username=\"svc\" HV_Service_Password=\"P()\r\n\" ");
}

// Web and SSL-flag items use the entry's own prefix. The certificate, key, start type and user
// name of PCSAdmin use "PCS". The client's web and SSL ports use "PCSClient".
TEST(Compose, PellucorUsesPcsForServiceCertificateAndKey) {
    auto s = Prepare({{L"Tarsyn Pellucor Server 2020", true}});
    auto& admin = s.entries[0];
    admin.webPort = 1;
    admin.sslEnabled = true;
    admin.certificatePath = L"c.pem";
    admin.privateKeyPath = L"k.pem";
    admin.startType = ServiceStartType::Demand;
    admin.account = ServiceAccountKind::NetworkService;
    auto& client = s.entries[1];
    client.webPort = 2;
    client.sslPort = 3;
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"PCSAdmin_WebServer_Port=1 "
                             L"PCSAdmin_SSLWebServer_Enabled=1 "
                             L"PCS_SSLWebServer_Certificate=\"c.pem\" "
                             L"PCS_SSLWebServer_PrivateKey=\"k.pem\" "
                             L"PCS_Service_StartType=\"demand\" "
                             L"PCS_Service_Username=\"NT AUTHORITY\\NetworkService\" "
                             L"PCSClient_WebServer_Port=2 "
                             L"PCSClient_SSLWebServer_Port=3 ");
}

// The command-line service items for the client are applied, but because the entry has no service
// they are neither shown nor emitted.
TEST(Compose, EntryWithoutServiceEmitsNoServiceItems) {
    // The client entry's start type and account are never shown nor emitted
    // (the product table), even when the command line sets them.
    auto s = Prepare({{L"Tarsyn Pellucor Server 2020", true}},
                     {L"PCSClient_Service_Username=svc", L"PCSClient_Service_StartType=demand"});
    // Even a direct edit of the client's start type produces no item.
    s.entries[1].startType = ServiceStartType::Disabled;
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"");
    EXPECT_TRUE(composer.prompts.empty());
}

// The HV and MR rows have SSL settings off, so all four SSL edits are dropped. Only the MR web
// flag is emitted.
TEST(Compose, EntriesWithoutSslSettingsEmitNoSslItems) {
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}, {L"Tarsyn Mirrant Server 2019", true}});
    // Changes all four SSL values on both entries.
    for (auto& e : s.entries) {
        e.sslPort = 1;
        e.sslEnabled = true;
        e.certificatePath = L"c";
        e.privateKeyPath = L"k";
    }
    s.entries[1].webEnabled = false;
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"MR_WebServer_Enabled=0 ");
}

// The delayed default applied during the first showing becomes the initial value, so it emits
// nothing. Setting Auto afterwards emits "auto".
TEST(Compose, HalvernDelayedStartIsTheInitialValue) {
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}});
    EXPECT_EQ(s.entries[0].startType, ServiceStartType::AutoDelayed);
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"");
    s.entries[0].startType = ServiceStartType::Auto;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"HV_Service_StartType=\"auto\" ");

    // An explicit Auto item makes Auto the initial value, so again nothing is emitted.
    auto t = Prepare({{L"Tarsyn Halvern 2019", true}}, {L"HV_Service_StartType=auto"});
    EXPECT_EQ(t.entries[0].startType, ServiceStartType::Auto);
    // The same composer is reused; each composition replaces its text entirely.
    ASSERT_TRUE(composer.Compose(t.entries, t.packages));
    EXPECT_EQ(composer.text, L"");
}

// A command-line value that is unchanged emits no item and stays on the command line. After an
// edit, the new item is emitted and the old one removed.
TEST(Compose, CommandLinePortReplacedOnlyWhenChanged) {
    const std::vector<std::wstring> commandLine{L"SN_WebServer_Port=5000", L"OTHER=1"};
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}}, commandLine);
    EXPECT_EQ(s.entries[0].webPort, 5000);
    Composer composer;
    composer.commandLine = commandLine;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"");
    EXPECT_EQ(composer.commandLine, commandLine);

    s.entries[0].webPort = 6000;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"SN_WebServer_Port=6000 ");
    EXPECT_EQ(composer.commandLine, std::vector<std::wstring>{L"OTHER=1"});
}

// Only items whose text before the first '=' equals the property name exactly are removed. That
// covers an empty value and a value with further '=' signs. Lower-case names, names without '='
// and longer names stay.
TEST(Compose, RemovalComparesNamesExactly) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}});
    s.entries[0].webPort = 6000;
    Composer composer;
    composer.commandLine = {L"sn_webserver_port=5000", L"SN_WebServer_Port", L"SN_WebServer_Port=",
                            L"SN_WebServer_Portx=1", L"SN_WebServer_Port=5000=x"};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.commandLine,
              (std::vector<std::wstring>{L"sn_webserver_port=5000", L"SN_WebServer_Port",
                                         L"SN_WebServer_Portx=1"}));
}

// Removal goes once per distinct item text. One of the two identical "5000" items stays, while the
// differing "5001" item goes.
TEST(Compose, SameItemTextTwiceIsRemovedOnce) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}});
    s.entries[0].webPort = 6000;
    Composer composer;
    composer.commandLine = {L"SN_WebServer_Port=5000", L"A=1", L"SN_WebServer_Port=5000",
                            L"SN_WebServer_Port=5001"};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.commandLine, (std::vector<std::wstring>{L"A=1", L"SN_WebServer_Port=5000"}));
}

// Once removed, a command-line item is not restored when the value returns to its initial one.
TEST(Compose, RemovedItemsStayRemoved) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}});
    s.entries[0].webPort = 6000;
    Composer composer;
    composer.commandLine = {L"SN_WebServer_Port=5000"};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    s.entries[0].webPort = 4646;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"");
    EXPECT_TRUE(composer.commandLine.empty());
}

// Entries of unselected packages emit nothing and prompt no one, even with another user set, and
// their command-line items stay.
TEST(Compose, UnselectedPackagesContributeNothing) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", false}, {L"Tarsyn Halvern 2019", true}});
    s.entries[0].webPort = 1;
    s.entries[0].account = ServiceAccountKind::OtherUser;
    s.entries[2].webPort = 2;
    Composer composer;
    composer.commandLine = {L"SN_WebServer_Port=9"};
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"HV_WebServer_Port=2 ");
    EXPECT_TRUE(composer.prompts.empty());
    EXPECT_EQ(composer.commandLine, std::vector<std::wstring>{L"SN_WebServer_Port=9"});

    // Selection follows the current package list; a newly selected package
    // whose entry was not edited emits nothing.
    s.packages[0].selected = true;
    // Restoring the initial values means the newly selected SN entry has nothing to emit.
    s.entries[0].webPort = 4646;
    s.entries[0].account = ServiceAccountKind::LocalSystem;
    // HV still differs from its initial port, so its item is the only one.
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"HV_WebServer_Port=2 ");
    // An entry whose package index lies outside the list is not selected.
    EXPECT_TRUE(composer.Compose(s.entries, {}));
    EXPECT_EQ(composer.text, L"");
}

// The SNWeb entry's partner is SN, so a certificate set on the partner is emitted under the SN
// prefix.
TEST(Compose, StrandelWebCertificateIsEditedOnTheStrandelEntry) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}});
    // The SSL dialog of the StrandelWeb tab edits the partner's paths.
    const int partner = s.entries[1].partnerIndex;
    ASSERT_EQ(partner, 0);
    s.entries[static_cast<std::size_t>(partner)].certificatePath = L"C:\\web.pem";
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"SN_SSLWebServer_Certificate=\"C:\\web.pem\" ");
}

// The second composition drops the SNWeb item after the value is restored and emits only the new
// SN change.
TEST(Compose, EachCompositionReplacesTheText) {
    auto s = Prepare({{L"Tarsyn Strandel Server 2019", true}});
    s.entries[1].webEnabled = false;
    Composer composer;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"SNWeb_WebServer_Enabled=0 ");
    s.entries[1].webEnabled = true;
    s.entries[0].webEnabled = false;
    ASSERT_TRUE(composer.Compose(s.entries, s.packages));
    EXPECT_EQ(composer.text, L"SN_WebServer_Enabled=0 ");
}

// With no prompt callback, an entry that needs a password makes the result Cancelled, and text and
// command line stay as given.
TEST(Compose, NoPromptCallbackCountsAsCancelled) {
    auto s = Prepare({{L"Tarsyn Halvern 2019", true}}, {L"HV_Service_Username=svc"});
    std::vector<std::wstring> commandLine{L"HV_Service_Username=svc"};
    std::wstring text = L"kept";
    EXPECT_EQ(servers::ComposeServiceProperties(s.entries, s.packages, commandLine, nullptr,
                                                nullptr, text),
              servers::ComposeResult::Cancelled);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(commandLine.size(), 1u);
}

// Passwords left on the command line (no entry took them) travel protected
// as well; nothing else changes.
TEST(CommandLinePasswords, LeftOverPasswordsAreProtected) {
    // The same marker protector as in Composer.
    const auto protect = [](const std::wstring& password) { return L"P(" + password + L")\r\n"; };
    // Items whose name, after the first '_', equals "Service_Password" ignoring case get
    // protected. The value is trimmed and unquoted first, and the name keeps its spelling. Empty
    // values, other names and items without '=' pass unchanged. The protected value is not
    // re-quoted.
    const auto items = servers::ProtectCommandLinePasswords(
        {L"SN_SERVICE_PASSWORD=Secret1", L"hv_service_password= \"a b\" ", L"FOO=Secret1",
         L"MR_Service_Password=", L"X_Password=plain", L"NOEQUALS_Service_Password"},
        protect);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(*items, (std::vector<std::wstring>{L"SN_SERVICE_PASSWORD=P(Secret1)\r\n",
                                                 L"hv_service_password=P(a b)\r\n", L"FOO=Secret1",
                                                 L"MR_Service_Password=", L"X_Password=plain",
                                                 L"NOEQUALS_Service_Password"}));

    // A password that cannot be protected stops the run: nothing is sent.
    EXPECT_FALSE(
        servers::ProtectCommandLinePasswords({L"FOO=1", L"SN_Service_Password=pw"},
                                             [](const std::wstring&) { return std::wstring{}; })
            .has_value());
    // With no password items, a null protector is never needed and the list comes back unchanged.
    EXPECT_TRUE(servers::ProtectCommandLinePasswords({L"FOO=1"}, nullptr).has_value());
}

// ServicePrefix shortens only the exact text "PCSAdmin"; other prefixes, including other case
// forms, are returned unchanged. Start type 0 has no text. AccountName ignores the user name for
// built-in kinds.
TEST(Names, ServicePrefixAndTexts) {
    EXPECT_EQ(servers::ServicePrefix(L"PCSAdmin"), L"PCS");
    EXPECT_EQ(servers::ServicePrefix(L"PCSADMIN"), L"PCSADMIN");
    EXPECT_EQ(servers::ServicePrefix(L"PCSClient"), L"PCSClient");
    EXPECT_EQ(servers::ServicePrefix(L"SN"), L"SN");
    EXPECT_EQ(servers::StartTypeText(static_cast<ServiceStartType>(0)), L"");
    EXPECT_EQ(servers::AccountName(ServiceAccountKind::LocalSystem, L"x"), L"LocalSystem");
    EXPECT_EQ(servers::AccountName(ServiceAccountKind::OtherUser, L"x"), L"x");
}

} // namespace
