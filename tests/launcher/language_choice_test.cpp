// The language table and the launcher's choice of UI language.
#include <gtest/gtest.h>

#include <map>

#include "launcher/language_table.h"
#include "launcher/run_decisions.h"

namespace launcher {
namespace {

// The five language-name strings (50..53, 65) in three languages, plus a
// pattern string, so that reloading and formatting can be observed.
class FakeStrings : public StringSource {
public:
    // Every call counts, hit or miss, through the mutable counter, because LoadText is const. A
    // missing (language, id) pair yields an empty string.
    std::wstring LoadText(unsigned id, int languageId) const override {
        ++loads;
        const auto found = texts.find({languageId, id});
        return found == texts.end() ? std::wstring{} : found->second;
    }

    // Keys are (language id, string id). 1033 and 1034 hold all five names, 1031 and 1041 hold
    // only their own name, and only 1033 holds pattern string 1.
    std::map<std::pair<int, unsigned>, std::wstring> texts = {
        {{1033, 50}, L"English"},
        {{1033, 51}, L"German"},
        {{1033, 52}, L"Spanish"},
        {{1033, 65}, L"French"},
        {{1033, 53}, L"Japanese"},
        {{1034, 50}, L"Inglés"},
        {{1034, 51}, L"Alemán"},
        {{1034, 52}, L"Español"},
        {{1034, 65}, L"Francés"},
        {{1034, 53}, L"Japonés"},
        {{1031, 51}, L"Deutsch"},
        {{1041, 53}, L"日本語"},
        {{1033, 1}, L"%s - Installer Wizard"},
    };
    mutable int loads = 0;
};

TEST(LanguageTable, StartsWithFiveEntriesAndNoSelection) {
    LanguageTable table;
    // A fresh table lists five languages in fixed order, and the first (1033) has an empty
    // transform suffix, as the loop below checks.
    ASSERT_EQ(table.Entries().size(), 5u);
    EXPECT_EQ(table.Selected(), nullptr);
    const int expectedIds[] = {1033, 1031, 1034, 1036, 1041};
    const wchar_t* expectedSuffixes[] = {L"", L"_de", L"_es", L"_fr", L"_ja"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table.Entries()[i].languageId, expectedIds[i]);
        EXPECT_EQ(table.Entries()[i].transformSuffix, expectedSuffixes[i]);
    }
}

TEST(LanguageTable, SelectByLanguageIdUsesExactThenPrimaryLanguage) {
    struct Case {
        int requested;
        int expected; // 0: the selection stays English
    };
    // An exact id wins first. Otherwise the primary language picks the entry, for example 0x0807
    // (Swiss German) gives 1031 and 0x0011 gives 1041. Russian and 0 keep the earlier English
    // selection.
    const Case cases[] = {
        {1033, 1033},   {1031, 1031},   {0x0807, 1031}, // Swiss German
        {0x0C07, 1031},                                 // Austrian German
        {0x080A, 1034},                                 // Mexican Spanish
        {0x0C0C, 1036},                                 // Canadian French
        {0x0809, 1033},                                 // British English
        {1041, 1041},   {0x0011, 1041},                 // Japanese, neutral sublanguage
        {1049, 1033},                                   // Russian: no entry
        {0, 1033},
    };
    FakeStrings strings;
    for (const Case& c : cases) {
        // A fresh table for each case is first set to English, so a failed match shows as 1033.
        LanguageTable table;
        table.SetStringSource(&strings);
        (void)table.SelectByName(L"English");
        const bool matched = table.SelectByLanguageId(c.requested);
        EXPECT_EQ(table.SelectedLanguageId(), c.expected) << std::hex << c.requested;
        // Only 1049 and 0 report no match; British English matches English through its primary
        // language, so it reports true.
        EXPECT_EQ(matched, c.requested != 1049 && c.requested != 0) << std::hex << c.requested;
    }
}

TEST(LanguageTable, SelectByNameIgnoresCaseAndFollowsReloadedNames) {
    FakeStrings strings;
    LanguageTable table;
    table.SetStringSource(&strings);
    // Names match regardless of case. Selecting Spanish reloads every entry's name from the string
    // source in language 1034.
    EXPECT_TRUE(table.SelectByName(L"spanish"));
    EXPECT_EQ(table.SelectedLanguageId(), 1034);
    // After the reload the names are Spanish words.
    EXPECT_EQ(table.LocalizedNames(), (std::vector<std::wstring>{L"Inglés", L"Alemán", L"Español",
                                                                 L"Francés", L"Japonés"}));
    // The Spanish word for German selects German.
    EXPECT_TRUE(table.SelectByName(L"alemán"));
    EXPECT_EQ(table.SelectedEnglishName(), L"German");
    // German has only its own name in the fake: the others reload as empty.
    EXPECT_EQ(table.SelectedLocalizedName(), L"Deutsch");
    // An unknown name returns false and leaves German selected.
    EXPECT_FALSE(table.SelectByName(L"Klingon"));
    EXPECT_EQ(table.SelectedLanguageId(), 1031);
}

TEST(LanguageTable, LoadSetupStringFormatsInSelectedLanguage) {
    FakeStrings strings;
    LanguageTable table;
    table.SetStringSource(&strings);
    (void)table.SelectByName(L"English");
    // Pattern string 1 is "%s - Installer Wizard" in 1033, and the argument takes the place of %s.
    EXPECT_EQ(table.LoadSetupString(1, L"Tarsyn Halvern 2024"),
              L"Tarsyn Halvern 2024 - Installer Wizard");
    // An id with no string in the selected language gives an empty result.
    EXPECT_EQ(table.LoadSetupString(9999), L"");
    (void)table.SelectByName(L"Japanese");
    // LoadText reads in the selected language, so string 53 comes back as the Japanese name from
    // 1041.
    EXPECT_EQ(table.LoadText(53), L"日本語");
    EXPECT_EQ(table.SelectedCode(), L"ja");
}

TEST(LanguageChoice, FollowsLauncherKindArgumentAndUserLanguage) {
    struct Case {
        const char* what;
        LanguageChoice choice;
        int expected;
    };
    // Multi-language launchers take lang= first, regardless of case, then the UI language by
    // primary language, and otherwise keep English. Single-language launchers ignore lang= and use
    // the listed ids. When the list holds both 1034 and 1031, German is chosen, and 0x11 selects
    // Japanese.
    const Case cases[] = {
        {"multi, lang=German", {true, L"German", 1033, {}}, 1031},
        {"multi, lang=german wins over UI language", {true, L"german", 1036, {}}, 1031},
        {"multi, unknown lang= keeps English", {true, L"Klingon", 1031, {}}, 1033},
        {"multi, Swiss German UI", {true, L"", 0x0807, {}}, 1031},
        {"multi, Russian UI keeps English", {true, L"", 1049, {}}, 1033},
        {"single English ignores lang=", {false, L"German", 1031, {1033}}, 1033},
        {"single German", {false, L"", 1033, {1031}}, 1031},
        {"single, German tested before Spanish", {false, L"", 1033, {1034, 1031}}, 1031},
        {"single Japanese stored as 17", {false, L"", 1033, {0x11}}, 1041},
        {"single, OS in no known language", {false, L"", 1031, {}}, 1033},
    };
    FakeStrings strings;
    for (const Case& c : cases) {
        LanguageTable table;
        table.SetStringSource(&strings);
        // ChooseLanguage writes its result into the table, so the check reads the selection back
        // from there.
        ChooseLanguage(table, c.choice);
        EXPECT_EQ(table.SelectedLanguageId(), c.expected) << c.what;
    }
}

} // namespace
} // namespace launcher
