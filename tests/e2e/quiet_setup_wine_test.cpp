// setup.exe end to end under Wine: packer-built launchers of three recorder
// packages (a master and two sub-packages) install, roll back, uninstall,
// modify, repair and extract quietly through the wizard, the extraction and
// the install sequence. What reached Windows Installer is read back
// afterwards: the installed products, the properties each package recorded
// in the registry, the package folders, the uninstall entry and the setup
// log.
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/msi_database.h"
#include "tests/common/test_support.h"
#include "tests/e2e/quiet_run_support.h"

namespace {

using namespace testsupport;
using namespace quiet_e2e;

using Properties = std::map<std::wstring, std::wstring>;

// What a recorder package records for each fragment the launcher sends.
const Properties kLauncher = {{L"INSTALLEDFROMLAUNCHER", L"Yes"}};

Properties With(Properties base, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        base[name] = L"Yes";
    }
    return base;
}

const Properties kMasterOfSet = With(kLauncher, {L"HAS_SUB_PACKAGES", L"UI_HIDE_FINISH_DLG"});
const Properties kProgressOnly =
    With(kLauncher, {L"HAS_SUB_PACKAGES", L"UI_HIDE_ALL_BUT_PROGRESS"});
const Properties kCustomize =
    With(kLauncher, {L"HAS_SUB_PACKAGES", L"UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS"});

// The launcher's last lines, written after its last installer call.
const std::vector<std::wstring> kEndOfRun = {LogLine(L"entering ExitInstance "),
                                             L"=== SetupLauncher stopped: "};

const FixturePackage& Custom() {
    return Fixture("custom-setup");
}

std::wstring Name(const FixturePackage& package) {
    return package.ProductName();
}

// Summary property 9 holds a package's package code.
constexpr UINT kSummaryPackageCode = 9;

// The package code of a package file; empty when it cannot be read.
std::wstring SummaryPackageCode(const std::wstring& msi) {
    engine::UniqueMsiHandle summary;
    if (MsiGetSummaryInformationW(0, msi.c_str(), 0, summary.put()) != ERROR_SUCCESS) {
        return {};
    }
    wchar_t text[64] = {};
    DWORD size = ARRAYSIZE(text);
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    return MsiSummaryInfoGetPropertyW(summary.get(), kSummaryPackageCode, &type, &number, &time,
                                      text, &size) == ERROR_SUCCESS
               ? std::wstring(text)
               : std::wstring();
}

// Two single-language English launchers, built once for the suite: the
// recorders A, B, C, and the same set with the custom-setup master in
// front of B and C.
class QuietPackageSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_quiet_set");
        abc_ = new std::wstring(scratch_->File(L"setup_abc.exe"));
        customBc_ = new std::wstring(scratch_->File(L"setup_custom.exe"));
        built_ = Build({"recorder-a", "recorder-b", "recorder-c"}, *abc_) &&
                 Build({"custom-setup", "recorder-b", "recorder-c"}, *customBc_);
    }
    static void TearDownTestSuite() {
        delete abc_;
        delete customBc_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << diagnostics_;
        RemoveTraces();
    }
    void TearDown() override { RemoveTraces(); }

    // Package folders and a batch file left by an earlier run must not
    // count for this one (product removals outside the launcher leave the
    // folders behind).
    static void RemoveTraces() {
        for (const FixturePackage* package : {&A(), &B(), &C(), &Custom()}) {
            DeleteFolderTree(PackageFolder(*package));
        }
        for (const std::wstring& batch : SelfDeleteBatches()) {
            DeleteFileW((CommonDataFolder() + L"\\" + batch).c_str());
        }
    }

    static bool Build(std::initializer_list<const char*> fixtures, const std::wstring& exe) {
        LauncherSpec launcher;
        launcher.form = LauncherForm::SingleLanguage;
        launcher.language = 1033;
        for (const char* fixture : fixtures) {
            launcher.packages.push_back(PackageSpec::FromFixture(fixture));
        }
        std::string diagnostics;
        const bool ok = BuildLauncher(launcher, exe, &diagnostics);
        diagnostics_ += diagnostics;
        return ok;
    }

    // The master's uninstall entry hands maintenance to the launcher copy
    // in its package folder, and that copy exists.
    static void ExpectLauncherHandlesEntry(const FixturePackage& master, const std::wstring& exe) {
        const std::wstring copy = PackageFolder(master) + L"\\" + FileNameOf(exe);
        EXPECT_TRUE(FileExists(copy)) << Narrow(copy);
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(master), L"UninstallString"),
                  L"\"" + copy + L"\" /x");
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(master), L"ModifyPath"),
                  L"\"" + copy + L"\"");
        EXPECT_EQ(ReadMachineDword(UninstallKey(master), L"WindowsInstaller"), DWORD{0});
    }

    static ScratchFolder* scratch_;
    static std::wstring* abc_;
    static std::wstring* customBc_;
    static bool built_;
    static std::string diagnostics_;
};

ScratchFolder* QuietPackageSet::scratch_ = nullptr;
std::wstring* QuietPackageSet::abc_ = nullptr;
std::wstring* QuietPackageSet::customBc_ = nullptr;
bool QuietPackageSet::built_ = false;
std::string QuietPackageSet::diagnostics_;

TEST_F(QuietPackageSet, FirstInstallSendsEachPackageTheFragmentsOfItsPlace) {
    struct Expected {
        const FixturePackage* package;
        std::optional<Properties> recorded; // std::nullopt: not installed
    };
    struct Case {
        const char* name;
        const std::wstring* exe;
        std::wstring arguments;
        std::vector<Expected> packages; // package 0 first
    };
    const Case cases[] = {
        {"plain set",
         abc_,
         L"/qn",
         {{&A(), kMasterOfSet}, {&B(), kProgressOnly}, {&C(), kProgressOnly}}},
        // The master's custom setup lets both later sub-packages offer
        // their customisation.
        {"after a custom setup",
         customBc_,
         L"/qn",
         {{&Custom(), kMasterOfSet}, {&B(), kCustomize}, {&C(), kCustomize}}},
        // Without package 1 nobody asks for the custom setup.
        {"package 1 left out",
         customBc_,
         L"/qn subPackages=\"Recorder C\"",
         {{&Custom(), kMasterOfSet}, {&B(), std::nullopt}, {&C(), kProgressOnly}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanProducts clean;
        std::vector<const FixturePackage*> watched;
        std::vector<std::string> installs;
        for (const Expected& expected : c.packages) {
            watched.push_back(expected.package);
            if (expected.recorded) {
                installs.push_back("+" + std::string(expected.package->file));
            }
        }
        ProductWatcher watcher(watched);
        const SetupRun run = RunSetup(*c.exe, c.arguments);
        EXPECT_EQ(watcher.Stop(), installs) << watcher.Seen();
        ASSERT_TRUE(run.process.started) << run.process.diagnostics;
        EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
        for (const Expected& expected : c.packages) {
            const FixturePackage& package = *expected.package;
            SCOPED_TRACE(package.file);
            EXPECT_EQ(IsProductInstalled(package.ProductCode()), expected.recorded.has_value());
            EXPECT_EQ(RecordedProperties(package), expected.recorded.value_or(Properties{}));
            // Folders of installed products stay for maintenance; the others go.
            EXPECT_EQ(FolderExists(PackageFolder(package)), expected.recorded.has_value());
        }
        ExpectLauncherHandlesEntry(*c.packages.front().package, *c.exe);
        EXPECT_EQ(
            ReadRegistryString(HKEY_LOCAL_MACHINE, L"Software\\Tarsyn", L"CurrentInstallationType"),
            std::nullopt)
            << "the launcher removes the master's custom-setup mark";
    }
}

TEST_F(QuietPackageSet, FailingPackageRemovesTheOnesBeforeItInReverseOrder) {
    struct Case {
        const FixturePackage* failing;
        std::vector<const FixturePackage*> rolledBack; // in the expected order
        std::vector<std::string> changes;              // installed, then removed again
    };
    const Case cases[] = {
        {&C(), {&B(), &A()}, {"+recorder-a", "+recorder-b", "-recorder-b", "-recorder-a"}},
        {&B(), {&A()}, {"+recorder-a", "-recorder-a"}},
        {&A(), {}, {}},
    };
    std::vector<std::string> unchecked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing->file);
        CleanProducts clean;
        ProductWatcher watcher({&A(), &B(), &C()});
        const SetupRun run = RunSetup(*abc_, L"/qn " + Wide(c.failing->failProperty) + L"=1");
        EXPECT_EQ(watcher.Stop(), c.changes) << watcher.Seen();
        ASSERT_TRUE(run.process.started) << run.process.diagnostics;
        // 1603: "Installation failed.", code 2.
        EXPECT_EQ(run.process.exitCode, 2u) << run.LauncherLines();
        // The failing call is the last one unless packages are rolled back.
        std::vector<std::wstring> before = {LogLine(L"Installing product " + Name(*c.failing))};
        std::vector<std::wstring> after;
        (c.rolledBack.empty() ? after : before).push_back(LogLine(L"Failure: return code = 1603"));
        for (const FixturePackage* package : c.rolledBack) {
            before.push_back(LogLine(L"Rolling back product " + Name(*package)));
        }
        after.insert(after.end(), kEndOfRun.begin(), kEndOfRun.end());
        const LogOrder order = CheckLogOrder(run, before, after, RunningUnderWine());
        EXPECT_EQ(order.problem, "") << run.LauncherLines();
        unchecked.insert(unchecked.end(), order.unchecked.begin(), order.unchecked.end());
        // The failing package undid itself; nothing is rolled back when
        // the master failed.
        const std::wstring ownRollBack = LogLine(L"Rolling back product " + Name(*c.failing));
        EXPECT_TRUE(NotLogged(run, ownRollBack, order.afterLastCall, RunningUnderWine()))
            << run.LauncherLines();
        if (c.rolledBack.empty()) {
            EXPECT_TRUE(
                NotLogged(run, L"Rolling back product ", order.afterLastCall, RunningUnderWine()))
                << run.LauncherLines();
        } else if (RunningUnderWine()) {
            // A roll-back line is written before its installer call.
            unchecked.push_back(std::string("no line \"Rolling back product ") + c.failing->file +
                                "\"");
        }
        // Windows Installer has reported 1603 itself: no error line of the
        // launcher's own (the error report comes after the last call).
        EXPECT_TRUE(NotLogged(run, L"KOV (c): ERROR", order.afterLastCall, RunningUnderWine()))
            << run.LauncherLines();
        for (const FixturePackage* package : {&A(), &B(), &C()}) {
            EXPECT_FALSE(IsProductInstalled(package->ProductCode())) << package->file;
            EXPECT_FALSE(FolderExists(PackageFolder(*package))) << package->file;
        }
    }
    if (const std::string reason = UncheckedUnderWine(unchecked); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
}

TEST_F(QuietPackageSet, QuietRemovalTakesThePackagesInReverseOrderAndDeletesTheMasterFolder) {
    CleanProducts clean;
    const SetupRun install = RunSetup(*abc_, L"/qn");
    ASSERT_EQ(install.process.exitCode, 0u) << install.LauncherLines();

    ProductWatcher watcher({&A(), &B(), &C()});
    const SetupRun removal = RunSetup(*abc_, L"/x /qn");
    EXPECT_EQ(watcher.Stop(),
              (std::vector<std::string>{"-recorder-c", "-recorder-b", "-recorder-a"}))
        << watcher.Seen();
    ASSERT_TRUE(removal.process.started) << removal.process.diagnostics;
    EXPECT_EQ(removal.process.exitCode, 0u) << removal.LauncherLines();
    const LogOrder order = CheckLogOrder(removal,
                                         {LogLine(L"Uninstalling product " + Name(C())),
                                          LogLine(L"Uninstalling product " + Name(B())),
                                          LogLine(L"Uninstalling product " + Name(A()))},
                                         kEndOfRun, RunningUnderWine());
    EXPECT_EQ(order.problem, "") << removal.LauncherLines();
    for (const FixturePackage* package : {&A(), &B(), &C()}) {
        EXPECT_FALSE(IsProductInstalled(package->ProductCode())) << package->file;
        EXPECT_EQ(RecordedProperties(*package), Properties{}) << package->file;
    }
    // The sub-packages' folders went at exit. The master folder holds the
    // launcher copy that started this removal; the batch file removes it
    // once the launcher has ended, then itself.
    EXPECT_FALSE(FolderExists(PackageFolder(B()))) << removal.LauncherLines();
    EXPECT_FALSE(FolderExists(PackageFolder(C()))) << removal.LauncherLines();
    EXPECT_TRUE(WaitUntilGone(PackageFolder(A()), kSelfDeleteWaitMs)) << Narrow(PackageFolder(A()));
    EXPECT_TRUE(WaitUntilNoBatchLeft(kSelfDeleteWaitMs));
    if (const std::string reason = UncheckedUnderWine(order.unchecked); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
}

TEST_F(QuietPackageSet, FailedRemovalOfTheMasterInstallsTheRemovedSubPackagesAgain) {
    CleanProducts clean;
    const SetupRun install = RunSetup(*abc_, L"/qn");
    ASSERT_EQ(install.process.exitCode, 0u) << install.LauncherLines();

    // The master refuses its removal after both sub-packages went.
    ProductWatcher watcher({&A(), &B(), &C()});
    const SetupRun removal = RunSetup(*abc_, L"/x /qn " + Wide(A().failProperty) + L"=remove");
    EXPECT_EQ(watcher.Stop(), (std::vector<std::string>{"-recorder-c", "-recorder-b", "+recorder-b",
                                                        "+recorder-c"}))
        << watcher.Seen();
    ASSERT_TRUE(removal.process.started) << removal.process.diagnostics;
    EXPECT_EQ(removal.process.exitCode, 2u) << removal.LauncherLines();
    const LogOrder order = CheckLogOrder(removal,
                                         {LogLine(L"Uninstalling product " + Name(C())),
                                          LogLine(L"Uninstalling product " + Name(B())),
                                          LogLine(L"Uninstalling product " + Name(A())),
                                          LogLine(L"Failure: return code = 1603"),
                                          LogLine(L"Rolling back product " + Name(B())),
                                          LogLine(L"Rolling back product " + Name(C()))},
                                         kEndOfRun, RunningUnderWine());
    EXPECT_EQ(order.problem, "") << removal.LauncherLines();
    for (const FixturePackage* package : {&A(), &B(), &C()}) {
        EXPECT_TRUE(IsProductInstalled(package->ProductCode())) << package->file;
    }
    // The master kept what it recorded at install; the sub-packages were
    // installed again with the roll-back's fragment alone.
    EXPECT_EQ(RecordedProperties(A()), kMasterOfSet);
    EXPECT_EQ(RecordedProperties(B()), With(kLauncher, {L"UI_HIDE_ALL_BUT_PROGRESS"}));
    EXPECT_EQ(RecordedProperties(C()), With(kLauncher, {L"UI_HIDE_ALL_BUT_PROGRESS"}));
    // The entry is the launcher's again (WindowsInstaller back to 0), and no
    // batch file removes the set.
    ExpectLauncherHandlesEntry(A(), *abc_);
    EXPECT_TRUE(SelfDeleteBatches().empty());
    EXPECT_TRUE(FolderExists(PackageFolder(A())));
    if (const std::string reason = UncheckedUnderWine(order.unchecked); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
}

TEST_F(QuietPackageSet, ModifyAndRepairKeepTheSetInstalled) {
    CleanProducts clean;
    const SetupRun install = RunSetup(*abc_, L"/qn");
    ASSERT_EQ(install.process.exitCode, 0u) << install.LauncherLines();

    struct Case {
        const char* name;
        std::wstring arguments;
        Properties master;
        Properties sub;
    };
    const Case cases[] = {
        // A modify: the packages rewrite their registry values (REINSTALL,
        // passed through as command-line properties), so they record what
        // the modify sent: the sub-packages always offer customisation.
        {"modify", L"/qn REINSTALL=ALL REINSTALLMODE=m", kMasterOfSet, kCustomize},
        // A repair sends no property string: the values rewritten by the
        // repair hold no launcher fragment at all.
        {"repair", L"/fomus /qn", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetupRun run = RunSetup(*abc_, c.arguments);
        ASSERT_TRUE(run.process.started) << run.process.diagnostics;
        EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
        for (const FixturePackage* package : {&A(), &B(), &C()}) {
            EXPECT_TRUE(IsProductInstalled(package->ProductCode())) << package->file;
            EXPECT_EQ(RecordedProperties(*package), package == &A() ? c.master : c.sub)
                << package->file;
            EXPECT_TRUE(FolderExists(PackageFolder(*package))) << package->file;
        }
        ExpectLauncherHandlesEntry(A(), *abc_);
    }
}

TEST_F(QuietPackageSet, ModifyThatAddsASubPackageShowsTheAgreement) {
    CleanProducts clean;
    // The master and B are installed; C is added by the modify.
    ASSERT_EQ(InstallPackage(A().MsiPath()), 0u);
    ASSERT_EQ(InstallPackage(B().MsiPath()), 0u);
    const SetupRun run = RunSetup(*abc_, L"/qn subPackages=Recorder");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
    for (const FixturePackage* package : {&A(), &B(), &C()}) {
        EXPECT_TRUE(IsProductInstalled(package->ProductCode())) << package->file;
    }
    EXPECT_EQ(RecordedProperties(C()), With(kCustomize, {L"UI_SHOW_LICENSE_AGREEMENT_DLG"}));
    ExpectLauncherHandlesEntry(A(), *abc_);
}

TEST_F(QuietPackageSet, ExtractOnlyCopiesEveryPackageIntoTheWorkingDirectory) {
    CleanProducts clean;
    ScratchFolder work(L"e2e_extract_only");
    wchar_t previous[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
    // The launcher inherits the working directory.
    ASSERT_TRUE(SetCurrentDirectoryW(work.path().c_str()));
    const SetupRun run = RunSetup(*abc_, L"/u /qn");
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
    EXPECT_EQ(ListFolder(work.path()),
              (std::vector<std::wstring>{L"recorder-a.msi", L"recorder-b.msi", L"recorder-c.msi"}));
    for (const FixturePackage* package : {&A(), &B(), &C()}) {
        // The package itself, not byte for byte: reading the master's
        // Template writes its summary information back.
        EXPECT_EQ(SummaryPackageCode(work.File(Wide(package->file) + L".msi")),
                  package->PackageCode())
            << package->file;
        EXPECT_FALSE(IsProductInstalled(package->ProductCode())) << package->file;
        EXPECT_FALSE(FolderExists(PackageFolder(*package))) << package->file;
    }
    EXPECT_FALSE(run.Holds(L"ogging started")) << "Windows Installer was not called";
}

} // namespace
