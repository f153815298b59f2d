// The shared test support library's own contract: path mapping, running a
// program with its output and setup log, registry and file helpers.
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace testsupport;

// The first two checks cover both branches of ToWindowsPath: an absolute Unix path gains drive Z:,
// a relative one only has its '/' turned into '\'. The others depend on ctest setting
// SETUP_BUILD_DIR; without it BuildDir() is empty and the Z: prefix check fails.
TEST(TestSupport, MapsUnixPathsToDriveZ) {
    EXPECT_EQ(ToWindowsPath("/work/build/x.msi"), L"Z:\\work\\build\\x.msi");
    EXPECT_EQ(ToWindowsPath("tools/packer.exe"), L"tools\\packer.exe");
    EXPECT_EQ(BuildDir().rfind(L"Z:\\", 0), 0u);
    EXPECT_TRUE(FileExists(LauncherExe())) << Narrow(LauncherExe());
    EXPECT_TRUE(FileExists(PackerExe())) << Narrow(PackerExe());
    for (const FixturePackage& package : AllFixtures()) {
        EXPECT_TRUE(FileExists(package.MsiPath())) << package.file;
    }
}

TEST(TestSupport, RunLauncherCollectsExitCodeOutputAndDecodedLog) {
    ScratchFolder scratch(L"support");
    const std::wstring exe = scratch.File(L"fake.exe");
    // Running a copy inside the scratch folder makes RunLauncher put its log beside that copy, so
    // the folder's removal takes the log with it.
    ASSERT_TRUE(CopyFileW((BuildDir() + L"\\" + ToWindowsPath(FAKE_LAUNCHER_RELATIVE)).c_str(),
                          exe.c_str(), FALSE));
    // The expected results show the quotes gone from "two words", é arriving on stdout as '?', and
    // é kept in the log, which is decoded from UTF-16LE.
    const ProcessResult run = RunLauncher(exe, L"/qn exit=1603 \"two words\" caf\u00e9");
    ASSERT_TRUE(run.started) << run.diagnostics;
    EXPECT_EQ(run.exitCode, 1603u);
    // rfind(..., 0) == 0 is a prefix test: the log path after "/L*v " depends on the scratch
    // folder, so only the start is compared.
    EXPECT_EQ(run.standardOutput.rfind("out:/qn exit=1603 two words caf? /L*v ", 0), 0u)
        << run.standardOutput;
    EXPECT_EQ(run.standardError, "err");
    ASSERT_TRUE(run.logFound);
    EXPECT_EQ(run.log, L"KOV (c): /qn\r\nKOV (c): exit=1603\r\nKOV (c): two words\r\n"
                       L"KOV (c): caf\u00e9\r\n");

    // An empty logOption appends no log switch, so no log file is made and logFound stays false.
    const ProcessResult quiet = RunLauncher(exe, L"exit=0", L"");
    EXPECT_EQ(quiet.exitCode, 0u);
    EXPECT_FALSE(quiet.logFound);
    // A program that cannot be created gives started == false rather than an exit code.
    EXPECT_FALSE(RunProgram(scratch.File(L"missing.exe"), L"").started);
}

TEST(TestSupport, RegistryAndFolderHelpers) {
    const std::wstring key = L"Software\\TarsynTest\\SupportTest";
    // The Sub value makes the key a parent, so the exact map below shows that values of subkeys
    // are not listed with the parent's.
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, key + L"\\Sub", L"A", L"1"));
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, key, L"B", L"two"));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, key, L"B"), L"two");
    EXPECT_EQ(ReadRegistryStrings(HKEY_CURRENT_USER, key),
              (std::map<std::wstring, std::wstring>{{L"B", L"two"}}));
    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, key, L"B"));
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, key, L"B"));
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, key));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, key));
    // A second removal of the now missing tree must still report true.
    EXPECT_TRUE(DeleteRegistryTree(HKEY_CURRENT_USER, key));

    // Declared outside the block so the folder's removal can be checked after ScratchFolder's
    // destructor has run.
    std::wstring path;
    {
        ScratchFolder scratch(L"support");
        path = scratch.path();
        ASSERT_TRUE(FolderExists(path));
        CreateDirectoryW(scratch.File(L"sub").c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(scratch.File(L"sub\\b.txt"), "b"));
        ASSERT_TRUE(WriteFileBytes(scratch.File(L"a.txt"), "a"));
        // Names come back sorted, with the subfolder listed among the files.
        EXPECT_EQ(ListFolder(path), (std::vector<std::wstring>{L"a.txt", L"sub"}));
        EXPECT_EQ(ReadFileBytes(scratch.File(L"sub\\b.txt")), (std::vector<std::uint8_t>{'b'}));
    }
    EXPECT_FALSE(FolderExists(path));
    EXPECT_FALSE(ProgramFilesFolder().empty());
    EXPECT_FALSE(CommonAppDataFolder().empty());
}

} // namespace
