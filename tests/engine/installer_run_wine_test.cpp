// The installer calls against real Windows Installer with the fixture
// packages: what a composed command line delivers to a recorder package,
// the roll-back of package 0 when package 1 fails, the custom-setup rule,
// the platform refusal of a 64-bit package on 32-bit Windows, repair, the
// /u copy and the handler of the packages' own message boxes.
// Every test that installs starts and ends with no fixture product
// installed (ctest's RESOURCE_LOCK "msi" keeps other installing tests away).
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/installer_run.h"
#include "launcher/environment_checks.h"
#include "tests/common/test_support.h"
#include "wizard/page_plan.h"

namespace engine {
namespace {

using testsupport::CleanProducts;
using testsupport::Fixture;
using testsupport::FixturePackage;
using testsupport::RecordedProperties;

// Options for a run with no installer UI. The reinstall mode combines file, machine-data and
// package flags, so a repair rewrites files that are missing, older or of equal version, rewrites
// the machine registry data and caches the package again.
InstallerRunOptions QuietOptions() {
    InstallerRunOptions options;
    options.uiLevel = INSTALLUILEVEL_NONE;
    options.reinstallMode = REINSTALLMODE_FILEMISSING | REINSTALLMODE_FILEOLDERVERSION |
                            REINSTALLMODE_FILEEQUALVERSION | REINSTALLMODE_MACHINEDATA |
                            REINSTALLMODE_PACKAGE;
    return options;
}

// Reads the running system through the launcher's own check, so the host override below and the
// skip in the 32-bit test always agree on the platform.
bool MachineIs64Bit() {
    return launcher::ReadRunningSystem().kind.nativeAmd64;
}

// The machine's part is real; the application's part is kept here: the
// fixture packages as records, the log and the error record in memory.
class TestHost : public MsiInstallerHost {
public:
    // Builds one PackageInfo per fixture name in the given order, so index 0 is the first name.
    // Every package starts selected. Its installed flag is read from the machine at construction,
    // so a host built before an install never sees that install.
    TestHost(const std::vector<const char*>& fixtures, InstallerRunOptions options = QuietOptions())
        : MsiInstallerHost(std::move(options)) {
        for (const char* name : fixtures) {
            const FixturePackage& fixture = Fixture(name);
            PackageInfo info;
            info.productName = fixture.ProductName();
            info.productCode = fixture.ProductCode();
            info.packageFile = fixture.MsiPath();
            info.installed = testsupport::IsProductInstalled(info.productCode);
            info.selected = true;
            packages.push_back(info);
        }
    }

    // Lines are appended with no separator of their own; tests search for the "\r\n" endings the
    // run writes itself.
    void WriteLog(int, const std::wstring& line) override { log += line; }
    int PackageCount() const override { return static_cast<int>(packages.size()); }
    // at() throws on an index outside the fixture list instead of reading past the vector.
    PackageInfo Package(int index) const override { return packages.at(index); }
    // Asks the machine on every call instead of using the stored installed flag, so the answer
    // reflects what the run has done so far.
    bool IsProductInstalled(int index) const override {
        return testsupport::IsProductInstalled(packages.at(index).productCode);
    }
    bool IsMachine64Bit() const override { return MachineIs64Bit(); }
    // Keeps what the run reports, for the registration inputs and for the check in the refusal
    // test.
    void SetProduct64Bit(bool is64Bit) override { product64Bit = is64Bit; }
    // Records each action and index in call order, then lets the real host do the work, so tests
    // can check both the call and its effect on the registry.
    void UpdateInstallerRegistry(InstallerRegistryAction action, int index) override {
        registry.push_back({action, index});
        MsiInstallerHost::UpdateInstallerRegistry(action, index);
    }
    // Registration data comes from the fixture record. The extraction folder is this host's
    // scratch folder, and the Windows version is fixed here instead of being read.
    InstallerRegistryInputs RegistrationInputs(int index) override {
        InstallerRegistryInputs inputs;
        inputs.productCode = packages.at(index).productCode;
        inputs.productName = packages.at(index).productName;
        inputs.extractionFolder = extractionFolder.path();
        inputs.product64Bit = product64Bit;
        inputs.windowsMajor = 6;
        inputs.windowsMinor = 1;
        // The callback captures this, so the inputs must not outlive the host.
        inputs.log = [this](int, const std::wstring& line) { log += line; };
        return inputs;
    }
    // Returns 0 without extracting anything: the fixture packages already sit at their MSI paths.
    std::uint32_t ExtractPackageAgain(int) override { return 0; }
    // Keeps only results that wizard::OutcomeRecord turns into a record; any other result leaves
    // the earlier error in place.
    void RecordOutcome(std::uint32_t result) override {
        if (const auto record = wizard::OutcomeRecord(result)) {
            error = *record;
        }
    }
    // Lets tests tell whether the run reported the error itself, as in the rollback test, or left
    // it unreported, as in the refusal test.
    void MarkOutcomeReported() override { error.reported = true; }

    // Public, so a test can change the selection before a run, as the extract-only test does.
    std::vector<PackageInfo> packages;
    // Receives the launcher copy (this test program) of the registration.
    testsupport::ScratchFolder extractionFolder{L"extraction"};
    std::wstring log;
    bool product64Bit = false;
    // Each registry update in call order. It stays empty when the run never registers the set.
    std::vector<std::pair<InstallerRegistryAction, int>> registry;
    launcher::SetupError error;
};

// Composes the properties the way the launcher does and runs the installer directly, then reads
// back what the recorder package saved. The name given as SN_Cluster_Role comes back as
// SN_CLUSTER_ROLE, while the value with a space arrives whole.
TEST(InstallerRunWine, ComposedCommandLineReachesThePackage) {
    // Holds the rule that the test starts and ends with no fixture product installed.
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    CommandLineSettings settings;
    settings.propertiesResource = L"TEST_EXTRA=fromResource";
    // Command-line properties are kept as given; the composition quotes them.
    settings.properties = {L"SN_Cluster_Role=Master", L"FOO=two words"};
    const LanguageChoice english{true, 1033, L"en"};
    // The expected map below shows what this adds: HAS_SUB_PACKAGES, UI_HIDE_ALL_BUT_PROGRESS
    // because customSetup is false, and INSTALLER_LANGUAGE taken from the language choice.
    const std::wstring properties =
        InstallProperties({1, 2, L"recorder-a_1033.mst"}, /*customSetup=*/false, english, {});
    const std::wstring commandLine = ComposeCommandLine(settings, properties);

    // The command line is printed on failure, so the composed text can be inspected.
    ASSERT_EQ(RunInstaller(QuietOptions(), a.MsiPath(), commandLine), 0u) << commandLine;
    EXPECT_TRUE(testsupport::IsProductInstalled(a.ProductCode()));
    EXPECT_EQ(RecordedProperties(a), (std::map<std::wstring, std::wstring>{
                                         {L"INSTALLEDFROMLAUNCHER", L"Yes"},
                                         {L"TEST_EXTRA", L"fromResource"},
                                         {L"SN_CLUSTER_ROLE", L"Master"},
                                         {L"FOO", L"two words"},
                                         {L"HAS_SUB_PACKAGES", L"Yes"},
                                         {L"UI_HIDE_ALL_BUT_PROGRESS", L"Yes"},
                                         {L"INSTALLER_LANGUAGE", L"en"},
                                     }));

    // The same settings with remove set and no properties uninstall the product, which leaves the
    // machine as it was found.
    settings.remove = true;
    EXPECT_EQ(RunInstaller(QuietOptions(), a.MsiPath(), ComposeCommandLine(settings, L"")), 0u);
    EXPECT_FALSE(testsupport::IsProductInstalled(a.ProductCode()));
}

// With FAIL_RECORDERB=1 the run ends in 1603 after recorder-a was installed. The run then rolls
// recorder-a back, so neither product remains.
TEST(InstallerRunWine, FailingSecondPackageRollsBackTheFirst) {
    CleanProducts clean;
    TestHost host({"recorder-a", "recorder-b"});
    InstallRunSettings settings;
    settings.commandLine.properties = {L"FAIL_RECORDERB=1"};
    EXPECT_EQ(InstallSequence(host, settings).Run(), 1603u);

    EXPECT_FALSE(testsupport::IsProductInstalled(Fixture("recorder-a").ProductCode()));
    EXPECT_FALSE(testsupport::IsProductInstalled(Fixture("recorder-b").ProductCode()));
    // Both lines must appear back to back: the failure of package 1 is logged directly before the
    // rollback of package 0.
    EXPECT_NE(host.log.find(L"KOV (c): Failure: return code = 1603\r\n"
                            L"KOV (c): Rolling back product Tarsyn Recorder A 1.0\r\n"),
              std::wstring::npos)
        << testsupport::Narrow(host.log);
    // The failure is recorded with 1603 as its detail and marked reported. No registry action
    // happens because the set never completed.
    EXPECT_EQ(host.error.code, launcher::kCodeInstallationFailed);
    EXPECT_EQ(host.error.detail, 1603u);
    EXPECT_TRUE(host.error.reported);
    EXPECT_TRUE(host.registry.empty());
}

// Installs custom-setup as the master with recorder-a as its sub-package. The sub-package gets
// UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS instead of UI_HIDE_ALL_BUT_PROGRESS, and the master gets
// UI_HIDE_FINISH_DLG.
TEST(InstallerRunWine, CustomSetupOfTheMasterReachesTheSubPackage) {
    CleanProducts clean;
    const std::wstring tarsyn = L"Software\\Tarsyn";
    TestHost host({"custom-setup", "recorder-a"});
    // The log is printed on failure, so a failing step of the run can be seen.
    ASSERT_EQ(InstallSequence(host, InstallRunSettings{}).Run(), 0u)
        << testsupport::Narrow(host.log);

    const auto recorded = RecordedProperties(Fixture("recorder-a"));
    EXPECT_EQ(recorded.count(L"UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS"), 1u);
    EXPECT_EQ(recorded.count(L"UI_HIDE_ALL_BUT_PROGRESS"), 0u);
    EXPECT_EQ(RecordedProperties(Fixture("custom-setup")).at(L"UI_HIDE_FINISH_DLG"), L"Yes");
    // The launcher deletes the value once the run is over.
    EXPECT_FALSE(
        testsupport::ReadRegistryString(HKEY_LOCAL_MACHINE, tarsyn, L"CurrentInstallationType"));
    // A successful run registers the set exactly once, with Perform.
    ASSERT_EQ(host.registry.size(), 1u);
    EXPECT_EQ(host.registry[0].first, InstallerRegistryAction::Perform);
    // The set's uninstall entry now starts the launcher copy.
    const std::wstring copy = host.extractionFolder.File(L"engine_installer_run_test.exe");
    EXPECT_TRUE(testsupport::FileExists(copy));
    // The uninstall string is the quoted path of the copy followed by /x.
    EXPECT_EQ(testsupport::ReadRegistryString(
                  HKEY_LOCAL_MACHINE,
                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                      Fixture("custom-setup").ProductCode(),
                  L"UninstallString"),
              L"\"" + copy + L"\" /x");
}

// A "Custom" value written before the run must not turn the run into a custom setup. recorder-b
// still gets UI_HIDE_ALL_BUT_PROGRESS, and the value is gone once the run ends.
TEST(InstallerRunWine, ValueLeftByAnEarlierRunIsNotACustomSetup) {
    CleanProducts clean;
    const std::wstring tarsyn = L"Software\\Tarsyn";
    ASSERT_TRUE(testsupport::WriteRegistryString(HKEY_LOCAL_MACHINE, tarsyn,
                                                 L"CurrentInstallationType", L"Custom"));
    TestHost host({"recorder-a", "recorder-b"});
    ASSERT_EQ(InstallSequence(host, InstallRunSettings{}).Run(), 0u);
    EXPECT_EQ(RecordedProperties(Fixture("recorder-b")).at(L"UI_HIDE_ALL_BUT_PROGRESS"), L"Yes");
    EXPECT_FALSE(
        testsupport::ReadRegistryString(HKEY_LOCAL_MACHINE, tarsyn, L"CurrentInstallationType"));
}

// The refusal can only happen on 32-bit Windows, so on a 64-bit machine the test skips.
TEST(InstallerRunWine, X64PackageOn32BitWindowsIsRefused) {
    if (MachineIs64Bit()) {
        GTEST_SKIP() << "the prefix is 64-bit Windows; the refusal needs a 32-bit one";
    }
    CleanProducts clean;
    // The template's platform part, x64, is what marks the package as 64-bit.
    EXPECT_EQ(ReadPackageTemplate(Fixture("recorder-x64").MsiPath()), L"x64;1033");
    TestHost host({"recorder-x64", "recorder-a"});
    // 1633 is the Windows Installer code for an unsupported platform. The run stops before any
    // install, so recorder-a in second place is never installed. product64Bit is set, and the
    // error is recorded with 1633 as detail but not reported.
    EXPECT_EQ(InstallSequence(host, InstallRunSettings{}).Run(), 1633u);
    EXPECT_TRUE(host.product64Bit);
    EXPECT_EQ(host.error.code, 10u);
    EXPECT_EQ(host.error.detail, 1633u);
    EXPECT_FALSE(host.error.reported);
    EXPECT_FALSE(testsupport::IsProductInstalled(Fixture("recorder-a").ProductCode()));
    EXPECT_NE(host.log.find(L"KOV (c): dedected 64-bit platform\r\n"), std::wstring::npos);
    // The missing text shows that the refusal comes before the part of the run that logs "Starting
    // the real work".
    EXPECT_EQ(host.log.find(L"Starting the real work"), std::wstring::npos);
}

// The template reads as platform;languages. A file that cannot be opened gives empty text.
TEST(InstallerRunWine, TemplateOfPackages) {
    EXPECT_EQ(ReadPackageTemplate(Fixture("recorder-a").MsiPath()), L"Intel;1033");
    testsupport::ScratchFolder folder(L"template");
    EXPECT_EQ(ReadPackageTemplate(folder.File(L"missing.msi")), L"");
}

// Installs the set with one host, then repairs it with a new host whose installed flags now read
// true, then uninstalls it. The removal log shows recorder-b removed before recorder-a, the
// reverse of install order.
TEST(InstallerRunWine, RepairAndUninstallOfAnInstalledSet) {
    CleanProducts clean;
    {
        // Scoped, so this host and its scratch folder are gone before the repair host is built.
        TestHost host({"recorder-a", "recorder-b"});
        ASSERT_EQ(InstallSequence(host, InstallRunSettings{}).Run(), 0u);
    }
    TestHost repair({"recorder-a", "recorder-b"});
    InstallRunSettings repairSettings;
    // A repair of the set; the log must show recorder-b being reinstalled.
    repairSettings.modes.repair = true;
    EXPECT_EQ(InstallSequence(repair, repairSettings).Run(), 0u) << testsupport::Narrow(repair.log);
    EXPECT_NE(repair.log.find(L"Reinstalling product Tarsyn Recorder B 1.0"), std::wstring::npos);

    TestHost removal({"recorder-a", "recorder-b"});
    InstallRunSettings removeSettings;
    removeSettings.modes.uninstall = true;
    // The mode and the command-line remove flag are both set for the removal.
    removeSettings.commandLine.remove = true;
    EXPECT_EQ(InstallSequence(removal, removeSettings).Run(), 0u);
    EXPECT_FALSE(testsupport::IsProductInstalled(Fixture("recorder-a").ProductCode()));
    EXPECT_FALSE(testsupport::IsProductInstalled(Fixture("recorder-b").ProductCode()));
    EXPECT_NE(removal.log.find(L"Uninstalling product Tarsyn Recorder B 1.0\r\n"
                               L"KOV (c): Uninstalling product Tarsyn Recorder A 1.0"),
              std::wstring::npos);
}

// In extract-only mode the selected packages are copied into the current directory. Only
// recorder-a is selected, so exactly one file must remain. It must hold the package's bytes in
// place of the stale text.
TEST(InstallerRunWine, ExtractOnlyCopiesIntoTheWorkingDirectory) {
    testsupport::ScratchFolder folder(L"extract-only");
    const std::wstring copy = folder.File(L"recorder-a.msi");
    // The stale file shows the copy overwrites an existing file instead of skipping it.
    ASSERT_TRUE(testsupport::WriteFileBytes(copy, "stale"));
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.path().c_str()));
    TestHost host({"recorder-a", "recorder-b"});
    // Unselecting recorder-b leaves one file to expect in the folder.
    host.packages[1].selected = false;
    InstallRunSettings settings;
    settings.modes.extractOnly = true;
    const std::uint32_t result = InstallSequence(host, settings).Run();
    ::SetCurrentDirectoryW(previous);

    EXPECT_EQ(result, 0u);
    EXPECT_EQ(testsupport::ListFolder(folder.path()), std::vector<std::wstring>{L"recorder-a.msi"});
    EXPECT_EQ(testsupport::ReadFileBytes(copy),
              testsupport::ReadFileBytes(Fixture("recorder-a").MsiPath()));
    // Code 0 means no error was recorded by the run.
    EXPECT_EQ(host.error.code, 0u);
}

// Answers the message box the handler shows, from a second thread. The box
// titled `caption` gets `button` as soon as it shows. Should none show
// within the limit, every dialog box of this process gets `button` from then
// on, so the handler returns and the test fails with the reason instead of
// waiting for the ctest timeout.
class BoxAnswerer {
public:
    // The thread starts in the initializer list. thread_ is declared last, so caption_, button_,
    // handlerReturned_ and problem_ are built before Answer runs.
    BoxAnswerer(std::wstring caption, int button)
        : caption_(std::move(caption)), button_(button), thread_([this] { Answer(); }) {}
    // Joins through Finish, so the thread never outlives the object, even when a test returns
    // early.
    ~BoxAnswerer() { Finish(); }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Call once the handler has returned: ends the thread and gives what
    // went wrong, empty when the expected box was answered.
    std::string Finish() {
        // Setting the flag ends the polling loop. A second call finds the thread not joinable and
        // only returns problem_.
        handlerReturned_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return problem_;
    }

private:
    // The wait for the titled box before the fallback starts answering every box.
    static constexpr ULONGLONG kLimitMs = 20000;

    void Answer() {
        // GetTickCount64 does not wrap around, so the deadline comparison holds for the whole
        // wait.
        const ULONGLONG end = ::GetTickCount64() + kLimitMs;
        while (!handlerReturned_) {
            // #32770 is the class of dialog boxes, which message boxes use, and the title must
            // match exactly. Posting WM_COMMAND with the button id and BN_CLICKED closes the box
            // with that id as its result.
            if (HWND box = ::FindWindowW(L"#32770", caption_.c_str())) {
                ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
                // Returns after one answer and leaves problem_ empty, which Finish reports as
                // success.
                return;
            }
            if (::GetTickCount64() >= end) {
                // The problem text is set only once. Later rounds keep answering every box of this
                // process every 50 ms until the handler returns.
                if (problem_.empty()) {
                    problem_ = "no message box titled \"" + testsupport::Narrow(caption_) +
                               "\" within " + std::to_string(kLimitMs) + " ms";
                }
                ::EnumWindows(&BoxAnswerer::AnswerAnyOwnBox, reinterpret_cast<LPARAM>(this));
            }
            ::Sleep(50);
        }
        // Reached when the flag is set before the titled box is found. If the deadline had already
        // passed, problem_ keeps the timeout text.
        if (problem_.empty()) {
            problem_ = "the handler returned without showing a box";
        }
    }

    // Enumeration callback that posts the button to each top-level dialog box of this process and
    // skips windows of other processes. Returning TRUE lets the enumeration go on.
    static BOOL CALLBACK AnswerAnyOwnBox(HWND window, LPARAM context) {
        const auto* self = reinterpret_cast<const BoxAnswerer*>(context);
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        // Sixteen characters hold "#32770". Longer class names are cut short and cannot match.
        wchar_t className[16] = {};
        ::GetClassNameW(window, className, 16);
        if (process == ::GetCurrentProcessId() && std::wstring(className) == L"#32770") {
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(self->button_, BN_CLICKED), 0);
        }
        return TRUE;
    }

    std::wstring caption_;
    int button_;
    // Atomic because the test thread writes it while the answerer thread reads it. problem_ is
    // written only by the answerer and read only after the join.
    std::atomic<bool> handlerReturned_{false};
    std::string problem_;
    std::thread thread_;
};

// Info, error and warning messages return 0 without showing a box. Only an INSTALLMESSAGE_USER
// message is shown, and the pressed button is returned.
TEST(InstallerRunWine, HandlerShowsOnlyUserMessages) {
    UserMessageOwner owner{nullptr, L"Handler test caption"};
    EXPECT_EQ(InstallerUiHandler(&owner, INSTALLMESSAGE_INFO, L"info"), 0);
    EXPECT_EQ(InstallerUiHandler(&owner, INSTALLMESSAGE_ERROR | MB_OK, L"error"), 0);
    EXPECT_EQ(InstallerUiHandler(&owner, INSTALLMESSAGE_WARNING, L"warning"), 0);

    // Started before the call because the handler blocks until its box is closed.
    BoxAnswerer answerer(owner.caption, IDNO);
    const int answer = InstallerUiHandler(&owner, INSTALLMESSAGE_USER | MB_YESNO | MB_ICONQUESTION,
                                          L"Continue the setup?");
    // Finish runs before the answer is checked, so a box that never showed is reported with its
    // reason.
    EXPECT_EQ(answerer.Finish(), "");
    EXPECT_EQ(answer, IDNO);
}

} // namespace
} // namespace engine
