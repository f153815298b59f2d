// The names and languages of the payload resources a launcher carries
// (resource type 40) and the list that the /v validation checks. Pure logic;
// the reader over the module's resources is package_resources.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher {

inline constexpr unsigned kPayloadResourceType = 40;

inline constexpr const wchar_t* kResourcePackageCount = L"PACKAGE_COUNT";
inline constexpr const wchar_t* kResourceMinimumMsi = L"MINIMUM_MSI";
inline constexpr const wchar_t* kResourceMinimumOs = L"OS";
inline constexpr const wchar_t* kResourceProperties = L"PROPERTIES";
// Present in language 1031 only in a multi-language launcher.
inline constexpr const wchar_t* kResourceMultiLanguageMarker = L"PACKAGE_0_1031";
// The master product's name, which titles the launcher's windows.
inline constexpr const wchar_t* kResourceMasterProductName = L"PRODUCT_NAME_0";

// The resource language a language text names: "" any language (0);
// "1031", "1034", "1036" and "1041" those ids; any other text 1033.
[[nodiscard]] int ResourceLanguageFromText(const std::wstring& languageText);

struct RequiredResource {
    std::wstring name;
    std::wstring languageText; // as for ResourceLanguageFromText
};

// What a complete launcher carries, in the order the validation tests it:
// "OS", "MINIMUM_MSI", "PACKAGE_COUNT"; the product name, product code and
// package code of every package; every package cabinet and, when
// multi-language, its German, Spanish and Japanese transforms. The string
// resources are required in 1033 in a multi-language launcher, in any
// language otherwise. The French transform is not required.
[[nodiscard]] std::vector<RequiredResource> RequiredResources(int packageCount, bool multiLanguage);

// The UI language of a single-language launcher, from the languages in which
// its "OS" resource exists: German, else Spanish, else French, else
// Japanese, else English. Languages count by their primary language.
[[nodiscard]] int SingleLanguageFromOsLanguages(const std::vector<int>& osLanguages);

// The text of a string resource of `size` bytes: UTF-16LE code units up to
// the first NUL, never past the resource's end (a string stored without its
// NUL ends with the resource; an odd last byte is ignored).
[[nodiscard]] std::wstring StringResourceText(const std::uint8_t* bytes, std::size_t size);

// The package count of the "PACKAGE_COUNT" text: leading decimal digits, 0
// without digits.
[[nodiscard]] int ParsePackageCount(const std::wstring& text);

} // namespace launcher
