// The command-line record: every switch form, the token rules, property
// normalisation and the FASTOEM finishing step.
#include "launcher/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/text_helpers.h"

namespace launcher {
namespace {

// Everything the parser decides, with the start values as defaults.
struct Parsed {
    // Set by any token the parser refuses; the ErrorDoesNotStopParsing case shows later tokens are
    // still applied after it.
    bool parseError = false;
    bool help = false;
    bool extract = false;
    bool administrative = false;
    bool uninstall = false;
    bool fastOem = false;
    // The start level is 133, the same value /qf+ gives, so a command line without a /q switch
    // reads as full UI with the "+" form.
    int uiLevel = 133;
    std::wstring logFile{};
    // Start value kept when /l gives no letters; any letter replaces it, e.g. /Le gives 2, "*"
    // gives 3999 and "*v" gives 3999 + 4096 = 8095.
    std::uint32_t logMode = 919;
    // "+" sets 1 and "!" sets 2, so /Li!+ gives 3.
    std::uint32_t logAttributes = 0;
    std::wstring transforms{};
    std::vector<std::wstring> properties{};
    bool reinstall = false;
    // Bare /f gives 1984; each lower-case letter after it ORs in its own bit, e.g. /fa gives 64
    // and /fd gives 16.
    std::uint32_t reinstallFlags = 0;
    std::wstring mifFile{};
    bool validation = false;
    std::wstring language{};
    // Any spelling of "all", quoted or not, leaves this empty; "none" and other lists are kept as
    // written.
    std::wstring subPackages{};

    // The defaulted comparison covers every field, so one EXPECT_EQ also checks that fields a case
    // does not name kept their start values.
    bool operator==(const Parsed&) const = default;
};

// Aggregate initialisation is positional, so the getters must stay in Parsed's field order;
// swapping two getters of the same type would still compile and mislabel the values.
Parsed Snapshot(const CSetupAppCommandLineInfo& info) {
    return {info.HasParseError(),   info.IsHelpRequested(),
            info.IsExtractMode(),   info.IsAdministrativeMode(),
            info.IsUninstallMode(), info.IsFastOemMode(),
            info.UiLevel(),         info.LogFileName(),
            info.LogMode(),         info.LogAttributes(),
            info.Transforms(),      info.Properties(),
            info.IsReinstallMode(), info.ReinstallFlags(),
            info.MifFileName(),     info.IsValidationMode(),
            info.LanguageName(),    info.SubPackagesText()};
}

using testsupport::Narrow;

// GoogleTest finds this through argument-dependent lookup and uses it to print a failing Parsed;
// bools print as 0 or 1, and u, a, x and f label the mode fields by their switch letters.
void PrintTo(const Parsed& p, std::ostream* os) {
    *os << "{error=" << p.parseError << " help=" << p.help << " u=" << p.extract
        << " a=" << p.administrative << " x=" << p.uninstall << " fastoem=" << p.fastOem
        << " ui=" << p.uiLevel << " log='" << Narrow(p.logFile) << "' mode=" << p.logMode
        << " attr=" << p.logAttributes << " transforms='" << Narrow(p.transforms)
        << "' f=" << p.reinstall << " flags=" << p.reinstallFlags << " mif='" << Narrow(p.mifFile)
        << "' v=" << p.validation << " lang='" << Narrow(p.language) << "' sub='"
        << Narrow(p.subPackages) << "' props=[";
    // Each property is followed by ";", so an empty list prints as [] and an empty property as a
    // lone ";".
    for (const std::wstring& property : p.properties) {
        *os << Narrow(property) << ";";
    }
    *os << "]}";
}

// Each call uses a fresh record, so no state carries from one case to the next; the text is split
// with the same SplitArguments rules tested below.
Parsed ParseCommandLine(const std::wstring& arguments) {
    CSetupAppCommandLineInfo info;
    info.ParseArguments(SplitArguments(arguments));
    return Snapshot(info);
}

// The name becomes the test name through CaseName, so it must be unique within its suite and made
// only of letters, digits and underscores.
struct Case {
    const char* name;
    std::wstring arguments; // the command line after the program name
    // Designated initialisers must name Parsed's fields in declaration order; every field left out
    // keeps its start value.
    Parsed expected;
};

// Each INSTANTIATE_TEST_SUITE_P below adds its cases under its own prefix to this one
// parameterised suite.
class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
    // The whole snapshot is compared at once, and PrintTo shows both sides when they differ.
    EXPECT_EQ(ParseCommandLine(GetParam().arguments), GetParam().expected);
}

// Case names come straight from the table rather than from GoogleTest's numeric index.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Mode switch letters match in either case, while whole words such as /help are refused. In the
// two four-mode cases, the fourth mode switch sets nothing: /u leaves extract false in the first,
// and /fa leaves reinstall false with no flags in the second.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    ::testing::Values(
        Case{"Nothing", L"", {}}, Case{"HelpQuestionMark", L"/?", {.help = true}},
        Case{"HelpDashH", L"-h", {.help = true}}, Case{"HelpUpperH", L"/H", {.help = true}},
        Case{"Administrative", L"/a", {.administrative = true}},
        Case{"AdministrativeUpper", L"-A", {.administrative = true}},
        Case{"Uninstall", L"/X", {.uninstall = true}}, Case{"Extract", L"/u", {.extract = true}},
        Case{"Validation", L"/v", {.validation = true}},
        Case{"UnknownSwitch", L"/z", {.parseError = true}},
        Case{"WholeWordSwitch", L"/help", {.parseError = true}},
        Case{"LetterAfterWholeTokenSwitch", L"/av", {.parseError = true}},
        Case{"EmptySwitch", L"/", {.parseError = true}},
        Case{"ErrorDoesNotStopParsing", L"/z /qn", {.parseError = true, .uiLevel = 2}},
        // Modes combine; only the switch that would set all four is refused.
        Case{"TwoModes", L"/a /x", {.administrative = true, .uninstall = true}},
        Case{"FourthModeRefused",
             L"/a /fa /x /u",
             {.parseError = true,
              .administrative = true,
              .uninstall = true,
              .reinstall = true,
              .reinstallFlags = 64}},
        Case{"FourthModeRefusedReinstall",
             L"/u /a /x /fa",
             {.parseError = true, .extract = true, .administrative = true, .uninstall = true}}),
    CaseName);

// Only lower-case letters after f select flags: unknown letters are skipped and a repeated letter
// is ORed in again, so /fzd and /fdd both give 16.
INSTANTIATE_TEST_SUITE_P(
    Reinstall, CommandLineTest,
    ::testing::Values(
        Case{"NoLetters", L"/f", {.reinstall = true, .reinstallFlags = 1984}},
        Case{"UpperF", L"/F", {.reinstall = true, .reinstallFlags = 1984}},
        Case{"A", L"/fa", {.reinstall = true, .reinstallFlags = 64}},
        Case{"D", L"/fd", {.reinstall = true, .reinstallFlags = 16}},
        Case{"Pecms", L"/fpecms", {.reinstall = true, .reinstallFlags = 682}},
        Case{"Ouv", L"-fouv", {.reinstall = true, .reinstallFlags = 1284}},
        // Letters are taken as written: upper case selects nothing.
        Case{"UpperLetterIgnored", L"/fA", {.reinstall = true}},
        Case{"UnknownLetterIgnored", L"/fzd", {.reinstall = true, .reinstallFlags = 16}},
        Case{"RepeatedLetterOnce", L"/fdd", {.reinstall = true, .reinstallFlags = 16}}),
    CaseName);

// n, or no letter, gives 2, b gives 3, r gives 4 and f gives 5, and a trailing "+" adds 128, e.g.
// /qb+ gives 3 + 128 = 131. On a bad letter or suffix the parser flags an error but keeps what it
// read: /qx+ gives 2 + 128 = 130, and /qb++ still gives 131.
INSTANTIATE_TEST_SUITE_P(
    UiLevel, CommandLineTest,
    ::testing::Values(Case{"Q", L"/q", {.uiLevel = 2}}, Case{"Qn", L"/qn", {.uiLevel = 2}},
                      Case{"Qb", L"/qb", {.uiLevel = 3}}, Case{"Qr", L"/qr", {.uiLevel = 4}},
                      Case{"Qf", L"/qf", {.uiLevel = 5}}, Case{"QPlus", L"/q+", {.uiLevel = 130}},
                      Case{"QnPlus", L"/qn+", {.uiLevel = 130}},
                      Case{"QbPlus", L"-qb+", {.uiLevel = 131}},
                      Case{"QrPlus", L"/qr+", {.uiLevel = 132}},
                      Case{"QfPlus", L"/qf+", {.uiLevel = 133}},
                      Case{"UpperQ", L"/Qn", {.uiLevel = 2}},
                      Case{"UpperLevelLetter", L"/QN", {.parseError = true, .uiLevel = 2}},
                      Case{"UnknownLetter", L"/qx", {.parseError = true, .uiLevel = 2}},
                      Case{"UnknownLetterPlus", L"/qx+", {.parseError = true, .uiLevel = 130}},
                      Case{"OtherThanPlus", L"/qb-", {.parseError = true, .uiLevel = 3}},
                      Case{"TwoPlus", L"/qb++", {.parseError = true, .uiLevel = 131}},
                      Case{"TwoLetters", L"/qnb", {.parseError = true, .uiLevel = 2}},
                      Case{"LetterAfterPlus", L"/q+n", {.parseError = true, .uiLevel = 130}},
                      Case{"LastWins", L"/qn /qb", {.uiLevel = 3}}),
    CaseName);

// After /l or /m, the next token without "=" fills the pending file name, and names are filled in
// switch order: "/m /L first second" gives the MIF file "first" and the log "second". /L with no
// following name still sets the mode.
INSTANTIATE_TEST_SUITE_P(
    Log, CommandLineTest,
    ::testing::Values(
        Case{"DefaultLetters", L"/l setup.log", {.logFile = L"setup.log"}},
        Case{"AllVerbose",
             L"/qb+ /L*v log.txt",
             {.uiLevel = 131, .logFile = L"log.txt", .logMode = 3999 + 4096}},
        Case{"LettersReplaceDefault", L"/Le err.log", {.logFile = L"err.log", .logMode = 2}},
        Case{"EveryLetter",
             L"/Liwearucmovx x.log",
             {.logFile = L"x.log",
              .logMode = 16 | 4 | 2 | 256 | 512 | 8 | 2048 | 1 | 128 | 4096 | 8192}},
        Case{"Append", L"/L+ a.log", {.logFile = L"a.log", .logMode = 0, .logAttributes = 1}},
        Case{"AppendAndFlush",
             L"/Li!+ a.log",
             {.logFile = L"a.log", .logMode = 16, .logAttributes = 3}},
        // Letters form a set: "*" already holds i, a repeated letter adds nothing.
        Case{"SetOfBits",
             L"/L*iii++ a.log",
             {.logFile = L"a.log", .logMode = 3999, .logAttributes = 1}},
        Case{"UpperAndUnknownIgnored", L"/LIWp a.log", {.logFile = L"a.log", .logMode = 0}},
        Case{"NoFileName", L"/L*v", {.logMode = 8095}},
        Case{"FileNameWithBlank",
             L"/L*v \"C:\\Log Files\\setup.log\"",
             {.logFile = L"C:\\Log Files\\setup.log", .logMode = 8095}},
        // Keywords are taken before the file name.
        Case{"KeywordBeforeFileName",
             L"/L TRANSFORMS=a.mst lang=German log.txt",
             {.logFile = L"log.txt", .transforms = L"a.mst", .language = L"German"}},
        // A second name does not replace the first; it is a token without "=".
        Case{"SecondFileName", L"/L a.log b.log", {.parseError = true, .logFile = L"a.log"}},
        Case{"Mif", L"/m status.mif", {.mifFile = L"status.mif"}},
        Case{"MifUpper", L"/M status.mif", {.mifFile = L"status.mif"}},
        Case{"MifBeforeLog", L"/m /L first second", {.logFile = L"second", .mifFile = L"first"}}),
    CaseName);

// Only the first TRANSFORMS= is taken as the keyword, and any later one becomes an ordinary
// property, whereas lang= is overwritten each time. Empty quoted arguments are skipped without an
// error.
INSTANTIATE_TEST_SUITE_P(
    Keywords, CommandLineTest,
    ::testing::Values(
        Case{"Transforms", L"transforms=a.mst;b.mst", {.transforms = L"a.mst;b.mst"}},
        Case{"SecondTransformsIsProperty",
             L"TRANSFORMS=a.mst TRANSFORMS=b.mst",
             {.transforms = L"a.mst", .properties = {L"TRANSFORMS=b.mst"}}},
        Case{"LanguageLastWins", L"lang=german LANG=French", {.language = L"French"}},
        Case{"SubPackages", L"subPackages=Client", {.subPackages = L"Client"}},
        Case{"SubPackagesAll", L"SUBPACKAGES=ALL", {}},
        Case{"SubPackagesQuotedAll", L"subPackages=\\\"all\\\"", {}},
        Case{"SubPackagesQuotedList", L"subPackages=\\\"A,B\\\"", {.subPackages = L"A,B"}},
        Case{"SubPackagesNone", L"subPackages=none", {.subPackages = L"none"}},
        Case{"EmptyArgumentIgnored", L"\"\" /qn \"\"", {.uiLevel = 2}}),
    CaseName);

// Blanks and tabs around the name and the value are trimmed, and inner blanks are kept. The split
// is at the first "=" only. A token with no "=", an empty or blank name, or a name holding a blank
// or quote sets the error flag.
INSTANTIATE_TEST_SUITE_P(
    Properties, CommandLineTest,
    ::testing::Values(
        Case{"Plain", L"FOO=1 Bar=two", {.properties = {L"FOO=1", L"Bar=two"}}},
        // Values are kept as the argument gives them; the installer command
        // line quotes them (engine::CommandLinePropertyFragment).
        Case{"ValueWithBlankKept", L"\"NAME=x y\"", {.properties = {L"NAME=x y"}}},
        Case{"QuotesInValueKept", L"NAME=\"\\\"x y\\\"\"", {.properties = {L"NAME=\"x y\""}}},
        Case{"UnbalancedQuoteKept", L"NAME=\\\"x", {.properties = {L"NAME=\"x"}}},
        Case{"EmptyValue", L"EMPTY=", {.properties = {L"EMPTY="}}},
        Case{"BlankValueIsEmpty", L"\"EMPTY=  \"", {.properties = {L"EMPTY="}}},
        Case{"BlanksAroundTrimmed", L"\" \tNAME \t= \tvalue\t \"", {.properties = {L"NAME=value"}}},
        Case{"OnlyFirstEqualsSplits", L"A=b=c", {.properties = {L"A=b=c"}}},
        Case{"InnerBlanksKept",
             L"\"DIR= C:\\Program Files \"",
             {.properties = {L"DIR=C:\\Program Files"}}},
        Case{"NoEquals", L"FOO", {.parseError = true}},
        // "=value" names no property; passed on it would spoil the whole
        // installer command line.
        Case{"NoName", L"=1", {.parseError = true}},
        Case{"BlankName", L"\" =1\"", {.parseError = true}},
        // A name that would split into several on the installer command line.
        Case{"BlankInName", L"\"A B=1\"", {.parseError = true}},
        Case{"QuoteInName", L"A\\\"B=1", {.parseError = true}}),
    CaseName);

// FASTOEM=1 reaches Windows Installer only in a quiet per-machine first
// installation.
INSTANTIATE_TEST_SUITE_P(
    FastOem, CommandLineTest,
    ::testing::Values(
        Case{"QuietPerMachine",
             L"FASTOEM=1 ALLUSERS=1 /qn",
             {.fastOem = true, .uiLevel = 2, .properties = {L"FASTOEM=1", L"ALLUSERS=1"}}},
        Case{"BasicUiIsQuiet",
             L"/qb ALLUSERS=1 FASTOEM=1",
             {.fastOem = true, .uiLevel = 3, .properties = {L"ALLUSERS=1", L"FASTOEM=1"}}},
        Case{"NotQuiet", L"FASTOEM=1", {.properties = {}}},
        Case{"ReducedUiIsNotQuiet",
             L"FASTOEM=1 ALLUSERS=1 /qr",
             {.uiLevel = 4, .properties = {L"ALLUSERS=1"}}},
        Case{"NotPerMachine",
             L"FASTOEM=1 ALLUSERS=2 /qn",
             {.uiLevel = 2, .properties = {L"ALLUSERS=2"}}},
        Case{"Administrative",
             L"FASTOEM=1 ALLUSERS=1 /qn /a",
             {.administrative = true, .uiLevel = 2, .properties = {L"ALLUSERS=1"}}},
        Case{
            "Reinstall",
            L"FASTOEM=1 ALLUSERS=1 /qn /fa",
            {.uiLevel = 2, .properties = {L"ALLUSERS=1"}, .reinstall = true, .reinstallFlags = 64}},
        Case{"Uninstall",
             L"FASTOEM=1 ALLUSERS=1 /qn /x",
             {.uninstall = true, .uiLevel = 2, .properties = {L"ALLUSERS=1"}}},
        Case{"EveryCopyRemoved", L"FASTOEM=1 X=1 \" FASTOEM = 1 \"", {.properties = {L"X=1"}}},
        // Name and value are compared exactly.
        Case{"LowerCaseIsOrdinary",
             L"fastoem=1 ALLUSERS=1 /qn",
             {.uiLevel = 2, .properties = {L"fastoem=1", L"ALLUSERS=1"}}},
        Case{"OtherValueIsOrdinary", L"FASTOEM=2", {.properties = {L"FASTOEM=2"}}}),
    CaseName);

// Quiet means levels 2 and 3 and their "+" forms 130 and 131; 4, 5, 132, 133 and the start level
// are not quiet.
TEST(CommandLineRecordTest, QuietLevelsHaveBitTwo) {
    struct {
        const wchar_t* arguments;
        bool quiet;
    } const cases[] = {{L"", false},    {L"/qn", true},   {L"/qb", true},
                       {L"/qn+", true}, {L"/qb+", true},  {L"/qr", false},
                       {L"/qf", false}, {L"/qr+", false}, {L"/qf+", false}};
    for (const auto& c : cases) {
        CSetupAppCommandLineInfo info;
        info.ParseArguments(SplitArguments(c.arguments));
        // The level is streamed so a failure shows which parsed level was misjudged.
        EXPECT_EQ(info.IsQuiet(), c.quiet) << "level " << info.UiLevel();
    }
}

// Patterns are the subPackages text split at commas with empty parts dropped; "all" yields no
// patterns, and blanks inside a part stay.
TEST(CommandLineRecordTest, SubPackagePatternsDropEmptyParts) {
    struct {
        const wchar_t* arguments;
        std::vector<std::wstring> patterns;
    } const cases[] = {
        {L"", {}},
        {L"subPackages=all", {}},
        {L"subPackages=A,,B", {L"A", L"B"}},
        {L"subPackages=,Client,", {L"Client"}},
        {L"subPackages=none", {L"none"}},
        {L"\"subPackages=Web Server,Client\"", {L"Web Server", L"Client"}},
    };
    for (const auto& c : cases) {
        CSetupAppCommandLineInfo info;
        info.ParseArguments(SplitArguments(c.arguments));
        EXPECT_EQ(info.SubPackagePatterns(), c.patterns) << Narrow(c.arguments);
    }
}

// The framework hook: the finishing step runs only with the last token.
TEST(CommandLineRecordTest, FinishingStepRunsWithLastToken) {
    // ParseParam takes the token, whether it was a switch, and whether it is the last token, in
    // the MFC CCommandLineInfo hook order.
    CSetupAppCommandLineInfo info;
    info.ParseParam(L"FASTOEM=1", false, false);
    // Before the last token, FASTOEM=1 sits in the property list like any other property.
    EXPECT_EQ(info.Properties(), std::vector<std::wstring>{L"FASTOEM=1"});
    // Giving the last token runs the finishing step. It removes FASTOEM=1 even though ALLUSERS=1
    // is missing, and the record only remembers that it was given.
    info.ParseParam(L"qb", true, true);
    EXPECT_TRUE(info.Properties().empty());
    EXPECT_TRUE(info.IsFastOemGiven());
    EXPECT_FALSE(info.IsAllUsersGiven());
}

// Backslashes are literal except before a quote: 2n backslashes and a quote give n backslashes and
// toggle quoting, and backslash-quote gives a literal quote. A doubled quote inside quotes gives
// one quote, an open quote runs to the end, and a bare "" gives one empty argument.
TEST(SplitArgumentsTest, FollowsRuntimeRules) {
    struct {
        const wchar_t* text;
        std::vector<std::wstring> arguments;
    } const cases[] = {
        {L"", {}},
        {L"  \t ", {}},
        {L"a b\tc", {L"a", L"b", L"c"}},
        {L"\"a b\" c", {L"a b", L"c"}},
        {L"NAME=\"x y\"", {L"NAME=x y"}},
        {L"\"\"", {L""}},
        {L"a\\b", {L"a\\b"}},
        {L"a\\\\\"b c\"", {L"a\\b c"}},
        {L"a\\\"b", {L"a\"b"}},
        {L"\"a\\\\\"", {L"a\\"}},
        {L"\"a\"\"b\"", {L"a\"b"}},
        {L"\"open end", {L"open end"}},
    };
    for (const auto& c : cases) {
        // The narrowed input is streamed so a failing row can be identified.
        EXPECT_EQ(SplitArguments(c.text), c.arguments) << Narrow(c.text);
    }
}

// The program name ends at the first blank, or at its closing quote when quoted, even with no
// blank after it. One run of blanks after it is dropped, while blanks between arguments are kept
// as given.
TEST(SplitArgumentsTest, ArgumentsAfterProgramName) {
    EXPECT_EQ(ArgumentsAfterProgramName(L"setup.exe /qn  A=1"), L"/qn  A=1");
    EXPECT_EQ(ArgumentsAfterProgramName(L"\"C:\\My Setups\\setup.exe\" /qn"), L"/qn");
    EXPECT_EQ(ArgumentsAfterProgramName(L"\"C:\\My Setups\\setup.exe\"/qn"), L"/qn");
    EXPECT_EQ(ArgumentsAfterProgramName(L"setup.exe"), L"");
    EXPECT_EQ(ArgumentsAfterProgramName(L""), L"");
}

} // namespace
} // namespace launcher
