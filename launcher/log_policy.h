// What the setup log writes: the log level derived from the /L letters, the
// level filter, the line limit and the banner lines. Pure logic, free of
// Win32; the file itself belongs to setup_log.h.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// Line levels: errors and banners, warnings and major steps, detail.
inline constexpr int kLogErrors = 1;
inline constexpr int kLogSteps = 2;
inline constexpr int kLogDetail = 3;
// The highest log level (/Lv): everything the launcher writes.
inline constexpr int kLogVerbose = 4;

// A formatted line holds at most this many characters.
inline constexpr std::size_t kMaxLogLineLength = 2047;

// The log level of the Windows Installer log-mode bits that the /L letters
// set: 0 without "e", "w", "i" and "v"; 1 with "e"; 2 with "w"; 3 with "i";
// 4 with "v" (the highest letter present wins). "*" and /L without letters
// include e, w and i.
[[nodiscard]] int LogLevelFromLogMode(std::uint32_t logMode);

// A line of `lineLevel` is written when it is not above `logLevel`.
[[nodiscard]] constexpr bool IsWrittenAt(int lineLevel, int logLevel) {
    return lineLevel <= logLevel;
}

// Cuts a line to kMaxLogLineLength characters. A cut line that ended with
// "\r\n" keeps that ending (within the limit), so the next line still starts
// on a line of its own.
[[nodiscard]] std::wstring LimitLogLine(std::wstring line);

// What stands in a log line for a password value.
inline constexpr const wchar_t* kMaskedValue = L"********";

// `line` with the value of every property whose name ends in "_Password"
// (ASCII case-insensitive) replaced by kMaskedValue, so that no password
// reaches the log in plain text. A property is NAME=VALUE with NAME made of
// letters, digits, "_" and "."; VALUE runs to the next blank, tab or line
// end, or, when it starts with a double quote, to the closing quote (two
// quotes inside are one literal quote) and keeps its quotes. When NAME is
// preceded by a double quote (a whole command-line argument in quotes) VALUE
// runs to the next double quote. A value without its closing quote is
// masked to the end of the line; the line end itself is kept.
[[nodiscard]] std::wstring MaskPasswordValues(const std::wstring& line);

// "=== SetupLauncher started: <timestamp> Build type: SHIP ANSI <version>\r\n"
[[nodiscard]] std::wstring StartBanner(const std::wstring& timestamp, const std::wstring& version);
// "=== SetupLauncher stopped: <timestamp>\r\n"
[[nodiscard]] std::wstring StopBanner(const std::wstring& timestamp);

} // namespace launcher
