// The decisions of package extraction: the work list, the worker loop with
// cancellation and failures, and the names of the files left behind.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "extract/extraction_plan.h"
#include "tests/extract/recording_target.h"

namespace extract {
namespace {

TEST(ExtractionList, TakesSelectedPackagesNotYetExtracted) {
    // The fields are: selected, extracted before, resource found, resource size, and, optionally,
    // needs the transform. A package is taken if it is selected and either not yet extracted or
    // still needs its transform.
    const std::vector<PackageCandidate> packages = {
        {true, false, true, 1004},       // 0: taken
        {false, false, true, 2004},      // 1: not selected
        {true, true, true, 3004},        // 2: extracted before
        {true, false, false, 0},         // 3: resource missing: 0 bytes
        {true, false, true, 2},          // 4: shorter than its prefix
        {true, true, true, 5004, true},  // 5: extracted before, needs its transform
        {false, true, true, 6004, true}, // 6: the same, not selected
    };
    const std::vector<ExtractionItem> items = BuildExtractionList(packages, false);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].package, 0);
    // 1004 resource bytes less the 4-byte prefix leaves 1000 cabinet bytes.
    EXPECT_EQ(items[0].bytes, 1000u);
    EXPECT_EQ(items[1].package, 3);
    // A missing resource or one shorter than its prefix is still taken, with 0 bytes.
    EXPECT_EQ(items[1].bytes, 0u);
    EXPECT_EQ(items[2].package, 4);
    EXPECT_EQ(items[2].bytes, 0u);
    EXPECT_EQ(items[3].package, 5); // only the transform: no cabinet bytes
    EXPECT_EQ(items[3].bytes, 0u);
    // With the second argument true, none of these packages is taken.
    EXPECT_TRUE(BuildExtractionList(packages, true).empty());
}

// Three packages of 100 bytes; `fail` gives each package's code, and
// `cancelDuring` sets the cancel flag while that package extracts.
class WorkerTest : public testing::Test {
protected:
    // Each package's extraction is recorded and reports 100 bytes read. It sets the cancel flag if
    // it is the cancelDuring package and returns that package's code. Log lines are collected as
    // level and text.
    std::uint32_t Run(std::vector<std::uint32_t> codes, int cancelDuring = -1) {
        return RunExtractionList(
            items, progress, cancel,
            [&](int package) {
                extracted.push_back(package);
                progress.OnBytesRead(100);
                if (package == cancelDuring) {
                    cancel = true;
                }
                return codes[package];
            },
            [&](int level, const std::wstring& line) {
                log.push_back({level, line});
            });
    }

    std::vector<ExtractionItem> items = {{0, 100}, {1, 100}, {2, 100}};
    // A second passes at each reading of the clock.
    test::RecordingTarget target{0, 1000};
    // The same handler is handed to the worker and fed by the extraction callback.
    ExtractionProgressHandler progress{&target};
    std::atomic<bool> cancel{false};
    std::vector<int> extracted;
    std::vector<std::pair<int, std::wstring>> log;
};

TEST_F(WorkerTest, ExtractsAllWithProgressToTheEnd) {
    EXPECT_EQ(Run({0, 0, 0}), kExtractSuccess);
    EXPECT_EQ(extracted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(progress.TotalBytes(), 300u);
    // The worker totals 300 bytes, and each package counts the ones before it, so the three ends
    // give 100 * 30 / 300 = 10, then 20, then 30.
    EXPECT_EQ(target.posted, (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(log.empty());
}

TEST_F(WorkerTest, CancelDuringTheFirstOfThreeEndsAfterIt) {
    // The flag is checked between packages, so package 0 finishes but 1 and 2 never start.
    EXPECT_EQ(Run({0, 0, 0}, 0), kExtractCancelled);
    EXPECT_EQ(extracted, (std::vector<int>{0}));
}

TEST_F(WorkerTest, CancelDuringTheLastEndsWithCancelToo) {
    // All three ran, yet a flag set during the last still makes the result cancelled, not success.
    EXPECT_EQ(Run({0, 0, 0}, 2), kExtractCancelled);
    EXPECT_EQ(extracted.size(), 3u);
}

TEST_F(WorkerTest, CancelBeforeStartExtractsNothing) {
    cancel = true;
    EXPECT_EQ(Run({0, 0, 0}), kExtractCancelled);
    EXPECT_TRUE(extracted.empty());
}

struct FailureCase {
    std::uint32_t code;
    const wchar_t* line;
};

class WorkerFailureTest : public WorkerTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(WorkerFailureTest, StopsAtTheFailingPackageAndLogsItsCode) {
    // Package 1 fails, so package 2 is not attempted and the failing code is returned as it is.
    EXPECT_EQ(Run({0, GetParam().code, 0}), GetParam().code);
    EXPECT_EQ(extracted, (std::vector<int>{0, 1}));
    ASSERT_EQ(log.size(), 1u);
    // The failure is logged at level 1, with its code in decimal at the end of the line.
    EXPECT_EQ(log[0].first, 1);
    EXPECT_EQ(log[0].second, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, WorkerFailureTest,
    testing::Values(
        FailureCase{kExtractDiskFull, L"KOV (c): Error extracting cabinet file - 11.\r\n"},
        FailureCase{kExtractBadCabinet, L"KOV (c): Error extracting cabinet file - 1620.\r\n"}));

TEST_F(WorkerTest, FailureWhileCancellingCountsAsCancel) {
    // A failure while the cancel flag is set returns cancelled and logs nothing.
    EXPECT_EQ(Run({kExtractBadCabinet, 0, 0}, 0), kExtractCancelled);
    EXPECT_TRUE(log.empty());
}

TEST(ExtractionResults, CabinetFailureIsDiskFullOnlyWithTheFlag) {
    // The flag chooses between code 11 and code 1620.
    EXPECT_EQ(CabinetFailureCode(true), 11u);
    EXPECT_EQ(CabinetFailureCode(false), 1620u);
}

TEST(LanguageTransform, OnlyForNonEnglishInstallsAndMaintenance) {
    // The result is true only when both flags are set and the language is not 1033.
    EXPECT_TRUE(WritesLanguageTransform(true, true, 1041));
    EXPECT_FALSE(WritesLanguageTransform(true, true, 1033));
    EXPECT_FALSE(WritesLanguageTransform(true, false, 1031)); // e.g. an uninstall
    EXPECT_FALSE(WritesLanguageTransform(false, true, 1031));
    // The suffix is placed between "Transform" and ".mst".
    EXPECT_EQ(LanguageTransformFileName(L"_ja"), L"Transform_ja.mst");
}

TEST(PackageFile, OnlyASingleMsiIsThePackage) {
    // A value is returned only for a list of exactly one file. An empty list or two files give
    // none.
    EXPECT_EQ(SinglePackageFile({L"C:\\F\\a.msi"}), L"C:\\F\\a.msi");
    EXPECT_FALSE(SinglePackageFile({}).has_value());
    EXPECT_FALSE(SinglePackageFile({L"C:\\F\\a.msi", L"C:\\F\\b.msi"}).has_value());
}

} // namespace
} // namespace extract
