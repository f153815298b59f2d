// How a wizard page runs a worker thread while the wizard stays responsive:
// the worker is started suspended and then resumed; the page's Activate
// pumps the UI thread's messages until the worker ends (Escape sets the
// cancel flag, a page may take its own progress messages), handles the
// worker's last posted messages, keeps a visible wizard on screen for one more
// second so that the user sees the finished progress, and records a
// cancellation in the error record. Windows build only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/win_handle.h"
#include "wizard/wizard_context.h"

namespace wizard {

class CWizardDialog;

// One worker thread of a page. The body returns the worker's code (0 for
// success, 3 when it stopped because of the cancel flag, others as the
// page decides); the thread stores it with SetSetupResult and exits with
// 1603 for a failure, 0 otherwise. A body always returns: nothing ends the
// thread from under it, so the page that owns the object can rely on the
// join.
class WorkerThread {
public:
    using Body = std::function<std::uint32_t()>;

    WorkerThread() = default;
    // Joins the thread (see Join): the body uses its page, which must not
    // go away while it runs.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Creates the thread suspended (default priority and stack size),
    // resumes it and logs "KOV (c): <logName>\r\n". False when the thread
    // cannot be created; nothing runs then.
    [[nodiscard]] bool Start(WizardContext& app, Body body, const std::wstring& logName);
    // The thread object exists and the thread has not ended.
    [[nodiscard]] bool IsRunning() const;
    // Null when no thread object exists.
    [[nodiscard]] HANDLE Handle() const { return handle_.get(); }
    // Destroys the thread object (the thread must have ended).
    void Close();
    // Waits until the thread has ended, answering meanwhile the messages
    // other threads send to the calling thread's windows (a worker blocked
    // in a synchronous send would otherwise never end); posted messages stay
    // queued. Then destroys the thread object. Nothing happens without one.
    void Join();

private:
    struct Launch;
    static DWORD WINAPI ThreadMain(void* parameter);

    support::UniqueObject handle_;
};

// How the wait loop ended.
enum class WorkerWaitEnd {
    Finished, // the worker ended and its thread object is destroyed
    Quit,     // the quit message arrived: the cancel flag was set, the worker
              // joined, the quit posted again (code 0); the page must return
              // from its Activate at once
};

struct WorkerWaitOptions {
    // How long one wait on the thread handle lasts while no message waits.
    DWORD waitMilliseconds = 100;
    // A page-specific message taken from the queue before the pump sees it
    // (progress). Return true when it was handled; it is then removed.
    std::function<bool(const MSG& message)> takeMessage;
    // After the worker ends, keep pumping for one second so that a user sees
    // the finished progress bar. Pages set it from the wizard's full-UI flag:
    // without full UI the wizard is hidden and nobody would see it.
    bool lingerAfterEnd = true;
};

// The wait loop of a page's Activate while `worker` runs. Escape key-downs
// set `cancel` and are removed from the queue. After the worker ends, the
// messages already queued are pumped; with `lingerAfterEnd` the queue is then
// pumped until more than 999 ms have passed (logged as "Showing the finished
// progress"). Then the thread object is destroyed and, when `cancel` is set,
// code 3 (detail 0, not reported) is stored in the error record. A quit
// message taken at any point sets `cancel` and joins the worker before the
// loop returns Quit, so that neither the page nor the clean-up at exit runs
// while the worker still writes; a run that was still a success then records
// code 3.
WorkerWaitEnd RunWorkerWaitLoop(WizardContext& app, WorkerThread& worker, std::atomic<bool>& cancel,
                                const WorkerWaitOptions& options);

// QueryCancel of a worker page. No worker running: records the user exit
// (installer result 1602) and agrees. Cancel flag already set: refuses.
// Otherwise sets the flag, waits until the worker ends (answering messages
// other threads send to the UI thread's windows meanwhile, so that a worker
// blocked in a synchronous send cannot hang the wait) and refuses: the
// page's wait loop then ends and records the cancellation.
[[nodiscard]] bool WorkerQueryCancel(CWizardDialog& wizard, WorkerThread& worker,
                                     std::atomic<bool>& cancel);

} // namespace wizard
