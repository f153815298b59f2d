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

bool ShouldDeletePackageFolders(bool reinstallMode, bool uninstallMode) {
    return !reinstallMode && !uninstallMode;
}

bool ShouldWriteSelfDelete(int packageCount, bool uninstallMode, std::uint32_t code) {
    return packageCount > 1 && uninstallMode && code == 0;
}

std::wstring SelfDeleteBatchText(const std::wstring& folder) {
    return support::Format(L"@ECHO OFF\n rmdir /S /Q \"%s\"\n DEL \"%%~f0\"", folder.c_str());
}

} // namespace launcher
