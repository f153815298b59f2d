// Host tests of the registry data and path rules and of the derived values
// of the uninstall registration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/registry_data.h"
#include "engine/uninstall_values.h"
#include "tests/common/text_helpers.h"

namespace {

// Takes a byte vector so each check can pass raw registry bytes; for an empty vector, data() may
// be null while the size is 0.
std::wstring FromBytes(const std::vector<std::uint8_t>& bytes) {
    return engine::TextFromRegistryData(bytes.data(), bytes.size());
}

// Builds little-endian UTF-16 bytes, with or without the two-byte terminating NUL, in the form raw
// registry string data takes.
std::vector<std::uint8_t> Utf16(const std::wstring& text, bool withNul) {
    return testsupport::EncodeUtf16Le(text, withNul);
}

TEST(RegistryData, StringData) {
    EXPECT_EQ(FromBytes(Utf16(L"Server", true)), L"Server");
    EXPECT_EQ(FromBytes(Utf16(L"Server", false)), L"Server"); // no NUL: still complete
    EXPECT_EQ(FromBytes({}), L"");
    EXPECT_EQ(FromBytes(Utf16(L"", true)), L"");
    // Odd length: the half character at the end is dropped.
    std::vector<std::uint8_t> odd = Utf16(L"abcd", false);
    // "abcd" without a NUL is 8 bytes; after this pop 7 remain: three whole characters and half of
    // 'd', and the half is discarded.
    odd.pop_back();
    EXPECT_EQ(FromBytes(odd), L"abc");
    // Odd length made of the text and half of its NUL.
    std::vector<std::uint8_t> halfNul = Utf16(L"abc", true);
    // "abc" with its NUL is 8 bytes; after this pop 7 remain, so the half NUL is dropped and the
    // text still reads "abc".
    halfNul.pop_back();
    EXPECT_EQ(FromBytes(halfNul), L"abc");
    // A single byte holds no whole UTF-16 character, so the result is empty.
    EXPECT_EQ(FromBytes({0x41}), L"");
    // The text ends at the first NUL.
    EXPECT_EQ(FromBytes(Utf16(std::wstring(L"ab\0cd", 5), true)), L"ab");
    // Non-ASCII survives.
    EXPECT_EQ(FromBytes(Utf16(L"Gr\u00FC\u00DFe \u65E5\u672C", false)),
              L"Gr\u00FC\u00DFe \u65E5\u672C");
}

TEST(RegistryData, PathText) {
    std::wstring sub = L"untouched";
    // sub is only assigned when the root is recognised; the check on "untouched" after the failing
    // calls relies on this.
    EXPECT_EQ(engine::SplitRegistryPath(L"HKEY_LOCAL_MACHINE\\Software\\Tarsyn", sub),
              engine::RegistryRoot::LocalMachine);
    EXPECT_EQ(sub, L"Software\\Tarsyn");
    EXPECT_EQ(engine::SplitRegistryPath(L"HKEY_CURRENT_USER\\Software", sub),
              engine::RegistryRoot::CurrentUser);
    EXPECT_EQ(sub, L"Software");
    EXPECT_EQ(engine::SplitRegistryPath(L"HKEY_CLASSES_ROOT\\.msi", sub),
              engine::RegistryRoot::ClassesRoot);
    EXPECT_EQ(sub, L".msi");
    // A bare root name with no backslash gives the root and an empty subkey.
    EXPECT_EQ(engine::SplitRegistryPath(L"HKEY_CLASSES_ROOT", sub),
              engine::RegistryRoot::ClassesRoot);
    EXPECT_EQ(sub, L"");
    sub = L"untouched";
    // Root names must match exactly and in upper case; lowercase, abbreviated, unsupported
    // (HKEY_USERS) and leading-backslash forms all give None.
    EXPECT_EQ(engine::SplitRegistryPath(L"hkey_local_machine\\Software\\Tarsyn", sub),
              engine::RegistryRoot::None);
    EXPECT_EQ(engine::SplitRegistryPath(L"HKLM\\Software", sub), engine::RegistryRoot::None);
    EXPECT_EQ(engine::SplitRegistryPath(L"HKEY_USERS\\.DEFAULT", sub), engine::RegistryRoot::None);
    EXPECT_EQ(engine::SplitRegistryPath(L"\\HKEY_LOCAL_MACHINE\\Software", sub),
              engine::RegistryRoot::None);
    EXPECT_EQ(engine::SplitRegistryPath(L"", sub), engine::RegistryRoot::None);
    EXPECT_EQ(sub, L"untouched");
    // The last component is the text after the last backslash, or the whole text when there is
    // none.
    EXPECT_EQ(engine::LastPathComponent(L"HKEY_LOCAL_MACHINE\\Software\\Tarsyn"), L"Tarsyn");
    EXPECT_EQ(engine::LastPathComponent(L"Tarsyn"), L"Tarsyn");
}

TEST(RegistryData, MultiStringEntries) {
    // The array holds two entries, the empty entry that ends the list, and the NUL the literal
    // adds; count includes all of them.
    const wchar_t data[] = L"Small Business\0Terminal Server\0\0";
    const std::size_t count = sizeof(data) / sizeof(wchar_t);
    EXPECT_TRUE(engine::MultiStringContains(data, count, L"Terminal Server"));
    EXPECT_TRUE(engine::MultiStringContains(data, count, L"Small Business"));
    // Matching compares whole entries and is case-sensitive, so a differently cased or partial
    // text is not found.
    EXPECT_FALSE(engine::MultiStringContains(data, count, L"terminal server"));
    EXPECT_FALSE(engine::MultiStringContains(data, count, L"Terminal"));
    // The empty entry right after "A" ends the list, so "Terminal Server" behind it is never
    // reached.
    const wchar_t afterEnd[] = L"A\0\0Terminal Server\0";
    EXPECT_FALSE(engine::MultiStringContains(afterEnd, sizeof(afterEnd) / sizeof(wchar_t),
                                             L"Terminal Server"));
    // Data that runs to the given count with no NUL still forms a last entry.
    const wchar_t unterminated[] = {L'T', L'S'};
    EXPECT_TRUE(engine::MultiStringContains(unterminated, 2, L"TS"));
    EXPECT_FALSE(engine::MultiStringContains(nullptr, 0, L"TS"));
}

struct PackCase {
    const wchar_t* code;
    const wchar_t* packed;
};

// Worked case for the fourth row: the groups 01234567, 89AB and CDEF are each reversed whole to
// 76543210, BA98 and FEDC; the remaining bytes swap the two digits of each pair, so 0123 becomes
// 1032 and 456789ABCDEF becomes 547698BADCFE.
TEST(UninstallValues, PackProductCodeTable) {
    const std::vector<PackCase> cases = {
        // The Windows Installer packing of real product codes.
        {L"{2956EBA1-9B5A-4679-8618-357136DA66CA}", L"1ABE6592A5B997646881531763AD66AC"},
        {L"{90120000-0030-0000-0000-0000000FF1CE}", L"00002109030000000000000000F01FEC"},
        {L"{00000000-0000-0000-0000-000000000000}", L"00000000000000000000000000000000"},
        {L"{01234567-89AB-CDEF-0123-456789ABCDEF}", L"76543210BA98FEDC1032547698BADCFE"},
        // 37 characters (no closing brace) still pack; shorter ones do not.
        {L"{01234567-89AB-CDEF-0123-456789ABCDEF", L"76543210BA98FEDC1032547698BADCFE"},
        {L"{01234567-89AB-CDEF-0123-456789ABCDE", L""},
        {L"", L""},
    };
    for (const PackCase& c : cases) {
        EXPECT_EQ(engine::PackProductCode(c.code), c.packed) << c.code;
    }
}

TEST(UninstallValues, SuffixKeysAndOldWindows) {
    // The suffix is a space, "lang=" and the language, and it is empty when the first argument is
    // false.
    EXPECT_EQ(engine::LanguageSuffix(true, L"German"), L" lang=German");
    EXPECT_EQ(engine::LanguageSuffix(true, L"English"), L" lang=English");
    EXPECT_EQ(engine::LanguageSuffix(false, L"German"), L"");
    // Version 6.0 and lower count as old; 6.1 and higher do not.
    EXPECT_TRUE(engine::IsOldWindows(5, 2));
    EXPECT_TRUE(engine::IsOldWindows(6, 0));
    EXPECT_FALSE(engine::IsOldWindows(6, 1));
    EXPECT_FALSE(engine::IsOldWindows(10, 0));
    EXPECT_EQ(engine::UninstallKeyPath(L"{A}"),
              L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{A}");
    // The last part of the path is the packed code from the fourth row of the table above.
    EXPECT_EQ(engine::ProductKeyPath(L"{01234567-89AB-CDEF-0123-456789ABCDEF}"),
              L"Software\\Classes\\Installer\\Products\\76543210BA98FEDC1032547698BADCFE");
    // The launcher copy goes into the given folder under the launcher's own file name.
    EXPECT_EQ(
        engine::LauncherCopyPath(L"C:\\ProgramData\\Tarsyn\\{P}", L"C:\\Downloads\\setup.exe"),
        L"C:\\ProgramData\\Tarsyn\\{P}\\setup.exe");
    EXPECT_EQ(engine::FileNameOf(L"setup.exe"), L"setup.exe");
    // Forward slashes also split the path.
    EXPECT_EQ(engine::FileNameOf(L"Z:/tmp/x/setup.exe"), L"setup.exe");
}

} // namespace
