// setup.exe with a server product, run as a process under Wine: the service
// settings reach Windows Installer as the service page composes them.
// Launchers of the Strandel recorder package install it and the recorder's
// registry values show what the package received. Passwords travel only in
// their protected form and never reach the setup log; a run without UI that
// would need a password prompt fails before installing anything; a basic-UI
// run shows the prompt.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <map>
#include <string>

#include "support/protect_value.h"
#include "support/win_handle.h"
#include "tests/common/test_support.h"
#include "tests/common/window_driver.h"
#include "tests/e2e/quiet_run_support.h"

namespace {

using namespace testsupport;
using namespace quiet_e2e;
using namespace std::chrono_literals;

// How many processes named services.exe run. Windows has one service
// manager; Wine 8's first boot of a prefix leaves two, each with its own
// list of services, so a service created through one is unknown to a
// program that reaches the other. The test prefix's setup lets that first
// server end; this count names the cause should it ever come back.
int ServiceManagerCount() {
    support::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        count += ::lstrcmpiW(entry.szExeFile, L"services.exe") == 0 ? 1 : 0;
    }
    return count;
}
using support::UniqueServiceHandle;

const FixturePackage& Strandel() {
    // The standard edition: its launcher has the service page but no
    // cluster page.
    return Fixture("strandel-standard");
}

// The password prompt's edit field (template 158), the service page's web
// button and summary, and the web-server dialog's port field.
constexpr int kPasswordField = 1250;
constexpr int kWebButton = 1173;
constexpr int kPortField = 1196;

// The text of an edit control of another process. The system keeps no copy
// of an edit's text, so it is asked for (WM_GETTEXT, marshalled across
// processes); empty when the control does not answer within a second.
std::wstring EditText(HWND dialog, int id) {
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(::GetDlgItem(dialog, id), WM_GETTEXT, ARRAYSIZE(text),
                               reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &copied)) {
        return L"";
    }
    return std::wstring(text, copied);
}

// One English launcher of the Strandel package, built once for the suite;
// each test starts and ends without the product, its folder and the
// services it registers.
class ServerLauncher : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_service_settings");
        exe_ = new std::wstring(scratch_->File(L"setup_strandel.exe"));
        LauncherSpec launcher;
        launcher.form = LauncherForm::SingleLanguage;
        launcher.language = 1033;
        launcher.packages.push_back(PackageSpec::FromFixture("strandel-standard"));
        built_ = BuildLauncher(launcher, *exe_, diagnostics_);
    }
    static void TearDownTestSuite() {
        delete exe_;
        delete scratch_;
        delete diagnostics_;
        diagnostics_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << (diagnostics_ ? *diagnostics_ : "");
        manager_.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ASSERT_TRUE(manager_) << "OpenSCManagerW failed: " << ::GetLastError();
        DeleteService(L"TarsynStrandel");
        DeleteFolderTree(PackageFolder(Strandel()));
    }
    void TearDown() override {
        DeleteService(L"TarsynStrandel");
        DeleteFolderTree(PackageFolder(Strandel()));
    }

    // Registers a service as the product's installer would have; answers
    // the Windows error code (0 on success).
    DWORD RegisterService(const std::wstring& name, DWORD startType, const wchar_t* account,
                          const wchar_t* password) {
        UniqueServiceHandle service(::CreateServiceW(
            manager_.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, startType, SERVICE_ERROR_IGNORE,
            L"C:\\windows\\system32\\notepad.exe", nullptr, nullptr, nullptr, account, password));
        return service ? 0 : ::GetLastError();
    }
    void DeleteService(const std::wstring& name) {
        UniqueServiceHandle service(::OpenServiceW(manager_.get(), name.c_str(), DELETE));
        if (service) {
            ::DeleteService(service.get());
        }
    }

    static std::wstring Quoted(const std::wstring& value) { return L"\"" + value + L"\""; }

    CleanProducts clean_;
    UniqueServiceHandle manager_;
    static inline ScratchFolder* scratch_ = nullptr;
    static inline std::wstring* exe_ = nullptr;
    static inline bool built_ = false;
    static inline std::string* diagnostics_ = new std::string;
};

// The password given on the command line reaches the package protected
// (the form ProtectValue gives), the user name as given, and the plain
// password is neither sent nor logged.
TEST_F(ServerLauncher, CommandLinePasswordIsSentProtectedAndNeverLogged) {
    const std::wstring expected = support::ProtectValue(L"Secret1");
    ASSERT_FALSE(expected.empty()) << "the protection oracle failed";

    const SetupRun run =
        RunSetup(*exe_, L"/qn SN_Service_Username=.\\svcuser SN_Service_Password=Secret1");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    ASSERT_EQ(run.process.exitCode, 0u) << run.LauncherLines();

    const auto recorded = RecordedProperties(Strandel());
    ASSERT_EQ(recorded.count(L"SN_SERVICE_PASSWORD"), 1u) << run.LauncherLines();
    EXPECT_EQ(recorded.at(L"SN_SERVICE_PASSWORD"), expected);
    EXPECT_EQ(recorded.count(L"SN_SERVICE_USERNAME") ? recorded.at(L"SN_SERVICE_USERNAME") : L"",
              L".\\svcuser");
    for (const auto& [name, value] : recorded) {
        EXPECT_EQ(value.find(L"Secret1"), std::wstring::npos) << Narrow(name);
    }
    ASSERT_FALSE(run.logBytes.empty());
    EXPECT_FALSE(run.Holds(L"Secret1")) << run.LauncherLines();
    // The masked command line is there instead. Wine's installer writes its
    // log over the launcher's lines from before an installer call, so the
    // line is checked in a run that only extracts and calls no installer.
    const SetupRun extract = RunSetup(*exe_, L"/qn /u SN_Service_Password=Secret1");
    ASSERT_EQ(extract.process.exitCode, 0u) << extract.LauncherLines();
    EXPECT_TRUE(extract.Holds(L"SN_Service_Password=******** ")) << extract.LauncherLines();
    EXPECT_FALSE(extract.Holds(L"Secret1")) << extract.LauncherLines();
}

// A service the product registered earlier: its account comes back (the
// ".\" dropped) and is sent with the given password; its start type counts
// as unchanged and is not sent. Without a password, a run without UI ends
// before installing, naming the property that supplies it.
TEST_F(ServerLauncher, ExistingServiceAccountComesBackAndNeedsItsPassword) {
    const DWORD error =
        RegisterService(L"TarsynStrandel", SERVICE_DEMAND_START, L".\\svcuser", L"old");
    if (error == ERROR_INVALID_SERVICE_ACCOUNT) {
        GTEST_SKIP() << "the account .\\svcuser does not exist on this machine";
    }
    ASSERT_EQ(error, 0u);
    if (ServiceManagerCount() > 1) {
        GTEST_SKIP() << "Wine runs more than one service manager here, each with its own list of "
                        "services; the launcher may not see the service this test created";
    }

    const SetupRun refused = RunSetup(*exe_, L"/qn");
    ASSERT_TRUE(refused.process.started) << refused.process.diagnostics;
    EXPECT_EQ(refused.process.exitCode, 2u) << refused.LauncherLines();
    EXPECT_FALSE(IsProductInstalled(Strandel().ProductCode()));
    EXPECT_TRUE(refused.Holds(L"ERROR: The service TarsynStrandel")) << refused.LauncherLines();
    EXPECT_TRUE(refused.Holds(L"in the property SN_Service_Password.")) << refused.LauncherLines();

    const SetupRun run = RunSetup(*exe_, L"/qn SN_Service_Password=pw");
    ASSERT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
    const auto recorded = RecordedProperties(Strandel());
    EXPECT_EQ(recorded.count(L"SN_SERVICE_USERNAME") ? recorded.at(L"SN_SERVICE_USERNAME") : L"",
              L"svcuser");
    EXPECT_EQ(recorded.count(L"SN_SERVICE_PASSWORD") ? recorded.at(L"SN_SERVICE_PASSWORD") : L"",
              support::ProtectValue(L"pw"));
    EXPECT_EQ(recorded.count(L"SN_SERVICE_STARTTYPE"), 0u);
}

// /qn with another user and no password: no prompt (nobody would see it),
// a failure exit, the ERROR line with the service and the property, and
// nothing installed; the process ends by itself.
TEST_F(ServerLauncher, SilentRunWithoutPasswordFailsWithoutPrompting) {
    const SetupRun run = RunSetup(*exe_, L"/qn SN_Service_Username=.\\svcuser");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    EXPECT_NE(run.process.exitCode, static_cast<DWORD>(WAIT_TIMEOUT)) << "the run hung";
    EXPECT_EQ(run.process.exitCode, 2u) << run.LauncherLines();
    EXPECT_FALSE(IsProductInstalled(Strandel().ProductCode()));
    EXPECT_TRUE(RecordedProperties(Strandel()).empty());
    EXPECT_TRUE(run.Holds(L"KOV (c): ERROR: The service TarsynStrandel (")) << run.LauncherLines();
    EXPECT_TRUE(run.Holds(L") runs as user \".\\svcuser\" but no password was given."))
        << run.LauncherLines();
    EXPECT_TRUE(run.Holds(L"in the property SN_Service_Password.")) << run.LauncherLines();
}

// /qb shows the password prompt; what is typed there is sent protected.
TEST_F(ServerLauncher, BasicUiRunPromptsForThePassword) {
    StartedProcess setup;
    std::string error;
    ASSERT_TRUE(setup.Start(*exe_, L"/qb SN_Service_Username=.\\svcuser", &error)) << error;
    const HWND prompt = WaitForWindow(
        {.processId = setup.Id(), .className = kDialogClass, .childId = kPasswordField}, 120s);
    ASSERT_NE(prompt, nullptr) << "no password prompt";
    EXPECT_EQ(EditText(prompt, 1248).rfind(L"Tarsyn Strandel ", 0), 0u);
    EXPECT_EQ(EditText(prompt, 1249), L".\\svcuser");
    ::SendMessageW(::GetDlgItem(prompt, kPasswordField), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(L"Typed1"));
    PressButton(prompt, IDOK);
    const auto exitCode = setup.WaitForExit(180s);
    ASSERT_TRUE(exitCode.has_value()) << "setup did not end";
    EXPECT_EQ(*exitCode, 0u);
    const auto recorded = RecordedProperties(Strandel());
    EXPECT_EQ(recorded.count(L"SN_SERVICE_PASSWORD") ? recorded.at(L"SN_SERVICE_PASSWORD") : L"",
              support::ProtectValue(L"Typed1"));
}

// The wizard as a user walks it: on the service page the Strandel web
// server gets another port, and that port reaches the package.
TEST_F(ServerLauncher, InteractiveWalkSendsTheChangedPort) {
    StartedProcess setup;
    std::string error;
    ASSERT_TRUE(setup.Start(*exe_, L"", &error)) << error;
    ASSERT_TRUE(WaitForWizardPage(setup.Id(), WizardPage::Welcome, 120s));
    const HWND wizard = FindWizardWindow(setup.Id());
    PressButton(wizard, IDOK);
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const WizardView view = ObserveWizard(setup.Id());
            page = view.page;
            return page != nullptr && ::GetDlgItem(page, kWebButton) != nullptr &&
                   ::IsWindowVisible(page);
        },
        120s))
        << "no service page; showing " << Narrow(WizardPageName(ObserveWizard(setup.Id()).kind));
    EXPECT_FALSE(IsControlEnabled(wizard, 1000)) << "Back is disabled on the service page";

    PressButton(page, kWebButton);
    const HWND dialog = WaitForWindow(
        {.processId = setup.Id(), .className = kDialogClass, .childId = kPortField}, 30s);
    ASSERT_NE(dialog, nullptr) << "no web-server dialog";
    EXPECT_EQ(EditText(dialog, kPortField), L"4646");
    ::SendMessageW(::GetDlgItem(dialog, kPortField), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(L"5001"));
    PressButton(dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 30s));

    // A one-package launcher's wizard ends after the installation.
    PressButton(wizard, IDOK);
    EXPECT_EQ(setup.WaitForExit(180s), std::optional<DWORD>(0))
        << "showing " << Narrow(WizardPageName(ObserveWizard(setup.Id()).kind));
    const auto recorded = RecordedProperties(Strandel());
    EXPECT_EQ(recorded.count(L"SN_WEBSERVER_PORT") ? recorded.at(L"SN_WEBSERVER_PORT") : L"",
              L"5001");
}

} // namespace
