// Uninstall registration entries: for a product installed as a
// package set, the main product's Add/Remove Programs entry starts a copy of
// the launcher kept in the package's extraction folder; before a removal the
// Windows Installer defaults come back (and return when the removal fails).
// On Windows before 6.1 the product name in the Windows Installer product
// registration is blanked, so that the product is not listed twice.
// Windows build only; runs on the user-interface thread.
//
// UpdateInstallerRegistry takes what it needs of the package record and the
// application as plain inputs, so that the install page and the
// removal of a foreign installation call it alike.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "engine/uninstall_values.h"

namespace engine {

struct InstallerRegistryInputs {
    // From the package record.
    std::wstring productCode; // braced, 38 characters
    std::wstring productName;
    std::wstring extractionFolder; // without a trailing backslash
    // From the application: multi-language launcher and the English name of
    // the selected language ("German"), the package's platform, the running
    // Windows version.
    bool multiLanguage = false;
    std::wstring languageEnglishName;
    bool product64Bit = false;
    unsigned windowsMajor = 0;
    unsigned windowsMinor = 0;
    // The module whose file is the launcher (GetModuleFileNameW; null: the
    // process's executable).
    HMODULE launcherModule = nullptr;
    // Receives the log lines (level 3; level 2 for an action that an
    // exception ended), complete with "\r\n".
    std::function<void(int level, const std::wstring& line)> log;
};

// The four actions with their registry values. Keys are opened, never
// created: a key that does not open (product not registered, access
// denied) is skipped silently, and the other steps still happen. The
// uninstall key is opened with KEY_ALL_ACCESS, plus KEY_WOW64_64KEY for a
// 64-bit product; the product key (old Windows only) always with both.
// Failures of the copy and of single value writes are not reported; a
// failing launcher-path query ends the action after its log line. An
// exception (out of memory, a file error) ends the action and is logged
// at level 2; none leaves the function.
void UpdateInstallerRegistry(InstallerRegistryAction action, const InstallerRegistryInputs& inputs);

} // namespace engine
