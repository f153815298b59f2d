// The install sequence's calls into the machine: one Windows Installer call
// per package (internal UI level, command-line transforms, log hand-over,
// the handler for the packages' own message boxes), the repair call, the
// Template of a package, "CurrentInstallationType" and the /u copies.
// Windows build only; everything runs on the UI thread.
//
// MsiInstallerHost implements the machine's part of InstallerHost over
// these functions. What belongs to the application (package records, the
// log, the error record, the uninstall registration, extraction) stays
// abstract for the install page to supply.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/install_engine.h"
#include "engine/uninstall_registration.h"

namespace engine {

// The owner and caption of the message boxes the handler shows; the
// handler's context. Must outlive the installer call.
struct UserMessageOwner {
    HWND window = nullptr;
    std::wstring caption;
};

// The external UI handler: an INSTALLMESSAGE_USER message (top byte 3) is
// shown in a modal message box whose style is the type's low 24 bits, and
// the box's result (IDOK, IDCANCEL, ...) is returned; every other message
// gets 0, so Windows Installer handles it at its internal UI level.
// `context` is a UserMessageOwner or null. Touches no launcher state.
INT CALLBACK InstallerUiHandler(LPVOID context, UINT messageType, LPCWSTR message);

// How every installer call of a run is made.
struct InstallerRunOptions {
    int uiLevel = 133;               // internal UI level of the command line
    std::uint32_t reinstallMode = 0; // /f letters, for a repair
    // TRANSFORMS= of the command line, applied unchanged before every
    // package's call; empty when not given.
    std::wstring commandLineTransforms;
    // Applies that list to the package database at `packageFile` (the
    // command-line transform support, which logs its own failures; the run
    // goes on either way). Unset: the list is not applied.
    std::function<void(const std::wstring& packageFile, const std::wstring& transforms)>
        applyTransforms;
    // Around every call the setup log is handed to Windows Installer:
    // `suspendLog` closes the launcher's log file (and points Windows
    // Installer's own log at it), `resumeLog` reopens it afterwards. Unset
    // steps are skipped.
    std::function<void()> suspendLog;
    std::function<void()> resumeLog;
    UserMessageOwner messages;
};

// The steps before each call: MsiSetInternalUI(uiLevel, no window); the
// command-line transforms when given.
void PrepareInstallerRun(const InstallerRunOptions& options, const std::wstring& packageFile);

// PrepareInstallerRun, suspendLog, then MsiInstallProductW(packageFile,
// commandLine) with InstallerUiHandler installed for
// kExternalUiMessageFilter (the previous handler restored afterwards), then
// resumeLog. Returns the installer's result.
[[nodiscard]] UINT RunInstaller(const InstallerRunOptions& options, const std::wstring& packageFile,
                                const std::wstring& commandLine);

// MsiSetInternalUI, suspendLog, MsiReinstallProductW(productCode,
// reinstallMode), resumeLog. No transforms, no message handler.
[[nodiscard]] UINT ReinstallProduct(const InstallerRunOptions& options,
                                    const std::wstring& productCode);

// Summary property 7 of the package, read through a database opened in
// direct mode; empty when it cannot be opened.
[[nodiscard]] std::wstring ReadPackageTemplate(const std::wstring& packageFile);

// "CurrentInstallationType" under HKLM\Software\Tarsyn (read-only open):
// its text, empty when the key or value is missing.
[[nodiscard]] std::wstring ReadInstallationType();
// Opens HKLM\Software\Tarsyn with full access without creating it and
// deletes the value; nothing happens when the key is missing.
void DeleteInstallationType();

// Copies `packageFile` into `folder` under its own file name, replacing a
// file of that name. False when the copy failed.
bool CopyPackageInto(const std::wstring& packageFile, const std::wstring& folder);

class MsiInstallerHost : public InstallerHost {
public:
    explicit MsiInstallerHost(InstallerRunOptions options) : options_(std::move(options)) {}

    std::wstring ReadPackageTemplate(const std::wstring& packageFile) override;
    std::wstring ReadInstallationType() override;
    void DeleteInstallationType() override;
    // RunInstaller with the package file of package `index`.
    std::uint32_t InstallPackage(int index, const std::wstring& commandLine) override;
    // ReinstallProduct with the product code of package `index`.
    std::uint32_t ReinstallProduct(int index) override;
    // Into the current working directory; failures are ignored.
    void CopyPackageToWorkingDirectory(int index) override;
    // engine::UpdateInstallerRegistry with RegistrationInputs(index).
    void UpdateInstallerRegistry(InstallerRegistryAction action, int index) override;

    // What the uninstall registration of package `index` needs of the
    // package record and the application (product-is-64-bit flag, language,
    // Windows version, log).
    [[nodiscard]] virtual InstallerRegistryInputs RegistrationInputs(int index) = 0;

    [[nodiscard]] const InstallerRunOptions& Options() const { return options_; }

private:
    InstallerRunOptions options_;
};

} // namespace engine
