// The data backup decisions: the configuration file's two keys, the size
// display with its automatic "Skip backup", and the property text.
#include "servers/backup_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The fallback solution folder handed to the parser; cases without a usable SolutionsWorkingDir
// line expect it back unchanged.
constexpr const wchar_t* kDefault = L"C:\\ProgramData\\Tarsyn\\PellucorServer\\SolutionFiles";
constexpr std::uint64_t kMegabyte = 1024 * 1024;

// Section names and keys compare in any case, but a header must match exactly.
// AvoidBackupOnUpgrade counts only inside the installer section. The solution folder is taken from
// any section, trimmed of blanks and tabs, with the last one winning. CRLF and a leading
// byte-order mark are accepted.
TEST(ParseBackupConfiguration, InstallerSectionAndSolutionFolder) {
    struct Case {
        const char* what;
        const char* file;
        bool avoidBackup;
        const wchar_t* solutionFolder;
    };
    const Case cases[] = {
        {"empty file", "", false, kDefault},
        {"avoid in the installer section",
         "[server]\r\nport=8085\r\n[Installer]\r\nAvoidBackupOnUpgrade=1\r\n", true, kDefault},
        {"avoid in another section", "[server]\nAvoidBackupOnUpgrade=1\n", false, kDefault},
        {"avoid before any section", "avoidbackuponupgrade=1\n[installer]\n", false, kDefault},
        {"section closed again", "[INSTALLER]\n[server]\navoidbackuponupgrade=1\n", false,
         kDefault},
        {"avoid set to 0", "[installer]\navoidbackuponupgrade=0\n", false, kDefault},
        {"section header with a trailing blank is another section",
         "[installer] \navoidbackuponupgrade=1\n", false, kDefault},
        {"solution folder in any section, trimmed, case kept",
         "[server]\nSolutionsWorkingDir= \tD:\\Pellucor\\Solutions \t\n", false,
         L"D:\\Pellucor\\Solutions"},
        {"the last solution folder wins",
         "solutionsworkingdir=D:\\A\n[installer]\nsolutionsworkingdir=E:\\B\n", false, L"E:\\B"},
        {"no equals sign, or one at the start, keeps the default",
         "solutionsworkingdir D:\\A\n=solutionsworkingdir\n", false, kDefault},
        {"a solution line is not read as avoid",
         "[installer]\nsolutionsworkingdir=D:\\avoidbackuponupgrade1\n", false,
         L"D:\\avoidbackuponupgrade1"},
        {"byte-order mark before the first section",
         "\xEF\xBB\xBF[installer]\navoidbackuponupgrade=1", true, kDefault},
    };
    for (const Case& c : cases) {
        const servers::BackupConfiguration parsed =
            servers::ParseBackupConfiguration(c.file, kDefault);
        EXPECT_EQ(parsed.avoidBackup, c.avoidBackup) << c.what;
        EXPECT_EQ(parsed.solutionFolder, c.solutionFolder) << c.what;
    }
}

TEST(DescribeBackupSizes, MegabytesUpTo1024AndSkipWithoutRoom) {
    struct Case {
        const char* what;
        std::uint64_t backupBytes;
        std::uint32_t availableMegabytes;
        const wchar_t* backupText;
        const wchar_t* availableText;
        bool tick;
    };
    // Sizes up to 1024 MB show in MB, larger ones in whole GB rounded down: 1025 MB gives 1 GB and
    // 9000 MB gives 8 GB. The tick cases fit a rule of needing the backup size plus 4096 MB free:
    // 1000 + 4096 = 5096 is enough, 5095 is not, and a 5120 MB database with 9000 MB free is
    // ticked.
    const Case cases[] = {
        {"1024 MB shows in MB", 1024 * kMegabyte, 9000, L"1024 MB", L"8 GB", false},
        {"1025 MB shows as 1 GB", 1025 * kMegabyte, 1024, L"1 GB", L"1024 MB", true},
        {"part of a megabyte is cut", 1024 * kMegabyte + kMegabyte - 1, 0, L"1024 MB", L"0 MB",
         true},
        {"free 5000 MB for a 1000 MB backup", 1000 * kMegabyte, 5000, L"1000 MB", L"4 GB", true},
        {"free 5096 MB is just enough", 1000 * kMegabyte, 5096, L"1000 MB", L"4 GB", false},
        {"free 5095 MB is not", 1000 * kMegabyte, 5095, L"1000 MB", L"4 GB", true},
        // A database beyond 4 GB counts in full.
        {"5 GB database", 5ull * 1024 * kMegabyte, 9000, L"5 GB", L"8 GB", true},
        {"nothing to back up on an empty disk", 0, 0, L"0 MB", L"0 MB", true},
        {"largest free space", 0, 0xFFFFFFFFu, L"0 MB", L"4194303 GB", false},
    };
    for (const Case& c : cases) {
        const servers::BackupSizeDisplay display =
            servers::DescribeBackupSizes(c.backupBytes, c.availableMegabytes);
        EXPECT_EQ(display.backupSize, c.backupText) << c.what;
        EXPECT_EQ(display.availableSize, c.availableText) << c.what;
        EXPECT_EQ(display.tickSkipBackup, c.tick) << c.what;
    }
}

TEST(MegabytesFree, TruncatesAndStaysWithin32Bits) {
    // 5000 MB plus one byte short of another megabyte is still 5000; a count beyond 32 bits is
    // held at 0xFFFFFFFF instead of wrapping.
    EXPECT_EQ(servers::MegabytesFree(5000 * kMegabyte + kMegabyte - 1), 5000u);
    EXPECT_EQ(servers::MegabytesFree(0xFFFFFFFFull * kMegabyte * 2), 0xFFFFFFFFu);
}

TEST(BackupPropertiesAndConfirmation, ResetFirstThenSkip) {
    // Reset comes before skip, separated by one blank; with neither, the text is empty.
    EXPECT_EQ(servers::ComposeBackupProperties(false, false), L"");
    EXPECT_EQ(servers::ComposeBackupProperties(false, true), L"SKIP_BACKUP=true");
    EXPECT_EQ(servers::ComposeBackupProperties(true, false), L"RESET_DATABASE=true");
    EXPECT_EQ(servers::ComposeBackupProperties(true, true),
              L"RESET_DATABASE=true SKIP_BACKUP=true");

    // The first flag picks the skip text and the second the reset text; when both are set, a blank
    // line joins them.
    EXPECT_EQ(servers::BackupConfirmation(false, false, L"skip", L"reset"), L"");
    EXPECT_EQ(servers::BackupConfirmation(true, false, L"skip", L"reset"), L"skip");
    EXPECT_EQ(servers::BackupConfirmation(false, true, L"skip", L"reset"), L"reset");
    EXPECT_EQ(servers::BackupConfirmation(true, true, L"skip", L"reset"), L"skip\n\nreset");
}

TEST(BackupPageTexts, MisencodedMarksGoAndLongNamesLowerTheStatusLine) {
    // The three characters U+00EF U+00BF U+00BD are removed only as an unbroken run; separated by
    // a blank, they stay.
    EXPECT_EQ(servers::WithoutMisencodedMarks(
                  L"Pellucor\u00EF\u00BF\u00BD Server\u00EF\u00BF\u00BD data"),
              L"Pellucor Server data");
    EXPECT_EQ(servers::WithoutMisencodedMarks(L"caf\u00EF \u00BF\u00BD"), L"caf\u00EF \u00BF\u00BD")
        << "only the three together";
    // Between 49 and 50 the status line's bottom moves from 143 to 162.
    EXPECT_EQ(servers::BackupStatusBottom(49), 143);
    EXPECT_EQ(servers::BackupStatusBottom(50), 162);
}

} // namespace
