// Builds the launcher's package model from a resource set made of arbitrary
// bytes, the way the application object builds it from its own resources,
// and checks what must hold for any resource set: the package count stays
// within its bound, a package folder is only ever named by a braced GUID and
// lies directly below the common data folder, the result code says why the
// records are unusable, and the list of resources the validation checks
// matches the count.
//
// Input: one byte of run settings (bit 0 multi-language, bits 1-3 the /u, /f
// and /x modes, bit 4 foreign installs), one byte whose bits mark packages
// 0-7 as installed, then resource records: a name (bytes up to a zero
// byte), one length byte L and L bytes of UTF-16LE string content (cut at
// the end of the input). The first record of a name counts. A record named
// "subPackages" holds the subPackages= text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "launcher/package_model.h"
#include "launcher/product_name.h"
#include "launcher/resource_layout.h"
#include "launcher/setup_error.h"
#include "support/text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

const std::wstring kCommonDataFolder = L"C:\\ProgramData\\Tarsyn";
constexpr const wchar_t* kForeignPackageCode = L"{00000000-0000-0000-0000-000000000000}";

class FuzzProducts : public launcher::InstalledProductQuery {
public:
    FuzzProducts(std::uint8_t installedMask, bool foreign,
                 const std::map<std::wstring, std::wstring>& strings)
        : mask_(installedMask), foreign_(foreign), strings_(strings) {}

    bool IsProductInstalled(const launcher::PackageState& package) const override {
        const int index = IndexOf(package);
        return index >= 0 && index < 8 && ((mask_ >> index) & 1) != 0;
    }
    bool InstalledPackageCode(const launcher::PackageState& package,
                              std::wstring& packageCode) const override {
        if (!IsProductInstalled(package)) {
            return false;
        }
        packageCode = foreign_ ? std::wstring(kForeignPackageCode) : package.PackageCode();
        return true;
    }

private:
    // The record's index, found by its product code resource.
    int IndexOf(const launcher::PackageState& package) const {
        for (int index = 0; index < 8; ++index) {
            const auto found = strings_.find(launcher::PackageNamesForIndex(index).productCode);
            if (found != strings_.end() && found->second == package.ProductCode()) {
                return index;
            }
        }
        return -1;
    }

    std::uint8_t mask_;
    bool foreign_;
    const std::map<std::wstring, std::wstring>& strings_;
};

class FuzzSources : public launcher::PackageSources {
public:
    FuzzSources(const std::map<std::wstring, std::wstring>& strings, bool multiLanguage,
                const FuzzProducts& products)
        : strings_(strings), multiLanguage_(multiLanguage), products_(products) {}

    // A multi-language launcher reads a missing string as empty; a
    // single-language one reports it (here: counts it) and reads empty too.
    std::wstring ReadPackageString(const std::wstring& name) override {
        const auto found = strings_.find(name);
        if (found == strings_.end()) {
            missing += multiLanguage_ ? 0 : 1;
            return {};
        }
        return found->second;
    }
    const launcher::InstalledProductQuery& Products() const override { return products_; }
    support::FolderPath CommonDataFolder() override {
        ++folderRequests;
        return support::FolderPath(kCommonDataFolder);
    }
    std::vector<std::wstring> FindFiles(const support::FolderPath& folder,
                                        const std::wstring& pattern) override {
        FUZZ_CHECK(pattern == L"*.msi");
        // Searching is only ever done in a package folder.
        FUZZ_CHECK(folder.Text().size() == kCommonDataFolder.size() + 1 + 38);
        return {folder.Text() + L"\\package.msi"};
    }

    int missing = 0;
    int folderRequests = 0;

private:
    const std::map<std::wstring, std::wstring>& strings_;
    bool multiLanguage_;
    const FuzzProducts& products_;
};

std::map<std::wstring, std::wstring> ReadResourceSet(const std::uint8_t* data, std::size_t size) {
    std::map<std::wstring, std::wstring> strings;
    std::size_t i = 0;
    while (i < size) {
        std::wstring name;
        while (i < size && data[i] != 0) {
            name += static_cast<wchar_t>(data[i++]);
        }
        ++i; // the zero byte
        const std::size_t length = i < size ? data[i] : 0;
        ++i;
        const std::size_t available = i < size ? size - i : 0;
        const std::size_t taken = length < available ? length : available;
        const std::wstring text =
            launcher::StringResourceText(taken > 0 ? data + i : nullptr, taken);
        i += taken;
        strings.emplace(name, text);
    }
    return strings;
}

void CheckPackage(const launcher::PackageState& package, std::size_t index) {
    FUZZ_CHECK(package.IsMaster() == (index == 0));
    FUZZ_CHECK(!package.IsForeignInstall() || package.IsInstalled());
    const std::wstring& code = package.PackageCode();
    const std::wstring folder = package.ExtractionFolder().Text();
    if (support::IsBracedGuid(code)) {
        FUZZ_CHECK(folder == kCommonDataFolder + L"\\" + code);
        FUZZ_CHECK(package.PackageFile() == folder + L"\\package.msi");
    } else {
        FUZZ_CHECK(folder.empty());
        FUZZ_CHECK(package.PackageFile().empty());
    }
    const launcher::ProductNameParts parts = launcher::ParseProductName(package.ProductName());
    FUZZ_CHECK(parts.versionText.rfind(parts.majorVersion, 0) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const bool multiLanguage = (data[0] & 1) != 0;
    const launcher::SelectionModes modes{(data[0] & 2) != 0, (data[0] & 4) != 0,
                                         (data[0] & 8) != 0};
    const bool foreign = (data[0] & 16) != 0;
    const std::map<std::wstring, std::wstring> strings = ReadResourceSet(data + 2, size - 2);
    FuzzProducts products(data[1], foreign, strings);
    FuzzSources sources(strings, multiLanguage, products);

    const auto countText = strings.find(launcher::kResourcePackageCount);
    const int count =
        launcher::ParsePackageCount(countText == strings.end() ? L"" : countText->second);
    std::vector<std::wstring> patterns;
    if (const auto found = strings.find(L"subPackages"); found != strings.end()) {
        patterns = support::Split(found->second, L",", /*skipEmpty=*/true);
        std::erase(patterns, std::wstring());
    }
    std::size_t logLines = 0;
    const launcher::PackageModel model = launcher::BuildPackageModel(
        sources, count, modes, patterns, [&logLines](int level, const std::wstring& line) {
            FUZZ_CHECK(level >= 1 && level <= 3);
            FUZZ_CHECK(line.rfind(L"KOV (c): ", 0) == 0);
            ++logLines;
        });

    if (count > launcher::kMaxPackageCount) {
        FUZZ_CHECK(model.code == launcher::kCodeInstallerCorrupted);
        FUZZ_CHECK(model.packages.empty());
        FUZZ_CHECK(sources.folderRequests == 0);
        return 0;
    }
    const std::size_t expected = count <= 0 ? 1 : static_cast<std::size_t>(count);
    FUZZ_CHECK(model.packages.size() == expected);
    FUZZ_CHECK(model.legacy == (count <= 0));
    FUZZ_CHECK(sources.folderRequests == static_cast<int>(expected));
    bool allCodesValid = true;
    for (std::size_t index = 0; index < model.packages.size(); ++index) {
        CheckPackage(*model.packages[index], index);
        allCodesValid =
            allCodesValid && support::IsBracedGuid(model.packages[index]->PackageCode());
    }
    FUZZ_CHECK(model.code ==
               (allCodesValid ? launcher::kCodeSuccess : launcher::kCodeEmptyPackageCode));
    FUZZ_CHECK(logLines >= expected);

    const std::size_t required = launcher::RequiredResources(count, multiLanguage).size();
    const std::size_t packages = count > 0 ? static_cast<std::size_t>(count) : 0;
    FUZZ_CHECK(required == 3 + packages * (multiLanguage ? 7 : 4));
    return 0;
}
