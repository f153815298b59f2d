#include "launcher/log_policy.h"

namespace launcher {
namespace {

// Windows Installer log-mode bits of the letters that decide the level.
constexpr std::uint32_t kModeErrorBit = 2;      // e
constexpr std::uint32_t kModeWarningBit = 4;    // w
constexpr std::uint32_t kModeInfoBit = 16;      // i
constexpr std::uint32_t kModeVerboseBit = 4096; // v

} // namespace

int LogLevelFromLogMode(std::uint32_t logMode) {
    // Tested from the lowest to the highest letter: the last match wins.
    int level = 0;
    if ((logMode & kModeErrorBit) != 0) {
        level = kLogErrors;
    }
    if ((logMode & kModeWarningBit) != 0) {
        level = kLogSteps;
    }
    if ((logMode & kModeInfoBit) != 0) {
        level = kLogDetail;
    }
    if ((logMode & kModeVerboseBit) != 0) {
        level = kLogVerbose;
    }
    return level;
}

std::wstring LimitLogLine(std::wstring line) {
    if (line.size() <= kMaxLogLineLength) {
        return line;
    }
    const bool endedLine = line.ends_with(L"\r\n");
    line.resize(kMaxLogLineLength);
    if (endedLine) {
        line.replace(kMaxLogLineLength - 2, 2, L"\r\n");
    }
    return line;
}

std::wstring StartBanner(const std::wstring& timestamp, const std::wstring& version) {
    return L"=== SetupLauncher started: " + timestamp + L" Build type: SHIP ANSI " + version +
           L"\r\n";
}

std::wstring StopBanner(const std::wstring& timestamp) {
    return L"=== SetupLauncher stopped: " + timestamp + L"\r\n";
}

} // namespace launcher
