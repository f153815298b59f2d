#include "launcher/run_decisions.h"

#include "launcher/resource_layout.h"
#include "support/text.h"

namespace launcher {

void ChooseLanguage(LanguageTable& table, const LanguageChoice& choice) {
    (void)table.SelectByName(L"English");
    if (!choice.multiLanguage) {
        // A single-language launcher has no transforms to switch languages.
        (void)table.SelectByLanguageId(SingleLanguageFromOsLanguages(choice.osResourceLanguages));
        return;
    }
    if (!choice.languageArgument.empty()) {
        (void)table.SelectByName(choice.languageArgument);
    } else {
        (void)table.SelectByLanguageId(choice.userUiLanguage);
    }
}

bool ShouldWriteSelfDelete(int packageCount, bool reinstallMode, bool uninstallMode,
                           std::uint32_t code) {
    return packageCount > 1 && !reinstallMode && uninstallMode && code == 0;
}

std::optional<int> FirstPackageFolderToDelete(bool reinstallMode, bool uninstallMode,
                                              bool writesSelfDelete) {
    if (reinstallMode) {
        return std::nullopt;
    }
    if (uninstallMode) {
        // Left alone, the sub-packages' folders with their .msi copies would
        // stay on the machine for good after the set was removed.
        return writesSelfDelete ? std::optional<int>(1) : std::nullopt;
    }
    return 0;
}

std::wstring SelfDeleteBatchText(const std::wstring& folder) {
    return support::Format(L"@ECHO OFF\n rmdir /S /Q \"%s\"\n DEL \"%%~f0\"", folder.c_str());
}

} // namespace launcher
