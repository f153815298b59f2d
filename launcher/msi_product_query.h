// InstalledProductQuery over the Windows Installer product registry.
// Windows build only.
#pragma once

#include "launcher/package_state.h"

namespace launcher {

class MsiProductQuery : public InstalledProductQuery {
public:
    // Enumerates the installed products and compares their codes with the
    // package's product code exactly (case-sensitive, as Windows Installer
    // reports upper-case codes). An empty product code is never installed;
    // an enumeration error ends the search with "not installed".
    [[nodiscard]] bool IsProductInstalled(const PackageState& package) const override;
    // The installed product's "PackageCode" property.
    [[nodiscard]] bool InstalledPackageCode(const PackageState& package,
                                            std::wstring& packageCode) const override;
};

} // namespace launcher
