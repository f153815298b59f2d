// The decisions of the launcher's run sequence that need no platform: the UI
// language and what happens at exit. (The command-line properties are
// checked by help_model.h.) The application object (setup_app.h) gathers the inputs and acts on
// the results.
#pragma once

#include <cstdint>
#include <optional>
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

// The self-deleting batch is written after a successful removal of a package set.
// A run that also asked for a repair (/f wins over /x) repaired the products
// instead: their launcher copy stays.
[[nodiscard]] bool ShouldWriteSelfDelete(int packageCount, bool reinstallMode, bool uninstallMode,
                                         std::uint32_t code);

// The index of the first package whose folder the clean-up at exit may
// delete (it deletes only folders of products that are not installed), or
// none. A repair (/f) or a removal (/x) keeps the folders, which the
// installer may still need; but a removal that ends with the self-deleting batch
// removed the whole set, and the sub-packages' folders go with the master's
// (from index 1: the master's folder holds the launcher copy and is left to
// the batch file).
[[nodiscard]] std::optional<int> FirstPackageFolderToDelete(bool reinstallMode, bool uninstallMode,
                                                            bool writesSelfDelete);

// The batch `batchName` that removes the folder `folderName` beside it (the
// master's package folder, named by its package code) and then itself, once
// the launcher ended. It first reads a line from its standard input, which
// the launcher makes a pipe it holds open until it exits: the read ends only
// then, so the launcher copy in that folder is no longer running when the
// folder goes. It runs with its own folder as the current folder and names
// both by their bare names, so no character of the path above (a "%", "^"
// or "&") ever passes through cmd's parsing; the names are quoted with "%"
// doubled, and delayed expansion ("!") is off. Lines end with "\r\n".
[[nodiscard]] std::wstring SelfDeleteBatchText(const std::wstring& folderName,
                                               const std::wstring& batchName);

} // namespace launcher
