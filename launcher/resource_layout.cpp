/*
 * Derives the payload resource layout. A language text maps to a resource language id,
 * RequiredResources builds the ordered list that the /v validation walks, and helpers pick the UI
 * language of a single-language launcher and pass text and count parsing on to support routines.
 */
#include "launcher/resource_layout.h"

#include <algorithm>

#include "launcher/language_table.h"
#include "launcher/package_state.h"
#include "support/text.h"

namespace launcher {

int ResourceLanguageFromText(const std::wstring& languageText) {
    if (languageText.empty()) {
        return 0;
    }
    for (const int id : {kLanguageGerman, kLanguageSpanish, kLanguageFrench, kLanguageJapanese}) {
        // An exact text match against each id's decimal form, so any other non-empty text, such as
        // "01031", falls to English.
        if (languageText == support::FormatInt(id)) {
            return id;
        }
    }
    return kLanguageEnglish;
}

std::vector<RequiredResource> RequiredResources(int packageCount, bool multiLanguage) {
    const std::wstring stringLanguage = multiLanguage ? L"1033" : L"";
    std::vector<RequiredResource> required = {
        {kResourceMinimumOs, stringLanguage},
        {kResourceMinimumMsi, stringLanguage},
        {kResourcePackageCount, stringLanguage},
    };
    // Two loops keep all string resources ahead of all cabinets. With two packages and
    // multi-language, the list holds 3 + 6 strings, then 2 cabinets and 6 transforms, 17 entries
    // in all; single-language gives 11, and a count of 0 or below leaves the first three.
    for (int n = 0; n < packageCount; ++n) {
        const PackageResourceNames names = PackageNamesForIndex(n);
        required.push_back({names.productName, stringLanguage});
        required.push_back({names.productCode, stringLanguage});
        required.push_back({names.packageCode, stringLanguage});
    }
    for (int n = 0; n < packageCount; ++n) {
        const PackageResourceNames names = PackageNamesForIndex(n);
        required.push_back({names.package, L""});
        if (multiLanguage) {
            // French is left out on purpose: launchers ship without it.
            for (const wchar_t* language : {L"1031", L"1034", L"1041"}) {
                // Pattern "PACKAGE_0_%s" with "1031" yields "PACKAGE_0_1031", required in that
                // language.
                required.push_back(
                    {support::Format(names.transformPattern.c_str(), language), language});
            }
        }
    }
    return required;
}

int SingleLanguageFromOsLanguages(const std::vector<int>& osLanguages) {
    // Compared by primary language, so that a copy stored with the neutral
    // sublanguage (Japanese as 17) counts for its language.
    for (const int id : {kLanguageGerman, kLanguageSpanish, kLanguageFrench, kLanguageJapanese}) {
        // The candidate order sets the priority, not the order of osLanguages; an empty list
        // yields English.
        const bool present =
            std::any_of(osLanguages.begin(), osLanguages.end(), [id](int language) {
                return PrimaryLanguageOf(language) == PrimaryLanguageOf(id);
            });
        if (present) {
            return id;
        }
    }
    return kLanguageEnglish;
}

std::wstring StringResourceText(const std::uint8_t* bytes, std::size_t size) {
    return support::TextFromUtf16Le(bytes, size);
}

int ParsePackageCount(const std::wstring& text) {
    return support::ParseInt(text);
}

} // namespace launcher
