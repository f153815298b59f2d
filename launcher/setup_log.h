// The setup log: the text file that /L... <log file> names, shared with
// Windows Installer's own log. Windows build only.
//
// Format: UTF-16LE without a byte-order mark, one write and one flush per
// line, so that nothing is lost when the process ends abruptly. The
// application thread and a worker thread may write at the same time: every
// use of the file handle (write, suspend, resume) holds one lock, so lines
// never interleave and no write meets a handle being closed. Around every
// Windows Installer call the file is closed (SuspendSetupLog), Windows
// Installer appends to it, and the launcher reopens it (ResumeSetupLog).
//
// Failures to open or write are ignored: logging is best effort and never
// changes the course of the run.
#pragma once

#include <cstdint>
#include <string>

#include "support/critical_section.h"
#include "support/win_handle.h"

namespace launcher {

class SetupLog {
public:
    SetupLog() = default;
    SetupLog(const SetupLog&) = delete;
    SetupLog& operator=(const SetupLog&) = delete;
    // Flushes and closes the file.
    ~SetupLog();

    // Remembers the command line's log settings and, when `fileName` is not
    // empty, opens the file: created anew, or with the append attribute
    // ("+", kLogAttributeAppend) an existing file is kept and written at its
    // end. `logLevel` 0 to 4 filters the lines (see log_policy.h).
    void Open(const std::wstring& fileName, int logLevel, std::uint32_t logMode,
              std::uint32_t logAttributes);

    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] int Level() const { return level_; }
    [[nodiscard]] const std::wstring& FileName() const { return fileName_; }

    // Writes `line` as it is (no line end added) when the file is open and
    // `level` is not above the log level, then flushes. Lines are cut at
    // kMaxLogLineLength characters.
    void Write(int level, const std::wstring& line);
    // printf-style (wide "%s", see support/text.h); formats even when the
    // line is not written.
    void WriteFormat(int level, const wchar_t* format, ...);

    // Before a Windows Installer install, reinstall, administrative install
    // or removal: writes a lone "\r\n" at level 1, closes the file, and
    // points Windows Installer's logging at the same file (log-mode bits of
    // the command line, appending).
    void Suspend();
    // After that call: reopens the file without truncating it and continues
    // at its end.
    void Resume();

private:
    // Callers hold lock_.
    void OpenFile(bool keepExisting);
    void WriteLocked(int level, const std::wstring& line);

    mutable support::CriticalSection lock_;
    support::UniqueFile file_;
    std::wstring fileName_;
    int level_ = 0;
    std::uint32_t logMode_ = 0;
    std::uint32_t logAttributes_ = 0;
};

// Makes `log` the log of the running launcher, which the free functions
// below write to, for the lifetime of this object; the application object
// holds one while it runs. Without one, nothing is logged. `log` must
// outlive the scope.
class ProcessLogScope {
public:
    explicit ProcessLogScope(SetupLog& log);
    ~ProcessLogScope();
    ProcessLogScope(const ProcessLogScope&) = delete;
    ProcessLogScope& operator=(const ProcessLogScope&) = delete;
};

// Formats and writes one line to the launcher's log at `level` (1 errors and
// banners, 2 steps, 3 detail). Callable from any thread. Always true.
bool WriteLog(int level, const wchar_t* format, ...);
// Around every Windows Installer call that installs, repairs or removes.
void SuspendSetupLog();
void ResumeSetupLog();

} // namespace launcher
