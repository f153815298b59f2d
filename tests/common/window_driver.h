// Driving windows from outside, as a user would: find a program's windows,
// read their texts and states, press buttons, pick combo-box items, wait
// for changes, and save screenshots. Used by the window tests (on a second
// thread of the process that owns the windows) and by the end-to-end tests
// and the wizard walker (from another process). Windows build only.
//
// Conventions:
// - Nothing here throws, fails or skips a test. Lookups answer null / empty
//   / false when a window is missing; waits answer false (or null) after
//   their time limit.
// - Reading never sends a message to the window's thread, so it works while
//   that thread is busy (for example inside a Windows Installer call).
//   Acting posts or sends messages as noted per function.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/win_handle.h"

namespace testsupport {

// ------------------------------------------------------------- waiting

// Calls `condition` every `interval` until it answers true (then true) or
// `limit` has passed (then false). It is called at least once.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit,
                             std::chrono::milliseconds interval = std::chrono::milliseconds(10));

// ---------------------------------------------------- finding windows

// The window class of dialog boxes and message boxes.
inline constexpr const wchar_t* kDialogClass = L"#32770";

// Which top-level windows a search accepts; every field left at its
// default accepts all.
struct WindowFilter {
    DWORD processId = 0;                // windows of this process only
    DWORD threadId = 0;                 // windows of this thread only
    const wchar_t* className = nullptr; // exact class name, e.g. kDialogClass
    int childId = 0;                    // only windows with a child of this control id
    int withoutChildId = 0;             // only windows without a child of this id
    bool visibleOnly = true;
};

// Top-level windows that pass `filter`, in Z-order (topmost first).
[[nodiscard]] std::vector<HWND> FindTopLevelWindows(const WindowFilter& filter);
// The first of them; null when there is none.
[[nodiscard]] HWND FindTopLevelWindow(const WindowFilter& filter);
// Waits for FindTopLevelWindow to answer a window; null after `timeout`.
[[nodiscard]] HWND WaitForWindow(const WindowFilter& filter, std::chrono::milliseconds timeout);

// --------------------------------------------------------------- reading

// The window's text as the system keeps it (the caption of a window, the
// text of a static, button or edit control). Empty for a null window.
[[nodiscard]] std::wstring WindowText(HWND window);
// WindowText of the child control `id` of `dialog`.
[[nodiscard]] std::wstring ControlText(HWND dialog, int id);
// False also when the control does not exist.
[[nodiscard]] bool IsControlEnabled(HWND dialog, int id);
[[nodiscard]] bool IsControlVisible(HWND dialog, int id);
// The window's class name ("Button", "Static", "#32770", ...).
[[nodiscard]] std::wstring ClassOf(HWND window);
// Direct children of `parent`, in Z-order (for controls: creation order).
[[nodiscard]] std::vector<HWND> ChildWindows(HWND parent);

// --------------------------------------------------------------- acting

// Posts the click notification a button sends its dialog (WM_COMMAND with
// BN_CLICKED), as the wizard and message boxes handle the Enter key and a
// mouse click. Returns at once; the dialog acts on it later.
void PressButton(HWND dialog, int id);
// Sends BM_CLICK to the button, which then checks itself (check boxes) and
// notifies its dialog. Returns once the button's thread has handled it.
void ClickButton(HWND dialog, int id);
// The items of combo box `id`, in list order (sends CB_GETCOUNT and
// CB_GETLBTEXT).
[[nodiscard]] std::vector<std::wstring> ComboItems(HWND dialog, int id);
// Selects the item whose text equals `text` and tells the dialog the way a
// user's choice does (WM_COMMAND with CBN_SELCHANGE, sent). False when no
// item has that text; nothing is sent then.
[[nodiscard]] bool SelectComboItem(HWND dialog, int id, const std::wstring& text);

// Waits until ControlText(dialog, id) equals `text`.
[[nodiscard]] bool WaitForControlText(HWND dialog, int id, const std::wstring& text,
                                      std::chrono::milliseconds timeout);

// ------------------------------------------------------------ screenshots

// Has the window repainted, gives it `settle` to finish, and saves its
// screen area as a 24-bit BMP file (SaveWindowBitmap). Pass the desktop
// window (GetDesktopWindow()) for the whole screen.
[[nodiscard]] bool
SaveScreenshot(HWND window, const std::wstring& path,
               std::chrono::milliseconds settle = std::chrono::milliseconds(400));

// ------------------------------------------------------------ a process

// A program started for a test, and ended when the owner goes if it still
// runs, so that a failed test leaves no window behind.
class StartedProcess {
public:
    StartedProcess() = default;
    ~StartedProcess();
    StartedProcess(StartedProcess&&) = default;
    StartedProcess& operator=(StartedProcess&&) = default;

    // Starts `exe` with `arguments` (the command line after the program
    // name). False when the process cannot be created; `error` then holds
    // the reason.
    [[nodiscard]] bool Start(const std::wstring& exe, const std::wstring& arguments,
                             std::string* error = nullptr);
    [[nodiscard]] DWORD Id() const { return id_; }
    [[nodiscard]] bool Running() const;
    // The exit code once the process has ended within `timeout`; nullopt
    // when it still runs (or was never started).
    [[nodiscard]] std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout);
    // Ends a running process with exit code `code` and waits for it.
    void Terminate(UINT code = 1);

private:
    support::UniqueObject process_;
    DWORD id_ = 0;
};

// ------------------------------------------- the launcher's wizard window

// The wizard's pages as seen from outside: which one shows is told by the
// page window (control id IDC_WIZARD_PAGE below the page area) that is
// visible, its place among the pages and its controls.
enum class WizardPage {
    None,        // no wizard window (yet, or any more)
    Welcome,     // the first page window
    SubPackages, // the page with the sub-package check boxes
    Unpack,      // the page with the extraction progress bar
    Install,     // the wizard window is hidden: Windows Installer runs
    Finish,      // the last page window
    Other,       // another page, or none shown for the moment
};

// "welcome", "subpackages", "unpack", "install", "finish"; "none", "other".
[[nodiscard]] const wchar_t* WizardPageName(WizardPage page);

struct WizardView {
    HWND wizard = nullptr; // the wizard window, also while hidden
    HWND page = nullptr;   // the visible page window; null when none shows
    WizardPage kind = WizardPage::None;
};

// The wizard window of process `processId`: the top-level dialog with the
// page area (IDC_WIZARD_PAGE_AREA), visible or not; null when none.
[[nodiscard]] HWND FindWizardWindow(DWORD processId);
// What the wizard of `processId` shows right now. A hidden wizard reads as
// Install; the wizard is also hidden for a moment while it is created, and
// all the time in runs without full UI.
[[nodiscard]] WizardView ObserveWizard(DWORD processId);
// Waits until the visible wizard of `processId` shows `page`. Pages with
// the default activation have set their texts and buttons by then; the
// Unpack page sets its buttons just after it shows.
[[nodiscard]] bool WaitForWizardPage(DWORD processId, WizardPage page,
                                     std::chrono::milliseconds timeout);

} // namespace testsupport
