/*
 * Carries out the machine side of an install plan: MsiInstallerHost turns a package index into the
 * record's package file or product code and forwards to free functions that make the Windows
 * Installer calls. An install call first sets the internal UI level and applies the command-line
 * transforms. It then hands the setup log over and installs the message-box handler, and scope
 * guards undo both in reverse order once the call returns. The registry helpers and the package
 * copy stand alone and need no call order.
 */
#include "engine/installer_run.h"

#include <msi.h>

#include "engine/msi_database.h"
#include "engine/registry_key.h"
#include "engine/uninstall_values.h"
#include "support/file_utilities.h"

namespace engine {

namespace {

// Closes the setup log for one installer call and reopens it afterwards, so
// that Windows Installer appends its own lines to the same file.
class LogHandOver {
public:
    // Holds a reference to the options' resumeLog, not its own copy, so the options must outlive
    // the guard; in RunInstaller and ReinstallProduct they do, because the guard lives only for
    // the call.
    explicit LogHandOver(const InstallerRunOptions& options) : resume_(options.resumeLog) {
        if (options.suspendLog) {
            options.suspendLog();
        }
    }
    ~LogHandOver() {
        if (resume_) {
            resume_();
        }
    }
    LogHandOver(const LogHandOver&) = delete;
    LogHandOver& operator=(const LogHandOver&) = delete;

private:
    const std::function<void()>& resume_;
};

// Installs the message handler for one call and puts the previous one back.
class ExternalUiScope {
public:
    explicit ExternalUiScope(const UserMessageOwner& owner)
        : previous_(::MsiSetExternalUIW(InstallerUiHandler, kExternalUiMessageFilter,
                                        const_cast<UserMessageOwner*>(&owner))) {}
    ~ExternalUiScope() { ::MsiSetExternalUIW(previous_, 0, nullptr); }
    ExternalUiScope(const ExternalUiScope&) = delete;
    ExternalUiScope& operator=(const ExternalUiScope&) = delete;

private:
    INSTALLUI_HANDLERW previous_;
};

void SetInternalUi(const InstallerRunOptions& options) {
    ::MsiSetInternalUI(static_cast<INSTALLUILEVEL>(options.uiLevel), nullptr);
}

} // namespace

// A null message is shown as empty text, and an empty caption passes null so MessageBoxW uses its
// default title; without an owner the box has no parent window.
INT CALLBACK InstallerUiHandler(LPVOID context, UINT messageType, LPCWSTR message) {
    const auto style = UserMessageStyle(messageType);
    if (!style) {
        return 0;
    }
    const auto* owner = static_cast<const UserMessageOwner*>(context);
    return ::MessageBoxW(
        owner != nullptr ? owner->window : nullptr, message != nullptr ? message : L"",
        owner != nullptr && !owner->caption.empty() ? owner->caption.c_str() : nullptr,
        static_cast<UINT>(*style));
}

void PrepareInstallerRun(const InstallerRunOptions& options, const std::wstring& packageFile) {
    SetInternalUi(options);
    if (!options.commandLineTransforms.empty() && options.applyTransforms) {
        options.applyTransforms(packageFile, options.commandLineTransforms);
    }
}

UINT RunInstaller(const InstallerRunOptions& options, const std::wstring& packageFile,
                  const std::wstring& commandLine) {
    // Runs before suspendLog, so the transform support can still write its failures into the
    // launcher's log while that file is open.
    PrepareInstallerRun(options, packageFile);
    const LogHandOver log(options);
    // Declared after the log guard, so on return the previous handler is restored first and the
    // log is reopened last.
    const ExternalUiScope handler(options.messages);
    return ::MsiInstallProductW(packageFile.c_str(), commandLine.c_str());
}

UINT ReinstallProduct(const InstallerRunOptions& options, const std::wstring& productCode) {
    SetInternalUi(options);
    const LogHandOver log(options);
    return ::MsiReinstallProductW(productCode.c_str(), options.reinstallMode);
}

std::wstring ReadPackageTemplate(const std::wstring& packageFile) {
    // Read-only: the package is only looked at, and must stay byte for byte
    // the file that was extracted.
    return ReadSummaryText(packageFile, kSummaryTemplate);
}

std::wstring ReadInstallationType() {
    // A missing key leaves IsOpen false and gives empty text, the same as a missing value.
    const RegistryKey key(std::wstring(kTarsynKeyPath), /*readOnly=*/true);
    return key.IsOpen() ? key.GetStringValue(std::wstring(kInstallationTypeValue)) : std::wstring();
}

void DeleteInstallationType() {
    RegistryKey key(std::wstring(kTarsynKeyPath), /*readOnly=*/false);
    if (key.IsOpen()) {
        key.DeleteValue(std::wstring(kInstallationTypeValue));
    }
}

bool CopyPackageInto(const std::wstring& packageFile, const std::wstring& folder) {
    if (packageFile.empty() || folder.empty()) {
        return false;
    }
    std::wstring target = folder;
    if (target.back() != L'\\' && target.back() != L'/') {
        target += L'\\';
    }
    target += FileNameOf(packageFile);
    return support::CopyFileLong(packageFile, target, /*failIfExists=*/false);
}

std::wstring MsiInstallerHost::ReadPackageTemplate(const std::wstring& packageFile) {
    return engine::ReadPackageTemplate(packageFile);
}

std::wstring MsiInstallerHost::ReadInstallationType() {
    return engine::ReadInstallationType();
}

void MsiInstallerHost::DeleteInstallationType() {
    engine::DeleteInstallationType();
}

std::uint32_t MsiInstallerHost::InstallPackage(int index, const std::wstring& commandLine) {
    return RunInstaller(options_, Package(index).packageFile, commandLine);
}

std::uint32_t MsiInstallerHost::ReinstallProduct(int index) {
    return engine::ReinstallProduct(options_, Package(index).productCode);
}

void MsiInstallerHost::UpdateInstallerRegistry(InstallerRegistryAction action, int index) {
    engine::UpdateInstallerRegistry(action, RegistrationInputs(index));
}

void MsiInstallerHost::CopyPackageToWorkingDirectory(int index) {
    (void)CopyPackageInto(Package(index).packageFile, support::CurrentDirectory());
}

} // namespace engine
