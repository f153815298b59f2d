// setup.exe end to end with TRANSFORMS= on the command line: real transforms,
// made by the transform writer from the recorder package, are applied to the
// extracted package before it installs, and what they add is copied from the
// folder the launcher was started in. The recorder records FOO, so a
// transform that sets it shows in the registry that it took effect.
//
// Wine 8 drops, when it commits the package, every text that first reached
// it through the transform view (the launcher lists each transform there
// before applying it): rows that need new texts lose them. So the transforms
// here set FOO to a text the package already has ("Tarsyn", its
// manufacturer), and the installation of the added files is checked on
// Windows only (under Wine the package with the damaged rows fails with
// 1627). Those runs start with the product installed, so its package folder
// stays after the run and shows what was copied. Wine's installer also writes its log
// over the launcher's lines from the start of the shared file, so the
// launcher's transform lines are checked on Windows only.
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>

#include "tests/common/test_support.h"
#include "tests/e2e/quiet_run_support.h"
#include "tools/transform/transform_writer.h"

namespace {

using namespace testsupport;
using namespace quiet_e2e;

void Execute(MSIHANDLE database, const std::wstring& sql) {
    MSIHANDLE view = 0;
    ASSERT_EQ(MsiDatabaseOpenViewW(database, sql.c_str(), &view), 0u) << Narrow(sql);
    EXPECT_EQ(MsiViewExecute(view, 0), 0u) << Narrow(sql);
    MsiCloseHandle(view);
}

// A transform at `mst` from recorder-a to recorder-a changed by `sql`.
bool MakeTransform(const ScratchFolder& folder, const std::wstring& mst,
                   std::initializer_list<std::wstring> sql) {
    const std::wstring changed = folder.File(L"changed.msi");
    if (!CopyFileW(A().MsiPath().c_str(), changed.c_str(), FALSE)) {
        return false;
    }
    MSIHANDLE database = 0;
    if (MsiOpenDatabaseW(changed.c_str(), MSIDBOPEN_DIRECT, &database) != 0) {
        return false;
    }
    for (const std::wstring& statement : sql) {
        Execute(database, statement);
    }
    MsiDatabaseCommit(database);
    MsiCloseHandle(database);
    transform::TransformFacts facts;
    std::string problem;
    const bool made = transform::WriteTransform(A().MsiPath(), changed, mst, {}, facts, problem);
    EXPECT_TRUE(made) << problem;
    return made;
}

const std::wstring kSetsFoo =
    L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('FOO', 'Tarsyn')";

// The rows of an added file: a folder below the install folder whose source
// is the root of the package's source (DefaultDir "Extra:."), so the file
// beside the package is its source; its component, feature link and file.
std::wstring AddedDirectory() {
    return L"INSERT INTO `Directory` (`Directory`, `Directory_Parent`, `DefaultDir`) "
           L"VALUES ('ExtraDir', 'INSTALLDIR', 'Extra:.')";
}
std::wstring AddedComponent() {
    return L"INSERT INTO `Component` (`Component`, `ComponentId`, `Directory_`, `Attributes`, "
           L"`KeyPath`) VALUES ('Extra', '{6A1D3F0B-6C2E-4F5A-9B8C-7D6E5F4A3B2C}', 'ExtraDir', "
           L"0, 'extra.txt')";
}
std::wstring AddedFeatureComponent() {
    return L"INSERT INTO `FeatureComponents` (`Feature_`, `Component_`) VALUES ('Main', "
           L"'Extra')";
}
std::wstring AddedFile(int attributes, int sequence) {
    return L"INSERT INTO `File` (`File`, `Component_`, `FileName`, `FileSize`, `Attributes`, "
           L"`Sequence`) VALUES ('extra.txt', 'Extra', 'extra.txt', 4, " +
           std::to_wstring(attributes) + L", " + std::to_wstring(sequence) + L")";
}

class CommandLineTransforms : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_command_line_transforms");
        launcher_ = new std::wstring(scratch_->File(L"setup.exe"));
        LauncherSpec spec;
        spec.form = LauncherForm::SingleLanguage;
        spec.packages = {PackageSpec::FromFixture("recorder-a")};
        built_ = BuildLauncher(spec, *launcher_, &diagnostics_);
    }
    static void TearDownTestSuite() {
        delete launcher_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << diagnostics_;
        RemoveFolder(PackageFolder(A()));
    }
    static void RemoveFolder(const std::wstring& folder) {
        for (const std::wstring& name : ListFolder(folder)) {
            DeleteFileW((folder + L"\\" + name).c_str());
        }
        RemoveDirectoryW(folder.c_str());
    }

    // Runs the launcher quietly in `work` (the folder it takes the added
    // files from) with TRANSFORMS=`list`.
    static SetupRun Run(const ScratchFolder& work, const std::wstring& list) {
        wchar_t previous[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, previous);
        SetCurrentDirectoryW(work.path().c_str());
        SetupRun run = RunSetup(*launcher_, L"/qn TRANSFORMS=" + list);
        SetCurrentDirectoryW(previous);
        return run;
    }

    // The lines are written before the installer call. Wine's installer
    // writes its log over them: there a missing line skips the test (its
    // other checks still count), a line that is there is still checked.
    static void ExpectLogged(const SetupRun& run, const std::wstring& list, bool applied) {
        const std::wstring succeeded = L"KOV (c): Transformations successfully applied\r\n";
        const std::wstring failed = L"KOV (c): Transformations failed\r\n";
        EXPECT_FALSE(run.Holds(applied ? failed : succeeded)) << run.LauncherLines();
        for (const std::wstring& line : {L"KOV (c): Applying transformations: " + list + L"\r\n",
                                         applied ? succeeded : failed}) {
            if (run.Holds(line)) {
                continue;
            }
            if (RunningUnderWine()) {
                GTEST_SKIP() << "Wine's installer wrote its log over the launcher's line \""
                             << AsciiText(line.substr(0, line.size() - 2)) << "\"";
            }
            ADD_FAILURE() << "missing: " << AsciiText(line) << run.LauncherLines();
        }
    }

    static ScratchFolder* scratch_;
    static std::wstring* launcher_;
    static bool built_;
    static std::string diagnostics_;
};

ScratchFolder* CommandLineTransforms::scratch_ = nullptr;
std::wstring* CommandLineTransforms::launcher_ = nullptr;
bool CommandLineTransforms::built_ = false;
std::string CommandLineTransforms::diagnostics_;

TEST_F(CommandLineTransforms, ATransformWithoutFilesTakesEffectUnderItsNameAndWithAnAtSign) {
    ScratchFolder work(L"e2e_transform_foo");
    ASSERT_TRUE(MakeTransform(work, work.File(L"foo.mst"), {kSetsFoo}));
    for (const std::wstring list : {L"foo.mst", L"@foo.mst", L"foo.mst;"}) {
        SCOPED_TRACE(Narrow(list));
        CleanProducts clean;
        RemoveFolder(PackageFolder(A()));
        const SetupRun run = Run(work, list);
        ASSERT_TRUE(run.process.started) << run.process.diagnostics;
        EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
        EXPECT_EQ(RecordedProperties(A())[L"FOO"], L"Tarsyn");
        ExpectLogged(run, list, true);
    }
}

TEST_F(CommandLineTransforms, AnUncompressedFileAlreadyBesideThePackageFailsButThePackageRuns) {
    ScratchFolder work(L"e2e_transform_uncompressed");
    ASSERT_TRUE(MakeTransform(work, work.File(L"file.mst"),
                              {kSetsFoo, AddedDirectory(), AddedComponent(),
                               AddedFeatureComponent(), AddedFile(8192, 2)}));
    ASSERT_TRUE(WriteFileBytes(work.File(L"extra.txt"), "new!"));
    CleanProducts clean;
    ASSERT_EQ(InstallPackage(A().MsiPath()), 0u);
    ASSERT_TRUE(CreateDirectoryW(PackageFolder(A()).c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(PackageFolder(A()) + L"\\extra.txt", "old"));

    const SetupRun run = Run(work, L"file.mst");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    ExpectLogged(run, L"file.mst", false);
    // The copy did not replace the file that was there.
    EXPECT_EQ(ReadFileBytes(PackageFolder(A()) + L"\\extra.txt"),
              std::vector<std::uint8_t>({'o', 'l', 'd'}));
    if (RunningUnderWine()) {
        GTEST_SKIP() << "Wine's installer loses the texts of the rows the transform added when it "
                        "commits the package, so the package cannot install the added file here";
    }
    // The transform stays applied: the package records its FOO and
    // installs the added file.
    EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
    EXPECT_EQ(RecordedProperties(A())[L"FOO"], L"Tarsyn");
}

TEST_F(CommandLineTransforms, ACompressedFileOfSequence12BringsTheSecondCabinet) {
    ScratchFolder work(L"e2e_transform_cabinet");
    // The recorder's own cabinet covers sequences up to 10, a second one
    // up to 20; the added file has sequence 12.
    ASSERT_TRUE(MakeTransform(
        work, work.File(L"cabinet.mst"),
        {kSetsFoo, L"UPDATE `Media` SET `LastSequence`=10 WHERE `DiskId`=1",
         L"INSERT INTO `Media` (`DiskId`, `LastSequence`, `Cabinet`) VALUES (2, 20, "
         L"'second.cab')",
         AddedDirectory(), AddedComponent(), AddedFeatureComponent(), AddedFile(16384, 12)}));
    ASSERT_TRUE(WriteFileBytes(work.File(L"first.cab"), "MSCF not this one"));
    ASSERT_TRUE(WriteFileBytes(work.File(L"second.cab"), "MSCF this one"));
    CleanProducts clean;
    ASSERT_EQ(InstallPackage(A().MsiPath()), 0u);

    const SetupRun run = Run(work, L"cabinet.mst");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    EXPECT_TRUE(FileExists(PackageFolder(A()) + L"\\second.cab"));
    EXPECT_FALSE(FileExists(PackageFolder(A()) + L"\\first.cab"));
    ExpectLogged(run, L"cabinet.mst", true);
}

TEST_F(CommandLineTransforms, AnEmbeddedTransformAfterAFileTransformIsNotApplied) {
    ScratchFolder work(L"e2e_transform_embedded");
    ASSERT_TRUE(MakeTransform(work, work.File(L"foo.mst"), {kSetsFoo}));
    CleanProducts clean;
    const SetupRun run = Run(work, L"foo.mst;:embedded");
    ASSERT_TRUE(run.process.started) << run.process.diagnostics;
    EXPECT_EQ(run.process.exitCode, 0u) << run.LauncherLines();
    // The file transform before it is committed and takes effect.
    EXPECT_EQ(RecordedProperties(A())[L"FOO"], L"Tarsyn");
    ExpectLogged(run, L"foo.mst;:embedded", false);
}

} // namespace
