// Installed-product detection against real installations of the
// wixl-built fixture packages: recorder-a, and recorder-a-rebuild (the same
// product with another package code, as another installer would have it).
// Every test starts and ends with no fixture product installed (ctest's
// RESOURCE_LOCK "msi" keeps other installing tests away meanwhile).
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "launcher/installed_products.h"
#include "launcher/package_state.h"
#include "tests/common/test_support.h"

namespace launcher {
namespace {

using testsupport::CleanProducts;
using testsupport::Fixture;
using testsupport::FixturePackage;
using testsupport::ScratchFolder;

// Lower-cases each character with towlower in the by-value copy. The tests use it to make codes
// that differ from the installed ones only in letter case, and to compare paths without regard to
// case.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(towlower(c));
    }
    return text;
}

// Installs `fixture` from a copy in `folder`, so that the product's
// InstallSource is that folder.
UINT InstallFrom(const ScratchFolder& folder, const FixturePackage& fixture) {
    // The copy keeps the fixture's file name plus ".msi", so later steps can name it, for example
    // "recorder-a-rebuild.msi", and SingleMsiFileIn finds that file in the folder.
    const std::wstring copy = folder.File(testsupport::Widen(fixture.file) + L".msi");
    // FALSE lets an existing copy be overwritten. A failed copy returns ERROR_FILE_NOT_FOUND
    // without installing anything, so callers that ASSERT a result of 0 stop there.
    if (!::CopyFileW(fixture.MsiPath().c_str(), copy.c_str(), FALSE)) {
        return ERROR_FILE_NOT_FOUND;
    }
    return testsupport::InstallPackage(copy);
}

// Records the order in which UninstallForeignProduct runs its steps.
struct StepLog {
    // The three callbacks fill this in the order they are called. Tests compare it with
    // {"prepare", "suspend", "resume"}, or check that it stayed empty when the removal ran no
    // step.
    std::vector<std::string> steps;
    // Each lambda captures this, so the StepLog must outlive every use of the returned
    // ForeignRemovalSteps; in the tests both live in the same scope.
    ForeignRemovalSteps Steps() {
        return {[this] { steps.push_back("prepare"); }, [this] { steps.push_back("suspend"); },
                [this] { steps.push_back("resume"); }};
    }
};

// The product query of the package records, over the installed-product
// functions.
class Query : public InstalledProductQuery {
public:
    // Passes the record's product code to the free function of the same name, so PackageState sees
    // the machine's real installation state rather than a fake.
    bool IsProductInstalled(const PackageState& package) const override {
        return launcher::IsProductInstalled(package.ProductCode());
    }
    // The NotInstalled test shows that the free function leaves packageCode untouched when it
    // returns false.
    bool InstalledPackageCode(const PackageState& package,
                              std::wstring& packageCode) const override {
        return launcher::InstalledPackageCode(package.ProductCode(), packageCode);
    }
};

// Package resources of one fixture, as a launcher would carry them.
class Sources : public PackageSources {
public:
    // Only the index-0 names are stored, to match the PackageNamesForIndex(0) records built below.
    // Any other name reads as empty.
    explicit Sources(const FixturePackage& fixture)
        : values_{{L"PRODUCT_NAME_0", fixture.ProductName()},
                  {L"PRODUCT_CODE_0", fixture.ProductCode()},
                  {L"PACKAGE_CODE_0", fixture.PackageCode()}} {}
    // find is used rather than operator[], so a miss returns an empty string and adds nothing to
    // the map.
    std::wstring ReadPackageString(const std::wstring& name) override {
        const auto found = values_.find(name);
        return found == values_.end() ? std::wstring() : found->second;
    }
    // Returns the member, so the reference is valid only while this Sources lives. The
    // PackageState records made from it stay in the same test scope.
    const InstalledProductQuery& Products() const override { return query_; }
    support::FolderPath CommonDataFolder() override {
        return support::FolderPath(L"C:\\ProgramData\\Tarsyn");
    }
    // No files are found and folder preparation succeeds without touching the disk. As a result,
    // no package cache in the common-data folder takes part in these tests.
    std::vector<std::wstring> FindFiles(const support::FolderPath&, const std::wstring&) override {
        return {};
    }
    bool PreparePackageFolder(const support::FolderPath&) override { return true; }
    // The empty package code and the no-op DiscardFile mean that no cached file is ever matched or
    // deleted through these sources.
    std::wstring PackageCodeOf(const std::wstring&) override { return {}; }
    void DiscardFile(const std::wstring&) override {}

private:
    std::map<std::wstring, std::wstring> values_;
    Query query_;
};

// With nothing installed, every query answers false, including one for an empty product code, and
// the foreign removal returns 9 without calling any step.
TEST(InstalledProducts, NotInstalled) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    EXPECT_FALSE(IsProductInstalled(a.ProductCode()));
    EXPECT_FALSE(IsProductInstalled(L""));
    // The sentinel proves that a failing InstalledPackageCode does not write to its out-parameter.
    std::wstring code = L"unchanged";
    EXPECT_FALSE(InstalledPackageCode(a.ProductCode(), code));
    EXPECT_EQ(code, L"unchanged");
    EXPECT_FALSE(IsInstalledFromOtherPackage(a.ProductCode(), a.PackageCode()));
    StepLog log;
    EXPECT_EQ(UninstallForeignProduct(a.ProductCode(), INSTALLUILEVEL_NONE, log.Steps()), 9u);
    EXPECT_TRUE(log.steps.empty());
}

TEST(InstalledProducts, InstalledFromItsOwnPackage) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& rebuild = Fixture("recorder-a-rebuild");
    // The install runs straight from the fixture path, so the installed package code is
    // recorder-a's own.
    ASSERT_EQ(testsupport::InstallPackage(a.MsiPath()), 0u);

    EXPECT_TRUE(IsProductInstalled(a.ProductCode()));
    // Case-sensitive: Windows Installer reports upper-case codes.
    EXPECT_FALSE(IsProductInstalled(Lower(a.ProductCode())));
    // recorder-b is not installed here, so a different product code is not reported as installed.
    EXPECT_FALSE(IsProductInstalled(Fixture("recorder-b").ProductCode()));

    std::wstring installed;
    ASSERT_TRUE(InstalledPackageCode(a.ProductCode(), installed));
    EXPECT_EQ(installed, a.PackageCode());
    EXPECT_FALSE(IsInstalledFromOtherPackage(a.ProductCode(), a.PackageCode()));
    // A package code that differs only in letter case is the same package.
    EXPECT_FALSE(IsInstalledFromOtherPackage(a.ProductCode(), Lower(a.PackageCode())));
    // The rebuild shares the product code but has another package code, so asking with its code
    // reports an installation from another package.
    EXPECT_TRUE(IsInstalledFromOtherPackage(a.ProductCode(), rebuild.PackageCode()));

    Sources sources(a);
    // This record reads recorder-a's codes through Sources. IsForeignInstall is false because the
    // installed package code equals PACKAGE_CODE_0.
    const PackageState record(sources, PackageNamesForIndex(0), true, {}, false);
    EXPECT_TRUE(record.IsInstalled());
    EXPECT_FALSE(record.IsForeignInstall());
}

TEST(InstalledProducts, ForeignInstallationIsRemovedFromItsSource) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& rebuild = Fixture("recorder-a-rebuild");
    ScratchFolder source(L"foreign-source");
    // Installing the rebuild from the scratch folder leaves recorder-a's product code installed
    // under a package code that recorder-a's record does not carry.
    ASSERT_EQ(InstallFrom(source, rebuild), 0u);
    ASSERT_TRUE(IsProductInstalled(a.ProductCode()));
    EXPECT_TRUE(IsInstalledFromOtherPackage(a.ProductCode(), a.PackageCode()));
    const auto installSource = testsupport::ProductInfo(a.ProductCode(), L"InstallSource");
    ASSERT_TRUE(installSource.has_value());
    // A find result of 0 means the recorded InstallSource begins with the scratch folder path,
    // compared in lower case.
    EXPECT_EQ(Lower(*installSource).find(Lower(source.path())), 0u) << *installSource;
    // SingleMsiFileIn returns the full path of the one .msi in the folder, which here is the
    // copied rebuild.
    EXPECT_EQ(SingleMsiFileIn(*installSource), source.File(L"recorder-a-rebuild.msi"));

    // This launcher's record of recorder-a sees the foreign installation.
    Sources sources(a);
    // This record is not const because the removal overload and SetSelected below change it.
    PackageState record(sources, PackageNamesForIndex(0), true, {}, false);
    EXPECT_TRUE(record.IsInstalled());
    EXPECT_TRUE(record.IsForeignInstall());

    StepLog log;
    // The overload that takes the record is used here. With exactly one matching package in the
    // source folder, removal returns 0 and runs the three steps in order.
    EXPECT_EQ(UninstallForeignProduct(record, INSTALLUILEVEL_PROGRESSONLY, log.Steps()), 0u);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"prepare", "suspend", "resume"}));
    EXPECT_FALSE(record.IsInstalled());
    EXPECT_FALSE(IsProductInstalled(a.ProductCode()));
    EXPECT_FALSE(testsupport::RegistryKeyExists(HKEY_LOCAL_MACHINE, a.RegistryKey()))
        << "the recorder's registry key went with the product";
    // The run sequence then selects the package again.
    record.SetSelected(!IsProductInstalled(record.ProductCode()));
    EXPECT_TRUE(record.IsSelected());
}

TEST(InstalledProducts, TwoPackagesInTheSourceFolderLeaveTheProductInstalled) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& rebuild = Fixture("recorder-a-rebuild");
    ScratchFolder source(L"foreign-two");
    // A second .msi in the source folder leaves no single package to run. Removal returns 9 and
    // calls no step, and the product, its registry key and the record's installed state all
    // remain.
    ASSERT_EQ(InstallFrom(source, rebuild), 0u);
    ASSERT_TRUE(::CopyFileW(Fixture("recorder-b").MsiPath().c_str(),
                            source.File(L"other.msi").c_str(), FALSE));

    Sources sources(a);
    PackageState record(sources, PackageNamesForIndex(0), true, {}, false);
    ASSERT_TRUE(record.IsForeignInstall());
    StepLog log;
    EXPECT_EQ(UninstallForeignProduct(record, INSTALLUILEVEL_NONE, log.Steps()), 9u);
    EXPECT_TRUE(log.steps.empty()) << "nothing is touched";
    EXPECT_TRUE(record.IsInstalled());
    EXPECT_TRUE(IsProductInstalled(a.ProductCode()));
    EXPECT_TRUE(testsupport::RegistryKeyExists(HKEY_LOCAL_MACHINE, a.RegistryKey()));
    // The same selection rule as the previous test applies: the product is still installed, so the
    // package stays unselected.
    record.SetSelected(!IsProductInstalled(record.ProductCode()));
    EXPECT_FALSE(record.IsSelected());
}

// The source folder is not the launcher's to protect: a package placed
// there under the name of the one the product came from is another
// package, and is never run.
TEST(InstalledProducts, PackageOfAnotherCodeInTheSourceFolderIsNotRun) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& b = Fixture("recorder-b");
    ScratchFolder source(L"foreign-planted");
    // After this install, the next copy overwrites the rebuild with recorder-b under the same
    // name. SingleMsiFileIn still finds exactly one file, so the refusal below does not come from
    // the count of files.
    ASSERT_EQ(InstallFrom(source, Fixture("recorder-a-rebuild")), 0u);
    const std::wstring planted = source.File(L"recorder-a-rebuild.msi");
    ASSERT_TRUE(::CopyFileW(b.MsiPath().c_str(), planted.c_str(), FALSE));
    ASSERT_EQ(SingleMsiFileIn(source.path()), planted);

    StepLog log;
    // The product-code overload is used. It returns 9, and recorder-b is never installed from the
    // planted file.
    EXPECT_EQ(UninstallForeignProduct(a.ProductCode(), INSTALLUILEVEL_NONE, log.Steps()), 9u);
    EXPECT_TRUE(log.steps.empty()) << "nothing is touched";
    EXPECT_TRUE(IsProductInstalled(a.ProductCode()));
    EXPECT_FALSE(IsProductInstalled(b.ProductCode())) << "the planted package did not run";
}

TEST(InstalledProducts, NoPackageInTheSourceFolder) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    ScratchFolder source(L"foreign-none");
    ASSERT_EQ(InstallFrom(source, Fixture("recorder-a-rebuild")), 0u);
    // Deleting the only copy leaves the recorded InstallSource with no package, so removal returns
    // 9 and the product stays.
    ASSERT_TRUE(::DeleteFileW(source.File(L"recorder-a-rebuild.msi").c_str()));
    // Steps are passed as {}; the success case in the next test shows that removal also completes
    // with no callbacks.
    EXPECT_EQ(UninstallForeignProduct(a.ProductCode(), INSTALLUILEVEL_NONE, {}), 9u);
    EXPECT_TRUE(IsProductInstalled(a.ProductCode()));
}

TEST(InstalledProducts, QuietRemovalFromTheSamePackage) {
    CleanProducts clean;
    const FixturePackage& b = Fixture("recorder-b");
    ScratchFolder source(L"quiet-removal");
    // recorder-b is installed from its own copy, so the package in its source folder has the
    // installed package code, and a quiet removal with no UI returns 0.
    ASSERT_EQ(InstallFrom(source, b), 0u);
    EXPECT_EQ(UninstallForeignProduct(b.ProductCode(), INSTALLUILEVEL_NONE, {}), 0u);
    EXPECT_FALSE(IsProductInstalled(b.ProductCode()));
}

// This test installs nothing and needs no CleanProducts. Name parts are not parsed when the record
// is built; NamePartsOf parses PRODUCT_NAME_0 on the first call and stores the result in the
// record.
TEST(InstalledProducts, NamePartsAreParsedOnFirstRequest) {
    const FixturePackage& pellucor = Fixture("pellucor");
    Sources sources(pellucor);
    PackageState record(sources, PackageNamesForIndex(0), true, {}, false);
    EXPECT_FALSE(record.NameParts().has_value());
    const ProductNameParts& parts = NamePartsOf(record);
    EXPECT_EQ(parts.baseName, L"Pellucor Server");
    EXPECT_EQ(parts.majorVersion, L"7");
    EXPECT_EQ(parts.versionText, L"7.2");
    EXPECT_TRUE(record.NameParts().has_value());
    // Equal addresses show that the second call returns the stored parts rather than a new parse.
    EXPECT_EQ(&NamePartsOf(record), &parts) << "kept in the record";
}

} // namespace
} // namespace launcher
