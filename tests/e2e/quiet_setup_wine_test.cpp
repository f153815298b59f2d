// setup.exe end to end under Wine: a packer-built launcher of two recorder
// packages (master and one sub-package) installs, fails and rolls back,
// uninstalls and extracts quietly through the wizard, the extraction and
// the install sequence; the products and the recorded properties are read
// back from Windows Installer and the registry afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/testsupport/test_support.h"

namespace {

using namespace testsupport;

using Properties = std::map<std::wstring, std::wstring>;

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::wstring Wide(const char* text) {
    return std::wstring(text, text + std::strlen(text));
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// Whether the log file holds `line` as UTF-16LE at any byte offset: Windows
// Installer writes its own lines into the same file, in its own encoding, so
// the launcher's lines need not stay aligned to two bytes.
bool LogFileHolds(const std::wstring& logFile, const std::wstring& line) {
    const auto bytes = ReadFileBytes(logFile);
    if (!bytes) {
        return false;
    }
    std::string pattern;
    for (const wchar_t c : line) {
        pattern += static_cast<char>(c & 0xFF);
        pattern += static_cast<char>((c >> 8) & 0xFF);
    }
    const std::string text(bytes->begin(), bytes->end());
    return text.find(pattern) != std::string::npos;
}

class QuietSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_quiet_setup");
        LauncherSpec spec;
        spec.form = LauncherForm::SingleLanguage;
        spec.language = 1033;
        spec.packages = {PackageSpec::FromFixture("recorder-a"),
                         PackageSpec::FromFixture("recorder-b")};
        exe_ = new std::wstring(scratch_->File(L"two-packages.exe"));
        built_ = BuildLauncher(spec, *exe_, &diagnostics_);
    }
    static void TearDownTestSuite() {
        delete exe_;
        delete scratch_;
        exe_ = nullptr;
        scratch_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(built_) << diagnostics_; }

    static const FixturePackage& Master() { return Fixture("recorder-a"); }
    static const FixturePackage& Sub() { return Fixture("recorder-b"); }

    static ProcessResult Run(const std::wstring& arguments) {
        return RunLauncher(*exe_, arguments);
    }

    static ScratchFolder* scratch_;
    static std::wstring* exe_;
    static bool built_;
    static std::string diagnostics_;
};

ScratchFolder* QuietSetup::scratch_ = nullptr;
std::wstring* QuietSetup::exe_ = nullptr;
bool QuietSetup::built_ = false;
std::string QuietSetup::diagnostics_;

TEST_F(QuietSetup, InstallsBothPackagesThenRemovesThem) {
    CleanProducts clean;
    const ProcessResult install = Run(L"/qn");
    ASSERT_TRUE(install.started) << install.diagnostics;
    EXPECT_EQ(install.exitCode, 0u) << Narrow(install.log);
    EXPECT_TRUE(IsProductInstalled(Master().ProductCode())) << Narrow(install.log);
    EXPECT_TRUE(IsProductInstalled(Sub().ProductCode())) << Narrow(install.log);
    // Each package saw the launcher's fragments for its place in the set.
    EXPECT_EQ(RecordedProperties(Master()), (Properties{{L"INSTALLEDFROMLAUNCHER", L"Yes"},
                                                        {L"HAS_SUB_PACKAGES", L"Yes"},
                                                        {L"UI_HIDE_FINISH_DLG", L"Yes"}}));
    EXPECT_EQ(RecordedProperties(Sub()), (Properties{{L"INSTALLEDFROMLAUNCHER", L"Yes"},
                                                     {L"HAS_SUB_PACKAGES", L"Yes"},
                                                     {L"UI_HIDE_ALL_BUT_PROGRESS", L"Yes"}}));
    for (const wchar_t* gap :
         {L"The wizard is not part of this build", L"is not part of this build"}) {
        EXPECT_FALSE(Contains(install.log, gap)) << Narrow(install.log);
    }

    const ProcessResult uninstall = Run(L"/x /qn");
    ASSERT_TRUE(uninstall.started) << uninstall.diagnostics;
    EXPECT_EQ(uninstall.exitCode, 0u) << Narrow(uninstall.log);
    EXPECT_FALSE(IsProductInstalled(Master().ProductCode())) << Narrow(uninstall.log);
    EXPECT_FALSE(IsProductInstalled(Sub().ProductCode())) << Narrow(uninstall.log);
}

TEST_F(QuietSetup, FailingPackageRollsBackTheOnesBefore) {
    struct Case {
        const FixturePackage& failing;
        std::vector<std::wstring> logLines;
    };
    const Case cases[] = {
        // The sub-package fails: the master installed before it goes again.
        {Sub(),
         {L"KOV (c): Failure: return code = 1603\r\n",
          L"KOV (c): Rolling back product Tarsyn Recorder A 1.0\r\n"}},
        // The master fails: nothing was installed before it.
        {Master(), {L"KOV (c): Failure: return code = 1603\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.file);
        CleanProducts clean;
        const ProcessResult run = Run(L"/qn " + Wide(c.failing.failProperty) + L"=1");
        ASSERT_TRUE(run.started) << run.diagnostics;
        // 1603: installation failed, code 2; Windows Installer reported it.
        EXPECT_EQ(run.exitCode, 2u) << Narrow(run.log);
        for (const std::wstring& line : c.logLines) {
            EXPECT_TRUE(LogFileHolds(*exe_ + L".log", line)) << Narrow(line);
        }
        EXPECT_FALSE(IsProductInstalled(Master().ProductCode())) << Narrow(run.log);
        EXPECT_FALSE(IsProductInstalled(Sub().ProductCode())) << Narrow(run.log);
    }
}

TEST_F(QuietSetup, ExtractOnlyCopiesThePackagesIntoTheWorkingDirectory) {
    CleanProducts clean;
    ScratchFolder work(L"e2e_extract_only");
    wchar_t previous[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
    // The launcher inherits the working directory.
    ASSERT_TRUE(SetCurrentDirectoryW(work.path().c_str()));
    const ProcessResult run = Run(L"/u /qn");
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(run.started) << run.diagnostics;
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.log);
    const std::vector<std::wstring> files = ListFolder(work.path());
    for (const FixturePackage* package : {&Master(), &Sub()}) {
        const std::wstring name = Wide(package->file) + L".msi";
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << Narrow(name) << "\n"
                                                                            << Narrow(run.log);
        EXPECT_FALSE(IsProductInstalled(package->ProductCode()));
    }
}

} // namespace
