#include "launcher/msi_product_query.h"

#include <windows.h>

#include <msi.h>

namespace launcher {
namespace {

constexpr DWORD kProductCodeCapacity = 39; // braced GUID and NUL
constexpr DWORD kPackageCodeCapacity = 64;

} // namespace

bool MsiProductQuery::IsProductInstalled(const PackageState& package) const {
    const std::wstring& wanted = package.ProductCode();
    if (wanted.empty()) {
        return false;
    }
    wchar_t code[kProductCodeCapacity] = {};
    for (DWORD index = 0; ::MsiEnumProductsW(index, code) == ERROR_SUCCESS; ++index) {
        if (wanted == code) {
            return true;
        }
    }
    return false;
}

bool MsiProductQuery::InstalledPackageCode(const PackageState& package,
                                           std::wstring& packageCode) const {
    wchar_t buffer[kPackageCodeCapacity] = {};
    DWORD length = kPackageCodeCapacity;
    if (::MsiGetProductInfoW(package.ProductCode().c_str(), INSTALLPROPERTY_PACKAGECODE, buffer,
                             &length) != ERROR_SUCCESS) {
        return false;
    }
    packageCode = buffer;
    return true;
}

} // namespace launcher
