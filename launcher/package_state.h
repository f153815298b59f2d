// One record per package the launcher carries: its names and codes, where it
// is extracted to, whether its product is installed (and by whom), and
// whether it takes part in this run. Plus the rules that preselect packages
// and apply the subPackages= patterns.
//
// Pure logic: everything the record reads from the launcher's resources and
// from the machine comes through PackageSources, which the Windows layer
// implements (package_resources.h, installed_product_query.h) and host tests
// fake.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/product_name.h"
#include "support/paths.h"

namespace launcher {

class PackageState;

// The resource names that describe one package.
struct PackageResourceNames {
    std::wstring productName;
    std::wstring productCode;
    std::wstring packageCode;
    std::wstring package;          // the cabinet resource
    std::wstring transformPattern; // holds one "%s" for the language id text
};

// "PRODUCT_NAME_<n>", "PRODUCT_CODE_<n>", "PACKAGE_CODE_<n>", "PACKAGE_<n>"
// and "PACKAGE_<n>_%s".
[[nodiscard]] PackageResourceNames PackageNamesForIndex(int index);
// "PRODUCTNAME", "PRODUCTCODE", "PACKAGECODE", "PACKAGE", no transforms.
[[nodiscard]] PackageResourceNames LegacyPackageNames();

// Questions to the Windows Installer product registry.
class InstalledProductQuery {
public:
    virtual ~InstalledProductQuery() = default;
    // The package's product code is registered as an installed product.
    [[nodiscard]] virtual bool IsProductInstalled(const PackageState& package) const = 0;
    // The package code of the installed product; false when the installer
    // does not answer.
    [[nodiscard]] virtual bool InstalledPackageCode(const PackageState& package,
                                                    std::wstring& packageCode) const = 0;
};

// What building a record reads from the launcher and the machine.
class PackageSources {
public:
    virtual ~PackageSources() = default;
    // A type-40 string resource by the launcher's lookup rule. A missing
    // resource is reported by the source itself and reads as empty.
    [[nodiscard]] virtual std::wstring ReadPackageString(const std::wstring& name) = 0;
    [[nodiscard]] virtual const InstalledProductQuery& Products() const = 0;
    // The common data folder that receives the package folders, prepared on
    // the first request; empty when it cannot be determined.
    [[nodiscard]] virtual support::FolderPath CommonDataFolder() = 0;
    // Full paths of the files in `folder` matching `pattern` ("*.msi").
    [[nodiscard]] virtual std::vector<std::wstring> FindFiles(const support::FolderPath& folder,
                                                              const std::wstring& pattern) = 0;
    // Makes the package folder an earlier run left safe to read from (only
    // administrators may change it and what it holds) before its files are
    // looked at; nothing to do when it does not exist. False when the folder
    // cannot be made safe: the source has recorded the error that ends the
    // run, and nothing in the folder is used.
    [[nodiscard]] virtual bool PreparePackageFolder(const support::FolderPath& folder) = 0;
    // The package code in the summary information of the package file
    // `path`, read without changing the file; empty when it cannot be read
    // (no package, or one cut short by an interrupted run).
    [[nodiscard]] virtual std::wstring PackageCodeOf(const std::wstring& path) = 0;
    // Deletes a file found in a package folder that is not this package.
    virtual void DiscardFile(const std::wstring& path) = 0;
};

// The command-line modes that decide the preselection.
struct SelectionModes {
    bool extract = false;   // /u
    bool reinstall = false; // /f
    bool uninstall = false; // /x
};

// The preselection of a package, first matching rule: extract: yes;
// reinstall or uninstall: when installed; the master: yes; the master's
// product installed: when installed; otherwise: when not installed.
[[nodiscard]] bool DefaultSelection(const SelectionModes& modes, bool isMaster,
                                    bool masterInstalled, bool installed);

// The subPackages= decision for one sub-package (index above 0).
struct SubPackageDecision {
    // The patterns found in the product name, in pattern order.
    std::vector<std::wstring> matchedPatterns;
    bool selected = false;
};

// With a non-empty pattern list: a pattern matches when it occurs in the
// product name (case-sensitive). The package is selected when some pattern
// matched, unless the list is exactly "none" (ignoring case), which
// deselects every sub-package.
[[nodiscard]] SubPackageDecision DecideSubPackage(const std::wstring& productName,
                                                  const std::vector<std::wstring>& patterns);

// Owned by the application object; built on the application thread before
// the wizard starts. Afterwards the extraction worker sets the package and
// transform files while the UI thread only reads them.
class PackageState {
public:
    // Reads the three names, asks whether the product is installed and from
    // which package, preselects the package and looks for a package file an
    // earlier run extracted. Only a file whose package code is this
    // package's is used again; every other ".msi" in the folder (planted,
    // stale or cut short) is deleted, so that the package is extracted
    // afresh. `masterInstalled` is the installed flag of package 0 (ignored
    // for the master itself).
    PackageState(PackageSources& sources, const PackageResourceNames& names, bool isMaster,
                 const SelectionModes& modes, bool masterInstalled);

    [[nodiscard]] bool IsMaster() const { return isMaster_; }
    [[nodiscard]] const std::wstring& ProductName() const { return productName_; }
    [[nodiscard]] const std::wstring& ProductCode() const { return productCode_; }
    [[nodiscard]] const std::wstring& PackageCode() const { return packageCode_; }
    [[nodiscard]] const std::wstring& PackageResourceName() const { return packageResource_; }
    // Holds one "%s"; empty for a legacy package.
    [[nodiscard]] const std::wstring& TransformPattern() const { return transformPattern_; }
    // Common data folder plus package code. Empty when the package code is
    // not a braced GUID (support::IsBracedGuid), so that no clean-up can
    // ever take the common data folder itself, or any other place, for a
    // package folder.
    [[nodiscard]] const support::FolderPath& ExtractionFolder() const { return extractionFolder_; }
    // Full path of the extracted .msi, empty until known.
    [[nodiscard]] const std::wstring& PackageFile() const { return packageFile_; }
    void SetPackageFile(const std::wstring& path) { packageFile_ = path; }
    // File name (in the extraction folder) of the extracted transform.
    [[nodiscard]] const std::wstring& TransformFile() const { return transformFile_; }
    void SetTransformFile(const std::wstring& name) { transformFile_ = name; }
    [[nodiscard]] bool IsInstalled() const { return installed_; }
    void SetInstalled(bool installed) { installed_ = installed; }
    // Installed, but from a package with another package code.
    [[nodiscard]] bool IsForeignInstall() const { return foreignInstall_; }
    void SetForeignInstall(bool foreign) { foreignInstall_ = foreign; }
    [[nodiscard]] bool IsSelected() const { return selected_; }
    void SetSelected(bool selected) { selected_ = selected; }

    // The parts of the product name, filled on first request by the
    // installed-product detection; empty until then.
    [[nodiscard]] const std::optional<ProductNameParts>& NameParts() const { return nameParts_; }
    void SetNameParts(ProductNameParts parts) { nameParts_ = std::move(parts); }

private:
    // The package file an earlier run left in the extraction folder.
    [[nodiscard]] std::wstring EarlierPackageFile(PackageSources& sources) const;

    bool isMaster_;
    std::wstring productName_;
    std::wstring productCode_;
    std::wstring packageCode_;
    std::wstring packageResource_;
    std::wstring transformPattern_;
    support::FolderPath extractionFolder_;
    std::wstring packageFile_;
    std::wstring transformFile_;
    bool installed_ = false;
    bool foreignInstall_ = false;
    bool selected_ = false;
    std::optional<ProductNameParts> nameParts_;
};

// The package records of a run, master first, in the order of the package
// resources.
using PackageRecords = std::vector<std::unique_ptr<PackageState>>;

} // namespace launcher
