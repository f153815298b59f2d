// Where the environment checks and the installed-product detection send their
// setup-log lines: the run sequence passes a sink that forwards to WriteLog
// of the setup log; tests pass one that collects the lines. `line` is complete,
// with its "KOV (c): " prefix and "\r\n" ending where the log format has them.
#pragma once

#include <functional>
#include <string>

namespace launcher {

using LogSink = std::function<void(int level, const std::wstring& line)>;

// Calls `sink` when it is set.
inline void LogTo(const LogSink& sink, int level, const std::wstring& line) {
    if (sink) {
        sink(level, line);
    }
}

} // namespace launcher
