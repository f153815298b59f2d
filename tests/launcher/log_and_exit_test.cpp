// The setup log's level and line rules, the error table and the exit
// decisions.
#include <gtest/gtest.h>

#include "launcher/log_policy.h"
#include "launcher/run_decisions.h"
#include "launcher/setup_error.h"

namespace launcher {
namespace {

TEST(LogLevel, DerivedFromLetterBits) {
    // Bits as the /L letters set them: e 2, w 4, i 16, v 4096, * 3999.
    struct Case {
        const char* letters;
        std::uint32_t mode;
        int level;
    };
    // With several letters, the highest level wins: ev gives 4 and ew gives 2. "*" alone gives 3,
    // as does the default 919. Letters without a level bit give 0.
    const Case cases[] = {
        {"(no letters: default)", 919, 3},
        {"e", 2, 1},
        {"w", 4, 2},
        {"i", 16, 3},
        {"v", 4096, 4},
        {"ev", 2 | 4096, 4},
        {"*", 3999, 3},
        {"*v", 3999 | 4096, 4},
        {"ew", 2 | 4, 2},
        {"a r u c m o x", 256 | 512 | 8 | 2048 | 1 | 128 | 8192, 0},
        {"nothing", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogLevelFromLogMode(c.mode), c.level) << c.letters;
    }
    // At level 1, error lines are written but step lines are not. At level 0, even errors are
    // dropped.
    EXPECT_TRUE(IsWrittenAt(kLogErrors, 1));
    EXPECT_FALSE(IsWrittenAt(kLogSteps, 1));
    EXPECT_FALSE(IsWrittenAt(kLogErrors, 0));
}

TEST(LogLine, LongLinesAreCutButKeepTheirEnd) {
    const std::wstring exact(kMaxLogLineLength, L'x');
    // A line exactly kMaxLogLineLength long comes back unchanged.
    EXPECT_EQ(LimitLogLine(exact), exact);
    const std::wstring longLine = std::wstring(3000, L'y') + L"\r\n";
    // A 3002-character line ending in "\r\n" is cut to the limit. The cut keeps the final "y\r\n",
    // so the line end survives the truncation.
    const std::wstring cut = LimitLogLine(longLine);
    EXPECT_EQ(cut.size(), kMaxLogLineLength);
    EXPECT_TRUE(cut.ends_with(L"y\r\n"));
    // A run-on line (no line end) is cut without adding one.
    const std::wstring runOn = LimitLogLine(std::wstring(3000, L'z'));
    EXPECT_EQ(runOn, std::wstring(kMaxLogLineLength, L'z'));
}

TEST(LogLine, PasswordValuesAreMasked) {
    struct {
        const char* name;
        const wchar_t* line;
        const wchar_t* masked;
    } const cases[] = {
        {"plain value", L"KOV (c): CommandLine: /qn SN_Service_Password=Secret1 FOO=1\r\n",
         L"KOV (c): CommandLine: /qn SN_Service_Password=******** FOO=1\r\n"},
        {"name ignores case, value at the end", L"X hv_service_PASSWORD=Secret1\r\n",
         L"X hv_service_PASSWORD=********\r\n"},
        {"quoted value with blanks and doubled quotes", L"A_Password=\"Sec \"\"ret\" B=2",
         L"A_Password=\"********\" B=2"},
        {"whole argument in quotes", L"CommandLine: \"SN_Service_Password=Sec ret\" /qn",
         L"CommandLine: \"SN_Service_Password=********\" /qn"},
        {"protected value with its line end inside the quotes",
         L"SN_Service_Password=\"QUJD\r\n\" SN_Service_Username=\"u\" \r\n",
         L"SN_Service_Password=\"********\" SN_Service_Username=\"u\" \r\n"},
        {"unclosed quote masks to the line end", L"P_Password=\"open ended\r\n",
         L"P_Password=\"********\"\r\n"},
        {"every password of the line", L"A_Password=1 B=2 C_PASSWORD=3",
         L"A_Password=******** B=2 C_PASSWORD=********"},
        {"empty value", L"A_Password= B=2", L"A_Password=******** B=2"},
        {"other names stay", L"Password=1 PasswordX=2 A_Passwords=3 A_Password2=4",
         L"Password=1 PasswordX=2 A_Passwords=3 A_Password2=4"},
        {"no equals sign", L"the _Password is not logged", L"the _Password is not logged"},
    };
    // A name ending in "_Password", in any case and directly followed by "=", gets its value
    // replaced by eight asterisks, even when the value is empty. Quotes around the value are kept,
    // doubled quotes stay inside it, and an unclosed quote masks up to the line end and is then
    // closed. "Password", "PasswordX" and names with extra letters after "_Password" stay as they
    // are.
    for (const auto& c : cases) {
        EXPECT_EQ(MaskPasswordValues(c.line), c.masked) << c.name;
    }
}

TEST(Banners, ExactText) {
    // The time and version are inserted verbatim; the rest of each banner, including "\r\n", is
    // fixed text.
    EXPECT_EQ(StartBanner(L"2026-01-02 03:04:05", L"1.0.0.1"),
              L"=== SetupLauncher started: 2026-01-02 03:04:05 Build type: SHIP ANSI 1.0.0.1\r\n");
    EXPECT_EQ(StopBanner(L"2026-01-02 03:04:06"),
              L"=== SetupLauncher stopped: 2026-01-02 03:04:06\r\n");
}

TEST(ErrorRecord, TableAndComposedText) {
    // Code 1 has both texts, code 2 has no message id, code 8 has no log text, and 1620 has
    // neither.
    EXPECT_EQ(std::wstring(LookUpErrorCode(1).logText), L"Installer is corrupted.");
    EXPECT_EQ(LookUpErrorCode(1).messageStringId, 6u);
    EXPECT_EQ(LookUpErrorCode(2).messageStringId, 0u);
    EXPECT_EQ(LookUpErrorCode(8).messageStringId, 24u);
    EXPECT_EQ(std::wstring(LookUpErrorCode(8).logText), L"");
    EXPECT_EQ(LookUpErrorCode(13).messageStringId, 1146u);
    EXPECT_EQ(LookUpErrorCode(1625).messageStringId, 26u);
    EXPECT_EQ(LookUpErrorCode(1633).messageStringId, 63u);
    EXPECT_EQ(LookUpErrorCode(1620).messageStringId, 0u);

    struct Case {
        std::uint32_t code, detail;
        std::wstring systemText, expected;
    };
    // A nonzero detail with non-empty system text appends " (detail - text)" after the system
    // text's "\r\n" is removed. A zero detail or an empty system text adds nothing. Code 8 has
    // empty log text, so only the parenthesis remains.
    const Case cases[] = {
        {2, 0, L"ignored", L"Installation failed."},
        {2, 1603, L"Fatal error during installation.\r\n",
         L"Installation failed. (1603 - Fatal error during installation.)"},
        {8, 1638, L"Another version is installed.\r\n", L" (1638 - Another version is installed.)"},
        {4, 5, L"", L"Incompatible Windows Version"},
        {1620, 0, L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeErrorText(c.code, c.detail, c.systemText), c.expected) << c.code;
    }
}

TEST(ErrorRecord, StoresAndThreadExitCodes) {
    // A default SetupError is not pending. FailureRecord(11) is pending with detail 0,
    // FailureRecord(0) is not, and ThreadExitCodeFor maps 11 to 1603 and 0 to 0.
    const SetupError initial;
    EXPECT_FALSE(initial.IsPending());
    const SetupError failure = FailureRecord(11);
    EXPECT_TRUE(failure.IsPending());
    EXPECT_EQ(failure.detail, 0u);
    EXPECT_EQ(ThreadExitCodeFor(11), 1603u);
    EXPECT_EQ(ThreadExitCodeFor(0), 0u);
    EXPECT_FALSE(FailureRecord(0).IsPending());
}

TEST(ExitDecisions, FolderCleanUpAndSelfDelete) {
    struct Case {
        bool reinstall, uninstall, selfDelete;
        std::optional<int> firstFolder;
    };
    // A plain run deletes package folders starting at 0. A reinstall or a failed uninstall deletes
    // none. A successful uninstall with self-delete starts at 1 and keeps folder 0.
    const Case cases[] = {
        {false, false, false, 0},
        {true, false, false, std::nullopt},
        {false, true, false, std::nullopt}, // a failed removal keeps them
        {false, true, true, 1},             // the removed set: all but the master's
        {true, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstPackageFolderToDelete(c.reinstall, c.uninstall, c.selfDelete), c.firstFolder)
            << c.reinstall << c.uninstall << c.selfDelete;
    }
    // Only this argument set writes the batch. Changing the first argument to 1, the third to
    // false, the last to 3, or the second to true each stops it.
    EXPECT_TRUE(ShouldWriteSelfDelete(2, false, true, 0));
    EXPECT_FALSE(ShouldWriteSelfDelete(1, false, true, 0));
    EXPECT_FALSE(ShouldWriteSelfDelete(2, false, false, 0));
    EXPECT_FALSE(ShouldWriteSelfDelete(2, false, true, 3));
    EXPECT_FALSE(ShouldWriteSelfDelete(2, true, true, 0)); // /f wins: a repair
}

// The batch waits for the launcher to end (its input closes), then removes
// the folder and itself by their bare names in its own folder, so that no
// character of the path above passes through cmd; the names are quoted with
// "%" doubled.
TEST(ExitDecisions, SelfDeleteBatchText) {
    const struct {
        const wchar_t* folderName;
        const wchar_t* rmdirLine;
    } cases[] = {
        {L"{A}", L"RMDIR /S /Q \"{A}\"\r\n"},
        {L"100% %PATH% ^x & y!z!", L"RMDIR /S /Q \"100%% %%PATH%% ^x & y!z!\"\r\n"},
    };
    // Only "%" is doubled: "100%" becomes "100%%" and "%PATH%" becomes "%%PATH%%". "^", "&" and
    // "!" stay as they are inside the quotes, and delayed expansion is turned off.
    for (const auto& c : cases) {
        EXPECT_EQ(SelfDeleteBatchText(c.folderName, L"SelfDelete-0a.bat"),
                  std::wstring(L"@ECHO OFF\r\n"
                               L"SETLOCAL DISABLEDELAYEDEXPANSION\r\n"
                               L"SET /P LAUNCHER_ENDED=\r\n") +
                      c.rmdirLine + L"DEL /F /Q \"SelfDelete-0a.bat\"\r\n");
    }
}

} // namespace
} // namespace launcher
