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

namespace {

// A name in double quotes, its "%" doubled: a batch file expands "%...%"
// even inside quotes.
std::wstring QuotedBatchName(const std::wstring& name) {
    return support::QuotedDoubling(name, L'%');
}

} // namespace

std::wstring SelfDeleteBatchText(const std::wstring& folderName, const std::wstring& batchName) {
    return L"@ECHO OFF\r\n"
           L"SETLOCAL DISABLEDELAYEDEXPANSION\r\n"
           L"SET /P LAUNCHER_ENDED=\r\n"
           L"RMDIR /S /Q " +
           QuotedBatchName(folderName) + L"\r\nDEL /F /Q " + QuotedBatchName(batchName) + L"\r\n";
}

} // namespace launcher
