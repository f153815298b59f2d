// What the launcher does about products that another installer put on the
// machine (packages whose foreign-install flag is set): whom it asks, what
// the answer means, which packages it removes in which order and at which
// Windows Installer UI level, and what the already-installed dialog shows.
// Pure logic, free of Win32: app/foreign_installations.h carries it out.
#pragma once

#include <string>
#include <vector>

namespace launcher {

// How the user is asked before foreign installations are removed.
enum class ForeignPrompt {
    None,        // quiet run: nobody is asked, everything foreign is removed
    OkCancelBox, // one package: string 1047, OK / Cancel
    Dialog,      // several packages: the already-installed dialog
};

// Quiet runs ask nobody; otherwise a package set gets the dialog and a
// single package the message box.
[[nodiscard]] ForeignPrompt PromptFor(bool quiet, int packageCount);

// The user's answer to the prompt: OK (else Cancel, Escape or the close
// box) and, for the dialog, whether its check box was still ticked.
struct ForeignAnswer {
    bool ok = false;
    bool boxTicked = false;
};

// Which of the foreign installations may be removed.
struct ForeignRemovalDecision {
    bool removeMaster = false;      // package 0
    bool removeSubPackages = false; // packages 1 and up

    // Nothing may be removed: the run ends with code 8 and no wizard.
    [[nodiscard]] bool Declined() const { return !removeMaster && !removeSubPackages; }
    friend bool operator==(const ForeignRemovalDecision&, const ForeignRemovalDecision&) = default;
};

// The decisions for `prompt` and the answer it got (ignored for None: both
// true). The dialog's check box only matters with OK; the message box's
// Cancel declines both.
[[nodiscard]] ForeignRemovalDecision DecideForeignRemoval(ForeignPrompt prompt,
                                                          const ForeignAnswer& answer);

// Windows Installer internal UI levels of a removal.
inline constexpr int kRemovalUiLevelNone = 2;          // INSTALLUILEVEL_NONE
inline constexpr int kRemovalUiLevelProgressOnly = 64; // INSTALLUILEVEL_PROGRESSONLY

// Quiet runs remove without any UI, others show Windows Installer's
// progress.
[[nodiscard]] int RemovalUiLevel(bool quiet);

// The packages to remove, from the last index down to 0: those whose
// foreign-install flag (`foreign[i]`) is set and whose decision allows it.
[[nodiscard]] std::vector<int> ForeignRemovalOrder(const std::vector<bool>& foreign,
                                                   const ForeignRemovalDecision& decision);

// What the already-installed dialog shows, from the packages' product names
// and foreign-install flags (index 0 the master).
struct AlreadyInstalledContent {
    // 1047 when the master is a foreign installation, else 1141; formatted
    // with the master's product name.
    unsigned mainTextId = 0;
    // The foreign sub-packages' product names in package order, joined with
    // "\n" (no line end after the last).
    std::wstring subPackageList;
    // The list and the check box (with string 1140) are shown only when a
    // sub-package is a foreign installation.
    bool showsSubPackages = false;
};

[[nodiscard]] AlreadyInstalledContent
AlreadyInstalledContentFor(const std::vector<std::wstring>& productNames,
                           const std::vector<bool>& foreign);

} // namespace launcher
