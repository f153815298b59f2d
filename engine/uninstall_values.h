// The derived values of the uninstall registration that need no
// system: the packed product code, the language suffix, the old-Windows rule
// and the key paths. Pure logic, host-tested; uninstall_registration.h
// writes them.
#pragma once

#include <string>

namespace engine {

// The four actions of UpdateInstallerRegistry, with their fixed numbers.
enum class InstallerRegistryAction {
    Perform = 0,
    RedoAfterModify = 1,
    PrepareRemove = 2,
    RollBackPrepareRemove = 3,
};

// 32 characters from the braced product code (38 characters, position 0 the
// opening brace): 8..1, 13..10, 18..15, then 21 20 23 22, then 26 25 28 27 30
// 29 32 31 34 33 36 35. A code shorter than 37 characters gives the empty
// text (left open; the package records always supply 38).
[[nodiscard]] std::wstring PackProductCode(const std::wstring& bracedProductCode);

// " lang=" + the English name of the selected language in a multi-language
// launcher ("lang=German"), else empty.
[[nodiscard]] std::wstring LanguageSuffix(bool multiLanguage, const std::wstring& englishName);

// Windows before 6.1: major below 6, or 6.0.
[[nodiscard]] constexpr bool IsOldWindows(unsigned major, unsigned minor) {
    return major < 6 || (major == 6 && minor == 0);
}

// "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product code.
[[nodiscard]] std::wstring UninstallKeyPath(const std::wstring& productCode);
// "Software\\Classes\\Installer\\Products\\" + packed product code.
[[nodiscard]] std::wstring ProductKeyPath(const std::wstring& productCode);

// The file name (without folder) of `path`, after its last "\\" or "/".
[[nodiscard]] std::wstring FileNameOf(const std::wstring& path);
// The command Add/Remove Programs runs for the launcher copy: its path in
// double quotes (it may hold blanks, as "setup (1).exe" does), then
// `arguments` (" /x lang=German", or empty).
[[nodiscard]] std::wstring LauncherCommand(const std::wstring& copyPath,
                                           const std::wstring& arguments);
// Extraction folder + "\\" + the launcher's file name.
[[nodiscard]] std::wstring LauncherCopyPath(const std::wstring& extractionFolder,
                                            const std::wstring& launcherPath);

} // namespace engine
