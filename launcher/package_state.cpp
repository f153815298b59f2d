#include "launcher/package_state.h"

#include "support/text.h"

namespace launcher {

PackageResourceNames PackageNamesForIndex(int index) {
    const std::wstring number = support::FormatInt(index);
    const wchar_t* digits = number.c_str();
    return PackageResourceNames{
        support::Format(L"PRODUCT_NAME_%s", digits),
        support::Format(L"PRODUCT_CODE_%s", digits),
        support::Format(L"PACKAGE_CODE_%s", digits),
        support::Format(L"PACKAGE_%s", digits),
        // The transform pattern keeps a "%s" for the language id text.
        support::Format(L"PACKAGE_%s_%%s", digits),
    };
}

PackageResourceNames LegacyPackageNames() {
    return PackageResourceNames{L"PRODUCTNAME", L"PRODUCTCODE", L"PACKAGECODE", L"PACKAGE", L""};
}

bool DefaultSelection(const SelectionModes& modes, bool isMaster, bool masterInstalled,
                      bool installed) {
    if (modes.extract) {
        return true;
    }
    if (modes.reinstall || modes.uninstall) {
        return installed;
    }
    if (isMaster) {
        return true;
    }
    // A maintenance run (master installed) preselects the installed
    // sub-packages, a first installation the missing ones.
    return masterInstalled ? installed : !installed;
}

SubPackageDecision DecideSubPackage(const std::wstring& productName,
                                    const std::vector<std::wstring>& patterns) {
    SubPackageDecision decision;
    for (const std::wstring& pattern : patterns) {
        if (productName.find(pattern) != std::wstring::npos) {
            decision.matchedPatterns.push_back(pattern);
        }
    }
    const bool noneMode = patterns.size() == 1 && support::EqualsText(patterns[0], L"none", false);
    decision.selected = !noneMode && !decision.matchedPatterns.empty();
    return decision;
}

PackageState::PackageState(PackageSources& sources, const PackageResourceNames& names,
                           bool isMaster, const SelectionModes& modes, bool masterInstalled)
    : isMaster_(isMaster), packageResource_(names.package),
      transformPattern_(names.transformPattern) {
    productName_ = sources.ReadPackageString(names.productName);
    productCode_ = sources.ReadPackageString(names.productCode);
    packageCode_ = sources.ReadPackageString(names.packageCode);

    const InstalledProductQuery& products = sources.Products();
    installed_ = products.IsProductInstalled(*this);
    if (installed_) {
        std::wstring installedPackageCode;
        foreignInstall_ = products.InstalledPackageCode(*this, installedPackageCode) &&
                          !support::EqualsText(installedPackageCode, packageCode_, false);
    }
    selected_ =
        DefaultSelection(modes, isMaster_, isMaster_ ? installed_ : masterInstalled, installed_);

    // The first record prepares the common data folder, whatever its code.
    const support::FolderPath commonDataFolder = sources.CommonDataFolder();
    // Only a GUID names a folder: any other text could reach outside the
    // common data folder or name a device.
    if (support::IsBracedGuid(packageCode_)) {
        extractionFolder_ = commonDataFolder;
        (void)extractionFolder_.Append(packageCode_);
        // A package folder left by an earlier run is used again when it
        // holds exactly one package.
        const std::vector<std::wstring> packages = sources.FindFiles(extractionFolder_, L"*.msi");
        if (packages.size() == 1) {
            packageFile_ = packages.front();
        }
    }
}

} // namespace launcher
