// Installed-product detection over Windows Installer: whether a
// product code is installed, whether it was installed from another package
// (the foreign-install test), and the removal of such a foreign
// installation from the package it was installed from. Windows build only;
// everything runs on the application thread.
//
// The functions take plain codes so that the run sequence (through its
// InstalledProductQuery and ForeignInstallations steps) and tests call them
// alike; the steps around a removal that belong to other subsystems (the
// uninstall registration's PrepareRemove, the log hand-over) come in as
// callbacks.
#pragma once

#include <windows.h>

#include <msi.h>

#include <functional>
#include <string>

#include "launcher/package_state.h"
#include "launcher/product_name.h"

namespace launcher {

// Enumerates the installed products (MsiEnumProductsW, index 0 upwards, 39
// characters per code) until the enumeration ends or fails. True as soon as
// one code equals `productCode` exactly (case-sensitive: Windows Installer
// reports upper-case codes). An empty code is never installed.
[[nodiscard]] bool IsProductInstalled(const std::wstring& productCode);

// The installed product's "PackageCode" (capacity 64 characters); false when
// Windows Installer does not answer.
[[nodiscard]] bool InstalledPackageCode(const std::wstring& productCode, std::wstring& packageCode);

// The foreign-install test of an installed product: the "PackageCode" query
// succeeded and differs from `ownPackageCode`, ignoring case. A failed query
// is not foreign.
[[nodiscard]] bool IsInstalledFromOtherPackage(const std::wstring& productCode,
                                               const std::wstring& ownPackageCode);

// The steps UninstallForeignProduct runs around Windows Installer, in this
// order: prepareRemove (the uninstall registration's PrepareRemove for the package),
// suspendLog (SuspendSetupLog), the removal, resumeLog (ResumeSetupLog).
// Unset steps are skipped.
struct ForeignRemovalSteps {
    std::function<void()> prepareRemove;
    std::function<void()> suspendLog;
    std::function<void()> resumeLog;
};

// The code UninstallForeignProduct returns when it finds no package file.
inline constexpr UINT kForeignPackageNotFound = 9;

// The single "*.msi" file of `folder` (files only); empty unless there is
// exactly one.
[[nodiscard]] std::wstring SingleMsiFileIn(const std::wstring& folder);

// Removes the product from the package it was installed from: its
// "InstallSource" (capacity 1,024 characters) must name a folder holding
// exactly one .msi file whose package code (summary information, read
// without changing the file) is the product's registered "PackageCode",
// else the result is 9 and nothing is touched. Then
// the steps run and that file is installed with "REMOVE=ALL " at internal UI
// level `uiLevel` (no owner window). Returns the Windows Installer result.
[[nodiscard]] UINT UninstallForeignProduct(const std::wstring& productCode, INSTALLUILEVEL uiLevel,
                                           const ForeignRemovalSteps& steps);

// The same for a package record: on success its installed flag is cleared.
UINT UninstallForeignProduct(PackageState& package, INSTALLUILEVEL uiLevel,
                             const ForeignRemovalSteps& steps);

// The product-name parts of a package, parsed on the first request and kept
// in the record.
const ProductNameParts& NamePartsOf(PackageState& package);

} // namespace launcher
