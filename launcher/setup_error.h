// The error record that becomes the launcher's exit code, the table of the
// launcher's own codes with their log texts and message-box strings, and the
// composition of the "ERROR" log line. Pure logic, free of Win32: the
// application object (setup_app.h) stores, reports and shows.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// The launcher's own exit codes. Windows Installer results (1602, 1603,
// 1620, 1625, 1633, 1638, ...) may be stored unchanged as well.
inline constexpr std::uint32_t kCodeSuccess = 0;
inline constexpr std::uint32_t kCodeInstallerCorrupted = 1;
inline constexpr std::uint32_t kCodeInstallationFailed = 2;
inline constexpr std::uint32_t kCodeUserCancelled = 3;
inline constexpr std::uint32_t kCodeIncompatibleWindows = 4;
inline constexpr std::uint32_t kCodeDirect2DMissing = 5;
inline constexpr std::uint32_t kCodeAlreadyRunning = 6;
inline constexpr std::uint32_t kCodeNoAdminRights = 7;
inline constexpr std::uint32_t kCodeRemovalDeclined = 8;
inline constexpr std::uint32_t kCodeMsiFileNotFound = 9;
inline constexpr std::uint32_t kCode64BitOn32Bit = 10;
inline constexpr std::uint32_t kCodeDiskFull = 11;
inline constexpr std::uint32_t kCodeEmptyPackageCode = 13;

// Windows Installer's "invalid command line": stored unchanged (also as the
// detail, so that the log names it) when the command line asks for something
// the launcher cannot pass on, such as a status MIF file (/m <file>).
inline constexpr std::uint32_t kInstallerInvalidCommandLine = 1639;

// The exit code a thread returns after storing a failure (Windows Installer's
// "fatal error during installation").
inline constexpr std::uint32_t kThreadFailureExitCode = 1603;

// One store into the record replaces all three fields; the last store wins.
struct SetupError {
    std::uint32_t code = kCodeSuccess;
    // A Windows or Windows Installer error number, 0 when there is none.
    std::uint32_t detail = 0;
    // True once the error was logged and shown (or must stay silent).
    bool reported = true;

    // The record is pending when it holds a failure not yet reported.
    [[nodiscard]] bool IsPending() const { return code != kCodeSuccess && !reported; }
};

// What a code logs and shows. `logText` may be empty; `messageStringId` is 0
// when the code shows no message box.
struct ErrorTableEntry {
    const wchar_t* logText = L"";
    unsigned messageStringId = 0;
};

// The table entry of `code`; unknown codes have an empty text and no box.
[[nodiscard]] ErrorTableEntry LookUpErrorCode(std::uint32_t code);

// The record after SetSetupResult(code): detail 0, not yet reported.
[[nodiscard]] SetupError FailureRecord(std::uint32_t code, std::uint32_t detail = 0);

// The exit code of a thread that stored `code`: 1603 for a failure, else 0.
[[nodiscard]] std::uint32_t ThreadExitCodeFor(std::uint32_t code);

// The error text of the "ERROR" log line: the code's own text, or, when
// `detail` is not 0 and `systemText` (the system's message for the detail)
// is not empty, "<text> (<detail> - <system text>)". Line breaks and blanks
// at the end of the system text are dropped so that the log line stays one
// line.
[[nodiscard]] std::wstring ComposeErrorText(std::uint32_t code, std::uint32_t detail,
                                            const std::wstring& systemText);

} // namespace launcher
