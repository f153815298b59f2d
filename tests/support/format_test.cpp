// Format follows the Windows wide printf conventions on every platform: the
// same patterns and arguments must give the same text on the host (glibc)
// and under Windows (msvcrt).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "support/text.h"

namespace {

using support::Format;

struct WideTextCase {
    const wchar_t* pattern;
    const wchar_t* argument;
    const wchar_t* expected;
};

// Under the Windows convention, %s in a wide pattern reads a wchar_t string, unlike standard C,
// where it reads char. %ls, %ws and %lS are the explicitly wide forms. Width pads with spaces and
// precision cuts: "%5.1s" keeps "a" and pads it to five units.
TEST(FormatTest, LowerCaseSAndWidthFlagsTakeWideText) {
    const WideTextCase cases[] = {
        {L"%s", L"abc", L"abc"},
        {L"[%s]", L"", L"[]"},
        {L"%10s|", L"abc", L"       abc|"},
        {L"%-6s|", L"abc", L"abc   |"},
        {L"%.2s", L"abc", L"ab"},
        {L"%5.1s", L"abc", L"    a"},
        {L"%ls", L"wide", L"wide"},
        {L"%ws", L"wide", L"wide"},
        {L"%lS", L"wide", L"wide"},
        {L"%s", L"\u00e9\u4e2d\u6587", L"\u00e9\u4e2d\u6587"},
    };
    for (const auto& c : cases) {
        // The pattern is streamed with each failure so the failing row can be named.
        EXPECT_EQ(Format(c.pattern, c.argument), c.expected) << c.pattern;
    }
}

struct NarrowTextCase {
    const wchar_t* pattern;
    const char* argument;
    const wchar_t* expected;
};

// %S, %hs and %hS read a char string, the reverse of the standard C meaning of %S. The empty
// argument in "<%S>" must add nothing between the brackets.
TEST(FormatTest, UpperCaseSAndHsTakeNarrowText) {
    const NarrowTextCase cases[] = {
        {L"%S", "abc", L"abc"},        {L"%hs", "abc", L"abc"},       {L"%hS", "abc", L"abc"},
        {L"%-6S|", "abc", L"abc   |"}, {L"%6hs|", "abc", L"   abc|"}, {L"%.1hs", "abc", L"a"},
        {L"<%S>", "", L"<>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.argument), c.expected) << c.pattern;
    }
}

struct CharCase {
    const wchar_t* pattern;
    int argument; // promoted wchar_t or char
    const wchar_t* expected;
};

// %c, %lc and %wc read a wide character; %C and %hc read a narrow one. 0x4e2d checks that a
// character wider than one byte comes through whole.
TEST(FormatTest, CharacterConversionsFollowTheSameRule) {
    const CharCase cases[] = {
        {L"%c", L'x', L"x"},  {L"%3c", L'x', L"  x"},     {L"%-3c|", L'x', L"x  |"},
        {L"%lc", L'w', L"w"}, {L"%wc", L'w', L"w"},       {L"%C", 'y', L"y"},
        {L"%hc", 'y', L"y"},  {L"%c", 0x4e2d, L"\u4e2d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.argument), c.expected) << c.pattern;
    }
}

struct IntCase {
    const wchar_t* pattern;
    int argument;
    const wchar_t* expected;
};

// "%hd" cuts the argument to 16 bits: 65537 is 0x10001, so only the low 1 remains. "%%d %d" prints
// a literal "%d" and then the argument.
TEST(FormatTest, IntegerConversionsKeepFlagsWidthAndPrecision) {
    const IntCase cases[] = {
        {L"%d", -42, L"-42"},         {L"%i", 42, L"42"},       {L"%5d|", 42, L"   42|"},
        {L"%-5d|", 42, L"42   |"},    {L"%05d", -42, L"-0042"}, {L"%+d", 42, L"+42"},
        {L"% d", 42, L" 42"},         {L"%.3d", 7, L"007"},     {L"%x", 255, L"ff"},
        {L"%X", 255, L"FF"},          {L"%#x", 255, L"0xff"},   {L"%o", 8, L"10"},
        {L"%u", 3000000, L"3000000"}, {L"%I32d", -5, L"-5"},    {L"%hd", 65537, L"1"},
        {L"%d%%", 50, L"50%"},        {L"%%d %d", 1, L"%d 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.argument), c.expected) << c.pattern;
    }
}

struct Int64Case {
    const wchar_t* pattern;
    std::int64_t argument;
    const wchar_t* expected;
};

// I64 reads a 64-bit argument: -1 printed with %I64u shows all 64 bits set, 2^64 - 1 =
// 18446744073709551615.
TEST(FormatTest, I64TakesASixtyFourBitInteger) {
    const Int64Case cases[] = {
        {L"%I64d", 1234567890123LL, L"1234567890123"},
        {L"%I64d", INT64_MIN, L"-9223372036854775808"},
        {L"%I64u", -1LL, L"18446744073709551615"},
        {L"%I64x", 0x1234567890LL, L"1234567890"},
        {L"%20I64d|", -1LL, L"                  -1|"},
        {L"%lld", 5000000000LL, L"5000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.pattern, c.argument), c.expected) << c.pattern;
    }
}

TEST(FormatTest, MixedArgumentsAreConsumedInOrder) {
    // Each conversion reads its own argument type in pattern order. A wrong size at any step would
    // shift every later value; 1LL << 40 = 1099511627776 spans more than 32 bits.
    EXPECT_EQ(Format(L"%s=%d (%S) %I64d %c%%", L"port", 8080, "tcp", 1LL << 40, L'!'),
              L"port=8080 (tcp) 1099511627776 !%");
    // An asterisk takes the width from the argument list before the value. 5 then 42 gives "
    // 42"; 4 then "ab", left-justified, gives "ab  ".
    EXPECT_EQ(Format(L"%*d|%-*s|", 5, 42, 4, L"ab"), L"   42|ab  |");
}

TEST(FormatTest, NullOrEmptyPatternGivesEmptyText) {
    EXPECT_EQ(Format(nullptr), L"");
    EXPECT_EQ(Format(L""), L"");
}

// The output buffer starts at 1024 code units and grows by 1024: lengths
// around those steps must come back complete (msvcrt fills an exact-size
// buffer without a terminator).
TEST(FormatTest, OutputOfAnyLengthComesBackComplete) {
    // With 1022 units, "<%s>" produces exactly 1024, the first buffer size. 1023 and 1024 land
    // there for "%s", and 2047/2048 straddle the second step.
    for (const std::size_t length : {1022u, 1023u, 1024u, 1025u, 2047u, 2048u, 5000u}) {
        const std::wstring text(length, L'q');
        EXPECT_EQ(Format(L"%s", text.c_str()), text) << length;
        EXPECT_EQ(Format(L"<%s>", text.c_str()), L'<' + text + L'>') << length;
    }
}

// A narrow argument the formatter cannot convert makes it fail however
// large the buffer: formatting must end (with an empty text or the best
// conversion) rather than grow the buffer for ever.
TEST(FormatTest, ArgumentTheFormatterRejectsEndsTheFormatting) {
    const std::wstring result = Format(L"<%S>", "\xff\xfe");
    // Two accepted outcomes: an empty result, or four units, that is, both brackets plus one
    // character per argument byte.
    EXPECT_TRUE(result.empty() || result.size() == 4) << testing::PrintToString(result);
}

TEST(FormatTest, FormatIntPrintsDecimal) {
    // INT_MIN and INT_MAX check both ends of the int range.
    EXPECT_EQ(support::FormatInt(0), L"0");
    EXPECT_EQ(support::FormatInt(-7), L"-7");
    EXPECT_EQ(support::FormatInt(INT_MIN), L"-2147483648");
    EXPECT_EQ(support::FormatInt(INT_MAX), L"2147483647");
}

} // namespace
