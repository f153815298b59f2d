// BuildServerEntries on the running system: configuration files placed where
// a real installation keeps them (below the all-users application data and
// the program-files folder) and services registered with CreateServiceW.
// Everything the test places is removed again.
#include "servers/server_settings_win.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/win_handle.h"

namespace {

namespace fs = std::filesystem;
using servers::ServerPackage;
using servers::ServerServiceEntry;
using servers::ServiceAccountKind;
using servers::ServiceStartType;
using support::UniqueServiceHandle;

// Asks the shell for the current path of the folder named by `csidl` into a MAX_PATH buffer, and
// answers an empty string on failure so that the ASSERT_FALSE checks in SetUp stop the test.
std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    return path;
}

// Lookup passed to BuildServerEntriesOnSystem. Id 1308 gives the label the first Pellucor entry is
// expected to carry, 1309 the client interface label, and every other id an empty string.
std::wstring EnglishStrings(unsigned id) {
    return id == 1308 ? L"Pellucor Server Admin Interface"
                      : (id == 1309 ? L"Pellucor Server Client Interface" : L"");
}

// Files and services placed for one test and removed when it ends.
class InstalledServers : public ::testing::Test {
protected:
    // Resolves both shell folders and the maker's data folder that ShellServerFolders is expected
    // to report. It then opens the service control manager with full access, which CreateServiceW
    // and DeleteService need. A fatal failure here means the test body does not run.
    void SetUp() override {
        commonData_ = ShellFolder(CSIDL_COMMON_APPDATA);
        programFiles_ = ShellFolder(CSIDL_PROGRAM_FILES);
        ASSERT_FALSE(commonData_.empty());
        ASSERT_FALSE(programFiles_.empty());
        makerData_ = commonData_ + L"\\Tarsyn";
        // The manager handle stays open for the whole test; RegisterService, DeleteServiceNamed
        // and the delayed-start test all open services through it.
        manager_.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ASSERT_TRUE(manager_) << "OpenSCManagerW failed: " << ::GetLastError();
    }

    // Deletes every service this test registered, then every top folder with its contents. Errors
    // are ignored so that a folder already gone does not fail the teardown.
    void TearDown() override {
        for (const std::wstring& name : services_) {
            DeleteServiceNamed(name);
        }
        std::error_code ignored;
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
            fs::remove_all(*folder, ignored);
        }
        // The maker's folders only when this test made them and left them
        // empty.
        for (auto folder = madeMakerFolders_.rbegin(); folder != madeMakerFolders_.rend();
             ++folder) {
            // fs::remove deletes only an empty folder; if anything else lives in a maker's folder,
            // the error is swallowed and the folder stays.
            fs::remove(*folder, ignored);
        }
    }

    // Writes `bytes` to `folder`\`name`; `topFolder` (a folder below a
    // maker's folder, created for this test) is removed at the end.
    void PlaceFile(const std::wstring& topFolder, const std::wstring& subFolders,
                   const std::wstring& name, std::string_view bytes) {
        // The parent of `topFolder` is the maker's folder, such as makerData_ or
        // programFiles_\Tarsyn; it is recorded only when this call creates it.
        MakeMakerFolder(fs::path(topFolder).parent_path());
        // Only the first placement into a top folder wipes and records it. The second Strandel
        // file therefore lands beside strandel.ini instead of erasing it.
        if (std::find(folders_.begin(), folders_.end(), fs::path(topFolder)) == folders_.end()) {
            // A leftover of an interrupted run goes first.
            std::error_code ignored;
            fs::remove_all(topFolder, ignored);
            folders_.push_back(topFolder);
        }
        // `subFolders` is joined by plain concatenation, so it must be empty or start with a
        // backslash, as in L"\\data".
        const fs::path folder = fs::path(topFolder + subFolders);
        fs::create_directories(folder);
        // Binary mode writes the bytes unchanged, so both the CRLF and the LF files reach the
        // reader exactly as given.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed ASSERT inside this void helper returns only from the helper; the calling test
        // goes on.
        ASSERT_TRUE(out.good()) << (folder / name).string();
    }

    // Only folders absent before the test are recorded, so TearDown never touches a maker's folder
    // that already existed.
    void MakeMakerFolder(const fs::path& folder) {
        if (!fs::exists(folder)) {
            fs::create_directories(folder);
            madeMakerFolders_.push_back(folder);
        }
    }

    // Registers `name`; answers the Windows error code (0 on success).
    DWORD RegisterService(const std::wstring& name, DWORD startType, const wchar_t* account,
                          const wchar_t* password) {
        // Without this, CreateServiceW would fail for a name still registered.
        DeleteServiceNamed(name); // a leftover of an interrupted run
        // With a null account, CreateServiceW registers the service under LocalSystem, which the
        // Halvern entry expects. The handle is closed at scope end while the service stays
        // registered; it is never started.
        UniqueServiceHandle service(::CreateServiceW(
            manager_.get(), name.c_str(), (L"Setup test " + name).c_str(), SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, startType, SERVICE_ERROR_IGNORE,
            L"C:\\windows\\system32\\notepad.exe", nullptr, nullptr, nullptr, account, password));
        // The error is read straight after the failed call, which lets a test tell
        // ERROR_INVALID_SERVICE_ACCOUNT apart and skip.
        if (!service) {
            return ::GetLastError();
        }
        // Only names that were created are recorded, so TearDown deletes nothing it did not
        // register.
        services_.push_back(name);
        return 0;
    }

    // Opening only with DELETE is enough. For an unknown name OpenServiceW yields no handle and
    // nothing happens, so this also clears names that were never registered.
    void DeleteServiceNamed(const std::wstring& name) {
        UniqueServiceHandle service(::OpenServiceW(manager_.get(), name.c_str(), DELETE));
        if (service) {
            ::DeleteService(service.get());
        }
    }

    // Builds with the default ShellServerFolders, which the first test shows resolve to makerData_
    // and programFiles_, and with EnglishStrings for labels.
    std::vector<ServerServiceEntry> Build(const std::vector<ServerPackage>& packages) {
        servers::ShellServerFolders folders;
        return servers::BuildServerEntriesOnSystem(packages, folders, EnglishStrings);
    }

    std::wstring commonData_;
    std::wstring programFiles_;
    std::wstring makerData_;
    UniqueServiceHandle manager_;
    // Names of the services this test registered, deleted in TearDown.
    std::vector<std::wstring> services_;
    // Top folders in the order of their first placement, removed whole in TearDown.
    std::vector<fs::path> folders_;
    // Maker's folders this test created; TearDown removes them only if they are empty.
    std::vector<fs::path> madeMakerFolders_;
};

TEST_F(InstalledServers, ShellFoldersAreTheMakersDataAndProgramFiles) {
    servers::ShellServerFolders folders;
    EXPECT_EQ(folders.CommonDataFolder(), makerData_);
    EXPECT_EQ(folders.ProgramFilesFolder(), programFiles_);
    // A given data folder loses its trailing backslash; the program-files folder ignores the
    // argument.
    servers::ShellServerFolders given(L"D:\\Data\\Tarsyn\\");
    EXPECT_EQ(given.CommonDataFolder(), L"D:\\Data\\Tarsyn");
    EXPECT_EQ(given.ProgramFilesFolder(), programFiles_);
}

// Six packages give eight entries in package order: Pellucor yields an admin and a client entry,
// and Strandel a server and a web entry.
TEST_F(InstalledServers, EntriesReadTheirServicesAndFiles) {
    PlaceFile(makerData_ + L"\\Halvern", L"", L"server.cfg",
              "[Listen]\r\nport=18088\r\nactive=1\r\n[SSL]\r\ncertificate=C:\\hv\\c.pem\r\n");
    // The admin section sets no SSL port and the client sets none at all, so 8086 and 8084 below
    // are defaults; active=0 turns the client's web listener off.
    PlaceFile(makerData_ + L"\\PellucorServer", L"", L"pellucorserver.cfg",
              "[ListenAdmin]\r\nport=18085\r\n[ListenAdminSSL]\r\nactive=1\r\n"
              "[Listen]\r\nport=18083\r\nactive=0\r\n");
    // Spaces around "=" are expected to be trimmed, so the private key reads C:\sn\k.pem.
    PlaceFile(makerData_ + L"\\StrandelServer2019", L"\\data", L"strandel.ini",
              "[Listen]\nport=14646\n[ListenSSL]\nport=14647\nactive=1\n"
              "[SSL]\nprivate_key = C:\\sn\\k.pem\n");
    PlaceFile(makerData_ + L"\\StrandelServer2019", L"\\data", L"strandelweb.ini",
              "[Listen]\nport=18082\n");
    // The text "False" is expected to read as a disabled web listener.
    PlaceFile(makerData_ + L"\\MirrantServer2022", L"", L"server_config.ini",
              "[MirrantServer]\nhttp.socket-port=39800\nhttp.enable=False\n");
    PlaceFile(programFiles_ + L"\\Tarsyn\\CorvelleServer2019", L"\\etc", L"server_config.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config>\r\n"
              "    <http.socket-port>18087</http.socket-port>\r\n"
              "    <https.enable>1</https.enable>\r\n"
              "    <https.certificate>C:\\crvl\\cert.pem</https.certificate>\r\n"
              "</config>\r\n");
    // Only the HTTPS port is set, so the web port stays at its default of 8087.
    PlaceFile(programFiles_ + L"\\Tarsyn\\CorvelleXBRLServer2021", L"\\etc", L"server_config.xml",
              "<config>\n<https.socket-port>1463</https.socket-port>\n</config>\n");

    ASSERT_EQ(RegisterService(L"TarsynHalvern", SERVICE_DEMAND_START, nullptr, nullptr), 0u);
    ASSERT_EQ(
        RegisterService(L"TarsynStrandelWeb", SERVICE_DISABLED, L"NT AUTHORITY\\LocalService", L""),
        0u);
    ASSERT_EQ(RegisterService(L"TarsynCorvelleServer", SERVICE_AUTO_START, nullptr, nullptr), 0u);

    // The Halvern package name ends in " sp1", which the expected display name drops.
    const std::vector<ServerPackage> packages{
        {L"Tarsyn Halvern 2019 rel. 3 sp1", true}, {L"Tarsyn Pellucor Server 2020", true},
        {L"Tarsyn Corvelle Server 2019", true},    {L"Tarsyn Corvelle+XBRL Server 2021", true},
        {L"Tarsyn Strandel Server 2019", true},    {L"Tarsyn Mirrant Server 2022", true}};
    auto entries = Build(packages);
    ASSERT_EQ(entries.size(), 8u);

    const auto& hv = entries[0];
    EXPECT_EQ(hv.prefix, L"HV");
    EXPECT_EQ(hv.displayName, L"Tarsyn Halvern 2019 rel. 3");
    EXPECT_EQ(hv.startType, ServiceStartType::Demand);
    EXPECT_EQ(hv.account, ServiceAccountKind::LocalSystem);
    EXPECT_EQ(hv.userName, L"LocalSystem");
    EXPECT_EQ(hv.webPort, 18088);
    EXPECT_EQ(hv.certificatePath, L"C:\\hv\\c.pem");

    const auto& admin = entries[1];
    EXPECT_EQ(admin.label, L"Pellucor Server Admin Interface");
    EXPECT_EQ(admin.webPort, 18085);
    EXPECT_EQ(admin.sslPort, 8086);
    EXPECT_TRUE(admin.sslEnabled);
    EXPECT_EQ(admin.startType, ServiceStartType::Auto); // no such service
    const auto& client = entries[2];
    EXPECT_EQ(client.prefix, L"PCSClient");
    EXPECT_EQ(client.webPort, 18083);
    EXPECT_FALSE(client.webEnabled);
    EXPECT_EQ(client.sslPort, 8084);

    const auto& crvl = entries[3];
    EXPECT_EQ(crvl.startType, ServiceStartType::Auto);
    EXPECT_EQ(crvl.webPort, 18087);
    EXPECT_TRUE(crvl.webEnabled);
    EXPECT_EQ(crvl.sslPort, 463);
    EXPECT_TRUE(crvl.sslEnabled);
    EXPECT_EQ(crvl.certificatePath, L"C:\\crvl\\cert.pem");
    // The XML gives no private key, so the entry keeps its default path.
    EXPECT_EQ(crvl.privateKeyPath, L"C:\\path_to\\PrivateKey");

    const auto& crvlx = entries[4];
    EXPECT_EQ(crvlx.prefix, L"CRVLX");
    // No XBRL service is registered, so Demand is this product's default; Pellucor's default is
    // Auto instead.
    EXPECT_EQ(crvlx.startType, ServiceStartType::Demand);
    EXPECT_EQ(crvlx.webPort, 8087);
    EXPECT_EQ(crvlx.sslPort, 1463);

    const auto& sn = entries[5];
    EXPECT_EQ(sn.webPort, 14646);
    EXPECT_EQ(sn.sslPort, 14647);
    EXPECT_TRUE(sn.sslEnabled);
    EXPECT_EQ(sn.privateKeyPath, L"C:\\sn\\k.pem");
    const auto& web = entries[6];
    EXPECT_EQ(web.prefix, L"SNWeb");
    EXPECT_EQ(web.webPort, 18082);
    EXPECT_EQ(web.startType, ServiceStartType::Disabled);
    EXPECT_EQ(web.account, ServiceAccountKind::LocalService);
    EXPECT_EQ(web.userName, L"NT AUTHORITY\\LocalService");

    const auto& mr = entries[7];
    EXPECT_EQ(mr.webPort, 39800);
    EXPECT_FALSE(mr.webEnabled);

    // The first showing and a Next over what was read.
    servers::LinkPartners(entries);
    EXPECT_EQ(entries[2].partnerIndex, 1);
    EXPECT_EQ(entries[6].partnerIndex, 5);
    std::vector<std::wstring> commandLine{L"SN_WebServer_Port=5000", L"HV_Service_Username=svc"};
    servers::ApplyCommandLineProperties(entries, commandLine);
    servers::CaptureInitialValues(entries);
    // After the command line is applied, the Halvern entry is expected at AutoDelayed although its
    // service was registered for demand start.
    EXPECT_EQ(entries[0].startType, ServiceStartType::AutoDelayed);
    // Changes made after CaptureInitialValues stand in for edits before Next; only changed values
    // are expected in the text.
    entries[5].webPort = 6000;
    entries[6].startType = ServiceStartType::Auto;

    std::wstring text;
    int prompts = 0;
    // The callback is asked for a password once, for the Halvern entry whose user the command line
    // set to "svc", and answers "s3cret".
    ASSERT_EQ(servers::ComposeServicePropertiesOnSystem(
                  entries, packages, commandLine,
                  [&prompts](const std::wstring& displayName, const std::wstring& userName) {
                      ++prompts;
                      EXPECT_EQ(displayName, L"Tarsyn Halvern 2019 rel. 3");
                      EXPECT_EQ(userName, L"svc");
                      return std::optional<std::wstring>(L"s3cret");
                  },
                  text),
              servers::ComposeResult::Composed);
    EXPECT_EQ(prompts, 1);
    const std::wstring user = L"HV_Service_Username=\"svc\" HV_Service_Password=\"";
    ASSERT_EQ(text.rfind(user, 0), 0u) << std::string(text.begin(), text.end());
    // The protected password runs from the end of the user prefix up to the first CRLF before the
    // closing quote; that substring must be non-empty and must not contain "s3cret".
    const std::size_t passwordEnd = text.find(L"\r\n\" ", user.size());
    ASSERT_NE(passwordEnd, std::wstring::npos);
    const std::wstring protectedPassword = text.substr(user.size(), passwordEnd - user.size());
    EXPECT_FALSE(protectedPassword.empty());
    EXPECT_EQ(protectedPassword.find(L"s3cret"), std::wstring::npos);
    // After the password come only the two values changed after capture: the Strandel port of
    // 6000, which overrides the 5000 given on the command line, and the web start type.
    EXPECT_EQ(text.substr(passwordEnd),
              L"\r\n\" SN_WebServer_Port=6000 SNWeb_Service_StartType=\"auto\" ");
    // Compose consumes the command-line properties.
    EXPECT_TRUE(commandLine.empty());
}

// Version 2099 has no files, and its services are deleted, so every value is a default. Mirrant
// reads 29800 here, while its 2022 file gave 39800.
TEST_F(InstalledServers, MissingFilesAndServicesLeaveTheDefaults) {
    for (const wchar_t* name : {L"TarsynMirrantServer", L"TarsynCorvelleXBRLServer"}) {
        DeleteServiceNamed(name);
    }
    const auto entries =
        Build({{L"Tarsyn Mirrant Server 2099", true}, {L"Tarsyn Corvelle+XBRL Server 2099", true}});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].webPort, 29800);
    EXPECT_TRUE(entries[0].webEnabled);
    EXPECT_EQ(entries[0].startType, ServiceStartType::Auto);
    EXPECT_EQ(entries[0].userName, L"");
    EXPECT_EQ(entries[1].webPort, 8087);
    EXPECT_EQ(entries[1].sslPort, 463);
    EXPECT_EQ(entries[1].startType, ServiceStartType::Demand);
}

TEST_F(InstalledServers, LocalAccountServiceIsAnotherUser) {
    // ".\svcuser" must be an existing local account; CreateServiceW rejects it otherwise.
    const DWORD error =
        RegisterService(L"TarsynMirrantServer", SERVICE_AUTO_START, L".\\svcuser", L"secret");
    if (error == ERROR_INVALID_SERVICE_ACCOUNT) {
        GTEST_SKIP() << "the account .\\svcuser does not exist on this machine";
    }
    ASSERT_EQ(error, 0u);
    const auto entries = Build({{L"Tarsyn Mirrant Server 2022", true}});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].account, ServiceAccountKind::OtherUser);
    // The leading ".\" is expected to be stripped, and the registered password is never read back.
    EXPECT_EQ(entries[0].userName, L"svcuser");
    EXPECT_EQ(entries[0].password, L"");
}

TEST_F(InstalledServers, DelayedAutomaticServiceShowsAutoDelayed) {
    // The Strandel 2019 package gives two entries; the first is expected to read this service.
    ASSERT_EQ(RegisterService(L"TarsynStrandel", SERVICE_AUTO_START, nullptr, nullptr), 0u);
    UniqueServiceHandle service(
        ::OpenServiceW(manager_.get(), L"TarsynStrandel", SERVICE_ALL_ACCESS));
    ASSERT_TRUE(service);
    // Delayed start is a second setting added to an auto-start service.
    SERVICE_DELAYED_AUTO_START_INFO delayed{TRUE};
    if (!::ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, &delayed)) {
        GTEST_SKIP() << "cannot set delayed automatic start (error " << ::GetLastError()
                     << "); Wine does not support it";
    }
    const auto entries = Build({{L"Tarsyn Strandel Server 2019", true}});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].startType, ServiceStartType::AutoDelayed);
}

// Also run in the win64 prefix, where this 32-bit process sees
// "C:\Program Files (x86)" and a 64-bit package reads the native folder.
TEST_F(InstalledServers, ProgramFilesOfX64PackagesIsTheNativeFolder) {
    // A program-files path ending in " (x86)" marks a 32-bit process on 64-bit Windows. Dropping
    // the suffix gives the native folder, so "C:\Program Files (x86)" becomes "C:\Program Files".
    const std::wstring x86 = L" (x86)";
    const bool wow64 =
        programFiles_.size() > x86.size() &&
        programFiles_.compare(programFiles_.size() - x86.size(), x86.size(), x86) == 0;
    std::cout << "[   INFO   ] program-files folder of this 32-bit process: "
              << std::string(programFiles_.begin(), programFiles_.end())
              << (wow64 ? " (64-bit Windows)" : " (32-bit Windows: the native folder)") << "\n";
    const std::wstring native =
        wow64 ? programFiles_.substr(0, programFiles_.size() - x86.size()) : programFiles_;
    // The x64 package should read 26430 from the native folder.
    PlaceFile(native + L"\\Tarsyn\\CorvelleServer2030", L"\\etc", L"server_config.xml",
              "<config>\n<http.socket-port>26430</http.socket-port>\n</config>\n");
    if (wow64) {
        // The same product's folder as a 32-bit package sees it.
        PlaceFile(programFiles_ + L"\\Tarsyn\\CorvelleServer2030", L"\\etc", L"server_config.xml",
                  "<config>\n<http.socket-port>13230</http.socket-port>\n</config>\n");
    }
    const auto entries =
        Build({{L"Tarsyn Corvelle Server 2030 x64", true}, {L"Tarsyn Corvelle Server 2030", true}});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].webPort, 26430);
    // Under WOW64 the 32-bit package reads the (x86) copy, 13230. Otherwise only one file exists
    // and both entries read 26430.
    EXPECT_EQ(entries[1].webPort, wow64 ? 13230 : 26430);
}

} // namespace
