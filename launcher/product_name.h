// The product-name parse, pure logic and host-tested. A product
// name reads: maker's name, product word, optionally Server or Desktop, a
// version, optionally a word beginning with "rel" and a release number, and
// possibly an edition word before "Edition".
#pragma once

#include <string>

namespace launcher {

struct ProductNameParts {
    // The product word, with " Server" or " Desktop" when that word follows.
    std::wstring baseName;
    // The word in front of "Edition" (searched from the fifth word on).
    std::wstring edition;
    // The version word up to its first "." (whole when the "." is first).
    std::wstring majorVersion;
    // The version word, and with a release "<version> <rel word> <number>".
    std::wstring versionText;
};

// All four parts; all empty for fewer than three words and for exactly
// three words whose third is "Server" (ignoring case).
[[nodiscard]] ProductNameParts ParseProductName(const std::wstring& productName);

} // namespace launcher
