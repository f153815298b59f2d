// What the launcher hands to Windows Installer, as plain data: the
// operation a run performs, the product platform read from a package's
// Template, the property fragments each package receives and the command
// line of one installer call. Pure logic, free of Win32: the install
// sequence (install_engine.h) builds every text here and host tests check
// them character by character; installer_run.h passes them to msi.dll.
//
// Every property fragment ends with exactly one blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Property fragments -----------------------------------------------------------

inline constexpr std::wstring_view kSubPackageMarker = L"HAS_SUB_PACKAGES=\"Yes\" ";
inline constexpr std::wstring_view kHideFinishDialog = L"UI_HIDE_FINISH_DLG=\"Yes\" ";
inline constexpr std::wstring_view kHideAllButProgress = L"UI_HIDE_ALL_BUT_PROGRESS=\"Yes\" ";
inline constexpr std::wstring_view kHideAllButCustomizeAndProgress =
    L"UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS=\"Yes\" ";
inline constexpr std::wstring_view kShowLicenseAgreement =
    L"UI_SHOW_LICENSE_AGREEMENT_DLG=\"Yes\" ";
inline constexpr std::wstring_view kLauncherMarker = L"INSTALLEDFROMLAUNCHER=Yes ";
inline constexpr std::wstring_view kAdministrativeInstall = L"ACTION=ADMIN ";
inline constexpr std::wstring_view kRemoveAll = L"REMOVE=ALL ";

// The value the main package leaves in "CurrentInstallationType" after a
// custom setup; compared exactly (other letter cases do not count).
inline constexpr std::wstring_view kCustomInstallationType = L"Custom";
// Where the main package leaves it.
inline constexpr std::wstring_view kTarsynKeyPath = L"HKEY_LOCAL_MACHINE\\Software\\Tarsyn";
inline constexpr std::wstring_view kInstallationTypeValue = L"CurrentInstallationType";

// Windows Installer results the engine names.
inline constexpr std::uint32_t kInstallerUserExit = 1602;
inline constexpr std::uint32_t kInstallerFailure = 1603;
inline constexpr std::uint32_t kInstallerSuspended = 1604;
inline constexpr std::uint32_t kInstallerPlatformUnsupported = 1633;

// Operation ---------------------------------------------------------------------

enum class InstallOperation { ExtractOnly, Repair, Uninstall, Modify, Install };

// The inputs of the choice: /u and the wizard's mode queries.
struct OperationModes {
    bool extractOnly = false; // /u
    bool repair = false;      // IsRepair
    bool uninstall = false;   // IsUninstall
    bool maintenance = false; // IsMaintenance
};

// First match wins: extract only, repair, uninstall, modify (maintenance),
// otherwise install.
[[nodiscard]] InstallOperation ChooseOperation(const OperationModes& modes);

// Platform ----------------------------------------------------------------------

// The part of a summary Template ("x64;1033") before its first ';', the
// whole text when there is none.
[[nodiscard]] std::wstring PlatformOfTemplate(const std::wstring& templateText);
// The product is 64-bit exactly when that part is "x64" (case-sensitive); an
// empty Template (a database that could not be opened) is 32-bit.
[[nodiscard]] bool IsTemplate64Bit(const std::wstring& templateText);

// Windows Installer has shown the result itself (1602, 1603, 1604): the
// launcher must not report it again.
[[nodiscard]] constexpr bool IsShownByInstaller(std::uint32_t result) {
    return result == kInstallerUserExit || result == kInstallerFailure ||
           result == kInstallerSuspended;
}

// Property strings per package -------------------------------------------------------

// The language part of the property string.
struct LanguageChoice {
    bool multiLanguage = false; // the launcher carries language transforms
    int languageId = 1033;      // the selected UI language
    std::wstring code;          // its two-letter code ("en", "de", ...)
};

// The fragments of the wizard's server pages; a page that is not part of
// the wizard has no fragment (std::nullopt), a page that is contributes its
// text (possibly empty) followed by one blank.
struct PageFragments {
    std::optional<std::wstring> backup;
    std::optional<std::wstring> service;
    std::optional<std::wstring> cluster;
};

// "INSTALLER_LANGUAGE=\"<code>\" " in a multi-language launcher, else empty.
[[nodiscard]] std::wstring LanguageFragment(const LanguageChoice& language);
// "TRANSFORMS=\"<file>\" " in a multi-language launcher whose selected
// language is not 1033, when the package has a transform file; else empty.
// `transformFile` is a bare file name found beside the .msi.
[[nodiscard]] std::wstring TransformFragment(const LanguageChoice& language,
                                             const std::wstring& transformFile);

// What one package of a run receives; `index` 0 is the master, `packageCount`
// counts every package of the launcher, selected or not.
struct PackageRequest {
    int index = 0;
    int packageCount = 1;
    std::wstring transformFile;
};

// Install: with more than one package the sub-package marker, then
// UI_HIDE_FINISH_DLG for the master or, for a sub-package,
// UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS after a custom setup (`customSetup`)
// and UI_HIDE_ALL_BUT_PROGRESS otherwise; the language fragment; the
// backup, service and cluster fragments; the language transform.
[[nodiscard]] std::wstring InstallProperties(const PackageRequest& package, bool customSetup,
                                             const LanguageChoice& language,
                                             const PageFragments& pages);
// Modify: with more than one package the sub-package marker, then
// UI_HIDE_FINISH_DLG for the master or UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS
// for a sub-package, then UI_SHOW_LICENSE_AGREEMENT_DLG when `showAgreement`;
// the language fragment; the service and cluster fragments (no backup);
// the language transform.
[[nodiscard]] std::wstring ModifyProperties(const PackageRequest& package, bool showAgreement,
                                            const LanguageChoice& language,
                                            const PageFragments& pages);
// Uninstall: the sub-package marker and UI_HIDE_ALL_BUT_PROGRESS with two or
// more packages, else empty.
[[nodiscard]] std::wstring UninstallProperties(int packageCount);
// A roll-back run (removal after a failed install, re-install after a failed
// removal): UI_HIDE_ALL_BUT_PROGRESS alone.
[[nodiscard]] std::wstring RollBackProperties();

// Command line of one installer call ----------------------------------------------------

// The command-line settings every installer call carries. A status MIF
// file (/m) is not among them: Windows Installer's programmatic interface
// cannot write one, and the run sequence refuses /m <file> before any
// installer call.
struct CommandLineSettings {
    bool administrative = false; // /a
    bool remove = false;         // /x (inverted while a roll-back runs)
    // The "PROPERTIES" resource: std::nullopt when the launcher carries none.
    // A multi-language launcher reads its 1033 copy and always has a text
    // (empty when that copy is missing), so a lone blank is sent then.
    std::optional<std::wstring> propertiesResource{};
    // NAME=value as the command line gave them (value unquoted), in order.
    std::vector<std::wstring> properties{};
};

// One command-line property NAME=value as the fragment NAME="value" + " ",
// the value quoted by support::QuoteMsiValue (inner double quotes doubled),
// so that whatever the value holds stays that one property's value. Empty
// for an item without "=".
[[nodiscard]] std::wstring CommandLinePropertyFragment(const std::wstring& item);

// "ACTION=ADMIN " with /a, else "REMOVE=ALL " when removing;
// "INSTALLEDFROMLAUNCHER=Yes "; the PROPERTIES text + " " (as it is); the
// fragment of each command-line property; then `propertyString` unchanged.
[[nodiscard]] std::wstring ComposeCommandLine(const CommandLineSettings& settings,
                                              const std::wstring& propertyString);

// External UI -------------------------------------------------------------------------

// The message-box style of an installer message the launcher shows itself:
// the low 24 bits of a user message (top byte 3, INSTALLMESSAGE_USER with
// its button and icon bits); std::nullopt for every other message, which
// Windows Installer handles at its internal UI level.
[[nodiscard]] constexpr std::optional<std::uint32_t> UserMessageStyle(std::uint32_t messageType) {
    if ((messageType >> 24) != 3) {
        return std::nullopt;
    }
    return messageType & 0x00FFFFFFu;
}

// The message kinds the handler is installed for: fatal exit, error,
// warning, user, info and show-dialog.
inline constexpr std::uint32_t kExternalUiMessageFilter = 0x401F;

} // namespace engine
