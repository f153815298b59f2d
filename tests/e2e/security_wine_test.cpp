// What an elevated launcher must not let a standard user do to it, tried
// against the real setup.exe: DLLs planted beside it, the package cache's
// access lists, links in place of its folders, packages planted in its
// package folders, and the Add/Remove Programs command of a copy whose
// name has blanks. Wine does not enforce access lists between accounts, so
// the access-list cases check the state the launcher leaves.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/msi_database.h"
#include "support/file_utilities.h"
#include "tests/common/test_support.h"
#include "tests/e2e/quiet_run_support.h"

namespace {

using namespace testsupport;
using namespace quiet_e2e;

constexpr wchar_t kAdministrators[] = L"S-1-5-32-544";

std::wstring BesideThisTest(const char* fileName) {
    return support::ModuleFilePath().Folder().Text(true) + Widen(fileName);
}

std::wstring PackageCodeOf(const std::wstring& msi) {
    return engine::ReadSummaryText(msi, engine::kSummaryPackageCode);
}

// The recorder set A, B, C in one launcher, built once for the suite.
class SecurityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e security");
        abc_ = new std::wstring(scratch_->File(L"setup.exe"));
        LauncherSpec spec;
        spec.form = LauncherForm::SingleLanguage;
        for (const char* fixture : {"recorder-a", "recorder-b", "recorder-c"}) {
            spec.packages.push_back(PackageSpec::FromFixture(fixture));
        }
        built_ = BuildLauncher(spec, *abc_, &diagnostics_);
    }
    static void TearDownTestSuite() {
        delete abc_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << diagnostics_;
        RemoveTraces();
    }
    void TearDown() override { RemoveTraces(); }

    static void RemoveTraces() {
        for (const FixturePackage* package : {&A(), &B(), &C()}) {
            DeleteFolderTree(PackageFolder(*package));
        }
        for (const std::wstring& batch : SelfDeleteBatches()) {
            DeleteFileW((CommonDataFolder() + L"\\" + batch).c_str());
        }
    }

    static std::wstring MasterPackageFile() { return PackageFolder(A()) + L"\\recorder-a.msi"; }

    static ScratchFolder* scratch_;
    static std::wstring* abc_;
    static bool built_;
    static std::string diagnostics_;
};

ScratchFolder* SecurityTest::scratch_ = nullptr;
std::wstring* SecurityTest::abc_ = nullptr;
bool SecurityTest::built_ = false;
std::string SecurityTest::diagnostics_;

// ------------------------------------------------------------ DLL planting

// Wine's per-program DLL overrides, so that Wine prefers a native DLL of
// these names over its own wherever the program's search finds one.
class NativeDllOverrides {
public:
    NativeDllOverrides(std::vector<std::wstring> programs, const std::vector<std::wstring>& dlls)
        : programs_(std::move(programs)) {
        for (const std::wstring& program : programs_) {
            for (const std::wstring& dll : dlls) {
                (void)WriteRegistryString(HKEY_CURRENT_USER, Key(program),
                                          dll.substr(0, dll.size() - 4), L"native,builtin");
            }
        }
    }
    ~NativeDllOverrides() {
        for (const std::wstring& program : programs_) {
            DeleteRegistryTree(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\" + program);
        }
    }

private:
    static std::wstring Key(const std::wstring& program) {
        return L"Software\\Wine\\AppDefaults\\" + program + L"\\DllOverrides";
    }
    std::vector<std::wstring> programs_;
};

TEST_F(SecurityTest, DllsPlantedBesideTheLauncherAreNeverLoaded) {
    CleanProducts clean;
    ScratchFolder downloads(L"downloads");
    const std::wstring launcher = downloads.File(L"planted-setup.exe");
    const std::wstring probe = downloads.File(L"planted-probe.exe");
    ASSERT_TRUE(CopyFileW(abc_->c_str(), launcher.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(BesideThisTest(DLL_LOAD_PROBE_EXE).c_str(), probe.c_str(), FALSE));
    const std::vector<std::wstring> dlls = {L"d2d1.dll",    L"riched20.dll", L"msi.dll",
                                            L"cabinet.dll", L"version.dll",  L"crypt32.dll"};
    std::wstring names;
    for (const std::wstring& dll : dlls) {
        ASSERT_TRUE(
            CopyFileW(BesideThisTest(MARKER_DLL).c_str(), downloads.File(dll).c_str(), FALSE));
        names += L" " + dll;
    }
    const NativeDllOverrides overrides({L"planted-setup.exe", L"planted-probe.exe"}, dlls);
    const auto loadedMarkers = [&] {
        std::vector<std::wstring> loaded;
        for (const std::wstring& dll : dlls) {
            if (FileExists(downloads.File(dll + L".loaded"))) {
                loaded.push_back(dll);
                DeleteFileW(downloads.File(dll + L".loaded").c_str());
            }
        }
        return loaded;
    };

    // What the system itself loads from the program's folder before any of
    // the program's code runs: the probe, which imports what the launcher
    // imports, started without loading anything. No program can prevent
    // that; those names are left out below. (Wine's own user32 and gdi32
    // pull in version.dll, so Wine loads a version.dll found beside any
    // program that links them; Windows' KnownDLLs import no version.dll.)
    (void)RunProgram(probe, L"");
    const std::vector<std::wstring> beforeAnyCode = loadedMarkers();
    for (const std::wstring& dll : beforeAnyCode) {
        std::printf("left out: the system loads %s beside a program before its first "
                    "statement\n",
                    Narrow(dll).c_str());
    }
    // The control: a plain LoadLibraryW of these names takes the planted
    // copies in this prefix.
    const ProcessResult control = RunProgram(probe, names);
    const std::vector<std::wstring> controlLoaded = loadedMarkers();
    if (controlLoaded != dlls) {
        GTEST_SKIP() << "a plain load takes " << controlLoaded.size() << " of " << dlls.size()
                     << " planted DLLs in this prefix (exit " << control.exitCode
                     << "): the planting cannot be shown here";
    }
    const auto loadedByTheLauncher = [&] {
        std::vector<std::wstring> loaded = loadedMarkers();
        std::erase_if(loaded, [&](const std::wstring& dll) {
            return std::find(beforeAnyCode.begin(), beforeAnyCode.end(), dll) !=
                   beforeAnyCode.end();
        });
        return loaded;
    };

    const ProcessResult help = RunProgram(launcher, L"/h");
    EXPECT_TRUE(help.started) << help.diagnostics;
    EXPECT_EQ(loadedByTheLauncher(), std::vector<std::wstring>{}) << "/h";

    const SetupRun install = RunSetup(launcher, L"/qn");
    EXPECT_EQ(loadedByTheLauncher(), std::vector<std::wstring>{}) << "/qn";
    if (beforeAnyCode.empty()) {
        EXPECT_EQ(install.process.exitCode, 0u) << install.LauncherLines();
        EXPECT_TRUE(IsProductInstalled(A().ProductCode()));
    }
}

// ------------------------------------------------------------ access lists

// After an installation, neither the common data folder nor a package
// folder nor anything in them can be changed by a standard user: no write,
// delete or ownership right for World, Users, Authenticated Users,
// INTERACTIVE or CREATOR OWNER, and Administrators own them.
// The owner only where the file system keeps owners: Wine reports every
// entry as the running account's.
void ExpectOnlyAdministratorsCanChange(const std::wstring& path) {
    EXPECT_EQ(UserWritableGrants(path), "") << Narrow(path);
    if (FileSystemKeepsOwners(CommonDataFolder())) {
        EXPECT_EQ(OwnerSid(path), kAdministrators) << Narrow(path);
    }
}

TEST_F(SecurityTest, PackageCacheOnlyAdministratorsCanChange) {
    CleanProducts clean;
    // The earlier layout left the folders open to everyone: the run repairs
    // them in place.
    const std::wstring staleFile = PackageFolder(A()) + L"\\left-by-an-earlier-run.txt";
    ASSERT_TRUE(support::CreateFolder(CommonDataFolder()));
    ASSERT_TRUE(support::CreateFolder(PackageFolder(A())));
    ASSERT_TRUE(WriteFileBytes(staleFile, "stale"));
    for (const std::wstring& path : {CommonDataFolder(), PackageFolder(A()), staleFile}) {
        ASSERT_EQ(SetOwnerSid(path, kAdministrators), 0u) << Narrow(path);
        ASSERT_TRUE(support::GrantEveryoneFullAccess(path)) << Narrow(path);
        ASSERT_NE(UserWritableGrants(path), "") << "the old layout is open to everyone";
    }

    const SetupRun install = RunSetup(*abc_, L"/qn");
    ASSERT_EQ(install.process.exitCode, 0u) << install.LauncherLines();
    ExpectOnlyAdministratorsCanChange(CommonDataFolder());
    for (const FixturePackage* package : {&A(), &B(), &C()}) {
        const std::wstring folder = PackageFolder(*package);
        ExpectOnlyAdministratorsCanChange(folder);
        const std::vector<std::wstring> files = ListFolder(folder);
        EXPECT_FALSE(files.empty()) << Narrow(folder);
        for (const std::wstring& file : files) {
            ExpectOnlyAdministratorsCanChange(folder + L"\\" + file);
        }
    }
    EXPECT_TRUE(FileExists(staleFile)) << "repaired in place, not replaced";
}

// ------------------------------------------------------------------- links

// A link where a package folder belongs, pointing at a victim folder: no
// installation, failed installation with clean-up or removal touches the
// victim's files or access list.
TEST_F(SecurityTest, LinkAtAPackageFolderNeverReachesItsTarget) {
    CleanProducts clean;
    ScratchFolder victim(L"victim");
    ASSERT_TRUE(WriteFileBytes(victim.File(L"sentinel.txt"), "sentinel"));
    const std::string victimGrants = UserWritableGrants(victim.path());
    const std::wstring victimOwner = OwnerSid(victim.path());
    ASSERT_TRUE(support::CreateFolder(CommonDataFolder()));
    const std::wstring link = PackageFolder(A());
    const auto plantLink = [&] {
        DeleteFolderTree(link);
        const bool made =
            CreateSymbolicLinkW(link.c_str(), victim.path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
        const DWORD attributes = GetFileAttributesW(link.c_str());
        return made && attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    if (!plantLink()) {
        GTEST_SKIP() << "this system makes no folder link that it reports as one (Wine 8 answers "
                        "success to CreateSymbolicLinkW but makes nothing, and makes no "
                        "junctions), so a link in "
                        "the package cache cannot be shown here";
    }
    struct Step {
        const char* what;
        std::wstring arguments;
    };
    const Step steps[] = {
        {"install", L"/qn"},
        {"removal", L"/x /qn"},
        {"failed install with clean-up", L"/qn " + Wide(A().failProperty) + L"=1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(plantLink());
        const SetupRun run = RunSetup(*abc_, step.arguments);
        EXPECT_TRUE(run.process.started);
        EXPECT_EQ(ListFolder(victim.path()), std::vector<std::wstring>{L"sentinel.txt"});
        EXPECT_EQ(ReadFileBytes(victim.File(L"sentinel.txt")),
                  std::vector<std::uint8_t>({'s', 'e', 'n', 't', 'i', 'n', 'e', 'l'}));
        EXPECT_EQ(UserWritableGrants(victim.path()), victimGrants);
        EXPECT_EQ(OwnerSid(victim.path()), victimOwner);
    }
}

// --------------------------------------------------------- planted packages

// Another package placed in the master's package folder under the master's
// file name (here a product of its own, which would show if it ran) is never
// run: the genuine package is extracted and installed, removed or repaired.
TEST_F(SecurityTest, PackagePlantedInAPackageFolderIsNeverRun) {
    const FixturePackage& marker = Fixture("halvern");
    struct Case {
        const char* what;
        bool installFirst;
        const wchar_t* arguments;
        bool expectInstalled;
    };
    const Case cases[] = {
        {"before a first installation", false, L"/qn", true},
        {"before a removal", true, L"/x /qn", false},
        {"before a repair", true, L"/fa /qn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanProducts clean;
        RemoveTraces();
        if (c.installFirst) {
            const SetupRun install = RunSetup(*abc_, L"/qn");
            ASSERT_EQ(install.process.exitCode, 0u) << install.LauncherLines();
        }
        ASSERT_TRUE(support::CreateFolder(CommonDataFolder()));
        ASSERT_TRUE(support::CreateFolder(PackageFolder(A())));
        ASSERT_TRUE(CopyFileW(marker.MsiPath().c_str(), MasterPackageFile().c_str(), FALSE));

        const SetupRun run = RunSetup(*abc_, c.arguments);
        EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
        EXPECT_FALSE(IsProductInstalled(marker.ProductCode())) << "the planted package ran";
        EXPECT_EQ(IsProductInstalled(A().ProductCode()), c.expectInstalled);
        if (FileExists(MasterPackageFile())) {
            EXPECT_EQ(PackageCodeOf(MasterPackageFile()), A().PackageCode());
        }
    }
}

// A package file cut short (a run killed during extraction) is not used:
// the next run extracts it afresh and installs.
TEST_F(SecurityTest, TruncatedPackageIsExtractedAfresh) {
    CleanProducts clean;
    const auto genuine = ReadFileBytes(A().MsiPath());
    ASSERT_TRUE(genuine.has_value());
    ASSERT_TRUE(support::CreateFolder(CommonDataFolder()));
    ASSERT_TRUE(support::CreateFolder(PackageFolder(A())));
    ASSERT_TRUE(WriteFileBytes(
        MasterPackageFile(),
        std::string_view(reinterpret_cast<const char*>(genuine->data()), genuine->size() / 3)));

    const SetupRun install = RunSetup(*abc_, L"/qn");
    EXPECT_EQ(install.process.exitCode, 0u) << install.LauncherLines();
    EXPECT_TRUE(IsProductInstalled(A().ProductCode()));
    EXPECT_EQ(ReadFileBytes(MasterPackageFile()), genuine);
}

// ------------------------------------------------------ Add/Remove Programs

// A launcher saved as "setup (1).exe" in a folder with blanks: the command
// that Add/Remove Programs runs starts its copy and removes the set.
TEST_F(SecurityTest, UninstallCommandOfACopyWithBlanksWorks) {
    CleanProducts clean;
    ScratchFolder downloads(L"my downloads");
    const std::wstring launcher = downloads.File(L"setup (1).exe");
    ASSERT_TRUE(CopyFileW(abc_->c_str(), launcher.c_str(), FALSE));
    const SetupRun install = RunSetup(launcher, L"/qn");
    ASSERT_EQ(install.process.exitCode, 0u) << install.LauncherLines();
    const auto command =
        ReadRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(A()), L"UninstallString");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(*command, L"\"" + PackageFolder(A()) + L"\\setup (1).exe\" /x");

    // Started the way Add/Remove Programs starts it: the whole text as the
    // command line, no program name apart.
    std::wstring commandLine = *command + L" /qn";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << GetLastError();
    CloseHandle(process.hThread);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 180000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
    for (const FixturePackage* package : {&A(), &B(), &C()}) {
        EXPECT_FALSE(IsProductInstalled(package->ProductCode())) << package->file;
    }
    EXPECT_TRUE(WaitUntilGone(PackageFolder(A()), kSelfDeleteWaitMs));
}

} // namespace
