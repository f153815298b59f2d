// The texts the launcher hands to Windows Installer: operation choice,
// platform, per-package property strings and the composed command line,
// checked character by character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/install_plan.h"
#include "launcher/command_line.h"
#include "tests/common/msi_property_reader.h"

namespace engine {
namespace {

// Each row adds one more flag than the last and expects the flag that outranks the others. The
// order from highest to lowest is extract-only, repair, uninstall, maintenance. With no flag set
// the result is Install.
TEST(ChooseOperation, FirstMatchingModeWins) {
    struct Case {
        OperationModes modes;
        InstallOperation expected;
    };
    const Case cases[] = {
        {{}, InstallOperation::Install},
        {{.maintenance = true}, InstallOperation::Modify},
        {{.uninstall = true, .maintenance = true}, InstallOperation::Uninstall},
        {{.repair = true, .uninstall = true, .maintenance = true}, InstallOperation::Repair},
        {{.extractOnly = true, .repair = true, .uninstall = true}, InstallOperation::ExtractOnly},
        {{.extractOnly = true}, InstallOperation::ExtractOnly},
    };
    for (const Case& c : cases) {
        // The four flags print as 0 or 1 in order of rank, so a failing row shows which
        // combination it was.
        EXPECT_EQ(ChooseOperation(c.modes), c.expected)
            << c.modes.extractOnly << c.modes.repair << c.modes.uninstall << c.modes.maintenance;
    }
}

// The template's text up to the first ';' must be exactly "x64" for a 64-bit result. The match is
// case-sensitive and takes no blanks. An empty first part, as in ";x64", is not 64-bit, and
// further parts after it, as in "x64;1033;1031", do not matter.
TEST(PackagePlatform, OnlyAnExactX64PartIs64Bit) {
    struct Case {
        const wchar_t* templateText;
        bool is64Bit;
    };
    const Case cases[] = {
        {L"x64;1033", true}, {L"x64", true},        {L"Intel;1033", false},
        {L"", false},        {L"X64;1033", false},  {L"x64 ;1033", false},
        {L";x64", false},    {L"Intel64;0", false}, {L"x64;1033;1031", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTemplate64Bit(c.templateText), c.is64Bit) << c.templateText;
    }
    // The platform is the part before the first ';', so the comma-separated language list stays
    // out of it.
    EXPECT_EQ(PlatformOfTemplate(L"Intel;1033,1031"), L"Intel");
}

// A default LanguageChoice is the single-language launcher in the cases below. It never sends
// INSTALLER_LANGUAGE or TRANSFORMS.
const LanguageChoice kSingleLanguage{};
const LanguageChoice kEnglish{true, 1033, L"en"};
const LanguageChoice kGerman{true, 1031, L"de"};

// The expected strings show a fixed order: the package-set fragments, then INSTALLER_LANGUAGE,
// then the page fragments in their order, then TRANSFORMS last. Every fragment ends with a blank,
// so the pieces join directly.
TEST(InstallProperties, FragmentsPerPackageAndLanguage) {
    const PageFragments noPages;
    const PageFragments allPages{L"SKIP_BACKUP=\"1\"", L"SN_SERVICE_STARTTYPE=\"auto\"",
                                 L"SN_CLUSTER_ROLE=\"Master\""};
    // Each page slot is handled in one of two ways. A std::nullopt slot adds nothing. A present
    // but empty slot still adds its trailing blank, which is why the last case expects exactly L"
    // ".
    const PageFragments servicePage{std::nullopt, L"", std::nullopt};
    struct Case {
        const char* name;
        PackageRequest package;
        bool custom;
        LanguageChoice language;
        PageFragments pages;
        std::wstring expected;
    };
    // Each PackageRequest reads as {position, package count, transform file}. Position 0 of a set
    // hides the finish dialog. Later positions show only progress, or customize and progress when
    // the custom flag is set. A count of 1 adds no set fragments and ignores the custom flag.
    // English (1033) sends its code but never a transform, even when a file is named.
    const std::vector<Case> cases = {
        {"single package, single language", {0, 1, L""}, false, kSingleLanguage, noPages, L""},
        {"single package ignores the custom flag",
         {0, 1, L""},
         true,
         kSingleLanguage,
         noPages,
         L""},
        {"master of a set",
         {0, 3, L""},
         false,
         kSingleLanguage,
         noPages,
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_FINISH_DLG=\"Yes\" "},
        {"master of a set after a custom setup",
         {0, 3, L""},
         true,
         kSingleLanguage,
         noPages,
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_FINISH_DLG=\"Yes\" "},
        {"sub-package",
         {2, 3, L""},
         false,
         kSingleLanguage,
         noPages,
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_ALL_BUT_PROGRESS=\"Yes\" "},
        {"sub-package after a custom setup",
         {1, 3, L""},
         true,
         kSingleLanguage,
         noPages,
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS=\"Yes\" "},
        {"English sends the code but no transform",
         {0, 1, L"a.msi_1033.mst"},
         false,
         kEnglish,
         noPages,
         L"INSTALLER_LANGUAGE=\"en\" "},
        {"German sends its transform last",
         {1, 2, L"b_1031.mst"},
         false,
         kGerman,
         allPages,
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_ALL_BUT_PROGRESS=\"Yes\" "
         L"INSTALLER_LANGUAGE=\"de\" SKIP_BACKUP=\"1\" SN_SERVICE_STARTTYPE=\"auto\" "
         L"SN_CLUSTER_ROLE=\"Master\" TRANSFORMS=\"b_1031.mst\" "},
        {"German without a transform file",
         {0, 1, L""},
         false,
         kGerman,
         noPages,
         L"INSTALLER_LANGUAGE=\"de\" "},
        {"single-language launcher never sends a transform",
         {0, 1, L"x.mst"},
         false,
         kSingleLanguage,
         noPages,
         L""},
        {"a page of the wizard with an empty fragment adds its blank",
         {0, 1, L""},
         false,
         kSingleLanguage,
         servicePage,
         L" "},
    };
    // The case name is streamed so a mismatch names the row, not only the two strings.
    for (const Case& c : cases) {
        EXPECT_EQ(InstallProperties(c.package, c.custom, c.language, c.pages), c.expected)
            << c.name;
    }
}

// The first page fragment (SKIP_BACKUP) never appears in any expected string, while the second
// does. The third page is std::nullopt and adds nothing. Sub-packages get the customize variant
// without any custom flag. The agreement flag puts its fragment after the set fragments and before
// the language.
TEST(ModifyProperties, SubPackagesMayCustomiseAndTheBackupPageIsLeftOut) {
    const PageFragments pages{L"SKIP_BACKUP=\"1\"", L"HV_SERVICE_STARTTYPE=\"manual\"",
                              std::nullopt};
    struct Case {
        const char* name;
        PackageRequest package;
        bool agreement;
        LanguageChoice language;
        std::wstring expected;
    };
    // The French row shows that a language other than 1033 sends its transform last, as in the
    // install case.
    const std::vector<Case> cases = {
        {"single package",
         {0, 1, L""},
         false,
         kSingleLanguage,
         L"HV_SERVICE_STARTTYPE=\"manual\" "},
        {"master",
         {0, 2, L""},
         false,
         kSingleLanguage,
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_FINISH_DLG=\"Yes\" "
         L"HV_SERVICE_STARTTYPE=\"manual\" "},
        {"sub-package with a new sub-package in the set",
         {1, 3, L"c_1036.mst"},
         true,
         LanguageChoice{true, 1036, L"fr"},
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS=\"Yes\" "
         L"UI_SHOW_LICENSE_AGREEMENT_DLG=\"Yes\" INSTALLER_LANGUAGE=\"fr\" "
         L"HV_SERVICE_STARTTYPE=\"manual\" TRANSFORMS=\"c_1036.mst\" "},
        {"master with the agreement flag",
         {0, 3, L""},
         true,
         kSingleLanguage,
         L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_FINISH_DLG=\"Yes\" "
         L"UI_SHOW_LICENSE_AGREEMENT_DLG=\"Yes\" HV_SERVICE_STARTTYPE=\"manual\" "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModifyProperties(c.package, c.agreement, c.language, pages), c.expected)
            << c.name;
    }
}

// The argument is the package count. A single package gets no fragments, and a set hides
// everything but progress. The roll-back text carries only the progress fragment, without
// HAS_SUB_PACKAGES.
TEST(UninstallProperties, OnlyPackageSetsHideTheirDialogs) {
    EXPECT_EQ(UninstallProperties(1), L"");
    EXPECT_EQ(UninstallProperties(2),
              L"HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_ALL_BUT_PROGRESS=\"Yes\" ");
    EXPECT_EQ(RollBackProperties(), L"UI_HIDE_ALL_BUT_PROGRESS=\"Yes\" ");
}

// The expected lines fix the order. ACTION=ADMIN or REMOVE=ALL comes first, with administrative
// taking precedence. Next come the launcher marker, the PROPERTIES resource verbatim plus a blank,
// and each command-line property with its value quoted. The package fragment passed as the second
// argument comes last.
TEST(ComposeCommandLine, FragmentsInTheirOrder) {
    // The package-specific fragment goes in as the second argument and is appended unchanged at
    // the end.
    const std::wstring p = L"HAS_SUB_PACKAGES=\"Yes\" ";
    struct Case {
        const char* name;
        CommandLineSettings settings;
        std::wstring expected;
    };
    // An empty PROPERTIES resource still contributes its blank, giving two blanks after the
    // marker. The "everything" row is initialised by position: not administrative, remove,
    // resource, properties.
    const std::vector<Case> cases = {
        {"nothing given", {}, L"INSTALLEDFROMLAUNCHER=Yes " + p},
        {"administrative install wins over removal",
         {.administrative = true, .remove = true},
         L"ACTION=ADMIN INSTALLEDFROMLAUNCHER=Yes " + p},
        {"removal", {.remove = true}, L"REMOVE=ALL INSTALLEDFROMLAUNCHER=Yes " + p},
        {"PROPERTIES resource",
         {.propertiesResource = L"FOO=1 BAR=\"two words\""},
         L"INSTALLEDFROMLAUNCHER=Yes FOO=1 BAR=\"two words\" " + p},
        {"PROPERTIES missing in 1033 of a multi-language launcher",
         {.propertiesResource = L""},
         L"INSTALLEDFROMLAUNCHER=Yes  " + p},
        {"command-line properties in order",
         {.properties = {L"SN_Cluster_Role=Master", L"FOO=a b"}},
         L"INSTALLEDFROMLAUNCHER=Yes SN_Cluster_Role=\"Master\" FOO=\"a b\" " + p},
        {"everything",
         {false, true, L"TEST_EXTRA=1", {L"FOO=2"}},
         L"REMOVE=ALL INSTALLEDFROMLAUNCHER=Yes TEST_EXTRA=1 FOO=\"2\" " + p},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeCommandLine(c.settings, p), c.expected) << c.name;
    }
    // With an empty package fragment the line ends right after the marker's blank.
    EXPECT_EQ(ComposeCommandLine({}, L""), L"INSTALLEDFROMLAUNCHER=Yes ");
}

// /x makes the settings ask for removal, and FOO=1 becomes a quoted property. /qn adds nothing to
// the composed line.
TEST(ComposeCommandLine, SettingsComeFromTheParsedCommandLine) {
    launcher::CSetupAppCommandLineInfo commandLine;
    commandLine.ParseArguments({L"/x", L"FOO=1", L"/qn"});
    const CommandLineSettings settings = CommandLineSettingsFrom(commandLine, std::nullopt);
    EXPECT_EQ(ComposeCommandLine(settings, L""),
              L"REMOVE=ALL INSTALLEDFROMLAUNCHER=Yes FOO=\"1\" ");
}

// Whatever a command-line value holds, Windows Installer reads back exactly
// that value for that property, and no other property appears: the argument
// goes through the parser and the composition, and the composed line is read
// the way msiexec reads it.
TEST(ComposeCommandLine, CommandLineValuesReachTheInstallerUnchanged) {
    // The values cover two attempts to inject another property, unbalanced and doubled quotes, and
    // a tab. They also cover doubled blanks, the empty value, a trailing quote, a trailing
    // backslash and non-ASCII characters.
    const std::wstring values[] = {
        L"a\" BAR=\"1",
        L"\"unbalanced",
        L"tab\there",
        L"two  blanks",
        L"",
        L"\"\"",
        L"ends with \"",
        L"C:\\Program Files\\",
        L"\x00e4\x00f6 \x65e5\x672c",
        L"x\" INSTALLEDFROMLAUNCHER=\"No",
    };
    for (const std::wstring& value : values) {
        launcher::CSetupAppCommandLineInfo commandLine;
        commandLine.ParseArguments({L"FOO=" + value, L"/qn"});
        // ASSERT stops this test at the first value the parser rejects, since the remaining checks
        // would read an unparsed line.
        ASSERT_FALSE(commandLine.HasParseError());
        const CommandLineSettings settings = CommandLineSettingsFrom(commandLine, std::nullopt);
        const std::wstring line = ComposeCommandLine(settings, L"HAS_SUB_PACKAGES=\"Yes\" ");
        // The parser trims blanks and tabs at both ends of a value.
        std::wstring trimmed = value;
        // For an empty or all-blank value, find_first_not_of returns npos and the erase clears the
        // string. find_last_not_of then returns npos, and npos + 1 wraps to 0, so the second erase
        // also leaves "".
        trimmed.erase(0, trimmed.find_first_not_of(L" \t"));
        trimmed.erase(trimmed.find_last_not_of(L" \t") + 1);
        // The expected set holds exactly three properties. An injected BAR or a second
        // INSTALLEDFROMLAUNCHER read back from the line makes the comparison fail.
        const testsupport::MsiProperties expected = {
            {L"INSTALLEDFROMLAUNCHER", L"Yes"}, {L"FOO", trimmed}, {L"HAS_SUB_PACKAGES", L"Yes"}};
        // PrintToString shows the composed line with its quotes escaped, so the failing quoting is
        // visible.
        EXPECT_EQ(testsupport::ReadMsiProperties(line), expected) << testing::PrintToString(line);
    }
}

// The name is taken up to the first '=' and kept unquoted. The rest is wrapped in quotes with each
// inner quote doubled, and a blank follows. So "A=b=c" keeps "b=c" as the value, and text with no
// '=' yields an empty fragment.
TEST(CommandLinePropertyFragment, QuotesTheValueAndKeepsTheName) {
    EXPECT_EQ(CommandLinePropertyFragment(L"Name=a\"b"), L"Name=\"a\"\"b\" ");
    EXPECT_EQ(CommandLinePropertyFragment(L"A=b=c"), L"A=\"b=c\" ");
    EXPECT_EQ(CommandLinePropertyFragment(L"EMPTY="), L"EMPTY=\"\" ");
    EXPECT_EQ(CommandLinePropertyFragment(L"no equals"), L"");
}

// Only a top byte of exactly 0x03 yields a style, namely the low 24 bits. 0x03000024 gives 0x24,
// while 0x13000000 shares the low nibble of the top byte and still gives none.
TEST(UserMessageStyle, OnlyUserMessagesAreShownByTheLauncher) {
    struct Case {
        std::uint32_t type;
        std::optional<std::uint32_t> style;
    };
    const Case cases[] = {
        {0x03000000u, 0u},           // user message, MB_OK
        {0x03000024u, 0x24u},        // MB_YESNO | MB_ICONQUESTION
        {0x03FFFFFFu, 0x00FFFFFFu},  // every low bit kept
        {0x01000000u, std::nullopt}, // error
        {0x02000030u, std::nullopt}, // warning
        {0x04000000u, std::nullopt}, // info
        {0x13000000u, std::nullopt}, // top byte 0x13 is not a user message
        {0x00000003u, std::nullopt}, // fatal exit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserMessageStyle(c.type), c.style) << std::hex << c.type;
    }
}

} // namespace
} // namespace engine
