// The string tables as the launcher sees them: this executable carries the
// launcher's resource script, and every string is loaded back from its
// string-table block (id / 16 + 1, entry id % 16) in an exact language, the
// way the launcher's language table loads texts.
#include "resources/string_ids.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Pairs a LANGID with the name printed in failure messages.
struct Language {
    LANGID id;
    const char* name;
};

constexpr LANGID kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_NEUTRAL);
constexpr LANGID kEnglish = 1033;
// The five UI languages; English is among them, so the shape test below also runs English through
// the same character and conversion checks as the translations.
constexpr Language kLanguages[] = {
    {kEnglish, "English"}, {1031, "German"},        {1034, "Spanish"},
    {1036, "French"},      {kJapanese, "Japanese"},
};

// Converts text for gtest failure messages: the first call, with no buffer, measures the UTF-8
// byte count, and the second fills a string of exactly that size. The length is passed explicitly,
// so no terminator is written or counted, and an empty text yields an empty string.
std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(),
                        size, nullptr, nullptr);
    return result;
}

// The string-table block that holds `id`, looked up in `language`; the
// platform's lookup order applies (exact language first).
std::optional<std::wstring> LoadFromBlock(UINT id, LANGID language) {
    // A null module name gives the running test executable, which carries the launcher's string
    // tables.
    const HMODULE module = GetModuleHandleW(nullptr);
    // Each block holds 16 strings, so id 37 lies in block 3 (37 / 16 + 1) as its entry 5 (37 %
    // 16).
    const HRSRC info = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    if (info == nullptr) {
        return std::nullopt;
    }
    // A block is 16 entries in a row, each a WCHAR count followed by that many characters with no
    // terminator; an unused entry is just a zero count.
    const auto* entry = static_cast<const WCHAR*>(LockResource(LoadResource(module, info)));
    const WCHAR* const end = entry + SizeofResource(module, info) / sizeof(WCHAR);
    // Hops over the entries before the wanted one, each by its count plus one for the count
    // itself, so entry 5 takes five hops; stops early at the block's end.
    for (UINT skip = id % 16; skip > 0 && entry < end; --skip) {
        entry += 1 + *entry;
    }
    // Rejects an entry that starts past the block or whose characters would run past it. An unused
    // slot in an existing block passes and yields an empty string, not nullopt.
    if (entry >= end || entry + 1 + *entry > end) {
        return std::nullopt;
    }
    return std::wstring(entry + 1, *entry);
}

// EnumResourceNamesW callback; `out` carries the std::set that StringBlocks passes in. Only
// integer names are kept, because string-table blocks are numbered, and returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::set<UINT>*>(out)->insert(
            static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    }
    return TRUE;
}

// EnumResourceLanguagesW callback that records each language a block is stored in; returning TRUE
// continues.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR out) {
    reinterpret_cast<std::set<LANGID>*>(out)->insert(language);
    return TRUE;
}

// Block numbers in the executable; block b covers ids (b - 1) * 16 through b * 16 - 1, so block 3
// covers 32 to 47.
std::set<UINT> StringBlocks() {
    std::set<UINT> blocks;
    EnumResourceNamesW(GetModuleHandleW(nullptr), RT_STRING, CollectName,
                       reinterpret_cast<LONG_PTR>(&blocks));
    return blocks;
}

// The exact LANGIDs a block is stored under, as enumerated, with no fallback applied.
std::set<LANGID> LanguagesOfBlock(UINT block) {
    std::set<LANGID> languages;
    EnumResourceLanguagesW(GetModuleHandleW(nullptr), RT_STRING, MAKEINTRESOURCEW(block),
                           CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

// The printf conversions of a text in order ("%s", "%-5d", "%%", ...); a "%"
// that starts no valid conversion ends the scan and sets `stray`.
std::vector<std::wstring> Conversions(const std::wstring& text, bool& stray) {
    std::vector<std::wstring> found;
    stray = false;
    // Each search restarts at `at`, which a found conversion moves past its end, so "%%" is taken
    // once and its second '%' starts nothing.
    for (size_t at = text.find(L'%'); at != std::wstring::npos; at = text.find(L'%', at)) {
        size_t next = at + 1;
        // Skips flags, then width digits or '*', then an optional '.' with a precision. When the
        // text ends inside the spec, find_first_not_of gives npos, and the ternary turns that into
        // the text's size.
        next = text.find_first_not_of(L"-+ #0", next);
        next =
            text.find_first_not_of(L"0123456789*", next == std::wstring::npos ? text.size() : next);
        if (next < text.size() && text[next] == L'.') {
            next = text.find_first_not_of(L"0123456789*", next + 1);
        }
        if (next == std::wstring::npos) {
            next = text.size();
        }
        // "I64" is a size prefix on its own; otherwise any run of h, l and L is skipped. For
        // "%I64u", next moves from 1 to 4 and lands on 'u'.
        if (text.compare(next, 3, L"I64") == 0) {
            next += 3;
        } else {
            next = std::min(text.find_first_not_of(L"hlL", next), text.size());
        }
        // The spec must end in a conversion letter or a second '%'. Ending at the text's end, or
        // on any other character (as in "50 %, more", where ',' follows), marks the text stray and
        // ends the scan.
        if (next >= text.size() ||
            std::wstring(L"diouxXcsSpeEfgG%").find(text[next]) == std::wstring::npos) {
            stray = true;
            break;
        }
        // Keeps the whole spec from '%' through the letter, so flags and width must match too:
        // "%-5s" and "%s" differ.
        found.push_back(text.substr(at, next + 1 - at));
        at = next + 1;
    }
    return found;
}

// What a text must not contain: control characters other than line feed
// and tab, the replacement character, a byte-order mark, or UTF-8 read as
// Latin-1 (a lead byte character followed by a continuation character).
bool HasStrayCharacter(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Line feed and tab pass because help wrapping follows them. Every other control
        // character, 0x7F, U+FFFD and U+FEFF fail.
        if ((c < 0x20 && c != L'\n' && c != L'\t') || c == 0x7F || c == 0xFFFD || c == 0xFEFF) {
            return true;
        }
        // "ü" stored as UTF-8 and read as Latin-1 becomes U+00C3 then U+00BC, which this pair test
        // catches. A lone U+00C3 followed by a plain letter passes.
        if ((c == 0xC2 || c == 0xC3 || c == 0xE2 || c == 0xE3) && i + 1 < text.size() &&
            text[i + 1] >= 0x80 && text[i + 1] <= 0xBF) {
            return true;
        }
    }
    return false;
}

// Checks the two checkers themselves on texts with known answers, so failures in the table tests
// below point at the tables.
TEST(StringTables, TheCheckerFindsConversionFaults) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> conversions;
        bool stray;
    };
    const Case cases[] = {
        {L"%s - %d%%", {L"%s", L"%d", L"%%"}, false},
        {L"%-5s|%08.3f|%I64u|%ld", {L"%-5s", L"%08.3f", L"%I64u", L"%ld"}, false},
        {L"100 % sure", {L"% s"}, false}, // printf reads this as a conversion
        {L"50 %, more", {}, true},
        {L"ends with %", {}, true},
        {L"no conversions", {}, false},
    };
    for (const Case& c : cases) {
        bool stray = false;
        // Vectors compare element by element in order, so a reordered list fails as well as a
        // missing conversion.
        EXPECT_EQ(Conversions(c.text, stray), c.conversions) << Utf8(c.text);
        EXPECT_EQ(stray, c.stray) << Utf8(c.text);
    }
    EXPECT_TRUE(HasStrayCharacter(L"Zur\u00C3\u00BCck")); // "Zurück" decoded as Latin-1
    EXPECT_TRUE(HasStrayCharacter(L"a\rb"));
    EXPECT_FALSE(HasStrayCharacter(L"Zur\u00FCck\n\t\u6B21\u3078"));
}

// Every block exists in the five UI languages and in no other, so the
// exact-language lookups below cannot be answered by a fallback copy.
TEST(StringTables, EveryBlockIsInExactlyTheFiveLanguages) {
    std::set<LANGID> expected;
    for (const Language& language : kLanguages) {
        expected.insert(language.id);
    }
    const std::set<UINT> blocks = StringBlocks();
    // Without this guard, an executable with no string tables would pass, because the loop would
    // check nothing.
    ASSERT_FALSE(blocks.empty());
    for (const UINT block : blocks) {
        EXPECT_EQ(LanguagesOfBlock(block), expected) << "block " << block;
    }
}

// Each language holds every named id, non-empty, and no id without a name.
TEST(StringTables, EachLanguageHoldsExactlyTheNamedIds) {
    // A set drops repeated ids, so the size comparison below reports an id listed twice in
    // kAllStringIds.
    const std::set<UINT> named(std::begin(string_ids::kAllStringIds),
                               std::end(string_ids::kAllStringIds));
    ASSERT_EQ(named.size(), std::size(string_ids::kAllStringIds)) << "an id is listed twice";
    for (const Language& language : kLanguages) {
        std::set<UINT> present;
        // Probes all 16 slots of every block, so an id with text but no name is found too.
        for (const UINT block : StringBlocks()) {
            for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
                const std::optional<std::wstring> text = LoadFromBlock(id, language.id);
                // Unused slots load as empty strings, so only non-empty texts count as present; an
                // empty translation therefore shows up as missing.
                if (text && !text->empty()) {
                    present.insert(id);
                }
            }
        }
        std::vector<UINT> missing;
        std::vector<UINT> unnamed;
        // Both sets are sorted, as set_difference needs: named minus present gives the missing
        // ids, and present minus named gives the unnamed ones.
        std::set_difference(named.begin(), named.end(), present.begin(), present.end(),
                            std::back_inserter(missing));
        std::set_difference(present.begin(), present.end(), named.begin(), named.end(),
                            std::back_inserter(unnamed));
        EXPECT_TRUE(missing.empty())
            << language.name << " lacks " << ::testing::PrintToString(missing);
        EXPECT_TRUE(unnamed.empty())
            << language.name << " has unnamed " << ::testing::PrintToString(unnamed);
    }
}

size_t Count(const std::wstring& text, wchar_t c) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// Translations are formatted with the same arguments as the English text and
// laid out by the same code (help word wrapping pairs double quotes and
// follows line feeds and tabs; buttons carry one access key).
TEST(StringTables, TranslationsKeepTheShapeOfTheEnglishText) {
    // A missing text becomes empty through value_or; the previous test reports it, and here it
    // only fails the shape checks.
    for (const UINT id : string_ids::kAllStringIds) {
        const std::wstring english = LoadFromBlock(id, kEnglish).value_or(L"");
        bool englishStray = false;
        // English's conversions are the reference list that every language must reproduce in
        // order.
        const std::vector<std::wstring> englishConversions = Conversions(english, englishStray);
        EXPECT_FALSE(englishStray) << "English " << id << ": " << Utf8(english);
        for (const Language& language : kLanguages) {
            const std::wstring text = LoadFromBlock(id, language.id).value_or(L"");
            const std::string where =
                std::string(language.name) + " " + std::to_string(id) + ": " + Utf8(text);
            bool stray = false;
            EXPECT_EQ(Conversions(text, stray), englishConversions) << where;
            EXPECT_FALSE(stray) << where;
            EXPECT_FALSE(HasStrayCharacter(text)) << where;
            // An odd number of double quotes would leave the help wrapper with an unpaired quote.
            EXPECT_EQ(Count(text, L'"') % 2, 0u) << where;
            // Line feeds, tabs, backslashes and '&' must occur as often as in English; since '&'
            // marks the access key, a button keeps exactly its one.
            for (const wchar_t c : {L'\n', L'\t', L'\\', L'&'}) {
                EXPECT_EQ(Count(text, c), Count(english, c))
                    << where << " (character " << int(c) << ")";
            }
            // Leading and trailing blanks must match; the English welcome heading ends in a blank,
            // so every translation of it must end in one too.
            EXPECT_EQ(text.ends_with(L' '), english.ends_with(L' ')) << where;
            EXPECT_EQ(text.starts_with(L' '), english.starts_with(L' ')) << where;
        }
    }
}

// Texts whose wording is fixed, in English and where a translation is fixed
// too.
TEST(StringTables, FixedTextsAreVerbatim) {
    using namespace string_ids;
    struct Case {
        UINT id;
        LANGID language;
        const wchar_t* text;
    };
    // The Japanese Next button carries its access key in parentheses, "(&N)", rather than inside a
    // word.
    const Case cases[] = {
        {kStrAppTitle, kEnglish, L"%s - Installer Wizard"},
        {kStrAppTitle, 1031, L"%s - Installationsassistent"},
        {kStrAppTitle, 1034, L"%s - Asistente para la instalaci\u00F3n"},
        {kStrAppTitle, 1036, L"%s - Assistant d'installation"},
        {kStrAppTitle, kJapanese,
         L"%s - \u30A4\u30F3\u30B9\u30C8\u30FC\u30E9\u30FC \u30A6\u30A3\u30B6\u30FC\u30C9"},
        {kStrResourceMissing, kEnglish, L"The required resource %s is missing."},
        {kStrUnpackDescriptionOne, kEnglish, L"%s is extracting the installer database."},
        {kStrUnpackDescriptionMany, kEnglish, L"%s is extracting installer databases."},
        {kStrReadingPackage, kEnglish, L"Reading contents of package %s"},
        {kStrWelcomeHeading, kEnglish, L"Welcome to the installer for "},
        {kStrFinishTitleSucceeded, kEnglish, L"Setup completed"},
        {kStrFinishNotModified, kEnglish, L"Your system has not been modified."},
        {kStrButtonNext, kEnglish, L"&Next >"},
        {kStrButtonNext, kJapanese, L"\u6B21\u3078(&N) >"},
        {kStrButtonFinish, 1031, L"&Fertig stellen"},
        {kStrButtonBack, 1034, L"&< Atr\u00E1s"},
        {kStrButtonCancel, 1036, L"Annuler"},
        {kStrForeignInstallMain, kEnglish,
         L"This product has already been installed on your system from a different installer. It "
         L"needs to be "
         L"uninstalled before this wizard can continue.\nClick OK to let this Wizard uninstall "
         L"%s."},
        {kStrBackupResetConfirm, kEnglish,
         L"You chose the \"Reset Database\" option.\nAfter installation you will have a clean and "
         L"empty database. "
         L"Your previous database and solution files folder will be renamed."},
        {kStrServiceDialogUserNameTip, kEnglish, L"Format: <machine_name>\\<user name>"},
        {kStrPellucorAdminLabel, 1031, L"Pellucor Server-Verwaltungsschnittstelle"},
        {kStrPellucorClientLabel, 1036, L"Pellucor Server Client Interface"},
        {kStrPortMustBeNumeric, kEnglish, L"Error: Parameter %s must be numeric"},
        {kStrPortMustBeNumeric, 1031, L"Fehler: Der Parameter %s muss numerisch sein"},
        {kStrPortMustBeNumeric, 1034, L"Error: el par\u00E1metro %s debe ser num\u00E9rico"},
        {kStrPortMustBeNumeric, 1036, L"Erreur : Param\u00E8tre %s doit \u00EAtre num\u00E9rique"},
        {kStrPortMustBeNumeric, kJapanese,
         L"Error: \u30D1\u30E9\u30E1\u30FC\u30BF\u30FC %s "
         L"\u306F\u6570\u5024\u3067\u3042\u308B\u5FC5\u8981\u304C"
         L"\u3042\u308A\u307E\u3059\u3002"},
        {kStrClusterWorkerExplanation, kEnglish,
         L"You will be redirected to the cluster management page after you login first time as "
         L"root user (or any "
         L"user that has privilege \"Maintain cluster\") to complete configuration as a worker."},
    };
    for (const Case& c : cases) {
        // "<missing>" makes an absent text distinguishable from an empty one in the failure
        // output.
        EXPECT_EQ(LoadFromBlock(c.id, c.language).value_or(L"<missing>"), c.text)
            << "id " << c.id << ", language " << c.language;
    }
}

// The launcher asks for Japanese with language id 1041; the tables are stored
// under the neutral sublanguage (17), which the platform's lookup falls back to.
TEST(StringTables, JapaneseIsFoundForLanguage1041) {
    for (const UINT block : StringBlocks()) {
        // No block may be stored under 1041 itself, so the equality below can only hold through
        // the lookup's fallback.
        EXPECT_EQ(LanguagesOfBlock(block).count(1041), 0u) << "block " << block;
    }
    for (const UINT id : string_ids::kAllStringIds) {
        // Compares the whole optional: the text found for 1041 must equal the one stored for the
        // neutral sublanguage.
        EXPECT_EQ(LoadFromBlock(id, 1041), LoadFromBlock(id, kJapanese)) << "id " << id;
    }
}

} // namespace
