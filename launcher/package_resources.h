// Reading the payload resources (type 40) of a launcher module: the lookup
// rule of string resources, existence tests and the /v validation. Windows
// build only. What a missing resource leads to (message box, quit) is the
// application object's decision (CSetupApp::ReadPackageString).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/language_table.h"

namespace launcher {

class PackageResources {
public:
    // `module` carries the resources and must outlive this object.
    explicit PackageResources(HMODULE module);

    [[nodiscard]] HMODULE Module() const { return module_; }
    // "PACKAGE_0_1031" exists in language 1031: the launcher carries
    // per-language transforms.
    [[nodiscard]] bool IsMultiLanguage() const { return multiLanguage_; }

    // Reads a string resource (UTF-16LE, up to its first NUL and never past
    // the resource's end). A multi-language launcher reads the copy in 1033
    // and always succeeds: a missing copy reads as empty. A single-language
    // launcher reads the copy the platform's default lookup finds and fails
    // (false, empty text) when there is none.
    [[nodiscard]] bool ReadString(const std::wstring& name, std::wstring& text) const;

    // The resource of type 40 exists in the language that `languageText`
    // names (see ResourceLanguageFromText; "" means any language). The
    // language must match exactly, so that a neutral copy does not stand in
    // for a missing translation.
    [[nodiscard]] bool Exists(const std::wstring& name, const std::wstring& languageText) const;
    // The languages in which the type-40 resource `name` exists.
    [[nodiscard]] std::vector<int> LanguagesOf(const std::wstring& name) const;

    // The whole content of a type-40 resource in `language` (0: any);
    // false when it does not exist.
    [[nodiscard]] bool ReadBytes(const std::wstring& name, int language,
                                 std::vector<std::uint8_t>& bytes) const;

private:
    [[nodiscard]] bool HasLanguage(const std::wstring& name, int language) const;

    HMODULE module_;
    bool multiLanguage_ = false;
};

// The /v validation: every resource of RequiredResources(packageCount,
// multi-language) exists in its language, tested in order. On failure
// `firstMissing` (when given) receives the name of the first missing one.
[[nodiscard]] bool ValidatePackageResources(const PackageResources& resources, int packageCount,
                                            std::wstring* firstMissing = nullptr);

// The string table of a module, for the language table.
class ModuleStringSource : public StringSource {
public:
    explicit ModuleStringSource(HMODULE module) : module_(module) {}
    [[nodiscard]] std::wstring LoadText(unsigned id, int languageId) const override;

private:
    HMODULE module_;
};

} // namespace launcher
