// The fixture packages under Windows Installer (msi.dll under Wine here):
// each is what the test catalog says, a recorder records exactly the
// properties it is given, and the special packages do their one thing.
#include "tests/common/test_support.h"

#include "support/msi_handle.h"
#include "support/win_handle.h"

#include <gtest/gtest.h>

#include <msi.h>
#include <msiquery.h>
#include <wtypes.h>

namespace {

using namespace testsupport;

using support::UniqueMsiHandle;

// Looks up one row of the package's Property table by name through an SQL view. If the view cannot
// be opened, run or fetched, it returns "<missing>", so a comparison against an expected value
// fails visibly instead of stopping the loop.
std::wstring Property(MSIHANDLE database, const std::wstring& name) {
    UniqueMsiHandle view;
    const std::wstring query = L"SELECT `Value` FROM `Property` WHERE `Property` = '" + name + L"'";
    UniqueMsiHandle record;
    if (MsiDatabaseOpenViewW(database, query.c_str(), view.put()) != ERROR_SUCCESS ||
        MsiViewExecute(view.get(), 0) != ERROR_SUCCESS ||
        MsiViewFetch(view.get(), record.put()) != ERROR_SUCCESS) {
        return L"<missing>";
    }
    wchar_t value[512] = {};
    DWORD size = ARRAYSIZE(value);
    // Field 1 is the only selected column, Value. size goes in as the buffer's capacity in
    // characters, and the buffer starts zero-filled, so text the call does not write reads back as
    // empty.
    MsiRecordGetStringW(record.get(), 1, value, &size);
    return value;
}

// Reads one summary-information property of an open database as text; the numeric and time outputs
// are filled but ignored. If the summary stream cannot be obtained, the result is "<missing>".
std::wstring Summary(MSIHANDLE database, UINT property) {
    UniqueMsiHandle summary;
    // The open database handle with no path reads that database's own summary stream; 0 updates
    // allows no writes.
    if (MsiGetSummaryInformationW(database, nullptr, 0, summary.put()) != ERROR_SUCCESS) {
        return L"<missing>";
    }
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    wchar_t value[256] = {};
    DWORD size = ARRAYSIZE(value);
    MsiSummaryInfoGetPropertyW(summary.get(), property, &type, &number, &time, value, &size);
    return value;
}

TEST(FixturePackages, EachPackageIsWhatTheCatalogSays) {
    // Summary property ids: 7 is the template (platform and language list), and 9 is the revision
    // number, which holds the package code.
    constexpr UINT kTemplate = 7;
    constexpr UINT kRevisionNumber = 9;
    for (const FixturePackage& package : AllFixtures()) {
        SCOPED_TRACE(package.file);
        UniqueMsiHandle database;
        ASSERT_EQ(MsiOpenDatabaseW(package.MsiPath().c_str(), MSIDBOPEN_READONLY, database.put()),
                  static_cast<UINT>(ERROR_SUCCESS));
        EXPECT_EQ(Property(database.get(), L"ProductName"), package.ProductName());
        EXPECT_EQ(Property(database.get(), L"ProductCode"), package.ProductCode());
        // Every package's failure switch must default to "0", so an install fails only when the
        // caller sets it.
        EXPECT_EQ(Property(database.get(), Widen(package.failProperty)), L"0");
        EXPECT_EQ(Summary(database.get(), kRevisionNumber), package.PackageCode());
        // The template pairs the platform with language 1033, so an x64 package reads "x64;1033"
        // and any other reads "Intel;1033".
        EXPECT_EQ(Summary(database.get(), kTemplate), package.x64 ? L"x64;1033" : L"Intel;1033");
    }
    EXPECT_EQ(Fixture("strandel").ProductName(),
              L"Tarsyn Strandel Server Advanced Edition 2019 rel. 3");
    EXPECT_EQ(Fixture("pellucor").ProductName(), L"Tarsyn Pellucor Server 7.2");
    // The rebuild keeps the product code but has a package code of its own; the second-build
    // install test depends on both.
    EXPECT_EQ(Fixture("recorder-a-rebuild").ProductCode(), Fixture("recorder-a").ProductCode());
    EXPECT_NE(Fixture("recorder-a-rebuild").PackageCode(), Fixture("recorder-a").PackageCode());
}

TEST(FixturePackages, PlaceholderTransformsCarryTheCompoundFileSignature) {
    // The four languages that have placeholder transforms, the same set the manifest parser
    // accepts for transforms.
    for (const int language : {1031, 1034, 1036, 1041}) {
        const auto bytes = ReadFileBytes(PlaceholderTransform(language));
        ASSERT_TRUE(bytes) << language;
        const std::vector<std::uint8_t> signature = {0xD0, 0xCF, 0x11, 0xE0,
                                                     0xA1, 0xB1, 0x1A, 0xE1};
        // Requiring more bytes than the signature keeps std::equal inside the buffer and proves
        // there is content after it.
        ASSERT_GT(bytes->size(), signature.size());
        EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes->begin()));
    }
}

// The CleanProducts member is constructed before and destroyed after each test body, so it
// brackets every install test below.
class FixtureInstall : public ::testing::Test {
protected:
    CleanProducts clean_;
};

TEST_F(FixtureInstall, RecorderRecordsExactlyThePropertiesItIsGiven) {
    const FixturePackage& recorder = Fixture("recorder-a");
    // Mixes quoted and unquoted values, mixed-case names and a value with blanks, so the recorder
    // has to keep each value whole.
    const std::wstring properties =
        L"INSTALLEDFROMLAUNCHER=Yes HAS_SUB_PACKAGES=\"Yes\" UI_HIDE_FINISH_DLG=\"Yes\" "
        L"INSTALLER_LANGUAGE=\"de\" SN_Cluster_Role=\"Master\" SN_Master_Port=\"4800\" "
        L"SKIP_BACKUP=true SN_Service_Password=\"secret with blanks\" PCSAdmin_WebServer_Port=8085 "
        L"FOO=bar";
    ASSERT_EQ(InstallPackage(recorder.MsiPath(), properties), static_cast<UINT>(ERROR_SUCCESS));
    EXPECT_TRUE(IsProductInstalled(recorder.ProductCode()));
    // Names are expected upper-cased (SN_Cluster_Role becomes SN_CLUSTER_ROLE) and values without
    // their quotes; "secret with blanks" stays one value.
    const std::map<std::wstring, std::wstring> expected = {
        {L"INSTALLEDFROMLAUNCHER", L"Yes"},
        {L"HAS_SUB_PACKAGES", L"Yes"},
        {L"UI_HIDE_FINISH_DLG", L"Yes"},
        {L"INSTALLER_LANGUAGE", L"de"},
        {L"SN_CLUSTER_ROLE", L"Master"},
        {L"SN_MASTER_PORT", L"4800"},
        {L"SKIP_BACKUP", L"true"},
        {L"SN_SERVICE_PASSWORD", L"secret with blanks"},
        {L"PCSADMIN_WEBSERVER_PORT", L"8085"},
        {L"FOO", L"bar"},
    };
    EXPECT_EQ(RecordedProperties(recorder), expected);
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, recorder.RegistryKey(), L"ProductKey"),
              L"RecorderA");
    EXPECT_TRUE(FileExists(ProgramFilesFolder() + L"\\TarsynTest\\RecorderA\\recorder.txt"));
    EXPECT_EQ(ProductInfo(recorder.ProductCode(), L"PackageCode"), recorder.PackageCode());
    const auto products = InstalledProducts();
    EXPECT_NE(std::find(products.begin(), products.end(), recorder.ProductCode()), products.end());

    // After uninstall, the product registration, the recorded properties and the installed file
    // must all be gone.
    EXPECT_EQ(UninstallProduct(recorder.ProductCode()), static_cast<UINT>(ERROR_SUCCESS));
    EXPECT_FALSE(IsProductInstalled(recorder.ProductCode()));
    EXPECT_TRUE(RecordedProperties(recorder).empty());
    EXPECT_FALSE(FileExists(ProgramFilesFolder() + L"\\TarsynTest\\RecorderA\\recorder.txt"));
}

TEST_F(FixtureInstall, PackageFailsWith1603OnlyWhenAsked) {
    const FixturePackage& package = Fixture("recorder-b");
    // Setting the package's own failure property to 1 must make the install return
    // ERROR_INSTALL_FAILURE (1603) and leave the product uninstalled.
    const std::wstring fail = Widen(package.failProperty) + L"=1";
    EXPECT_EQ(InstallPackage(package.MsiPath(), fail), static_cast<UINT>(ERROR_INSTALL_FAILURE));
    EXPECT_FALSE(IsProductInstalled(package.ProductCode()));
    // Another package's failure switch does not concern it.
    EXPECT_EQ(InstallPackage(package.MsiPath(), L"FAIL_RECORDERA=1"),
              static_cast<UINT>(ERROR_SUCCESS));
    EXPECT_TRUE(IsProductInstalled(package.ProductCode()));
}

TEST_F(FixtureInstall, CustomSetupPackageLeavesCustomInstallationType) {
    // Deleting the value first means the read below reflects only this install, not a value left
    // by an earlier run.
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, L"Software\\Tarsyn", L"CurrentInstallationType");
    const FixturePackage& package = Fixture("custom-setup");
    ASSERT_EQ(InstallPackage(package.MsiPath()), static_cast<UINT>(ERROR_SUCCESS));
    EXPECT_EQ(
        ReadRegistryString(HKEY_LOCAL_MACHINE, L"Software\\Tarsyn", L"CurrentInstallationType"),
        L"Custom");
    EXPECT_EQ(UninstallProduct(package.ProductCode()), static_cast<UINT>(ERROR_SUCCESS));
    // A plain recorder leaves no installation type.
    ASSERT_EQ(InstallPackage(Fixture("recorder-c").MsiPath()), static_cast<UINT>(ERROR_SUCCESS));
    // This read comes after custom-setup was uninstalled and recorder-c installed, so the value
    // must be absent after both.
    EXPECT_FALSE(
        ReadRegistryString(HKEY_LOCAL_MACHINE, L"Software\\Tarsyn", L"CurrentInstallationType"));
}

TEST_F(FixtureInstall, SecondBuildInstallsTheSameProductWithItsOwnPackageCode) {
    const FixturePackage& rebuild = Fixture("recorder-a-rebuild");
    ASSERT_EQ(InstallPackage(rebuild.MsiPath()), static_cast<UINT>(ERROR_SUCCESS));
    // The rebuild shares recorder-a's product code, so that product counts as installed, while
    // ProductInfo reports the rebuild's own package code.
    EXPECT_TRUE(IsProductInstalled(Fixture("recorder-a").ProductCode()));
    EXPECT_EQ(ProductInfo(rebuild.ProductCode(), L"PackageCode"), rebuild.PackageCode());
}

} // namespace
