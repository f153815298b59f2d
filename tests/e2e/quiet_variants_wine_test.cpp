// setup.exe end to end under Wine, quiet runs of three-package launchers
// beyond the plain English set: a 64-bit master on 32-bit Windows, one setup
// log shared with Windows Installer, and a multi-language launcher whose
// language transforms the packer made from the fixtures' translations (the
// products install under their translated names and record the translated
// greeting).
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/test_support.h"
#include "tests/e2e/quiet_run_support.h"

namespace {

using namespace testsupport;
using namespace quiet_e2e;

using Properties = std::map<std::wstring, std::wstring>;

std::vector<PackageSpec> Packages(std::initializer_list<const char*> fixtures) {
    std::vector<PackageSpec> packages;
    for (const char* fixture : fixtures) {
        packages.push_back(PackageSpec::FromFixture(fixture));
    }
    return packages;
}

// Three launchers, built once for the suite: the English recorder set, the
// same set with the 64-bit recorder as master, and the recorder set as a
// multi-language launcher with transforms made from its translations.
class QuietVariants : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_quiet_variants");
        english_ = new std::wstring(scratch_->File(L"setup_en.exe"));
        x64_ = new std::wstring(scratch_->File(L"setup_x64.exe"));
        multi_ = new std::wstring(scratch_->File(L"setup_multi.exe"));

        LauncherSpec single;
        single.form = LauncherForm::SingleLanguage;
        single.language = 1033;
        single.packages = Packages({"recorder-a", "recorder-b", "recorder-c"});
        LauncherSpec x64 = single;
        x64.packages = Packages({"recorder-x64", "recorder-b", "recorder-c"});
        LauncherSpec multi;
        multi.form = LauncherForm::MultiLanguage;
        multi.packages = single.packages;
        built_ = Build(single, *english_) && Build(x64, *x64_) && Build(multi, *multi_);
    }
    static void TearDownTestSuite() {
        delete english_;
        delete x64_;
        delete multi_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << diagnostics_;
        RemoveFolders();
    }
    void TearDown() override { RemoveFolders(); }

    static bool Build(const LauncherSpec& spec, const std::wstring& exe) {
        std::string diagnostics;
        const bool ok = BuildLauncher(spec, exe, &diagnostics);
        diagnostics_ += diagnostics;
        return ok;
    }
    // Product removals outside the launcher leave package folders behind.
    static void RemoveFolders() {
        for (const FixturePackage* package : {&A(), &B(), &C(), &Fixture("recorder-x64")}) {
            DeleteFolderTree(PackageFolder(*package));
        }
    }

    static ScratchFolder* scratch_;
    static std::wstring* english_;
    static std::wstring* x64_;
    static std::wstring* multi_;
    static bool built_;
    static std::string diagnostics_;
};

ScratchFolder* QuietVariants::scratch_ = nullptr;
std::wstring* QuietVariants::english_ = nullptr;
std::wstring* QuietVariants::x64_ = nullptr;
std::wstring* QuietVariants::multi_ = nullptr;
bool QuietVariants::built_ = false;
std::string QuietVariants::diagnostics_;

TEST_F(QuietVariants, SixtyFourBitMasterOnThirtyTwoBitWindowsEndsWithCodeTen) {
    if (IsMachine64Bit()) {
        GTEST_SKIP() << "this Windows is 64-bit: the 64-bit package may install here";
    }
    CleanProducts clean;
    const SetupRun run = RunSetup(*x64_, L"/qn");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    EXPECT_EQ(run.process.exitCode, 10u) << run.LauncherLines();
    EXPECT_TRUE(run.Holds(LogLine(L"dedected 64-bit platform"))) << run.LauncherLines();
    EXPECT_TRUE(
        run.Holds(L"KOV (c): ERROR: Installing a 64-bit product on a 32-bit system (1633 - "))
        << run.LauncherLines();
    // Refused before any installer call.
    EXPECT_FALSE(run.Holds(L"ogging started")) << run.LauncherLines();
    for (const FixturePackage* package : {&Fixture("recorder-x64"), &B(), &C()}) {
        EXPECT_FALSE(IsProductInstalled(package->ProductCode())) << package->file;
        EXPECT_FALSE(FolderExists(PackageFolder(*package))) << package->file;
    }
}

TEST_F(QuietVariants, VerboseLogHoldsTheLauncherAndWindowsInstallerInOrder) {
    CleanProducts clean;
    const SetupRun run = RunSetup(*english_, L"/qn");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    ASSERT_EQ(run.process.exitCode, 0u) << run.LauncherLines();

    // One file with both writers: Windows Installer's lines of the last
    // call, then the launcher's lines that follow it.
    const std::size_t installer = run.Find(L"ogging started");
    ASSERT_NE(installer, kNotFound) << "no Windows Installer lines";
    const LogOrder last =
        CheckLogOrder(run, {},
                      {L"Action start", LogLine(L"perform custom installer registry"),
                       LogLine(L"entering ExitInstance "), L"=== SetupLauncher stopped: "},
                      RunningUnderWine());
    EXPECT_EQ(last.problem, "") << run.LauncherLines();

    if (RunningUnderWine()) {
        GTEST_SKIP() << "Wine's installer writes its log into the shared file from offset 0 "
                        "instead of appending, so the launcher's lines before each installer "
                        "call (the start banner among them) are overwritten; the full order "
                        "holds on Windows only";
    }
    // Windows: everything, in time order, from the start banner at the
    // file's start to the end banner.
    EXPECT_EQ(run.Find(L"=== SetupLauncher started: "), 0u);
    const LogOrder all = CheckLogOrder(
        run,
        {L"=== SetupLauncher started: ", LogLine(L"Installing product " + A().ProductName()),
         L"ogging started", LogLine(L"Installing product " + B().ProductName()), L"ogging started",
         LogLine(L"Installing product " + C().ProductName()), L"ogging started"},
        {LogLine(L"perform custom installer registry"), L"=== SetupLauncher stopped: "},
        /*underWine=*/false);
    EXPECT_EQ(all.problem, "") << run.LauncherLines();
}

TEST_F(QuietVariants, GermanExtractionWritesTheTransformBesideThePackage) {
    CleanProducts clean;
    // With the master installed the run is a maintenance run, whose package
    // folder stays after the launcher ends.
    ASSERT_EQ(InstallPackage(A().MsiPath()), 0u);
    ScratchFolder work(L"e2e_german_extract");
    wchar_t previous[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(work.path().c_str()));
    const SetupRun run = RunSetup(*multi_, L"/u /qn lang=German");
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();

    EXPECT_EQ(ListFolder(PackageFolder(A())),
              (std::vector<std::wstring>{L"Transform_de.mst", L"recorder-a.msi"}));
    // The transform is the German one: it brings the German greeting.
    EXPECT_EQ(PropertyWithTransform(A().MsiPath(), PackageFolder(A()) + L"\\Transform_de.mst",
                                    L"GREETING"),
              TranslatedGreeting(1031));
    // Only the packages copy into the working directory.
    EXPECT_EQ(ListFolder(work.path()),
              (std::vector<std::wstring>{L"recorder-a.msi", L"recorder-b.msi", L"recorder-c.msi"}));
    for (const FixturePackage* package : {&B(), &C()}) {
        EXPECT_FALSE(IsProductInstalled(package->ProductCode())) << package->file;
        EXPECT_FALSE(FolderExists(PackageFolder(*package))) << package->file;
    }
}

TEST_F(QuietVariants, MultiLanguageInstallSendsTheLanguageAndItsTransform) {
    struct Case {
        const wchar_t* language;  // lang= of the command line
        const wchar_t* code;      // INSTALLER_LANGUAGE
        const wchar_t* transform; // TRANSFORMS and the file beside each .msi; null for none
        int transformLanguage;
        const wchar_t* nameSuffix; // of the installed product names
        // The package folders already hold the .msi files, as an earlier
        // run leaves them when its products were removed without the
        // launcher.
        bool earlierExtraction = false;
    };
    const Case cases[] = {
        {L"German", L"de", L"Transform_de.mst", 1031, L" (Deutsch)"},
        {L"Japanese", L"ja", L"Transform_ja.mst", 1041, L" (日本語)"},
        // English needs no transform.
        {L"English", L"en", nullptr, 0, L""},
        // The .msi files are not extracted again, but the transform is
        // written: otherwise the products would install in English.
        {L"German", L"de", L"Transform_de.mst", 1031, L" (Deutsch)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.language) +
                     (c.earlierExtraction ? " after an earlier extraction" : ""));
        CleanProducts clean;
        RemoveFolders();
        if (c.earlierExtraction) {
            for (const FixturePackage* package : {&A(), &B(), &C()}) {
                const std::wstring folder = PackageFolder(*package);
                ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << Narrow(folder);
                ASSERT_TRUE(::CopyFileW(package->MsiPath().c_str(),
                                        (folder + L"\\" + Wide(package->file) + L".msi").c_str(),
                                        TRUE));
            }
        }
        const SetupRun run = RunSetup(*multi_, L"/qn lang=" + std::wstring(c.language));
        ASSERT_TRUE(run.process.started) << run.process.diagnostics;
        // The packages install in the language and record what they were
        // sent; the transform's own greeting shows that it took effect.
        EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
        const std::map<const FixturePackage*, const wchar_t*> place = {
            {&A(), L"UI_HIDE_FINISH_DLG"},
            {&B(), L"UI_HIDE_ALL_BUT_PROGRESS"},
            {&C(), L"UI_HIDE_ALL_BUT_PROGRESS"}};
        for (const auto& [package, fragment] : place) {
            SCOPED_TRACE(package->file);
            Properties expected = {{L"INSTALLEDFROMLAUNCHER", L"Yes"},
                                   {L"HAS_SUB_PACKAGES", L"Yes"},
                                   {fragment, L"Yes"},
                                   {L"INSTALLER_LANGUAGE", c.code}};
            std::vector<std::wstring> files = {Wide(package->file) + L".msi"};
            if (c.transform != nullptr) {
                expected[L"TRANSFORMS"] = c.transform;
                expected[L"GREETING"] = TranslatedGreeting(c.transformLanguage);
                files.insert(files.begin(), c.transform);
            }
            EXPECT_EQ(RecordedProperties(*package), expected);
            EXPECT_EQ(ProductInfo(package->ProductCode(), L"ProductName"),
                      package->ProductName() + c.nameSuffix);
            // The master's folder also holds the launcher copy.
            std::vector<std::wstring> found = ListFolder(PackageFolder(*package));
            std::erase(found, FileNameOf(*multi_));
            EXPECT_EQ(found, files);
        }
        // Maintenance from Add/Remove Programs keeps the language.
        const std::wstring copy = PackageFolder(A()) + L"\\" + FileNameOf(*multi_);
        const std::wstring suffix = L" lang=" + std::wstring(c.language);
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(A()), L"ModifyPath"),
                  L"\"" + copy + L"\"" + suffix);
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(A()), L"UninstallString"),
                  L"\"" + copy + L"\" /x" + suffix);
    }
}

} // namespace
