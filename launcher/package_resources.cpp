/*
 * Reads the launcher's payload resources of kPayloadResourceType from a loaded module. The
 * constructor decides once whether the module is multi-language; in that case ReadString reads
 * only the US English copy, while ReadBytes and Exists take either a given language or any
 * language. Language lists come from enumerating the copies of a name, and
 * ValidatePackageResources checks the required list against Exists.
 */
#include "launcher/package_resources.h"

#include <algorithm>

#include "launcher/resource_layout.h"
#include "support/resource_text.h"

namespace launcher {
namespace {

LPCWSTR PayloadType() {
    return MAKEINTRESOURCEW(kPayloadResourceType);
}

// Enumeration callback: it appends each language to the vector passed in target and returns TRUE
// so the enumeration goes on.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR target) {
    reinterpret_cast<std::vector<int>*>(target)->push_back(language);
    return TRUE;
}

// The bytes of a found resource; empty when it cannot be loaded.
std::pair<const std::uint8_t*, DWORD> ResourceBytes(HMODULE module, HRSRC found) {
    if (found == nullptr) {
        return {nullptr, 0};
    }
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return {nullptr, 0};
    }
    // The pointer refers to the loaded module's image and stays valid as long as the module stays
    // loaded.
    return {static_cast<const std::uint8_t*>(data), ::SizeofResource(module, found)};
}

std::wstring TextOf(std::pair<const std::uint8_t*, DWORD> bytes) {
    return StringResourceText(bytes.first, bytes.second);
}

} // namespace

PackageResources::PackageResources(HMODULE module) : module_(module) {
    // This is decided once: whether the marker exists in the language read from "1031" sets how
    // ReadString behaves for the object's whole lifetime.
    multiLanguage_ = Exists(kResourceMultiLanguageMarker, L"1031");
}

bool PackageResources::ReadString(const std::wstring& name, std::wstring& text) const {
    if (multiLanguage_) {
        // The copies in other languages hold placeholders; only the US
        // English copy carries the real value.
        const HRSRC found = HasLanguage(name, kLanguageEnglish)
                                ? ::FindResourceExW(module_, PayloadType(), name.c_str(),
                                                    static_cast<WORD>(kLanguageEnglish))
                                : nullptr;
        // This returns true even when no English copy exists; the text then comes from an empty
        // byte range.
        text = TextOf(ResourceBytes(module_, found));
        return true;
    }
    const HRSRC found = ::FindResourceW(module_, name.c_str(), PayloadType());
    if (found == nullptr) {
        text.clear();
        return false;
    }
    text = TextOf(ResourceBytes(module_, found));
    return true;
}

std::vector<int> PackageResources::LanguagesOf(const std::wstring& name) const {
    // A name with no copies, or a failed enumeration, leaves the list empty.
    std::vector<int> languages;
    ::EnumResourceLanguagesW(module_, PayloadType(), name.c_str(), CollectLanguage,
                             reinterpret_cast<LONG_PTR>(&languages));
    return languages;
}

bool PackageResources::Exists(const std::wstring& name, const std::wstring& languageText) const {
    // A language text that reads as 0 accepts a copy in any language; otherwise the exact language
    // must be listed.
    const int wanted = ResourceLanguageFromText(languageText);
    return wanted == 0 ? !LanguagesOf(name).empty() : HasLanguage(name, wanted);
}

bool PackageResources::HasLanguage(const std::wstring& name, int language) const {
    const std::vector<int> languages = LanguagesOf(name);
    return std::find(languages.begin(), languages.end(), language) != languages.end();
}

bool PackageResources::ReadBytes(const std::wstring& name, int language,
                                 std::vector<std::uint8_t>& bytes) const {
    HRSRC found = nullptr;
    // Language 0 lets FindResourceW choose a copy; a given language is looked up only after the
    // enumeration lists exactly that language.
    if (language == 0) {
        found = ::FindResourceW(module_, name.c_str(), PayloadType());
    } else if (HasLanguage(name, language)) {
        found =
            ::FindResourceExW(module_, PayloadType(), name.c_str(), static_cast<WORD>(language));
    }
    const auto content = ResourceBytes(module_, found);
    // A missing or unloadable resource returns false and leaves bytes unchanged.
    if (content.first == nullptr) {
        return false;
    }
    // The bytes are copied into the caller's vector, so they stay usable independently of the
    // resource mapping.
    bytes.assign(content.first, content.first + content.second);
    return true;
}

bool ValidatePackageResources(const PackageResources& resources, int packageCount,
                              std::wstring* firstMissing) {
    // Stops at the first resource, in RequiredResources order, that Exists rejects; firstMissing
    // is optional and is written only in that case.
    for (const RequiredResource& required :
         RequiredResources(packageCount, resources.IsMultiLanguage())) {
        if (!resources.Exists(required.name, required.languageText)) {
            if (firstMissing != nullptr) {
                *firstMissing = required.name;
            }
            return false;
        }
    }
    return true;
}

std::wstring ModuleStringSource::LoadText(unsigned id, int languageId) const {
    // The language id is narrowed to LANGID for the string lookup.
    return support::LoadResourceString(module_, id, static_cast<LANGID>(languageId));
}

} // namespace launcher
