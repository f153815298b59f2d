// The decisions of the launcher's run sequence that need no platform: the UI
// language and what happens at exit. (The command-line properties are
// checked by help_model.h.) The application object (setup_app.h) gathers the inputs and acts on
// the results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/language_table.h"

namespace launcher {

struct LanguageChoice {
    bool multiLanguage = false;
    std::wstring languageArgument; // the lang= value, empty when none
    int userUiLanguage = 0;        // the user's default UI language id
    // Single-language launchers: the languages of the "OS" resource copies.
    std::vector<int> osResourceLanguages;
};

// Selects English, then: a multi-language launcher selects the lang= name
// when one is given (no match keeps English), else the user's UI language
// (with the primary-language fallback, no match keeps English); a
// single-language launcher ignores lang= and selects the language of its
// "OS" resource.
void ChooseLanguage(LanguageTable& table, const LanguageChoice& choice);

// Package folders are cleaned up at exit unless the run repaired (/f) or
// removed (/x) the products, whose folders the installer still needs.
[[nodiscard]] bool ShouldDeletePackageFolders(bool reinstallMode, bool uninstallMode);

// "SelfDelete.bat" is written after a successful removal of a package set.
[[nodiscard]] bool ShouldWriteSelfDelete(int packageCount, bool uninstallMode, std::uint32_t code);

// The batch that removes `folder` and then itself once the launcher ended.
// The folder is quoted: a path with blanks would otherwise name several
// folders to remove.
[[nodiscard]] std::wstring SelfDeleteBatchText(const std::wstring& folder);

} // namespace launcher
