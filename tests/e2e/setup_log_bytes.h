// Searches in a setup log as bytes, and the order check of the launcher's
// lines in it. Free of Windows so that the rules have a host table.
//
// The setup log holds two writers' lines: the launcher writes UTF-16LE
// without a byte-order mark, and Windows Installer writes its own lines into
// the same file around every installer call, possibly in an 8-bit encoding.
// So the launcher's lines need not stay aligned to two bytes, and a search
// looks for a text in both encodings at any offset.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quiet_e2e {

inline constexpr std::size_t kNotFound = std::string::npos;

// The bytes of a setup log.
struct SetupLogBytes {
    std::string logBytes;

    // Byte offset of the first occurrence of `text` at or after `from`,
    // written either as UTF-16LE (at any alignment) or as 8-bit text;
    // kNotFound when the log holds neither.
    [[nodiscard]] std::size_t Find(const std::wstring& text, std::size_t from = 0) const {
        std::string utf16;
        std::string narrow;
        for (const wchar_t c : text) {
            utf16 += static_cast<char>(c & 0xFF);
            utf16 += static_cast<char>((c >> 8) & 0xFF);
            narrow += static_cast<char>(c & 0xFF);
        }
        const std::size_t wide = logBytes.find(utf16, from);
        const std::size_t single = logBytes.find(narrow, from);
        return wide < single ? wide : single;
    }
    [[nodiscard]] bool Holds(const std::wstring& text) const { return Find(text) != kNotFound; }

    // The launcher's own lines ("KOV (c): ..." and the banners), for
    // assertion messages: a byte followed by a zero byte is taken as one
    // character, anything else is skipped.
    [[nodiscard]] std::string LauncherLines() const {
        std::string text;
        for (std::size_t i = 0; i + 1 < logBytes.size();) {
            if (logBytes[i] != 0 && logBytes[i + 1] == 0) {
                text += logBytes[i];
                i += 2;
            } else {
                ++i;
            }
        }
        return text;
    }
};

// `text` with every character below 0x80 kept and the others as '?', for
// messages.
inline std::string AsciiText(const std::wstring& text) {
    std::string ascii;
    for (const wchar_t c : text) {
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return ascii;
}

// What a check of the launcher's lines established.
struct LogOrder {
    std::string problem;                   // empty when the order holds
    std::vector<std::string> unchecked;    // under Wine: lines that may have been overwritten
    std::size_t afterLastCall = kNotFound; // where the first line after the last call is
};

// The order of the launcher's lines in the log: `beforeLastCall`, the lines
// written before the run's last installer call, then `afterLastCall`, those
// written after it (not empty: its first line marks the log's last part).
//
// Wine's installer writes the log of each call into the shared file from
// offset 0 instead of appending, over the launcher's earlier lines; the
// launcher then appends its next lines at the file's end. So under Wine a
// line written before the last installer call may be gone, while the lines
// after it are all there. Every line that is there must be in order; a
// missing line is a problem, except under Wine a line of `beforeLastCall`,
// which is listed in `unchecked` instead (for the test to skip with).
inline LogOrder CheckLogOrder(const SetupLogBytes& run,
                              const std::vector<std::wstring>& beforeLastCall,
                              const std::vector<std::wstring>& afterLastCall, bool underWine) {
    LogOrder order;
    std::size_t at = 0;
    const auto expect = [&](const std::wstring& text, bool mayBeOverwritten) {
        if (!order.problem.empty()) {
            return kNotFound;
        }
        const std::size_t found = run.Find(text, at);
        if (found != kNotFound) {
            at = found + 1;
            return found;
        }
        if (run.Holds(text)) {
            order.problem = "out of order: " + AsciiText(text);
        } else if (underWine && mayBeOverwritten) {
            std::string line = AsciiText(text);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            order.unchecked.push_back(line);
        } else {
            order.problem = "missing: " + AsciiText(text);
        }
        return kNotFound;
    };
    for (const std::wstring& text : beforeLastCall) {
        (void)expect(text, true);
    }
    for (std::size_t i = 0; i < afterLastCall.size(); ++i) {
        const std::size_t found = expect(afterLastCall[i], false);
        if (i == 0) {
            order.afterLastCall = found;
        }
    }
    if (afterLastCall.empty() && order.problem.empty()) {
        order.problem = "no line after the last installer call to anchor the check";
    }
    return order;
}

// Whether the log lacks `text`: the whole log on Windows; under Wine only
// the part from `afterLastCall` on (see CheckLogOrder), since what was
// written before the last installer call may be gone. False when that part
// was not found, so that a missing anchor never passes as an absence.
inline bool NotLogged(const SetupLogBytes& run, const std::wstring& text, std::size_t afterLastCall,
                      bool underWine) {
    if (!underWine) {
        return !run.Holds(text);
    }
    return afterLastCall != kNotFound && run.Find(text, afterLastCall) == kNotFound;
}

// The skip reason for lines Wine may have overwritten; empty when none.
inline std::string UncheckedUnderWine(const std::vector<std::string>& unchecked) {
    if (unchecked.empty()) {
        return {};
    }
    std::string reason =
        "Wine's installer writes each call's log over the shared file from its start, so these "
        "launcher lines written before the last installer call could not be checked:";
    for (const std::string& line : unchecked) {
        reason += "\n  " + line;
    }
    return reason;
}

} // namespace quiet_e2e
