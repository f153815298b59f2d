/*
 * Implements the setup log file and a process-wide pointer through which the free functions reach
 * it. ProcessLogScope publishes one SetupLog in an atomic pointer; WriteLog, SuspendSetupLog and
 * ResumeSetupLog read that pointer and forward to it, doing nothing when none is set. Each
 * SetupLog member that touches the handle takes lock_, and the private OpenFile and WriteLocked
 * run inside that held lock, so Suspend can write its last line and close the file in one critical
 * section.
 */
#include "launcher/setup_log.h"

#include <windows.h>

#include <msi.h>

#include <atomic>
#include <cstdarg>

#include "launcher/log_policy.h"
#include "support/text.h"

namespace launcher {
namespace {

constexpr std::uint32_t kAppendAttribute = 1;    // "+" on the command line
constexpr std::uint32_t kFlushLineAttribute = 2; // "!" on the command line

// Atomic because other threads read it through the free functions while the scope sets and clears
// it.
std::atomic<SetupLog*> processLog{nullptr};

SetupLog* ProcessLog() {
    return processLog.load();
}

} // namespace

SetupLog::~SetupLog() {
    support::CriticalSectionLock hold(lock_);
    if (file_.valid()) {
        ::FlushFileBuffers(file_.get());
    }
}

void SetupLog::Open(const std::wstring& fileName, int logLevel, std::uint32_t logMode,
                    std::uint32_t logAttributes) {
    support::CriticalSectionLock hold(lock_);
    fileName_ = fileName;
    level_ = logLevel;
    logMode_ = logMode;
    logAttributes_ = logAttributes;
    if (!fileName_.empty()) {
        OpenFile((logAttributes_ & kAppendAttribute) != 0);
    }
}

void SetupLog::OpenFile(bool keepExisting) {
    // Read sharing lets the user watch the log while the launcher runs.
    file_.reset(::CreateFileW(fileName_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              keepExisting ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
    // A newly created file is also positioned at its end; with OPEN_ALWAYS this is what lets
    // append mode and Resume continue after the text Windows Installer wrote.
    if (file_.valid()) {
        ::SetFilePointer(file_.get(), 0, nullptr, FILE_END);
    }
}

bool SetupLog::IsOpen() const {
    support::CriticalSectionLock hold(lock_);
    return file_.valid();
}

void SetupLog::Write(int level, const std::wstring& line) {
    support::CriticalSectionLock hold(lock_);
    WriteLocked(level, line);
}

void SetupLog::WriteLocked(int level, const std::wstring& line) {
    // Checking the handle here, under the lock, means a write racing with Suspend either lands
    // before the close or is dropped, and is never sent to a closed handle.
    if (!file_.valid() || !IsWrittenAt(level, level_) || line.empty()) {
        return;
    }
    // Every line passes here, so no password value reaches the file.
    const std::wstring limited = LimitLogLine(MaskPasswordValues(line));
    // wchar_t is UTF-16 on Windows: the characters are written as they are,
    // little-endian, without a byte-order mark.
    DWORD written = 0;
    ::WriteFile(file_.get(), limited.data(), static_cast<DWORD>(limited.size() * sizeof(wchar_t)),
                &written, nullptr);
    ::FlushFileBuffers(file_.get());
}

void SetupLog::WriteFormat(int level, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring line = support::FormatV(format, args);
    va_end(args);
    Write(level, line);
}

void SetupLog::Suspend() {
    support::CriticalSectionLock hold(lock_);
    if (file_.valid()) {
        // Goes through WriteLocked because this method already holds lock_; the line break
        // separates the launcher's last line from the text Windows Installer appends.
        WriteLocked(kLogErrors, L"\r\n");
        ::FlushFileBuffers(file_.get());
        file_.reset();
    }
    // Runs even when the file could not be opened, so Windows Installer still logs to the named
    // file.
    if (!fileName_.empty()) {
        // Windows Installer appends, so the launcher's lines stay in front.
        const DWORD attributes =
            INSTALLLOGATTRIBUTES_APPEND |
            ((logAttributes_ & kFlushLineAttribute) != 0 ? INSTALLLOGATTRIBUTES_FLUSHEACHLINE : 0);
        ::MsiEnableLogW(logMode_, fileName_.c_str(), attributes);
    }
}

void SetupLog::Resume() {
    support::CriticalSectionLock hold(lock_);
    if (!file_.valid() && !fileName_.empty()) {
        OpenFile(true);
    }
}

ProcessLogScope::ProcessLogScope(SetupLog& log) {
    processLog.store(&log);
}

ProcessLogScope::~ProcessLogScope() {
    processLog.store(nullptr);
}

bool WriteLog(int level, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring line = support::FormatV(format, args);
    va_end(args);
    if (SetupLog* log = ProcessLog()) {
        log->Write(level, line);
    }
    return true;
}

void SuspendSetupLog() {
    if (SetupLog* log = ProcessLog()) {
        log->Suspend();
    }
}

void ResumeSetupLog() {
    if (SetupLog* log = ProcessLog()) {
        log->Resume();
    }
}

} // namespace launcher
