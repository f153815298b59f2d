// The help of packer-built launchers, end to end: "/?", "/h" and a parse
// error print the help on redirected standard output and end with exit
// code 0. The expected texts are written out in full in data/ (UTF-8, with
// the launcher file name the test gives its launcher); the test converts
// them to the OEM code page with Windows' own conversion.
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace launcher {
namespace {

using testsupport::BuildLauncher;
using testsupport::LauncherForm;
using testsupport::LauncherSpec;
using testsupport::PackageSpec;

// The expected help of data/<fileName> as the launcher prints it: the UTF-8
// text in the OEM code page. Empty when the file is missing or the text
// has no OEM form.
std::string ExpectedHelp(const char* fileName) {
    const std::string path = "Z:" + std::string(HELP_TEST_DATA_DIR) + "/" + fileName;
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string utf8 = buffer.str();
    if (utf8.empty()) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    const std::wstring text = testsupport::Widen(utf8);
    const int size = ::WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string oem(static_cast<std::size_t>(size), '\0');
    BOOL lossy = FALSE;
    ::WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), oem.data(), size,
                          nullptr, &lossy);
    EXPECT_FALSE(lossy) << fileName << " has characters without an OEM form (code page "
                        << ::GetOEMCP() << ")";
    return oem;
}

// Shows the first difference with its surroundings, which a plain compare
// of a 5 KB text does not.
void ExpectSameText(const std::string& actual, const std::string& expected, const char* what) {
    if (actual == expected) {
        return;
    }
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
        ++i;
    }
    const std::size_t from = i < 120 ? 0 : i - 120;
    ADD_FAILURE() << what << ": texts differ at byte " << i << "\n--- actual:\n"
                  << actual.substr(from, 240) << "\n--- expected:\n"
                  << expected.substr(from, 240);
}

class HelpEndToEndTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder scratch_{L"help"};
};

TEST_F(HelpEndToEndTest, SingleLanguageServerLauncher) {
    LauncherSpec spec;
    spec.form = LauncherForm::SingleLanguage;
    spec.packages = {PackageSpec::FromFixture("pellucor")};
    const std::wstring exe = scratch_.File(L"PellucorSetup.exe");
    std::string diagnostics;
    ASSERT_TRUE(BuildLauncher(spec, exe, &diagnostics)) << diagnostics;

    const std::string expected = ExpectedHelp("help_launcher_single_package.txt");
    ASSERT_FALSE(expected.empty());

    for (const wchar_t* arguments : {L"/?", L"-h", L"/z"}) {
        const testsupport::ProcessResult result = testsupport::RunProgram(exe, arguments, 60000);
        ASSERT_TRUE(result.started) << result.diagnostics;
        EXPECT_EQ(result.exitCode, 0u) << testsupport::Narrow(arguments);
        ExpectSameText(result.standardOutput, expected, testsupport::Narrow(arguments).c_str());
    }
}

TEST_F(HelpEndToEndTest, MultiLanguagePackageSetInChosenLanguage) {
    LauncherSpec spec;
    spec.form = LauncherForm::MultiLanguage;
    spec.packages = {PackageSpec::FromFixture("strandel"), PackageSpec::FromFixture("recorder-a")};
    const std::wstring exe = scratch_.File(L"StrandelSetup.exe");
    std::string diagnostics;
    ASSERT_TRUE(BuildLauncher(spec, exe, &diagnostics)) << diagnostics;

    const std::string german = ExpectedHelp("help_launcher_package_set_german.txt");
    ASSERT_FALSE(german.empty());

    const testsupport::ProcessResult result =
        testsupport::RunProgram(exe, L"lang=German /?", 60000);
    ASSERT_TRUE(result.started) << result.diagnostics;
    EXPECT_EQ(result.exitCode, 0u);
    ExpectSameText(result.standardOutput, german, "lang=German /?");
}

} // namespace
} // namespace launcher
