/*
 * Wraps the Windows Installer queries the launcher needs: product enumeration, the registered
 * package code and the install source. IsInstalledFromOtherPackage compares the registered package
 * code with the launcher's own. UninstallForeignProduct then finds the single .msi in the
 * product's install source and removes the product only when that file's package code matches the
 * registered one. The caller's steps run around that removal call, and the package-record overload
 * clears the installed flag on success.
 */
#include "launcher/installed_products.h"

#include <vector>

#include "engine/msi_database.h"
#include "support/text.h"
#include "support/win_handle.h"

namespace launcher {

namespace {

// 38 characters of a braced GUID plus the terminating NUL.
constexpr DWORD kProductCodeCapacity = 39; // braced GUID and NUL
constexpr DWORD kPackageCodeCapacity = 64;
constexpr DWORD kInstallSourceCapacity = 1024;

// Lets each removal step be left unset without being checked at every call site.
void Run(const std::function<void()>& step) {
    if (step) {
        step();
    }
}

} // namespace

bool IsProductInstalled(const std::wstring& productCode) {
    if (productCode.empty()) {
        return false;
    }
    wchar_t code[kProductCodeCapacity] = {};
    // Stops at the first result other than ERROR_SUCCESS, whether the list has ended or the call
    // failed.
    for (DWORD index = 0; ::MsiEnumProductsW(index, code) == ERROR_SUCCESS; ++index) {
        if (productCode == code) {
            return true;
        }
    }
    return false;
}

bool InstalledPackageCode(const std::wstring& productCode, std::wstring& packageCode) {
    wchar_t buffer[kPackageCodeCapacity] = {};
    // In: the buffer capacity in characters; Windows Installer writes back the length it stored.
    DWORD length = kPackageCodeCapacity;
    if (::MsiGetProductInfoW(productCode.c_str(), INSTALLPROPERTY_PACKAGECODE, buffer, &length) !=
        ERROR_SUCCESS) {
        return false;
    }
    packageCode = buffer;
    return true;
}

bool IsInstalledFromOtherPackage(const std::wstring& productCode,
                                 const std::wstring& ownPackageCode) {
    std::wstring installed;
    // Short-circuits, so a product whose package code cannot be read never counts as foreign.
    return InstalledPackageCode(productCode, installed) &&
           !support::EqualsText(installed, ownPackageCode, false);
}

std::wstring SingleMsiFileIn(const std::wstring& folder) {
    if (folder.empty()) {
        return {};
    }
    std::wstring prefix = folder;
    // Adds a backslash only when the folder lacks a trailing separator, so "C:\src" and "C:\src\"
    // give the same pattern.
    if (prefix.back() != L'\\' && prefix.back() != L'/') {
        prefix += L'\\';
    }
    WIN32_FIND_DATAW entry{};
    support::UniqueFind find(::FindFirstFileW((prefix + L"*.msi").c_str(), &entry));
    if (!find) {
        return {};
    }
    std::vector<std::wstring> files;
    do {
        // Directories whose names end in ".msi" are not counted.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(prefix + entry.cFileName);
        }
    } while (::FindNextFileW(find.get(), &entry));
    // No match or two or more matches give an empty result, so an ambiguous folder is never used.
    return files.size() == 1 ? files.front() : std::wstring();
}

UINT UninstallForeignProduct(const std::wstring& productCode, INSTALLUILEVEL uiLevel,
                             const ForeignRemovalSteps& steps) {
    std::vector<wchar_t> source(kInstallSourceCapacity, L'\0');
    DWORD length = kInstallSourceCapacity;
    if (::MsiGetProductInfoW(productCode.c_str(), INSTALLPROPERTY_INSTALLSOURCE, source.data(),
                             &length) != ERROR_SUCCESS) {
        // When the install source cannot be read, nothing has run yet and the caller sees code 9.
        return kForeignPackageNotFound;
    }
    const std::wstring package = SingleMsiFileIn(source.data());
    if (package.empty()) {
        return kForeignPackageNotFound;
    }
    // The source folder may be anyone's (a download folder, a share): only
    // the package the product was installed from is run elevated, never
    // some other package placed there under its name.
    std::wstring registered;
    // A missing registered code or a different package code (compared ignoring case) also gives 9,
    // before any step runs.
    if (!InstalledPackageCode(productCode, registered) ||
        !support::EqualsText(engine::ReadSummaryText(package, engine::kSummaryPackageCode),
                             registered, false)) {
        return kForeignPackageNotFound;
    }
    // The steps run only after every check passed; resumeLog runs whatever the removal returns.
    Run(steps.prepareRemove);
    Run(steps.suspendLog);
    ::MsiSetInternalUI(uiLevel, nullptr);
    // The property text must hold REMOVE=ALL so that the whole product is removed from its own
    // package.
    const UINT result = ::MsiInstallProductW(package.c_str(), L"REMOVE=ALL ");
    Run(steps.resumeLog);
    return result;
}

UINT UninstallForeignProduct(PackageState& package, INSTALLUILEVEL uiLevel,
                             const ForeignRemovalSteps& steps) {
    const UINT result = UninstallForeignProduct(package.ProductCode(), uiLevel, steps);
    // Any failure, including 9, leaves the record marked as installed.
    if (result == ERROR_SUCCESS) {
        package.SetInstalled(false);
    }
    return result;
}

const ProductNameParts& NamePartsOf(PackageState& package) {
    // Parses on the first request only; later calls return the cached parts from the record.
    if (!package.NameParts().has_value()) {
        package.SetNameParts(ParseProductName(package.ProductName()));
    }
    return *package.NameParts();
}

} // namespace launcher
