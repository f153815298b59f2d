// The cabinet extractor over cabinet.dll, on cabinets made with gcab and
// embedded as package resources of this test program (cabinets.rc.in).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "extract/cabinet_extractor.h"
#include "tests/common/build_tree.h"
#include "tests/extract/small_disk_test.h"

namespace extract {
namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    // Empty when the build tree is not set; SetUp asserts on that.
    return testsupport::BuildTreePath();
}

fs::path CabinetDir() {
    // Holds the cabinet files and the expected outputs that the tests compare against.
    return BuildDir() / "tests" / "extract" / "cabinets";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, so comparisons do not depend on the order the directory gives.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the last percent, the largest byte count reported and the number of reads.
class RecordingSink final : public ZEDECabinetProgressCallbacks {
public:
    void OnProgressPercent(unsigned percent) override { lastPercent = percent; }
    void OnBytesRead(std::uint32_t bytes) override {
        maxBytes = bytes > maxBytes ? bytes : maxBytes;
        ++reads;
    }
    int GetProgressRange() override { return 30; }
    unsigned lastPercent = 0;
    std::uint32_t maxBytes = 0;
    int reads = 0;
};

// A fresh destination folder per test.
class CabinetExtractorTest : public testing::Test {
protected:
    // The folder is named after the process id, not the test, so it is wiped on setup in case an
    // earlier test left files behind.
    void SetUp() override {
        ASSERT_FALSE(BuildDir().empty()) << "SETUP_BUILD_DIR is not set";
        destination =
            fs::temp_directory_path() / ("cabinet-test-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(destination);
        fs::create_directories(destination);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(destination, ignored);
    }

    // Extracts the named resource of this program into the destination; the sink may be null.
    bool Extract(const wchar_t* resource, ZEDECabinetProgressCallbacks* sink = nullptr) {
        CabinetExtractor extractor(L"Package.cab", resource, destination.wstring());
        return extractor.Extract(sink);
    }

    fs::path destination;
};

TEST_F(CabinetExtractorTest, ExtractsEveryFileWithItsContent) {
    RecordingSink sink;
    ASSERT_TRUE(Extract(L"PACKAGE_GOOD", &sink));
    EXPECT_EQ(FileNames(destination), (std::vector<std::string>{"package.msi", "readme.txt"}));
    EXPECT_EQ(ReadAll(destination / "package.msi"), ReadAll(CabinetDir() / "package.expected"));
    EXPECT_EQ(ReadAll(destination / "readme.txt"), "read me\r\n");
    // The largest byte count reported equals the size of the cabinet file.
    EXPECT_EQ(sink.maxBytes, fs::file_size(CabinetDir() / "Package.cab"));
    EXPECT_EQ(sink.lastPercent, 100u);
    // DiskFull is a static flag, read from the class rather than from an extractor.
    EXPECT_FALSE(CabinetExtractor::DiskFull());
}

TEST_F(CabinetExtractorTest, ReplacesExistingFiles) {
    // The old text is longer than the new one, so the exact comparison also proves the file was
    // cut to the new length.
    std::ofstream(destination / "readme.txt") << "an older and much longer text than the new one";
    ASSERT_TRUE(Extract(L"PACKAGE_GOOD"));
    EXPECT_EQ(ReadAll(destination / "readme.txt"), "read me\r\n");
}

TEST_F(CabinetExtractorTest, PrefixSmallerThanTheResourceLimitsTheRead) {
    RecordingSink sink;
    // The reads stop at the size stated by the prefix, not at the end of the resource.
    ASSERT_TRUE(Extract(L"PACKAGE_TRAILING", &sink));
    // The resource holds 4096 bytes more than the prefix states.
    EXPECT_EQ(sink.maxBytes, fs::file_size(CabinetDir() / "Package.cab"));
    EXPECT_EQ(sink.lastPercent, 100u);
}

struct DamagedCase {
    const wchar_t* resource;
    const char* what;
};

class DamagedCabinetTest : public CabinetExtractorTest,
                           public testing::WithParamInterface<DamagedCase> {};

// Every damaged resource makes Extract return false and must not be reported as a full disk.
TEST_P(DamagedCabinetTest, FailsWithoutDiskFull) {
    RecordingSink sink;
    EXPECT_FALSE(Extract(GetParam().resource, &sink)) << GetParam().what;
    EXPECT_FALSE(CabinetExtractor::DiskFull());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedCabinetTest,
    testing::Values(DamagedCase{L"PACKAGE_TRUNCATED", "cabinet cut in half"},
                    DamagedCase{L"PACKAGE_CORRUPT", "data block overwritten"},
                    DamagedCase{L"PACKAGE_LONG_PREFIX", "prefix larger than the resource"},
                    DamagedCase{L"PACKAGE_SHORT_PREFIX", "prefix cuts the cabinet short"},
                    DamagedCase{L"PACKAGE_MISSING", "no such resource"}));

TEST_F(CabinetExtractorTest, UnsoundResourcesHaveNoCabinet) {
    // A prefix larger than the resource counts the same as a missing resource: the extractor has
    // no cabinet.
    for (const wchar_t* name : {L"PACKAGE_LONG_PREFIX", L"PACKAGE_MISSING"}) {
        CabinetExtractor extractor(L"Package.cab", name, destination.wstring());
        EXPECT_FALSE(extractor.HasCabinet());
    }
    CabinetExtractor extractor(L"Package.cab", L"PACKAGE_GOOD", destination.wstring());
    EXPECT_TRUE(extractor.HasCabinet());
}

// A missing resource must not make the extractor read a cabinet file that
// happens to carry the cabinet name in the current folder.
TEST_F(CabinetExtractorTest, MissingResourceIgnoresACabinetFileOfTheSameName) {
    // The folder is changed to one holding a real Package.cab, then restored before the assertions
    // run.
    const fs::path previous = fs::current_path();
    const fs::path decoy = destination / "decoy";
    fs::create_directories(decoy);
    fs::copy_file(CabinetDir() / "Package.cab", decoy / "Package.cab");
    fs::current_path(decoy);
    const fs::path out = destination / "out";
    fs::create_directories(out);
    CabinetExtractor extractor(L"Package.cab", L"PACKAGE_MISSING", out.wstring());
    const bool extracted = extractor.Extract(nullptr);
    fs::current_path(previous);
    EXPECT_FALSE(extracted);
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(CabinetExtractorTest, FolderPartOfAStoredNameIsDropped) {
    // The stored name's folder part is dropped, leaving only a.msi at the top level.
    ASSERT_TRUE(Extract(L"PACKAGE_FOLDERS"));
    EXPECT_EQ(FileNames(destination), (std::vector<std::string>{"a.msi"}));
    EXPECT_EQ(ReadAll(destination / "a.msi"), "inner package\r\n");
}

TEST_F(CabinetExtractorTest, CabinetWithTwoPackagesWritesBoth) {
    ASSERT_TRUE(Extract(L"PACKAGE_PAIR"));
    EXPECT_EQ(FileNames(destination), (std::vector<std::string>{"one.msi", "two.msi"}));
}

// Whether this file system keeps a creation time that is set (Wine on a
// Unix file system may not).
bool KeepsCreationTimes(const fs::path& folder) {
    // Writes a creation time to a probe file, reads it back and removes the probe, so the result
    // depends only on the file system.
    const fs::path probe = folder / "creation-probe";
    HANDLE file = ::CreateFileW(probe.c_str(), FILE_GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILETIME set{};
    set.dwHighDateTime = 0x01C00000; // early 1990s
    ::SetFileTime(file, &set, nullptr, nullptr);
    ::CloseHandle(file);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool kept = ::GetFileAttributesExW(probe.c_str(), GetFileExInfoStandard, &data) &&
                      ::CompareFileTime(&data.ftCreationTime, &set) == 0;
    ::DeleteFileW(probe.c_str());
    return kept;
}

TEST_F(CabinetExtractorTest, OnlyTheCreationTimeComesFromTheCabinet) {
    if (!KeepsCreationTimes(destination)) {
        GTEST_SKIP() << "the file system under test does not keep creation times that are set";
    }
    FILETIME before{};
    ::GetSystemTimeAsFileTime(&before);
    ASSERT_TRUE(Extract(L"PACKAGE_GOOD"));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExW((destination / "package.msi").c_str(), GetFileExInfoStandard,
                                       &data));
    // The cabinet holds 2020-05-17 13:45:30 as local time.
    FILETIME local{};
    SYSTEMTIME created{};
    ASSERT_TRUE(::FileTimeToLocalFileTime(&data.ftCreationTime, &local));
    ASSERT_TRUE(::FileTimeToSystemTime(&local, &created));
    EXPECT_EQ(created.wYear, 2020);
    EXPECT_EQ(created.wMonth, 5);
    EXPECT_EQ(created.wDay, 17);
    EXPECT_EQ(created.wHour, 13);
    EXPECT_EQ(created.wMinute, 45);
    EXPECT_EQ(created.wSecond, 30);
    // Written now: the last-write time is not the cabinet's.
    EXPECT_GE(::CompareFileTime(&data.ftLastWriteTime, &before), 0);
    // The written file must not carry the read-only attribute.
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(CabinetExtractorTest, UncreatableOutputFileIsSkipped) {
    // A folder in the place of the file: CreateFile fails, the copy goes on.
    fs::create_directories(destination / "readme.txt");
    // A skipped file does not fail the extraction.
    ASSERT_TRUE(Extract(L"PACKAGE_GOOD"));
    EXPECT_EQ(ReadAll(destination / "package.msi"), ReadAll(CabinetDir() / "package.expected"));
    EXPECT_TRUE(fs::is_directory(destination / "readme.txt"));
}

TEST_F(CabinetExtractorTest, ExtractorsRunOneAfterAnother) {
    // Alternating success and failure three times shows that a failed extractor leaves nothing
    // that breaks the next one.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Extract(L"PACKAGE_FOLDERS")) << round;
        ASSERT_FALSE(Extract(L"PACKAGE_CORRUPT")) << round;
    }
    ASSERT_TRUE(Extract(L"PACKAGE_GOOD"));
    EXPECT_EQ(ReadAll(destination / "package.msi"), ReadAll(CabinetDir() / "package.expected"));
}

// Extraction onto the disk-full fixture's small disk.
class CabinetExtractorDiskFull : public test::SmallDiskTest {};

TEST_F(CabinetExtractorDiskFull, FullDiskSetsTheFlag) {
    // drive_ comes from SmallDiskTest.
    const std::wstring destination = drive_ + L"\\full";
    ASSERT_TRUE(::CreateDirectoryW(destination.c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    {
        // The extractor goes out of scope before the partial file and the folder are deleted.
        CabinetExtractor extractor(L"Package.cab", L"PACKAGE_BIG", destination);
        EXPECT_FALSE(extractor.Extract(nullptr));
        EXPECT_TRUE(CabinetExtractor::DiskFull());
    }
    ::DeleteFileW((destination + L"\\big.msi").c_str());
    ::RemoveDirectoryW(destination.c_str());
    // The next extractor starts with a clear flag.
    CabinetExtractor next(L"Package.cab", L"PACKAGE_GOOD", L"C:\\");
    EXPECT_FALSE(CabinetExtractor::DiskFull());
}

} // namespace
} // namespace extract
