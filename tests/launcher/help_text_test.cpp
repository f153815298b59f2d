// Word wrapping and the complete help text of two fixture launchers, compared
// byte for byte with texts written out by hand.
#include "launcher/help_text.h"

#include "tests/launcher/help_strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace launcher {
namespace {

// A null substitution makes the test pass a null pointer, under which %s is dropped, as
// NoSubstitutionRemovesIt shows.
struct WrapCase {
    const char* name;
    std::wstring text;
    std::size_t indent;
    const wchar_t* substitution;
    std::wstring expected;
};

// A hundred characters cannot fit the 79-column line, so this string exercises the over-long word
// rule.
const std::wstring kLong(100, L'x');

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, Wraps) {
    const WrapCase& c = GetParam();
    // The local copy gives the pointer an object that lives through the call.
    const std::wstring substitution = c.substitution ? c.substitution : L"";
    EXPECT_EQ(WrapText(c.text, c.indent, c.substitution ? &substitution : nullptr), c.expected);
}

// Worked widths: 75 a's, a blank and "bcd" make 79 and fit, while "bcde" makes 80, breaks and
// drops the blank. 70 a's, a blank and the 12-character "my setup.exe" exceed 79, so the
// substituted text moves whole and the blank stays at the line end. 60 a's plus " say " reach 65,
// and the 16-character quoted phrase would end at 81, so it moves whole. A tab after a newline
// adds four blanks, turning 8 into 12 in LanguageExample. The last argument names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTextTest,
    ::testing::Values(
        WrapCase{"Empty", L"", 4, L"setup.exe", L""},
        WrapCase{"IndentOnFirstLine", L"one two", 3, nullptr, L"   one two"},
        WrapCase{"LeadingBlankDroppedAtLineStart", L" one", 2, nullptr, L"  one"},
        // 79 characters fit, the 80th breaks; the separating blank goes.
        WrapCase{"FullLineFits", std::wstring(75, L'a') + L" bcd", 0, nullptr,
                 std::wstring(75, L'a') + L" bcd"},
        WrapCase{"OneMoreBreaks", std::wstring(75, L'a') + L" bcde", 0, nullptr,
                 std::wstring(75, L'a') + L"\nbcde"},
        WrapCase{"LongWordStandsAlone", L"short " + kLong + L" end", 2, nullptr,
                 L"  short\n  " + kLong + L"\n  end"},
        // The break is taken before an over-long word even at the start.
        WrapCase{"LongWordFirst", kLong + L" end", 0, nullptr, L"\n" + kLong + L"\nend"},
        WrapCase{"NewlineKeepsIndent", L"a\nb", 2, nullptr, L"  a\n  b"},
        WrapCase{"TabAfterNewlineIndentsFour", L"a\n\tb", 2, nullptr, L"  a\n      b"},
        WrapCase{"BlankAfterTabKept", L"a\n\t b", 0, nullptr, L"a\n     b"},
        WrapCase{"TabOnlyAfterLastNewline", L"a\n\n\tb", 1, nullptr, L" a\n \n     b"},
        WrapCase{"TrailingNewline", L"a\n", 2, nullptr, L"  a\n  "},
        WrapCase{"TabNotAfterNewlineIsText", L"a\tb c", 0, nullptr, L"a\tb c"},
        WrapCase{"Substitution", L"Run %s now", 0, L"setup.exe", L"Run setup.exe now"},
        WrapCase{"SubstitutionGluedToWord", L"(%s)", 0, L"x.exe", L"(x.exe)"},
        WrapCase{"NoSubstitutionRemovesIt", L"Run %s now", 0, nullptr, L"Run  now"},
        WrapCase{"SubstitutionWrapsAsOneWord", std::wstring(70, L'a') + L" %s", 0, L"my setup.exe",
                 std::wstring(70, L'a') + L" \nmy setup.exe"},
        WrapCase{"PercentAloneIsText", L"100 % sure", 0, nullptr, L"100 % sure"},
        WrapCase{"QuotedPhraseNotBroken", std::wstring(60, L'a') + L" say \"two words here\"", 0,
                 nullptr, std::wstring(60, L'a') + L" say \n\"two words here\""},
        WrapCase{"UnclosedQuoteRunsToEnd", L"a \"b c", 0, nullptr, L"a \"b c"},
        // The help's own example: the command on its own line, twelve blanks.
        WrapCase{"LanguageExample", L"Selects the language, for example:\n\t%s lang=German", 8,
                 L"setup.exe",
                 L"        Selects the language, for example:\n"
                 L"            setup.exe lang=German"}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// The last backslash is taken even when a slash follows it. A slash separates only in a path
// without backslashes, and a bare name comes back unchanged.
TEST(LauncherFileNameTest, TakesTextAfterLastSeparator) {
    EXPECT_EQ(LauncherFileName(L"C:\\Users\\me\\Downloads\\setup.exe"), L"setup.exe");
    EXPECT_EQ(LauncherFileName(L"/opt/setups/setup.exe"), L"setup.exe");
    // A backslash wins over a later slash.
    EXPECT_EQ(LauncherFileName(L"C:\\dir/sub\\a/b.exe"), L"a/b.exe");
    EXPECT_EQ(LauncherFileName(L"setup.exe"), L"setup.exe");
}

// The expected texts are stored as exact bytes (ASCII, "\r\n" and "\n" as
// the help writes them).
std::wstring ReadExpected(const char* fileName) {
    // HELP_TEST_DATA_DIR has to be defined by the build; the file name is appended to it after a
    // slash.
    std::string path = std::string(HELP_TEST_DATA_DIR) + "/" + fileName;
#ifdef _WIN32
    path = "Z:" + path; // the Unix root is drive Z: under Wine
#endif
    std::ifstream in(path, std::ios::binary);
    // A missing file is reported here and yields an empty text, which the later comparison then
    // also flags.
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    // Each byte becomes one wide character, so "\r\n" stays two characters and the comparison
    // covers line endings too. This holds for the ASCII texts.
    return std::wstring(bytes.begin(), bytes.end());
}

// Shows the first difference as lines, which a plain string compare of a
// 10 KB text does not.
void ExpectSameText(const std::wstring& actual, const std::wstring& expected) {
    if (actual == expected) {
        return;
    }
    std::size_t i = 0;
    // i stops at the first differing offset, or at the end of the shorter text when one text is a
    // prefix of the other.
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
        ++i;
    }
    // The window starts 80 characters before the difference, clamped to 0 because the offsets are
    // unsigned. Its end is clamped to each text's size, so a difference at offset 30 shows offsets
    // 0 up to 110.
    const std::size_t from = i < 80 ? 0 : i - 80;
    ADD_FAILURE() << "texts differ at offset " << i << "\n--- actual:\n"
                  << std::string(actual.begin() + from,
                                 actual.begin() + std::min(actual.size(), i + 80))
                  << "\n--- expected:\n"
                  << std::string(expected.begin() + from,
                                 expected.begin() + std::min(expected.size(), i + 80));
}

TEST(HelpTextTest, SingleLanguageSinglePackageServer) {
    // One language and one package: as the syntax test below shows for this configuration, neither
    // lang= nor SubPackages= is offered.
    const HelpModel model = BuildHelpModel({.multiLanguage = false,
                                            .packageCount = 1,
                                            .masterProductName = L"Tarsyn Pellucor Server 7.2"},
                                           test::HelpStringLoader());
    const std::wstring text =
        ComposeHelpText(model, LauncherFileName(L"C:\\Users\\Admin\\Downloads\\setup.exe"),
                        test::HelpStringLoader());
    ExpectSameText(text, ReadExpected("help_single_package.txt"));
}

TEST(HelpTextTest, MultiLanguagePackageSet) {
    // Three packages in several languages bring in both lang=<language> and SubPackages=.
    const HelpModel model = BuildHelpModel(
        {.multiLanguage = true,
         .packageCount = 3,
         .masterProductName = L"Tarsyn Strandel Server Advanced Edition 2019 rel. 3"},
        test::HelpStringLoader());
    const std::wstring text = ComposeHelpText(
        model, LauncherFileName(L"D:\\Install\\StrandelSetup.exe"), test::HelpStringLoader());
    ExpectSameText(text, ReadExpected("help_server_package_set.txt"));
}

// Two packages are a set too: the sub-package option appears from two on.
TEST(HelpModelTest, OptionsFollowLanguagesAndPackageCount) {
    // Joins the option syntaxes with ";" so that one string comparison checks both which options
    // appear and their order.
    const auto syntaxes = [](bool multiLanguage, int packageCount) {
        std::wstring all;
        for (const HelpOption& option :
             BuildHelpModel({multiLanguage, packageCount, L"Tarsyn Orvent 2019"},
                            test::HelpStringLoader())
                 .options) {
            all += option.syntax + L";";
        }
        return all;
    };
    // lang= comes first and appears only with several languages. SubPackages= sits after /m and
    // appears only from two packages on.
    EXPECT_EQ(syntaxes(false, 1),
              L"/q[n|r|f|b][+];/L[i|w|e|a|r|u|c|m|o|v|x|*|+|!] <log file>;/m <MIF file>;"
              L"TRANSFORMS=<transforms>;<PROPERTY>=<value>;");
    EXPECT_EQ(syntaxes(true, 2),
              L"lang=<language>;/q[n|r|f|b][+];/L[i|w|e|a|r|u|c|m|o|v|x|*|+|!] <log file>;"
              L"/m <MIF file>;SubPackages=all|none|<name part>{,<name part>};"
              L"TRANSFORMS=<transforms>;<PROPERTY>=<value>;");
    // A package count of 0 yields the same options as one package.
    EXPECT_EQ(syntaxes(false, 0), syntaxes(false, 1)); // legacy launcher
}

} // namespace
} // namespace launcher
