#include "engine/uninstall_registration.h"

#include <msi.h>

#include <exception>
#include <string>
#include <vector>

#include "engine/registry_key.h"
#include "support/file_utilities.h"
#include "support/folder_security.h"

namespace engine {

namespace {

constexpr int kLogFailure = 2;
constexpr int kLogDetail = 3;
constexpr DWORD kIconCapacity = 260;
constexpr DWORD kModulePathCapacity = 260;

class Action {
public:
    explicit Action(const InstallerRegistryInputs& inputs) : in_(inputs) {}

    void Run(InstallerRegistryAction action) {
        // The registry paths, the language suffix and the product icon.
        uninstallKey_ = UninstallKeyPath(in_.productCode);
        productKey_ = ProductKeyPath(in_.productCode);
        suffix_ = LanguageSuffix(in_.multiLanguage, in_.languageEnglishName);
        icon_ = ProductIcon();
        // The launcher file; without it there is nothing to register.
        std::vector<wchar_t> path(kModulePathCapacity + 1, L'\0');
        const DWORD length =
            ::GetModuleFileNameW(in_.launcherModule, path.data(), kModulePathCapacity);
        if (length == 0 || length >= kModulePathCapacity) {
            Log(L"KOV (c): Failed to retrieve module file name\r\n");
            return;
        }
        launcher_ = path.data();
        // The Windows version and the path of the launcher copy.
        oldWindows_ = IsOldWindows(in_.windowsMajor, in_.windowsMinor);
        copy_ = LauncherCopyPath(in_.extractionFolder, launcher_);
        // The action itself.
        switch (action) {
        case InstallerRegistryAction::Perform:
            Log(L"KOV (c): perform custom installer registry\r\n");
            RedoAfterModify();
            break;
        case InstallerRegistryAction::RedoAfterModify:
            RedoAfterModify();
            break;
        case InstallerRegistryAction::PrepareRemove:
            PrepareRemove();
            break;
        case InstallerRegistryAction::RollBackPrepareRemove:
            RollBackPrepareRemove();
            break;
        }
    }

private:
    void Log(const std::wstring& line) const {
        if (in_.log) {
            in_.log(kLogDetail, line);
        }
    }

    std::wstring ProductIcon() const {
        std::vector<wchar_t> icon(kIconCapacity + 1, L'\0');
        DWORD length = kIconCapacity;
        if (::MsiGetProductInfoW(in_.productCode.c_str(), INSTALLPROPERTY_PRODUCTICON, icon.data(),
                                 &length) != ERROR_SUCCESS) {
            return {};
        }
        return icon.data();
    }

    REGSAM UninstallView() const { return in_.product64Bit ? KEY_WOW64_64KEY : 0; }

    // The product's uninstall entry in the product's registry view, open
    // for writing (not created).
    RegistryKey OpenUninstallKey() const {
        return RegistryKey(RegistryKey::LocalMachine(), uninstallKey_, false, false,
                           UninstallView());
    }

    // The product's Windows Installer key in the 64-bit view, open for
    // writing (not created).
    RegistryKey OpenProductKey() const {
        return RegistryKey(RegistryKey::LocalMachine(), productKey_, false, false, KEY_WOW64_64KEY);
    }

    // Old Windows only: empties the product name in the product's key while
    // the launcher's uninstall entry stands (PrepareRemove writes it back).
    void ClearProductName() const {
        if (!oldWindows_) {
            return;
        }
        RegistryKey product = OpenProductKey();
        if (product.IsOpen()) {
            product.SetStringValue(L"ProductName", L"");
        }
    }

    void RedoAfterModify() {
        Log(L"KOV (c): redo-after modify or re-install custom installer registry\r\n");
        // The entry makes Add/Remove Programs run the copy elevated: it
        // names the copy only once the copy is this launcher.
        if (!PlaceLauncherCopy()) {
            Log(L"KOV (c): The launcher could not be copied to " + copy_ +
                L"; the uninstall entry stays with Windows Installer.\r\n");
            return;
        }
        RegistryKey uninstall = OpenUninstallKey();
        if (uninstall.IsOpen()) {
            uninstall.SetDwordValue(L"WindowsInstaller", 0);
            uninstall.SetStringValue(L"ModifyPath", LauncherCommand(copy_, suffix_));
            uninstall.SetStringValue(L"UninstallString", LauncherCommand(copy_, L" /x" + suffix_));
            uninstall.SetStringValue(L"DisplayIcon", icon_);
        }
        ClearProductName();
    }

    // Makes the file at copy_ this launcher: kept when it already is
    // (also when the running launcher is that copy), else copied to a
    // temporary name beside it, compared with the launcher and renamed into
    // place, so that a half-written or foreign file is never left there.
    bool PlaceLauncherCopy() const {
        if (support::SameFileContents(launcher_, copy_)) {
            return true;
        }
        if (!support::FolderExists(in_.extractionFolder) &&
            !support::PrepareProtectedFolder(in_.extractionFolder).ok()) {
            return false;
        }
        const std::wstring random = support::RandomHexName();
        if (random.empty()) {
            return false;
        }
        const std::wstring temporary = copy_ + L"." + random + L".tmp";
        const bool placed = ::CopyFileW(launcher_.c_str(), temporary.c_str(), TRUE) &&
                            support::SameFileContents(launcher_, temporary) &&
                            ::MoveFileExW(temporary.c_str(), copy_.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!placed) {
            (void)::DeleteFileW(temporary.c_str());
        }
        return placed;
    }

    void PrepareRemove() {
        Log(L"KOV (c): prepare-remove custom installer registry\r\n");
        RegistryKey uninstall = OpenUninstallKey();
        if (uninstall.IsOpen()) {
            uninstall.SetDwordValue(L"WindowsInstaller", 1);
            Log(L"KOV (c): before delete value - custom installer registry\r\n");
            uninstall.DeleteValue(L"DisplayIcon");
            Log(L"KOV (c): after delete value - custom installer registry\r\n");
        }
        if (oldWindows_) {
            RegistryKey product = OpenProductKey();
            if (product.IsOpen()) {
                Log(L"KOV (c): before write product name - custom installer registry\r\n");
                product.SetStringValue(L"ProductName", in_.productName);
                Log(L"KOV (c): after write product name - custom installer registry\r\n");
            }
        }
    }

    void RollBackPrepareRemove() {
        Log(L"KOV (c): roll-back prepare-remove custom installer registry\r\n");
        RegistryKey uninstall = OpenUninstallKey();
        if (uninstall.IsOpen()) {
            uninstall.SetDwordValue(L"WindowsInstaller", 0);
            uninstall.SetStringValue(L"DisplayIcon", icon_);
        }
        ClearProductName();
    }

    const InstallerRegistryInputs& in_;
    std::wstring uninstallKey_;
    std::wstring productKey_;
    std::wstring suffix_;
    std::wstring icon_;
    std::wstring launcher_;
    std::wstring copy_;
    bool oldWindows_ = false;
};

void LogActionFailure(const InstallerRegistryInputs& inputs, const char* reason) noexcept {
    if (!inputs.log) {
        return;
    }
    try {
        std::wstring line = L"KOV (c): custom installer registry update failed: ";
        for (const char* c = reason; *c != '\0'; ++c) {
            line += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        }
        inputs.log(kLogFailure, line + L"\r\n");
    } catch (...) {
        // No memory left even for the line: there is nothing more to tell.
    }
}

} // namespace

void UpdateInstallerRegistry(InstallerRegistryAction action,
                             const InstallerRegistryInputs& inputs) {
    // Memory and file exceptions end the action; the entry may be left
    // half-updated, so the log says so.
    try {
        Action(inputs).Run(action);
    } catch (const std::exception& error) {
        LogActionFailure(inputs, error.what());
    } catch (...) {
        LogActionFailure(inputs, "unknown error");
    }
}

} // namespace engine
