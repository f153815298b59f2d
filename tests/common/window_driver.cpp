// Driving windows from outside, as a user would (see window_driver.h).
#include "tests/common/window_driver.h"

#include <thread>

#include "tests/common/window_capture.h"
#include "wizard/subpackages_page.h"
#include "wizard/unpack_page.h"
#include "wizard/wizard_ids.h"

namespace testsupport {

using namespace std::chrono_literals;

// The condition is tested before the deadline, so a zero `limit` still calls it once and a true
// answer at the deadline still counts. The wait can run past `limit` by up to one `interval`.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval) {
    // steady_clock does not move when the system time is changed, so such a change cannot stretch
    // or cut the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

// ---------------------------------------------------- finding windows

namespace {

// A window passes only if it meets every field of the filter that is set. A field left at zero or
// null is not tested, and `visibleOnly` false does not test visibility.
bool Passes(HWND window, const WindowFilter& filter) {
    if (filter.visibleOnly && !::IsWindowVisible(window)) {
        return false;
    }
    DWORD processId = 0;
    // One call gives both ids: the thread id as the return value and the process id through the
    // out parameter.
    const DWORD threadId = ::GetWindowThreadProcessId(window, &processId);
    if ((filter.processId != 0 && processId != filter.processId) ||
        (filter.threadId != 0 && threadId != filter.threadId)) {
        return false;
    }
    // This is an exact, case-sensitive comparison of the whole class name.
    if (filter.className != nullptr && ClassOf(window) != filter.className) {
        return false;
    }
    if (filter.childId != 0 && ::GetDlgItem(window, filter.childId) == nullptr) {
        return false;
    }
    // The last test is the result itself: with no excluded id set, every window that reached this
    // point passes.
    return filter.withoutChildId == 0 || ::GetDlgItem(window, filter.withoutChildId) == nullptr;
}

// The filter goes in and the matches come out through the LPARAM of the enumeration callback.
struct Search {
    const WindowFilter* filter;
    std::vector<HWND> found;
};

// Returning TRUE never stops the enumeration early, so every window is examined and matches keep
// the enumeration order.
BOOL CALLBACK CollectPassing(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    if (Passes(window, *search.filter)) {
        search.found.push_back(window);
    }
    return TRUE;
}

} // namespace

std::vector<HWND> FindTopLevelWindows(const WindowFilter& filter) {
    Search search{&filter, {}};
    // Top-level windows of one thread are the same whichever way they are
    // enumerated; EnumThreadWindows only saves looking at the others.
    if (filter.threadId != 0) {
        ::EnumThreadWindows(filter.threadId, &CollectPassing, reinterpret_cast<LPARAM>(&search));
    } else {
        ::EnumWindows(&CollectPassing, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

HWND FindTopLevelWindow(const WindowFilter& filter) {
    const std::vector<HWND> found = FindTopLevelWindows(filter);
    // When several windows pass, the first in Z-order, which is the topmost, is chosen.
    return found.empty() ? nullptr : found.front();
}

HWND WaitForWindow(const WindowFilter& filter, std::chrono::milliseconds timeout) {
    // The lambda stores each lookup in `found`, polling every 50 ms. After the wait it holds the
    // last answer: the window, or null once `timeout` has passed.
    HWND found = nullptr;
    (void)WaitUntil([&] { return (found = FindTopLevelWindow(filter)) != nullptr; }, timeout, 50ms);
    return found;
}

// --------------------------------------------------------------- reading

std::wstring WindowText(HWND window) {
    // A null window answers empty before any system call is made.
    if (window == nullptr) {
        return L"";
    }
    // GetWindowTextW reads another process's window text without a message,
    // so a busy owner thread cannot block the reader.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    // The buffer is one longer than the text because GetWindowTextW counts the terminating null in
    // its size. Resizing to the copied count drops that null and any shortfall if the text shrank
    // between the calls. For "OK" the length is 2, the buffer 3, the copied count 2 and the result
    // size 2.
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ControlText(HWND dialog, int id) {
    return WindowText(::GetDlgItem(dialog, id));
}

bool IsControlEnabled(HWND dialog, int id) {
    const HWND control = ::GetDlgItem(dialog, id);
    // A missing control answers false rather than passing a null handle to IsWindowEnabled.
    return control != nullptr && ::IsWindowEnabled(control) != FALSE;
}

bool IsControlVisible(HWND dialog, int id) {
    const HWND control = ::GetDlgItem(dialog, id);
    return control != nullptr && ::IsWindowVisible(control) != FALSE;
}

std::wstring ClassOf(HWND window) {
    // The buffer holds 256 characters, so longer names are cut. It starts zeroed, so a failed call
    // yields an empty name.
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> children;
    // GW_CHILD gives the top child and GW_HWNDNEXT walks down the Z-order, so only direct children
    // are listed, never grandchildren.
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// --------------------------------------------------------------- acting

void PressButton(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Unlike PressButton, this blocks until the button's thread has handled the click.
void ClickButton(HWND dialog, int id) {
    ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

std::vector<std::wstring> ComboItems(HWND dialog, int id) {
    const HWND combo = ::GetDlgItem(dialog, id);
    std::vector<std::wstring> items;
    // A missing combo gives a count of zero and so an empty list. CB_ERR is negative, so a failed
    // count also runs no loop.
    const LRESULT count = combo ? ::SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT index = 0; index < count; ++index) {
        const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
        // If an item vanishes between calls, because the list changed, the items collected so far
        // are returned.
        if (length == CB_ERR) {
            break;
        }
        // The extra character is room for the terminating null that CB_GETLBTEXT writes. Resizing
        // to `copied` then drops it.
        std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
        const LRESULT copied =
            ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
        item.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
        items.push_back(item);
    }
    return items;
}

bool SelectComboItem(HWND dialog, int id, const std::wstring& text) {
    const std::vector<std::wstring> items = ComboItems(dialog, id);
    for (std::size_t index = 0; index < items.size(); ++index) {
        // If several items have equal text, the first one in list order is selected.
        if (items[index] == text) {
            const HWND combo = ::GetDlgItem(dialog, id);
            // CB_SETCURSEL does not notify; a user's pick does, with the
            // selection already changed.
            ::SendMessageW(combo, CB_SETCURSEL, index, 0);
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo));
            return true;
        }
    }
    return false;
}

bool WaitForControlText(HWND dialog, int id, const std::wstring& text,
                        std::chrono::milliseconds timeout) {
    // The default 10 ms interval is used, and the text is read again on each poll.
    return WaitUntil([&] { return ControlText(dialog, id) == text; }, timeout);
}

// ------------------------------------------------------------ screenshots

bool SaveScreenshot(HWND window, const std::wstring& path, std::chrono::milliseconds settle) {
    // Without a window manager nothing repaints a window uncovered by
    // another one; ask for it, and give the owner's thread time to paint.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // The sleep runs on the caller's thread, so the window's own thread is free to paint during
    // it.
    std::this_thread::sleep_for(settle);
    return SaveWindowBitmap(window, path);
}

// ------------------------------------------------------------ a process

StartedProcess::~StartedProcess() {
    // Only a process that still runs is ended. Whether the process exists at all is also checked
    // by Running.
    if (Running()) {
        Terminate();
    }
}

bool StartedProcess::Start(const std::wstring& exe, const std::wstring& arguments,
                           std::string* error) {
    // The program name is quoted so that a path with spaces stays one argument. For `C:\a
    // b\setup.exe` with `/qn` this gives `"C:\a b\setup.exe" /qn`. A non-const string is needed
    // because CreateProcessW may write to the command line.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // With null environment and folder arguments, the child inherits the caller's environment and
    // current folder. No handles are inherited.
    if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info)) {
        if (error != nullptr) {
            *error = "CreateProcess failed with error " + std::to_string(::GetLastError());
        }
        return false;
    }
    ::CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    id_ = info.dwProcessId;
    return true;
}

bool StartedProcess::Running() const {
    // A zero-timeout wait answers WAIT_TIMEOUT only while the process runs. A never-started object
    // answers false without waiting.
    return process_.valid() && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> StartedProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // Any wait result other than signalled, whether a timeout or a failure, answers nullopt.
    if (!process_.valid() ||
        ::WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) !=
            WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return code;
}

void StartedProcess::Terminate(UINT code) {
    // After terminating, this waits up to 10 s so the process and its windows are gone before the
    // caller continues.
    if (process_.valid()) {
        ::TerminateProcess(process_.get(), code);
        ::WaitForSingleObject(process_.get(), 10000);
    }
}

// ------------------------------------------- the launcher's wizard window

const wchar_t* WizardPageName(WizardPage page) {
    // Other leaves the switch to the shared "other" return, which also covers values outside the
    // enumeration.
    switch (page) {
    case WizardPage::None:
        return L"none";
    case WizardPage::Welcome:
        return L"welcome";
    case WizardPage::SubPackages:
        return L"subpackages";
    case WizardPage::Unpack:
        return L"unpack";
    case WizardPage::Install:
        return L"install";
    case WizardPage::Finish:
        return L"finish";
    case WizardPage::Other:
        break;
    }
    return L"other";
}

HWND FindWizardWindow(DWORD processId) {
    WindowFilter filter;
    filter.processId = processId;
    filter.className = kDialogClass;
    filter.childId = IDC_WIZARD_PAGE_AREA;
    // The search includes hidden windows because the wizard stays hidden while Windows Installer
    // runs, and ObserveWizard must still find it.
    filter.visibleOnly = false;
    return FindTopLevelWindow(filter);
}

namespace {

// The page windows in the order the wizard created them, which is page-list
// order: child windows join their siblings at the bottom of the Z-order,
// and the wizard never reorders its pages.
std::vector<HWND> PageWindows(HWND wizard) {
    std::vector<HWND> pages;
    // Only children with the page id count. Any other child of the page area is skipped.
    for (const HWND child : ChildWindows(::GetDlgItem(wizard, IDC_WIZARD_PAGE_AREA))) {
        if (::GetDlgCtrlID(child) == IDC_WIZARD_PAGE) {
            pages.push_back(child);
        }
    }
    return pages;
}

WizardPage KindOf(HWND page, const std::vector<HWND>& pages) {
    // Position decides first: the first and last page windows are Welcome and Finish whatever they
    // contain. Only middle pages are told apart by a marker control, with the progress bar tested
    // before the check box. `pages` is never empty here because `page` came from it.
    if (page == pages.front()) {
        return WizardPage::Welcome;
    }
    if (page == pages.back()) {
        return WizardPage::Finish;
    }
    if (::GetDlgItem(page, wizard::kUnpackProgressBar) != nullptr) {
        return WizardPage::Unpack;
    }
    if (::GetDlgItem(page, wizard::kFirstSubPackageCheckBox) != nullptr) {
        return WizardPage::SubPackages;
    }
    return WizardPage::Other;
}

} // namespace

WizardView ObserveWizard(DWORD processId) {
    WizardView view;
    view.wizard = FindWizardWindow(processId);
    if (view.wizard == nullptr) {
        return view;
    }
    // A hidden wizard reads as Install without its pages being examined.
    if (!::IsWindowVisible(view.wizard)) {
        view.kind = WizardPage::Install;
        return view;
    }
    // The kind stays Other, with a null page, when no page window is visible.
    view.kind = WizardPage::Other;
    const std::vector<HWND> pages = PageWindows(view.wizard);
    for (const HWND page : pages) {
        // The first visible page in creation order is taken.
        if (::IsWindowVisible(page)) {
            view.page = page;
            view.kind = KindOf(page, pages);
            break;
        }
    }
    return view;
}

bool WaitForWizardPage(DWORD processId, WizardPage page, std::chrono::milliseconds timeout) {
    // Each poll looks up the wizard window again, so a wizard that appears later is still seen.
    // Polling runs every 10 ms.
    return WaitUntil([&] { return ObserveWizard(processId).kind == page; }, timeout);
}

} // namespace testsupport
