// Test helper: protects a value in a process of its own, so that the test
// can start it in an environment where the cryptographic provider cannot be
// loaded. Exit codes:
//   0  no provider, and the result was empty (as required);
//   1  no provider, and a non-empty result that is not the password;
//   2  no provider, and the password came back in plain text;
//   3  the provider loaded: nothing to learn from this run.
#include <windows.h>

#include <wincrypt.h>

#include "support/protect_value.h"

int wmain(int argc, wchar_t** argv) {
    const std::wstring password = argc > 1 ? argv[1] : L"S3cret-Value";
    HCRYPTPROV provider = 0;
    if (::CryptAcquireContextW(&provider, nullptr, L"Microsoft Base Cryptographic Provider v1.0",
                               PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        ::CryptReleaseContext(provider, 0);
        return 3;
    }
    const std::wstring result = support::ProtectValue(password);
    if (result.empty()) {
        return 0;
    }
    return result.find(password) == std::wstring::npos ? 1 : 2;
}
