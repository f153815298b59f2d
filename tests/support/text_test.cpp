// Text operations: parsing, comparison, searching, editing and splitting.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/text.h"
#include "tests/common/msi_property_reader.h"

namespace {

using namespace support;

// The cases pin ParseInt to decimal parsing in the manner of wcstol. Leading white space is
// skipped. A sign counts only when a digit follows it directly, so "- 5" gives 0. Reading stops at
// the first non-digit, so "0x1A" yields just the 0, and text without digits gives 0. Values out of
// range clamp rather than wrap: 2147483648 gives INT_MAX and -2147483649 gives INT_MIN.
TEST(ParseIntTest, FollowsWcstolRulesAndClampsToInt) {
    const struct {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"", 0},
        {L" 42abc", 42},
        {L"abc", 0},
        {L"-17", -17},
        {L"+5", 5},
        {L"\t\n 9", 9},
        {L"007", 7},
        {L"0x1A", 0},
        {L"- 5", 0},
        {L"2147483647", INT_MAX},
        {L"2147483648", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"-2147483649", INT_MIN},
        {L"99999999999999999999999", INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInt(c.text), c.expected) << '"' << testing::PrintToString(c.text) << '"';
    }
}

// ParseIntAt leaves the position just after the last character it consumed. For example, "  -3 "
// from 0 gives -3 and position 4, because the blanks and the sign count as used but the trailing
// blank does not. When nothing parses, or when the start is at or past the end, the value is 0 and
// the position stays where it was.
TEST(ParseIntTest, AtPositionMovesPastTheDigitsUsed) {
    const struct {
        const wchar_t* text;
        std::size_t start;
        int expected;
        std::size_t end;
    } cases[] = {
        {L"a12b", 1, 12, 3}, {L"1,22", 2, 22, 4}, {L"x", 0, 0, 0},
        {L"12", 2, 0, 2},    {L"12", 9, 0, 9},    {L"  -3 ", 0, -3, 4},
    };
    for (const auto& c : cases) {
        std::size_t position = c.start;
        EXPECT_EQ(ParseIntAt(c.text, position), c.expected) << testing::PrintToString(c.text);
        EXPECT_EQ(position, c.end) << testing::PrintToString(c.text);
    }
}

// A null other text counts as empty in both case modes, so it equals only the empty text.
TEST(CompareTest, EqualsTextHonoursTheCaseFlag) {
    const struct {
        const wchar_t* text;
        const wchar_t* other;
        bool caseSensitive;
        bool expected;
    } cases[] = {
        {L"Master", L"MASTER", false, true}, {L"Master", L"MASTER", true, false},
        {L"Master", L"Master", true, true},  {L"Master", L"Maste", false, false},
        {L"", nullptr, false, true},         {L"x", nullptr, false, false},
        {L"", nullptr, true, true},          {L"", L"", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsText(c.text, c.other, c.caseSensitive), c.expected)
            << testing::PrintToString(c.text) << " vs " << testing::PrintToString(c.other);
    }
    EXPECT_TRUE(EqualsText(std::wstring(L"abc"), std::wstring(L"ABC"), false));
    // An embedded NUL is part of the text, not its end.
    EXPECT_FALSE(EqualsText(std::wstring(L"ab\0c", 4), std::wstring(L"ab\0d", 4), false));
}

// An empty prefix or suffix matches any text, even an empty one. Matching is case-sensitive, and a
// needle longer than the text never matches. A null suffix gives false.
TEST(CompareTest, StartsAndEndsWith) {
    EXPECT_TRUE(StartsWith(L"setup.exe", L"setup"));
    EXPECT_TRUE(StartsWith(L"setup.exe", L""));
    EXPECT_TRUE(StartsWith(L"", L""));
    EXPECT_FALSE(StartsWith(L"set", L"setup"));
    EXPECT_FALSE(StartsWith(L"xsetup", L"setup"));

    EXPECT_TRUE(EndsWith(L"setup.exe", L".exe"));
    EXPECT_TRUE(EndsWith(L"setup.exe", L""));
    EXPECT_FALSE(EndsWith(L"setup.exe", L".EXE"));
    EXPECT_FALSE(EndsWith(L"exe", L".exe"));
    EXPECT_FALSE(EndsWith(L"setup.exe", nullptr));

    EXPECT_TRUE(EndsWithChar(L"C:\\", L'\\'));
    EXPECT_FALSE(EndsWithChar(L"C:", L'\\'));
    // On an empty text, even the NUL character is not a last character.
    EXPECT_FALSE(EndsWithChar(L"", L'\0'));
}

// In "a.b.c" the dots sit at 1 and 3. A forward search starting at 2 skips the first dot and finds
// 3. A start past the end gives npos instead of failing.
TEST(SearchTest, FindForwardAndBackward) {
    const std::wstring text = L"a.b.c";
    EXPECT_EQ(Find(text, L".b"), 1);
    EXPECT_EQ(Find(text, L"."), 1);
    EXPECT_EQ(Find(text, L".", 2), 3);
    EXPECT_EQ(Find(text, L"x"), npos);
    EXPECT_EQ(Find(text, L".", 99), npos);
    EXPECT_EQ(FindChar(text, L'.', 2), 3);
    EXPECT_EQ(FindChar(text, L'c'), 4);
    EXPECT_EQ(FindChar(text, L'.', 4), npos);

    // FindLastChar searches backward from an inclusive start. From 2 it finds 1, from 3 it finds 3
    // itself, and a start of 99 is clamped to the end.
    EXPECT_EQ(FindLastChar(text, L'.'), 3);
    EXPECT_EQ(FindLastChar(text, L'.', 2), 1);
    EXPECT_EQ(FindLastChar(text, L'.', 3), 3);
    EXPECT_EQ(FindLastChar(text, L'a', 0), 0);
    EXPECT_EQ(FindLastChar(text, L'.', 99), 3);
    EXPECT_EQ(FindLastChar(text, L'x'), npos);
    EXPECT_EQ(FindLastChar(L"", L'x'), npos);
}

// Only characters in the set are trimmed, here blank and tab, so the "\n" in "\tx\ny\t" stays.
// Text made only of set characters empties from either side.
TEST(EditTest, TrimRemovesOnlySetCharacters) {
    const std::wstring set = L" \t";
    const struct {
        const wchar_t* text;
        const wchar_t* left;
        const wchar_t* right;
        const wchar_t* both;
    } cases[] = {
        {L"  a b\t ", L"a b\t ", L"  a b", L"a b"},
        {L"   ", L"", L"", L""},
        {L"", L"", L"", L""},
        {L"x", L"x", L"x", L"x"},
        {L"\tx\ny\t", L"x\ny\t", L"\tx\ny", L"x\ny"},
    };
    for (const auto& c : cases) {
        std::wstring left = c.text, right = c.text, both = c.text;
        TrimLeft(left, set);
        TrimRight(right, set);
        Trim(both, set);
        EXPECT_EQ(left, c.left) << testing::PrintToString(c.text);
        EXPECT_EQ(right, c.right) << testing::PrintToString(c.text);
        EXPECT_EQ(both, c.both) << testing::PrintToString(c.text);
    }
}

// Each search resumes after the inserted replacement, so "a"→"aa" on "aaa" ends at six a's instead
// of looping. A limit of 2 gives "aa"+"aa"+"a" = "aaaaa", and 0 means no limit. An empty search
// string leaves the text unchanged.
TEST(EditTest, ReplaceContinuesAfterEachReplacement) {
    const struct {
        const wchar_t* text;
        const wchar_t* search;
        const wchar_t* replacement;
        std::size_t limit;
        const wchar_t* expected;
    } cases[] = {
        {L"aaa", L"a", L"aa", 0, L"aaaaaa"}, {L"aaa", L"a", L"aa", 2, L"aaaaa"},
        {L"a-b-c", L"-", L"", 0, L"abc"},    {L"a-b-c", L"-", L"--", 1, L"a--b-c"},
        {L"abab", L"ab", L"b", 0, L"bb"},    {L"abc", L"", L"x", 0, L"abc"},
        {L"abc", L"x", L"y", 0, L"abc"},     {L"", L"a", L"b", 0, L""},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        ReplaceAll(text, c.search, c.replacement, c.limit);
        EXPECT_EQ(text, c.expected)
            << testing::PrintToString(c.text) << " / " << testing::PrintToString(c.search);
    }
}

// Each set character is replaced by the whole replacement, and the search resumes after it. So
// ";;" becomes four semicolons, and limit 1 changes only the first hit.
TEST(EditTest, ReplaceAnyOfReplacesEachSetCharacter) {
    const struct {
        const wchar_t* text;
        const wchar_t* set;
        const wchar_t* replacement;
        std::size_t limit;
        const wchar_t* expected;
    } cases[] = {
        {L"a\"b'c", L"\"'", L"\\\"", 0, L"a\\\"b\\\"c"},
        {L"a,b;c", L",;", L" ", 1, L"a b;c"},
        {L";;", L";", L";;", 0, L";;;;"},
        {L"abc", L"", L"x", 0, L"abc"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        ReplaceAnyOf(text, c.set, c.replacement, c.limit);
        EXPECT_EQ(text, c.expected) << testing::PrintToString(c.text);
    }
}

// Left and Truncate clamp a count beyond the length. Mid accepts a start equal to the length,
// giving the empty text, but throws std::out_of_range for a start past it.
TEST(EditTest, LowerLeftMidTruncate) {
    std::wstring text = L"MiXeD 42";
    ToLower(text);
    EXPECT_EQ(text, L"mixed 42");

    EXPECT_EQ(Left(L"abc", 2), L"ab");
    EXPECT_EQ(Left(L"abc", 9), L"abc");
    std::wstring cut = L"abc";
    Truncate(cut, 9);
    EXPECT_EQ(cut, L"abc");
    Truncate(cut, 1);
    EXPECT_EQ(cut, L"a");

    EXPECT_EQ(Mid(L"abcdef", 2, 3), L"cde");
    EXPECT_EQ(Mid(L"abcdef", 4), L"ef");
    EXPECT_EQ(Mid(L"abcdef", 6), L"");
    EXPECT_THROW((void)Mid(L"abcdef", 7), std::out_of_range);

    // Both split at the first occurrence. Without it, BeforeChar gives the whole text and
    // AfterChar the empty text.
    EXPECT_EQ(BeforeChar(L"key=value=x", L'='), L"key");
    EXPECT_EQ(BeforeChar(L"novalue", L'='), L"novalue");
    EXPECT_EQ(AfterChar(L"key=value=x", L'='), L"value=x");
    EXPECT_EQ(AfterChar(L"novalue", L'='), L"");
}

// Without the separator nothing is written. Otherwise the split is at the first "::", and the
// separator itself is dropped.
TEST(SplitTest, SplitAtFirstLeavesOutputsAloneWithoutSeparator) {
    std::wstring before = L"old1", after = L"old2";
    EXPECT_FALSE(SplitAtFirst(L"abc", L"::", before, after));
    EXPECT_EQ(before, L"old1");
    EXPECT_EQ(after, L"old2");
    EXPECT_TRUE(SplitAtFirst(L"a::b::c", L"::", before, after));
    EXPECT_EQ(before, L"a");
    EXPECT_EQ(after, L"b::c");
}

// Only an index inside the text splits. For npos, the length or a negative index the result is
// false, but unlike SplitAtFirst the outputs are still written: before gets the whole text and
// after is cleared.
TEST(SplitTest, SplitAtIndexDropsTheCharacterAtTheIndex) {
    const struct {
        const wchar_t* text;
        std::ptrdiff_t index;
        bool result;
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {L"key=value", 3, true, L"key", L"value"},
        {L"=v", 0, true, L"", L"v"},
        {L"k=", 1, true, L"k", L""},
        {L"abc", npos, false, L"abc", L""},
        {L"abc", 3, false, L"abc", L""},
        {L"abc", -7, false, L"abc", L""},
    };
    for (const auto& c : cases) {
        std::wstring before = L"x", after = L"y";
        EXPECT_EQ(SplitAtIndex(c.text, c.index, before, after), c.result) << c.index;
        EXPECT_EQ(before, c.before) << c.index;
        EXPECT_EQ(after, c.after) << c.index;
    }
}

// On failure SplitAtLastOf, like SplitAtIndex, puts the whole text in before and clears after.
TEST(SplitTest, SplitAtFirstOfAndLastOf) {
    std::wstring before, after;
    EXPECT_TRUE(SplitAtFirstOf(L"a\\b/c", L"\\/", before, after));
    EXPECT_EQ(before, L"a");
    EXPECT_EQ(after, L"b/c");
    EXPECT_TRUE(SplitAtLastOf(L"a\\b/c", L"\\/", before, after));
    EXPECT_EQ(before, L"a\\b");
    EXPECT_EQ(after, L"c");
    EXPECT_FALSE(SplitAtLastOf(L"abc", L"\\/", before, after));
    EXPECT_EQ(before, L"abc");
    EXPECT_EQ(after, L"");
}

// Callers split a text into itself and its rest ("take the head, keep the
// tail"); the parts must be taken before either output is written.
TEST(SplitTest, OutputsMayBeTheInputItself) {
    std::wstring text = L"head=tail";
    std::wstring rest;
    EXPECT_TRUE(SplitAtIndex(text, 4, text, rest));
    EXPECT_EQ(text, L"head");
    EXPECT_EQ(rest, L"tail");

    std::wstring list = L"one;two;three";
    std::wstring first;
    EXPECT_TRUE(SplitAtFirst(list, L";", first, list));
    EXPECT_EQ(first, L"one");
    EXPECT_EQ(list, L"two;three");

    std::wstring whole = L"abc";
    std::wstring tail;
    // Here the failed split writes into its own input: tail gets all of "abc", and only then is
    // whole, as the after output, cleared.
    EXPECT_FALSE(SplitAtIndex(whole, npos, tail, whole));
    EXPECT_EQ(tail, L"abc");
    EXPECT_EQ(whole, L"");
}

struct SplitCase {
    const wchar_t* text;
    const wchar_t* separator;
    bool skipEmpty;
    TextList expected;
};

// The separator may span several characters. skipEmpty drops empty pieces between separators, but
// the piece after a trailing separator is kept even then. So "a;;b;" gives "a", "b", "" and a lone
// ";" gives one empty piece. Empty input gives no pieces, and an empty separator returns the text
// as one piece.
TEST(SplitTest, SplitKeepsTheEmptyPieceAfterATrailingSeparator) {
    const SplitCase cases[] = {
        {L"a;;b;", L";", true, {L"a", L"b", L""}},
        {L"a;;b;", L";", false, {L"a", L"", L"b", L""}},
        {L"", L";", false, {}},
        {L"abc", L";", true, {L"abc"}},
        {L";", L";", true, {L""}},
        {L";a", L";", false, {L"", L"a"}},
        {L"a, b, c", L", ", true, {L"a", L"b", L"c"}},
        {L"x--y----z", L"--", true, {L"x", L"y", L"z"}},
        {L"abc", L"", true, {L"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.text, c.separator, c.skipEmpty), c.expected)
            << testing::PrintToString(c.text) << " skip=" << c.skipEmpty;
    }
}

// Unlike Split, a trailing separator adds no piece in either mode. Empty pieces before or between
// separators remain when skipEmpty is false, so "a \tb" gives "a", "", "b".
TEST(SplitTest, SplitAnyOfAddsNoPieceAfterATrailingSeparator) {
    const SplitCase cases[] = {
        {L"a b ", L" \t", true, {L"a", L"b"}},
        {L"a b ", L" \t", false, {L"a", L"b"}},
        {L"a \tb", L" \t", false, {L"a", L"", L"b"}},
        {L"a \tb", L" \t", true, {L"a", L"b"}},
        {L" a", L" ", false, {L"", L"a"}},
        {L"", L" ", false, {}},
        {L"abc", L"", false, {L"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitAnyOf(c.text, c.separator, c.skipEmpty), c.expected)
            << testing::PrintToString(c.text) << " skip=" << c.skipEmpty;
    }
}

// Each value is written as property A followed by property B and read back with the test reader.
// The result must be exactly A with the unchanged value, then B. So quotes, blanks, tabs and
// non-ASCII text must neither leak into B nor, as in a" X="1, surface as another property.
TEST(MsiValueTest, EveryValueReadsBackAsOnePropertyWithItsExactText) {
    const std::wstring values[] = {
        L"plain",        L"",     L"two words", L"a\" X=\"1",  L"\"unbalanced",
        L"ends with \"", L"\"\"", L"tab\there", L"  blanks  ", L"\x00e4\x00f6\x00fc \x65e5\x672c",
    };
    for (const auto& value : values) {
        const std::wstring text =
            MsiPropertyFragment(L"A", value) + MsiPropertyFragment(L"B", L"b");
        const std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"A", value},
                                                                             {L"B", L"b"}};
        EXPECT_EQ(testsupport::ReadMsiProperties(text), expected) << testing::PrintToString(text);
    }
}

// The first two cases show that either letter case is accepted. The path-like case has the right
// length of 38 but the wrong characters, so length alone is not enough.
TEST(BracedGuidTest, OnlyTheExactFormCounts) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"{AAAAAAAA-1111-2222-3333-444444444444}", true},
        {L"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}", true},
        {L"AAAAAAAA-1111-2222-3333-444444444444", false},        // no braces
        {L"{AAAAAAAA-1111-2222-3333-44444444444}", false},       // one digit short
        {L"{AAAAAAAA-1111-2222-3333-4444444444444}", false},     // one too many
        {L"{AAAAAAAA-1111-2222-3333-44444444444G}", false},      // not hexadecimal
        {L"{AAAAAAAA11111-2222-3333-444444444444}", false},      // dash moved
        {L"{..\\..\\..\\Windows\\System32\\xxxxxxxxxx}", false}, // 38 characters
        {L"", false},
        {L"{}", false},
    };
    for (const auto& [text, guid] : cases) {
        EXPECT_EQ(IsBracedGuid(text), guid) << testing::PrintToString(std::wstring(text));
    }
}

// Each inner quote is doubled, and the value is wrapped in quotes. The fragment is NAME="value"
// followed by one blank, so fragments can simply be concatenated.
TEST(MsiValueTest, QuotesAndDoublesInnerQuotes) {
    EXPECT_EQ(QuoteMsiValue(L""), L"\"\"");
    EXPECT_EQ(QuoteMsiValue(L"a\"b"), L"\"a\"\"b\"");
    EXPECT_EQ(MsiPropertyFragment(L"P", L"v"), L"P=\"v\" ");
}

} // namespace
