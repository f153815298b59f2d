// Code-page conversion, string resources and the log time stamp.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/encoding.h"
#include "support/resource_text.h"
#include "support/timestamp.h"

namespace {

using namespace support;

// Conversion stops at the first NUL byte, for the string form and for pointer plus length alike,
// and replaces the previous target text. A four-byte sequence becomes two UTF-16 code units.
TEST(EncodingTest, FromUtf8ConvertsUpToTheFirstNul) {
    const struct {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"plain", L"plain"},
        {"h\xc3\xa9llo \xe4\xb8\xad", L"h\u00e9llo \u4e2d"},
        {"\xf0\x9f\x98\x80", L"\xd83d\xde00"}, // outside the BMP: a surrogate pair
        {std::string("ab\0cd", 5), L"ab"},
    };
    for (const auto& c : cases) {
        std::wstring target = L"previous";
        EXPECT_TRUE(FromUtf8(c.bytes, target)) << c.bytes;
        EXPECT_EQ(target, c.expected) << c.bytes;
        std::wstring fromPointer;
        EXPECT_TRUE(FromUtf8(c.bytes.data(), c.bytes.size(), fromPointer));
        EXPECT_EQ(fromPointer, c.expected) << c.bytes;
    }
}

// A null pointer, a zero length or an empty string each return false and leave the target
// untouched.
TEST(EncodingTest, NothingToConvertKeepsThePreviousText) {
    std::wstring target = L"previous";
    EXPECT_FALSE(FromUtf8(nullptr, 3, target));
    EXPECT_FALSE(FromUtf8("abc", 0, target));
    EXPECT_FALSE(FromUtf8(std::string(), target));
    EXPECT_EQ(target, L"previous");
}

// Conversion also stops at an embedded NUL. Empty input and an unknown code page both give an
// empty string, so an empty result does not tell them apart.
TEST(EncodingTest, ToCodePageConvertsOrGivesEmpty) {
    const struct {
        std::wstring text;
        unsigned codePage;
        std::string expected;
    } cases[] = {
        {L"h\u00e9llo", CP_UTF8, "h\xc3\xa9llo"},
        {L"\xd83d\xde00", CP_UTF8, "\xf0\x9f\x98\x80"},
        {L"caf\u00e9", 1252, "caf\xe9"},
        {std::wstring(L"ab\0cd", 5), CP_UTF8, "ab"},
        {L"", CP_UTF8, ""},
        {L"abc", 12345, ""}, // no such code page
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCodePage(c.text, c.codePage), c.expected) << c.codePage;
    }
    EXPECT_EQ(ToAnsi(L"Setup 1.0"), "Setup 1.0");
}

// A round trip through UTF-8 must reproduce every code unit, including the surrogate pair.
TEST(EncodingTest, Utf8RoundTripKeepsEveryCodeUnit) {
    const std::wstring text = L"Zoë – 日本語 – \xd83d\xde00";
    std::wstring back;
    ASSERT_TRUE(FromUtf8(ToCodePage(text, CP_UTF8), back));
    EXPECT_EQ(back, text);
}

// The handle of the running test executable, whose string table supplies every resource read
// below.
HMODULE Self() {
    return ::GetModuleHandleW(nullptr);
}

// Lengths around 255 and 256, and one of 700, check that long strings come back whole. An id
// without a string gives the empty text.
TEST(ResourceTextTest, LoadsStringsOfAnyLength) {
    const struct {
        UINT id;
        std::size_t length;
        wchar_t fill;
    } cases[] = {
        {1100, 100, L'a'}, {1253, 253, L'b'}, {1254, 254, L'c'},
        {1255, 255, L'd'}, {1256, 256, L'e'}, {1700, 700, L'f'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadResourceString(Self(), c.id), std::wstring(c.length, c.fill)) << c.id;
    }
    EXPECT_EQ(LoadResourceString(Self(), 1), L"Welcome");
    EXPECT_EQ(LoadResourceString(Self(), 9999), L"");
}

// With an explicit language, only that language's block is read, with no fallback. A missing slot,
// block or language all give the empty text. Ids 15 and 16 fall on either side of a block
// boundary, because string tables group 16 ids per block.
TEST(ResourceTextTest, ExplicitLanguageReadsThatLanguagesBlock) {
    const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const LANGID german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    const LANGID french = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);
    const struct {
        UINT id;
        LANGID language;
        const wchar_t* expected;
    } cases[] = {
        {1, english, L"Welcome"},
        {1, german, L"Willkommen"},
        {2, german, L"%s - Installations-Assistent"},
        {15, english, L"last of the first block"},
        {16, english, L"first of the second block"},
        {16, german, L"Erster im zweiten Block"},
        {35, english, L"third block"},
        {15, german, L""},  // the block exists, the string does not
        {35, german, L""},  // no such block in that language
        {1, french, L""},   // no such language
        {17, english, L""}, // an empty slot
        {1700, english, nullptr},
    };
    for (const auto& c : cases) {
        // A null expectation stands for the 700-character run of 'f' loaded for id 1700.
        const std::wstring expected = c.expected ? c.expected : std::wstring(700, L'f');
        EXPECT_EQ(LoadResourceString(Self(), c.id, c.language), expected)
            << c.id << " in " << c.language;
    }
}

// The loaded string is the format pattern for the remaining arguments. An id without a string
// gives the empty text.
TEST(ResourceTextTest, LoadAndFormatUsesTheStringAsPattern) {
    EXPECT_EQ(LoadAndFormat(Self(), 2, L"Product"), L"Product - Installer Wizard");
    EXPECT_EQ(LoadAndFormat(Self(), 3, L"Suite", 3, "x86"), L"Suite has 3 packages (x86)");
    EXPECT_EQ(LoadAndFormat(Self(), 9999, L"ignored"), L"");
}

// The local time is read before and after the stamp. Only when both reads fall in the same second
// can the stamp be predicted, so up to three tries are made.
TEST(TimestampTest, IsTheLocalTimeInLogFormat) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SYSTEMTIME before{};
        ::GetLocalTime(&before);
        const std::wstring stamp = LocalTimestamp();
        SYSTEMTIME after{};
        ::GetLocalTime(&after);
        if (before.wSecond != after.wSecond) {
            continue; // the second turned over: ask again
        }
        wchar_t expected[32];
        swprintf(expected, 32, L"%04d-%02d-%02d %02d:%02d:%02d", before.wYear, before.wMonth,
                 before.wDay, before.wHour, before.wMinute, before.wSecond);
        EXPECT_EQ(stamp, expected);
        // "YYYY-MM-DD HH:MM:SS" is 19 characters.
        ASSERT_EQ(stamp.size(), 19u);
        return;
    }
    FAIL() << "the clock never held still for a second";
}

} // namespace
