#include "launcher/msi_product_query.h"

#include "launcher/installed_products.h"

namespace launcher {

// The package records ask the same Windows Installer questions as the
// installed-product detection: answer them there, once.
bool MsiProductQuery::IsProductInstalled(const PackageState& package) const {
    return launcher::IsProductInstalled(package.ProductCode());
}

bool MsiProductQuery::InstalledPackageCode(const PackageState& package,
                                           std::wstring& packageCode) const {
    return launcher::InstalledPackageCode(package.ProductCode(), packageCode);
}

} // namespace launcher
