// setup.exe end to end under Wine with the server pages in their slots: a
// quiet install of a Strandel Advanced Edition recorder package, whose
// cluster role comes from the machine or the command line, and an
// interactive install of a Pellucor recorder package over the data of an
// earlier installation, on whose backup page the user skips the backup;
// what the recorders receive. Screenshots of the interactive walk land in
// e2e-screenshots/server-pages of the build tree.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <map>
#include <string>

#include "resources/string_ids.h"
#include "servers/backup_page.h"
#include "support/resource_text.h"
#include "support/win_handle.h"
#include "tests/common/test_support.h"
#include "tests/common/window_driver.h"
#include "tests/e2e/quiet_run_support.h"
#include "wizard/wizard_ids.h"

namespace {

using namespace testsupport;
using namespace quiet_e2e;
using namespace std::chrono_literals;

// What a recorder received, "(none)" for a property it did not get.
std::wstring Received(const std::map<std::wstring, std::wstring>& received, const wchar_t* name) {
    const auto found = received.find(name);
    return found == received.end() ? std::wstring(L"(none)") : found->second;
}

class ServerPagesSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_server_pages");
        strandel_ = new std::wstring(scratch_->File(L"strandel.exe"));
        pellucor_ = new std::wstring(scratch_->File(L"pellucor.exe"));
        LauncherSpec spec;
        spec.form = LauncherForm::SingleLanguage;
        spec.language = 1033;
        spec.packages = {PackageSpec::FromFixture("strandel")};
        built_ = BuildLauncher(spec, *strandel_, &diagnostics_);
        spec.packages = {PackageSpec::FromFixture("pellucor")};
        built_ = BuildLauncher(spec, *pellucor_, &diagnostics_) && built_;
    }
    static void TearDownTestSuite() {
        delete strandel_;
        delete pellucor_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << diagnostics_;
        RemoveServerData();
    }
    void TearDown() override {
        RemoveServerData();
        DeleteFolderTree(PackageFolder(Fixture("strandel")));
        DeleteFolderTree(PackageFolder(Fixture("pellucor")));
    }
    // Nothing of an earlier server installation is on the machine.
    static void RemoveServerData() {
        for (const std::wstring& name : ListFolder(CommonDataFolder())) {
            if (name.rfind(L"StrandelServer", 0) == 0 || name == L"PellucorServer") {
                DeleteFolderTree(CommonDataFolder() + L"\\" + name);
            }
        }
    }

    static ScratchFolder* scratch_;
    static std::wstring* strandel_;
    static std::wstring* pellucor_;
    static bool built_;
    static std::string diagnostics_;
};

ScratchFolder* ServerPagesSetup::scratch_ = nullptr;
std::wstring* ServerPagesSetup::strandel_ = nullptr;
std::wstring* ServerPagesSetup::pellucor_ = nullptr;
bool ServerPagesSetup::built_ = false;
std::string ServerPagesSetup::diagnostics_;

TEST_F(ServerPagesSetup, QuietClusterRoleReachesTheServer) {
    struct Case {
        const char* what;
        const wchar_t* arguments;
        const wchar_t* role;
        const wchar_t* workerConfigure; // null: not sent
    };
    const Case cases[] = {
        {"fresh machine", L"/qn", L"Standalone", nullptr},
        {"worker from the command line", L"/qn SN_Cluster_Role=worker", L"Worker", L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanProducts clean;
        const SetupRun run = RunSetup(*strandel_, c.arguments);
        ASSERT_TRUE(run.process.started) << run.process.diagnostics;
        ASSERT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
        const auto received = RecordedProperties(Fixture("strandel"));
        EXPECT_EQ(Received(received, L"SN_CLUSTER_ROLE"), c.role);
        EXPECT_EQ(Received(received, L"SN_WORKER_CONFIGURE"),
                  c.workerConfigure ? c.workerConfigure : L"(none)");
        EXPECT_EQ(Received(received, L"SN_MASTER_PORT"), L"(none)") << "no master before or after";
    }
}

// The wizard's visible page while it is the backup page (it has the "Skip
// backup" box), null otherwise.
HWND BackupPage(const StartedProcess& setup) {
    const HWND page = ObserveWizard(setup.Id()).page;
    return page != nullptr && ::GetDlgItem(page, servers::kBackupSkipBox) != nullptr ? page
                                                                                     : nullptr;
}

TEST_F(ServerPagesSetup, InteractivePellucorInstallWithTheBackupSkipped) {
    CleanProducts clean;
    const std::wstring data = CommonDataFolder() + L"\\PellucorServer";
    ::SHCreateDirectoryExW(nullptr, (data + L"\\SolutionFiles\\orders").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(data + L"\\pellucorserver.cfg", "[server]\r\nport=8085\r\n"));
    ASSERT_TRUE(WriteFileBytes(data + L"\\pellucor.db", std::string(300 * 1024, 'd')));
    ASSERT_TRUE(WriteFileBytes(data + L"\\SolutionFiles\\orders\\form.xml", "<form/>"));
    const support::UniqueLibrary strings(
        ::LoadLibraryExW(pellucor_->c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(strings.valid());
    const std::wstring shots = BuildDir() + L"\\e2e-screenshots";
    ::CreateDirectoryW(shots.c_str(), nullptr);
    ::CreateDirectoryW((shots + L"\\server-pages").c_str(), nullptr);
    const auto screenshot = [&](HWND window, const wchar_t* name) {
        EXPECT_TRUE(SaveScreenshot(window, shots + L"\\server-pages\\" + name + L".bmp"))
            << Narrow(name);
    };

    StartedProcess setup;
    std::string error;
    ASSERT_TRUE(setup.Start(*pellucor_, L"", &error)) << error;
    ASSERT_TRUE(WaitForWizardPage(setup.Id(), WizardPage::Welcome, 120s));
    const HWND wizard = FindWizardWindow(setup.Id());
    PressButton(wizard, IDOK);

    // The backup page measures, then offers its boxes and Next.
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            page = BackupPage(setup);
            return page != nullptr && IsControlVisible(page, servers::kBackupSkipBox) &&
                   IsControlEnabled(wizard, IDOK);
        },
        60s));
    EXPECT_EQ(
        WindowText(::GetDlgItem(page, servers::kBackupResetBox)),
        support::LoadResourceString(strings.get(), string_ids::kStrBackupResetDatabase, 1033));
    if (::SendDlgItemMessageW(page, servers::kBackupSkipBox, BM_GETCHECK, 0, 0) != BST_CHECKED) {
        ClickButton(page, servers::kBackupSkipBox);
    }
    EXPECT_EQ(::SendDlgItemMessageW(page, servers::kBackupSkipBox, BM_GETCHECK, 0, 0), BST_CHECKED);
    screenshot(wizard, L"backup");
    PressButton(wizard, IDOK);

    WindowFilter question;
    question.processId = setup.Id();
    question.className = kDialogClass;
    question.withoutChildId = IDC_WIZARD_PAGE_AREA;
    const HWND box = WaitForWindow(question, 30s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ControlText(box, 0xFFFF),
              support::LoadResourceString(strings.get(), string_ids::kStrBackupSkipConfirm, 1033));
    screenshot(::GetDesktopWindow(), L"backup-confirm");
    PressButton(box, IDOK);

    // On to the end: a one-package launcher ends after the installation
    // without a Finish page; any page on the way is accepted as it comes.
    HWND accepted = page;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!setup.Running()) {
                return true;
            }
            const WizardView view = ObserveWizard(setup.Id());
            if (view.kind == WizardPage::Finish) {
                PressButton(wizard, IDOK);
            } else if (view.kind == WizardPage::Other && view.page != accepted &&
                       IsControlEnabled(wizard, IDOK)) {
                accepted = view.page;
                PressButton(wizard, IDOK);
            }
            return false;
        },
        600s, 200ms));
    const auto exitCode = setup.WaitForExit(10s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0u);

    const auto received = RecordedProperties(Fixture("pellucor"));
    EXPECT_EQ(Received(received, L"SKIP_BACKUP"), L"true");
    EXPECT_EQ(Received(received, L"RESET_DATABASE"), L"(none)");
}

} // namespace
