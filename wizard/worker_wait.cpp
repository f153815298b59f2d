#include "wizard/worker_wait.h"

#include <process.h>

#include "launcher/log_policy.h"
#include "launcher/setup_error.h"
#include "wizard/wizard_dialog.h"

namespace wizard {
namespace {

constexpr DWORD kDrainMilliseconds = 999;
constexpr DWORD kDrainPauseMilliseconds = 50;

void LogDetail(WizardContext& app, const wchar_t* text) {
    app.WriteLog(launcher::kLogDetail, std::wstring(L"KOV (c): ") + text + L"\r\n");
}

bool MessageWaiting(MSG& message) {
    return ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

void RemoveMessage(const MSG& waiting) {
    MSG removed{};
    ::PeekMessageW(&removed, waiting.hwnd, waiting.message, waiting.message, PM_REMOVE);
}

// Dispatches what is queued without waiting for more. False when the quit
// message came (it is consumed; EndOnQuit passes it on).
bool PumpWaitingMessages(WizardContext& app) {
    MSG message{};
    while (MessageWaiting(message)) {
        if (!app.PumpMessage()) {
            return false;
        }
    }
    return true;
}

// The quit message ends the wizard, and with it the page that owns the
// worker: stop the worker, wait for it, and pass the quit on.
WorkerWaitEnd EndOnQuit(WizardContext& app, WorkerThread& worker, std::atomic<bool>& cancel) {
    LogDetail(app, L"Received 'quit' message");
    cancel = true;
    if (worker.IsRunning()) {
        worker.Join();
        LogDetail(app, L"Worker-thread stopped");
    }
    worker.Close();
    if (app.Error().code == launcher::kCodeSuccess) {
        // The run was cut short: it must not end as a success.
        app.SetError(launcher::FailureRecord(launcher::kCodeUserCancelled));
    }
    ::PostQuitMessage(0);
    return WorkerWaitEnd::Quit;
}

} // namespace

// What the new thread needs; owned by the thread from its start.
struct WorkerThread::Launch {
    WizardContext* app;
    Body body;
};

WorkerThread::~WorkerThread() {
    Join();
}

bool WorkerThread::Start(WizardContext& app, Body body, const std::wstring& logName) {
    auto launch = std::make_unique<Launch>(Launch{&app, std::move(body)});
    unsigned threadId = 0;
    const auto handle = reinterpret_cast<HANDLE>(::_beginthreadex(
        nullptr, 0, reinterpret_cast<unsigned(__stdcall*)(void*)>(&WorkerThread::ThreadMain),
        launch.get(), CREATE_SUSPENDED, &threadId));
    if (handle == nullptr) {
        return false;
    }
    handle_.reset(handle);
    (void)launch.release(); // the thread owns it now
    ::ResumeThread(handle);
    app.WriteLog(launcher::kLogDetail, L"KOV (c): " + logName + L"\r\n");
    return true;
}

DWORD WINAPI WorkerThread::ThreadMain(void* parameter) {
    const std::unique_ptr<Launch> launch(static_cast<Launch*>(parameter));
    const std::uint32_t code = launch->body();
    launch->app->SetSetupResult(code);
    return launcher::ThreadExitCodeFor(code);
}

bool WorkerThread::IsRunning() const {
    return handle_ && ::WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT;
}

void WorkerThread::Close() {
    handle_.reset();
}

void WorkerThread::Join() {
    const HANDLE handle = handle_.get();
    if (handle == nullptr) {
        return;
    }
    for (;;) {
        const DWORD waited =
            ::MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
        if (waited != WAIT_OBJECT_0 + 1) {
            break; // ended, or the wait itself failed
        }
        // Peeking delivers the sent messages; nothing is removed.
        MSG message{};
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    handle_.reset();
}

WorkerWaitEnd RunWorkerWaitLoop(WizardContext& app, WorkerThread& worker, std::atomic<bool>& cancel,
                                const WorkerWaitOptions& options) {
    MSG message{};
    for (;;) {
        while (MessageWaiting(message)) {
            if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
                // Escape stops the worker; the key itself is used up here, or
                // the loop would look at it for ever.
                cancel = true;
                RemoveMessage(message);
            } else if (options.takeMessage && options.takeMessage(message)) {
                RemoveMessage(message);
            } else if (!app.PumpMessage()) {
                return EndOnQuit(app, worker, cancel);
            }
        }
        if (worker.Handle() == nullptr ||
            ::WaitForSingleObject(worker.Handle(), options.waitMilliseconds) != WAIT_TIMEOUT) {
            break;
        }
    }
    LogDetail(app, L"Worker-thread stopped");

    // The worker's last posted messages (the final progress) still arrive;
    // a visible wizard then stays for a moment so that the user sees them.
    if (!PumpWaitingMessages(app)) {
        return EndOnQuit(app, worker, cancel);
    }
    if (options.lingerAfterEnd) {
        LogDetail(app, L"Showing the finished progress");
        const DWORD stopped = ::GetTickCount();
        while (::GetTickCount() - stopped <= kDrainMilliseconds) {
            ::Sleep(kDrainPauseMilliseconds);
            if (!PumpWaitingMessages(app)) {
                return EndOnQuit(app, worker, cancel);
            }
        }
    }
    worker.Close();

    if (cancel) {
        app.SetError(launcher::FailureRecord(launcher::kCodeUserCancelled));
    }
    return WorkerWaitEnd::Finished;
}

bool WorkerQueryCancel(CWizardDialog& wizard, WorkerThread& worker, std::atomic<bool>& cancel) {
    if (!worker.IsRunning()) {
        wizard.RecordOutcome(1602);
        return true;
    }
    if (cancel) {
        return false;
    }
    cancel = true;
    // Blocks the UI thread until the worker ends, but still answers what
    // other threads send to its windows (a progress bar's range, say), which
    // the worker may be waiting for.
    worker.Join();
    wizard.App().WriteLog(launcher::kLogDetail, L"KOV (c): Worker-thread stopped\r\n");
    return false;
}

} // namespace wizard
