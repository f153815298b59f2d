// Password protection through CryptoAPI, checked against an independent
// model (protection_oracle.h) that uses no CryptoAPI at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <wincrypt.h>

#include <iostream>
#include <string>

#include "protection_oracle.h"
#include "support/file_utilities.h"
#include "support/protect_value.h"

namespace {

constexpr char kPassPhrase[] = "7c1d09b3e45a28f6d0b97e12a4c8f35d";

// The oracle itself, against published SHA-1 and RC4 test vectors, so that
// agreement with CryptoAPI below means something.
TEST(ProtectionOracleTest, MatchesPublishedVectors) {
    const auto digest = oracle::Sha1({'a', 'b', 'c'});
    const oracle::Bytes expected = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                    0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_EQ(oracle::Bytes(digest.begin(), digest.end()), expected);

    const oracle::Bytes key = {'K', 'e', 'y'};
    const oracle::Bytes plain = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    const oracle::Bytes cipher = {0xbb, 0xf3, 0x16, 0xe8, 0xd9, 0x40, 0xaf, 0x0a, 0xd3};
    EXPECT_EQ(oracle::Rc4(key, plain), cipher);

    EXPECT_EQ(oracle::Base64Lines({'M', 'a'}), L"TWE=\r\n");
    const oracle::Bytes fortyEight(48, 0);
    EXPECT_EQ(oracle::Base64Lines(fortyEight), std::wstring(64, L'A') + L"\r\n");
}

struct ProtectCase {
    const char* name;
    std::wstring text;
};

class ProtectValueTest : public testing::TestWithParam<ProtectCase> {};

// The platform's own Base64 encoder for `bytes`, for telling its defects
// from ours.
std::wstring PlatformBase64(const oracle::Bytes& bytes) {
    DWORD chars = 0;
    if (!::CryptBinaryToStringW(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64,
                                nullptr, &chars)) {
        return {};
    }
    std::wstring text(chars, L'\0');
    ::CryptBinaryToStringW(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64,
                           text.data(), &chars);
    return text.c_str();
}

TEST_P(ProtectValueTest, EqualsTheIndependentModel) {
    const std::wstring& text = GetParam().text;
    const std::wstring protectedText = support::ProtectValue(text);
    ASSERT_FALSE(protectedText.empty()) << "no key could be made";
    EXPECT_EQ(protectedText.find(L'\0'), std::wstring::npos);

    // The encrypted bytes are the model's RC4 under the model's key, and
    // decrypting them gives the password back: nothing lost, nothing added.
    const oracle::Bytes key = oracle::ProtectionKey(kPassPhrase);
    const oracle::Bytes encrypted = oracle::Rc4(key, oracle::Utf16Le(text));
    EXPECT_EQ(oracle::FromBase64Lines(protectedText), encrypted);
    EXPECT_EQ(oracle::FromUtf16Le(oracle::Rc4(key, oracle::FromBase64Lines(protectedText))), text);
    if (text.size() >= 4) {
        EXPECT_EQ(protectedText.find(text), std::wstring::npos) << "the password shows";
    }

    const std::wstring expected = oracle::Base64Lines(encrypted);
    if (PlatformBase64(encrypted) != expected) {
        GTEST_SKIP() << "this system's CryptBinaryToStringW breaks the lines of a "
                     << encrypted.size()
                     << "-byte input wrongly (Wine 8 drops the line break before a final "
                        "4-character line); the line layout cannot be checked here";
    }
    EXPECT_EQ(protectedText, expected);
    // Lines of at most 64 characters, each ending in CR LF, the last too.
    ASSERT_GE(protectedText.size(), 2u);
    EXPECT_EQ(protectedText.substr(protectedText.size() - 2), L"\r\n");
    std::size_t start = 0;
    while (start < protectedText.size()) {
        const std::size_t end = protectedText.find(L"\r\n", start);
        ASSERT_NE(end, std::wstring::npos);
        EXPECT_LE(end - start, 64u);
        start = end + 2;
    }
}

// Each value is encrypted from the start of the key stream: protecting the
// same value twice gives the same text.
TEST_P(ProtectValueTest, IsTheSameEveryTime) {
    const std::wstring& text = GetParam().text;
    EXPECT_EQ(support::ProtectValue(text), support::ProtectValue(text));
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, ProtectValueTest,
    testing::Values(ProtectCase{"OneCharacter", L"a"}, ProtectCase{"Typical", L"Pa55w0rd!"},
                    ProtectCase{"OneFullLine", std::wstring(24, L'x')}, // 48 bytes, 64 chars
                    ProtectCase{"JustOverOneLine", std::wstring(25, L'y')},
                    ProtectCase{"SeveralLines", std::wstring(100, L'z') + L"!end"},
                    ProtectCase{"NonAscii", L"p\u00e4ssw\u00f6rd \u4e2d\u6587"},
                    ProtectCase{"Quotes", L"a\"b c=d;e"}),
    [](const testing::TestParamInfo<ProtectCase>& info) { return std::string(info.param.name); });

TEST(ProtectValueEdgeTest, EmptyValueStaysEmpty) {
    EXPECT_EQ(support::ProtectValue(L""), L"");
}

// The test prefix is a fresh user with no default key container: acquiring
// it without flags fails there. Protection must work all the same, and must
// never hand the password back readable.
TEST(ProtectValueEdgeTest, UserWithoutDefaultKeyContainerStillGetsProtection) {
    HCRYPTPROV provider = 0;
    const bool hasContainer =
        ::CryptAcquireContextW(&provider, nullptr, L"Microsoft Base Cryptographic Provider v1.0",
                               PROV_RSA_FULL, 0) != FALSE;
    const DWORD error = ::GetLastError();
    if (hasContainer) {
        ::CryptReleaseContext(provider, 0);
    } else {
        EXPECT_EQ(error, static_cast<DWORD>(NTE_BAD_KEYSET));
    }
    const std::wstring password = L"S3cret-Value";
    const std::wstring result = support::ProtectValue(password);
    EXPECT_NE(result, password);
    EXPECT_EQ(result.find(L"S3cret"), std::wstring::npos);
    EXPECT_EQ(result, oracle::Protect(password, kPassPhrase));
    if (hasContainer) {
        std::cout << "note: this profile has a default key container; the keyless fallback "
                     "was not needed here\n";
    }
}

// Runs the probe with the provider's DLL disabled for it alone, through
// Wine's per-program DLL overrides in the registry (a key Windows ignores);
// answers the probe's exit code.
DWORD RunProbeWithoutProvider() {
    const std::wstring probeName = TEXT(PROTECT_PROBE_EXE);
    const std::wstring appKey = L"Software\\Wine\\AppDefaults\\" + probeName;
    const std::wstring overridesKey = appKey + L"\\DllOverrides";
    HKEY overrides = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, overridesKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &overrides, nullptr) != ERROR_SUCCESS) {
        return 3;
    }
    const wchar_t disabled[] = L"";
    ::RegSetValueExW(overrides, L"rsaenh", 0, REG_SZ, reinterpret_cast<const BYTE*>(disabled),
                     sizeof(disabled));
    ::RegCloseKey(overrides);

    std::wstring command =
        L"\"" + support::ModuleFilePath().Folder().Text(true) + probeName + L"\" S3cret-Value";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    DWORD exitCode = 99;
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process)) {
        ::CloseHandle(process.hThread);
        if (::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
            ::GetExitCodeProcess(process.hProcess, &exitCode);
        }
        ::CloseHandle(process.hProcess);
    }
    ::RegDeleteKeyW(HKEY_CURRENT_USER, overridesKey.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, appKey.c_str());
    return exitCode;
}

// Without any usable provider there is no key: the value must then come back
// empty, never as the password itself.
TEST(ProtectValueEdgeTest, NoProviderGivesAnEmptyValueNeverPlainText) {
    const DWORD exitCode = RunProbeWithoutProvider();
    if (exitCode == 3) {
        GTEST_SKIP() << "the cryptographic provider cannot be taken away from a process on "
                        "this system";
    }
    EXPECT_NE(exitCode, 2u) << "the password came back in plain text";
    EXPECT_EQ(exitCode, 0u) << "probe exit code";
}

} // namespace
