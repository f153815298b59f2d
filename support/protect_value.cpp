// Password protection: RC4 under a key derived from a fixed pass phrase,
// then Base64. The installer packages hold the matching decryption.
#include "support/protect_value.h"

#include "support/system_libraries.h"

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace support {

namespace {

constexpr wchar_t kProvider[] = L"Microsoft Base Cryptographic Provider v1.0";
constexpr char kPassPhrase[] = "7c1d09b3e45a28f6d0b97e12a4c8f35d";

// The process-wide key and the context it belongs to. Both are made on first
// use and stay open until the process ends.
struct ProtectionKey {
    HCRYPTPROV provider = 0;
    HCRYPTKEY key = 0;
};

ProtectionKey& Protection() {
    static ProtectionKey protection;
    return protection;
}

// The user's default key container first. A user without one (a new
// profile, a service account) gets NTE_BAD_KEYSET there; the derivation
// below needs no stored keys, so a keyless context gives the same key.
bool AcquireProvider(HCRYPTPROV& provider) {
    if (::CryptAcquireContextW(&provider, nullptr, kProvider, PROV_RSA_FULL, 0)) {
        return true;
    }
    return ::CryptAcquireContextW(&provider, nullptr, kProvider, PROV_RSA_FULL,
                                  CRYPT_VERIFYCONTEXT) != FALSE;
}

HCRYPTKEY DeriveKey(HCRYPTPROV provider) {
    HCRYPTHASH hash = 0;
    if (!::CryptCreateHash(provider, CALG_SHA1, 0, 0, &hash)) {
        return 0;
    }
    HCRYPTKEY key = 0;
    if (::CryptHashData(hash, reinterpret_cast<const BYTE*>(kPassPhrase),
                        static_cast<DWORD>(std::strlen(kPassPhrase)), 0)) {
        if (!::CryptDeriveKey(provider, CALG_RC4, hash, CRYPT_EXPORTABLE | CRYPT_CREATE_SALT,
                              &key)) {
            key = 0;
        }
    }
    ::CryptDestroyHash(hash);
    return key;
}

HCRYPTKEY ProtectionKeyHandle() {
    ProtectionKey& protection = Protection();
    if (protection.key != 0) {
        return protection.key;
    }
    if (protection.provider == 0 && !AcquireProvider(protection.provider)) {
        protection.provider = 0;
        return 0;
    }
    protection.key = DeriveKey(protection.provider);
    return protection.key;
}

using BinaryToString = BOOL(WINAPI*)(const BYTE*, DWORD, DWORD, LPWSTR, DWORD*);

// CryptBinaryToStringW from a crypt32.dll that this code loads itself from
// System32 and keeps loaded for the process. crypt32 is not a known system
// DLL, so an ordinary import would be searched for beside setup.exe before
// its first statement runs; a delayed import crashed once the cryptographic
// provider had loaded and released crypt32 under it.
BinaryToString Base64Encoder() {
    static const BinaryToString encoder = [] {
        HMODULE crypt32 = LoadSystemLibrary(L"crypt32.dll");
        return crypt32 == nullptr ? nullptr
                                  : reinterpret_cast<BinaryToString>(reinterpret_cast<void*>(
                                        ::GetProcAddress(crypt32, "CryptBinaryToStringW")));
    }();
    return encoder;
}

std::wstring ToBase64Lines(const std::vector<BYTE>& bytes) {
    const BinaryToString encode = Base64Encoder();
    DWORD chars = 0;
    if (encode == nullptr ||
        !encode(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64, nullptr,
                &chars) ||
        chars == 0) {
        return {};
    }
    std::wstring text(chars, L'\0');
    if (!encode(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64, text.data(),
                &chars)) {
        return {};
    }
    // The second call counts without the terminator; the text still ends at
    // its first NUL, whatever the count says.
    text.resize(std::min<std::size_t>(chars, std::wcslen(text.c_str())));
    return text;
}

} // namespace

std::wstring ProtectValue(const std::wstring& text) {
    // Nothing to hide in an empty value, and nothing to encode either.
    if (text.empty()) {
        return {};
    }
    const HCRYPTKEY key = ProtectionKeyHandle();
    if (key == 0) {
        return {}; // never hand a password on in plain text
    }
    std::vector<BYTE> bytes(text.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.data(), bytes.size()); // UTF-16LE code units
    DWORD length = static_cast<DWORD>(bytes.size());
    // One final block: RC4 keeps the length, and a final call leaves the key
    // ready to start the stream afresh for the next value.
    if (!::CryptEncrypt(key, 0, TRUE, 0, bytes.data(), &length, length) || length != bytes.size()) {
        return {};
    }
    return ToBase64Lines(bytes);
}

} // namespace support
