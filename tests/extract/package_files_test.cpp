// One package into its folder, on the package resources of this test
// program (cabinets.rc.in): the .msi, the language transform and the codes.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "extract/extraction_plan.h"
#include "extract/package_files.h"
#include "tests/extract/small_disk_test.h"

namespace extract {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary, so the "\r\n" in the expected content is compared as it is.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TransformRequest Japanese() {
    // The fields are: write the transform, the resource holding it, its language 1041, and the
    // file name to write.
    return TransformRequest{true, L"PACKAGE_GOOD_1041", 1041, L"Transform_ja.mst"};
}

class PackageFilesTest : public testing::Test {
protected:
    // Each process gets its own root, cleared first so files from an earlier run cannot satisfy a
    // test.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("package-files-test-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(root);
        // Two levels that do not exist yet.
        folder = root / "Tarsyn" / "{6C7E3E55-7A1B-4B57-9E0B-2B54E1A60C11}";
    }
    void TearDown() override {
        // Errors are ignored here so that a file still in use does not fail the teardown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    PackageFilesResult Extract(const wchar_t* resource, const TransformRequest& transform = {},
                               bool extractCabinet = true) {
        // Passes no progress handler and this fixture's cancel flag, which a test may set
        // beforehand.
        return ExtractPackageFiles(resource, folder.wstring(), extractCabinet, nullptr, cancel,
                                   transform);
    }

    fs::path root;
    fs::path folder;
    std::atomic<bool> cancel{false};
};

TEST_F(PackageFilesTest, WritesThePackageAndTheTransformIntoANewFolder) {
    const PackageFilesResult result = Extract(L"PACKAGE_GOOD", Japanese());
    EXPECT_EQ(result.code, kExtractSuccess);
    // The package file is the full path of the single .msi inside the folder.
    EXPECT_EQ(fs::path(result.packageFile), folder / "package.msi");
    EXPECT_EQ(result.transformFile, L"Transform_ja.mst");
    EXPECT_EQ(ReadAll(folder / "Transform_ja.mst"), "transform for 1041\r\n");
}

TEST_F(PackageFilesTest, TransformOnlyInItsOwnLanguage) {
    // The transform resource is for 1041 and the request says 1031, so no transform is written.
    const PackageFilesResult result = Extract(
        L"PACKAGE_GOOD", TransformRequest{true, L"PACKAGE_GOOD_1041", 1031, L"Transform_de.mst"});
    EXPECT_EQ(result.code, kExtractSuccess);
    EXPECT_EQ(result.transformFile, L"");
    EXPECT_FALSE(fs::exists(folder / "Transform_de.mst"));
}

TEST_F(PackageFilesTest, EarlierExtractionGetsOnlyTheTransform) {
    // Without cabinet extraction the missing resource causes no failure, and only the transform is
    // written.
    const PackageFilesResult result = Extract(L"PACKAGE_MISSING", Japanese(), false);
    EXPECT_EQ(result.code, kExtractSuccess);
    EXPECT_EQ(result.transformFile, L"Transform_ja.mst");
    EXPECT_EQ(result.packageFile, L"");
}

TEST_F(PackageFilesTest, TwoPackagesInTheCabinetLeaveThePackageFileEmpty) {
    // The cabinet holds two .msi files, so neither is named as the package.
    const PackageFilesResult result = Extract(L"PACKAGE_PAIR");
    EXPECT_EQ(result.code, kExtractSuccess);
    EXPECT_EQ(result.packageFile, L"");
}

TEST_F(PackageFilesTest, FolderPartInTheCabinetLandsInTheFolder) {
    const PackageFilesResult result = Extract(L"PACKAGE_FOLDERS");
    // The cabinet's folder part is dropped, and a.msi is written directly in the folder.
    EXPECT_EQ(fs::path(result.packageFile), folder / "a.msi");
}

struct FailureCase {
    const wchar_t* resource;
    std::uint32_t code;
};

class PackageFailureTest : public PackageFilesTest,
                           public testing::WithParamInterface<FailureCase> {};

TEST_P(PackageFailureTest, BadCabinetsGive1620AndNoTransform) {
    // A missing, short, corrupt or over-long-prefix cabinet gives 1620, and no transform follows.
    const PackageFilesResult result = Extract(GetParam().resource, Japanese());
    EXPECT_EQ(result.code, GetParam().code);
    EXPECT_EQ(result.transformFile, L"");
}

INSTANTIATE_TEST_SUITE_P(Resources, PackageFailureTest,
                         testing::Values(FailureCase{L"PACKAGE_MISSING", kExtractBadCabinet},
                                         FailureCase{L"PACKAGE_TRUNCATED", kExtractBadCabinet},
                                         FailureCase{L"PACKAGE_CORRUPT", kExtractBadCabinet},
                                         FailureCase{L"PACKAGE_LONG_PREFIX", kExtractBadCabinet}));

TEST_F(PackageFilesTest, CancelBeforeTheCabinetExtractsNothing) {
    // With cancel set before the call, nothing is extracted and no package.msi is written.
    cancel = true;
    const PackageFilesResult result = Extract(L"PACKAGE_GOOD", Japanese());
    EXPECT_EQ(result.code, kExtractCancelled);
    EXPECT_FALSE(fs::exists(folder / "package.msi"));
}

// Package files extracted onto the disk-full fixture's small disk.
class PackageFilesDiskFull : public test::SmallDiskTest {};

TEST_F(PackageFilesDiskFull, FullDiskGivesEleven) {
    // drive_ is the fixture's small drive, such as "Q:". The package folder goes directly under
    // it.
    const std::wstring folder = drive_ + L"\\pkg";
    std::atomic<bool> cancel{false};
    const PackageFilesResult result =
        ExtractPackageFiles(L"PACKAGE_BIG", folder, true, nullptr, cancel, {});
    // Running out of space on the small disk gives code 11, and the Win32 cleanup calls below
    // ignore their results.
    EXPECT_EQ(result.code, kExtractDiskFull);
    ::DeleteFileW((folder + L"\\big.msi").c_str());
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace
} // namespace extract
