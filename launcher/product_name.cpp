/*
 * Splits a product name at spaces and assigns parts by word position: word 1 is the base name,
 * widened by a following "Server" or "Desktop", the next word is the version, a "rel" word plus a
 * number extends the version text, and the word before "Edition" is the edition; word 0 is never
 * read.
 */
#include "launcher/product_name.h"

#include "support/text.h"

namespace launcher {

namespace {

bool IsEditionQualifier(const std::wstring& word) {
    return support::EqualsText(word, L"Server", false) ||
           support::EqualsText(word, L"Desktop", false);
}

} // namespace

ProductNameParts ParseProductName(const std::wstring& productName) {
    ProductNameParts parts;
    support::TextList words;
    // Empty words from repeated spaces are dropped, so positions count real words only.
    for (const std::wstring& word : support::Split(productName, L" ", true)) {
        if (!word.empty()) {
            words.push_back(word);
        }
    }
    if (words.size() < 3) {
        return parts;
    }
    // Without this check, "Maker Tool Server" would give base name "Tool Server" and no version;
    // here it gives no parts at all.
    if (words.size() == 3 && support::EqualsText(words[2], L"Server", false)) {
        return parts;
    }
    parts.baseName = words[1];
    std::size_t versionIndex = 2;
    if (IsEditionQualifier(words[2])) {
        parts.baseName += L" " + words[2];
        versionIndex = 3;
    }
    if (versionIndex < words.size()) {
        const std::wstring& version = words[versionIndex];
        parts.majorVersion = version;
        parts.versionText = version;
        if (versionIndex + 2 < words.size() &&
            support::StartsWith(words[versionIndex + 1], L"rel")) {
            parts.versionText =
                version + L" " + words[versionIndex + 1] + L" " + words[versionIndex + 2];
        }
        // "2.5" gives major "2"; ".5" has its dot first and stays whole.
        const std::size_t dot = parts.majorVersion.find(L'.');
        if (dot != std::wstring::npos && dot > 0) {
            parts.majorVersion.resize(dot);
        }
    }
    if (words.size() > 4) {
        for (std::size_t i = 4; i < words.size(); ++i) {
            if (support::EqualsText(words[i], L"Edition", false)) {
                parts.edition = words[i - 1];
                break;
            }
        }
    }
    return parts;
}

} // namespace launcher
