#include "launcher/log_policy.h"

namespace launcher {
namespace {

// Windows Installer log-mode bits of the letters that decide the level.
constexpr std::uint32_t kModeErrorBit = 2;      // e
constexpr std::uint32_t kModeWarningBit = 4;    // w
constexpr std::uint32_t kModeInfoBit = 16;      // i
constexpr std::uint32_t kModeVerboseBit = 4096; // v

bool IsNameCharacter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
           c == L'_' || c == L'.';
}

bool EndsWithPasswordSuffix(const std::wstring& line, std::size_t nameStart, std::size_t nameEnd) {
    static constexpr wchar_t kSuffix[] = L"_password";
    constexpr std::size_t kSuffixLength = sizeof kSuffix / sizeof kSuffix[0] - 1;
    if (nameEnd - nameStart < kSuffixLength) {
        return false;
    }
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        wchar_t c = line[nameEnd - kSuffixLength + i];
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        if (c != kSuffix[i]) {
            return false;
        }
    }
    return true;
}

// Where the text that may be masked ends: before a final line end.
std::size_t ContentEnd(const std::wstring& line) {
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == L'\n' || line[end - 1] == L'\r')) {
        --end;
    }
    return end;
}

// The end of a quoted value whose opening quote is at `open`: the position
// of its closing quote, or `limit` when it has none. Two quotes inside stand
// for one literal quote, as msiexec reads them.
std::size_t ClosingQuote(const std::wstring& line, std::size_t open, std::size_t limit) {
    for (std::size_t i = open + 1; i < limit; ++i) {
        if (line[i] != L'"') {
            continue;
        }
        if (i + 1 < limit && line[i + 1] == L'"') {
            ++i;
            continue;
        }
        return i;
    }
    return limit;
}

} // namespace

std::wstring MaskPasswordValues(const std::wstring& line) {
    std::wstring masked;
    const std::size_t limit = ContentEnd(line);
    std::size_t copied = 0;
    for (std::size_t equals = line.find(L'='); equals != std::wstring::npos && equals < limit;
         equals = line.find(L'=', equals + 1)) {
        std::size_t nameStart = equals;
        while (nameStart > copied && IsNameCharacter(line[nameStart - 1])) {
            --nameStart;
        }
        if (!EndsWithPasswordSuffix(line, nameStart, equals)) {
            continue;
        }
        const std::size_t valueStart = equals + 1;
        std::size_t valueEnd = valueStart;
        bool quoted = false;
        if (nameStart > 0 && line[nameStart - 1] == L'"') {
            // "NAME=value with blanks": the argument's quote ends the value.
            valueEnd = line.find(L'"', valueStart);
            valueEnd = valueEnd == std::wstring::npos || valueEnd > limit ? limit : valueEnd;
        } else if (valueStart < limit && line[valueStart] == L'"') {
            quoted = true;
            valueEnd = ClosingQuote(line, valueStart, limit);
        } else {
            while (valueEnd < limit && line[valueEnd] != L' ' && line[valueEnd] != L'\t') {
                ++valueEnd;
            }
        }
        masked.append(line, copied, valueStart - copied);
        masked += quoted ? L"\"" + std::wstring(kMaskedValue) + L"\"" : std::wstring(kMaskedValue);
        copied = quoted && valueEnd < limit ? valueEnd + 1 : valueEnd;
        equals = copied > 0 ? copied - 1 : 0;
    }
    masked.append(line, copied, std::wstring::npos);
    return masked;
}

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
