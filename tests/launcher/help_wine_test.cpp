// The help of packer-built launchers, end to end: "/?", "/h" and a parse
// error print the help on redirected standard output and end with exit
// code 0. The expected text is composed from the launcher's own string table
// in the language the run selects, in the OEM code page.
#include "launcher/help_text.h"
#include "support/encoding.h"
#include "support/resource_text.h"
#include "tests/testsupport/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace launcher {
namespace {

using testsupport::BuildLauncher;
using testsupport::LauncherForm;
using testsupport::LauncherSpec;
using testsupport::PackageSpec;

// String tables of a built launcher, loaded as data.
class LauncherStrings {
public:
    explicit LauncherStrings(const std::wstring& exe)
        : module_(::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~LauncherStrings() {
        if (module_ != nullptr) {
            ::FreeLibrary(module_);
        }
    }
    LauncherStrings(const LauncherStrings&) = delete;
    LauncherStrings& operator=(const LauncherStrings&) = delete;

    [[nodiscard]] bool loaded() const { return module_ != nullptr; }
    [[nodiscard]] StringLoader Loader(LANGID language) const {
        return [module = module_, language](unsigned id) {
            return support::LoadResourceString(module, id, language);
        };
    }

private:
    HMODULE module_;
};

std::string ExpectedHelp(const std::wstring& exe, const HelpModelInputs& inputs, LANGID language) {
    LauncherStrings strings(exe);
    EXPECT_TRUE(strings.loaded());
    const StringLoader load = strings.Loader(language);
    const std::wstring text =
        ComposeHelpText(BuildHelpModel(inputs, load), LauncherFileName(exe), load);
    return support::ToCodePage(text, ::GetOEMCP());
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

    const std::string expected = ExpectedHelp(exe,
                                              {.multiLanguage = false,
                                               .packageCount = 1,
                                               .masterProductName = L"Tarsyn Pellucor Server 7.2"},
                                              1033);
    ASSERT_NE(expected.find("\r\nPellucorSetup.exe - "), std::string::npos);
    ASSERT_NE(expected.find("        PCSAdmin_WebServer_Port="), std::string::npos);
    ASSERT_EQ(expected.find("lang="), std::string::npos);

    for (const wchar_t* arguments : {L"/?", L"-h", L"/z"}) {
        const testsupport::ProcessResult result = testsupport::RunProgram(exe, arguments, 60000);
        ASSERT_TRUE(result.started) << result.diagnostics;
        EXPECT_EQ(result.exitCode, 0u) << testsupport::Narrow(arguments);
        EXPECT_EQ(result.standardOutput, expected) << testsupport::Narrow(arguments);
    }
}

TEST_F(HelpEndToEndTest, MultiLanguagePackageSetInChosenLanguage) {
    LauncherSpec spec;
    spec.form = LauncherForm::MultiLanguage;
    spec.packages = {PackageSpec::FromFixture("strandel"), PackageSpec::FromFixture("recorder-a")};
    const std::wstring exe = scratch_.File(L"StrandelSetup.exe");
    std::string diagnostics;
    ASSERT_TRUE(BuildLauncher(spec, exe, &diagnostics)) << diagnostics;

    const HelpModelInputs inputs{.multiLanguage = true,
                                 .packageCount = 2,
                                 .masterProductName =
                                     L"Tarsyn Strandel Server Advanced Edition 2019 rel. 3"};
    const std::string german = ExpectedHelp(exe, inputs, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    ASSERT_NE(german.find("    SubPackages=all|none|<"), std::string::npos);
    ASSERT_NE(german.find("        SNWeb_WebServer_Port="), std::string::npos);

    const testsupport::ProcessResult result =
        testsupport::RunProgram(exe, L"lang=German /?", 60000);
    ASSERT_TRUE(result.started) << result.diagnostics;
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.standardOutput, german);
}

} // namespace
} // namespace launcher
