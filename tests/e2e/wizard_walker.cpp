// wizard_walker.exe <setup.exe> <screenshot folder> [setup arguments...]
//
// Runs setup.exe with the arguments and walks its wizard as a user who
// accepts every default: on each page it saves a screenshot
// "<NN>-<page>.bmp" into the folder (NN = 01, 02, ...; page = welcome,
// subpackages, unpack, install, finish, other), prints one line with the
// page, its title and the enabled buttons, and presses Next (on the last
// page: Finish). The Unpack and Install pages move on by themselves; while
// the Install page runs Windows Installer the wizard is hidden and the
// screenshot shows the whole screen. Dialog boxes of setup.exe that come up
// on the way (message boxes) are printed, captured and answered with their
// default button, as the Enter key would; Windows Installer's own dialogs
// are left to the package.
//
// Exit code: setup.exe's exit code. The walker's own failures (bad usage,
// setup.exe cannot be started, the wizard does not appear or a page does
// not change in time) end with kWalkerFailed and a message on standard
// error; a setup.exe still running then is terminated.
#include <windows.h>

#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/quote_argument.h"
#include "tests/common/window_driver.h"
#include "wizard/wizard_ids.h"

namespace {

using namespace std::chrono_literals;
using testsupport::WizardPage;

constexpr int kWalkerFailed = 100;
// Time for the launcher's checks before the wizard shows.
constexpr auto kAppearTimeout = 120s;
// Time for the next page after a button press or a dialog answered.
constexpr auto kStepTimeout = 60s;
// Time for the working pages: extraction, and Windows Installer.
constexpr auto kWorkTimeout = 600s;
constexpr auto kPollInterval = 20ms;

// ------------------------------------------------------------- output

// Text goes to a console as Unicode, and to a pipe or file as UTF-8.
void Write(DWORD stream, const std::wstring& text) {
    const HANDLE out = ::GetStdHandle(stream);
    DWORD mode = 0;
    DWORD done = 0;
    if (::GetConsoleMode(out, &mode)) {
        ::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
        return;
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

void PrintLine(const std::wstring& line) {
    Write(STD_OUTPUT_HANDLE, line + L"\r\n");
}

int Fail(const std::wstring& message) {
    Write(STD_ERROR_HANDLE, L"wizard_walker: " + message + L"\r\n");
    return kWalkerFailed;
}

// --------------------------------------------------------- command line

std::wstring JoinArguments(int argc, wchar_t** argv, int first) {
    std::wstring joined;
    for (int i = first; i < argc; ++i) {
        joined += (joined.empty() ? L"" : L" ") + testsupport::QuoteArgument(argv[i]);
    }
    return joined;
}

// ----------------------------------------------------------- one page

std::wstring TwoDigits(int number) {
    return (number < 10 ? L"0" : L"") + std::to_wstring(number);
}

std::wstring Trimmed(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n') {
            c = L' ';
        }
    }
    const auto first = text.find_first_not_of(L' ');
    const auto last = text.find_last_not_of(L' ');
    return first == std::wstring::npos ? L"" : text.substr(first, last - first + 1);
}

// The page's title: the first static control with text, in creation order.
std::wstring PageTitle(HWND page) {
    for (const HWND child : testsupport::ChildWindows(page)) {
        if (testsupport::ClassOf(child) == L"Static") {
            if (std::wstring text = Trimmed(testsupport::WindowText(child)); !text.empty()) {
                return text;
            }
        }
    }
    return L"";
}

// The captions of the other visible windows of setup.exe (Windows
// Installer's own dialogs while the wizard is hidden).
std::wstring OtherWindowTitles(DWORD processId, HWND wizard) {
    testsupport::WindowFilter filter;
    filter.processId = processId;
    std::wstring titles;
    for (const HWND window : testsupport::FindTopLevelWindows(filter)) {
        if (std::wstring title = Trimmed(testsupport::WindowText(window));
            window != wizard && !title.empty()) {
            titles += (titles.empty() ? L"" : L"; ") + title;
        }
    }
    return titles;
}

std::wstring EnabledButtons(HWND wizard) {
    struct Button {
        int id;
        const wchar_t* role;
    };
    static constexpr Button kButtons[] = {
        {IDC_WIZARD_BACK, L"Back"}, {IDOK, L"Next"}, {IDCANCEL, L"Cancel"}};
    std::wstring list;
    for (const Button& button : kButtons) {
        if (testsupport::IsControlEnabled(wizard, button.id) &&
            testsupport::IsControlVisible(wizard, button.id)) {
            list += (list.empty() ? L"" : L", ") + std::wstring(button.role) + L" \"" +
                    testsupport::ControlText(wizard, button.id) + L"\"";
        }
    }
    return list.empty() ? L"none" : list;
}

// Captures and describes the page the wizard has just shown.
void RecordPage(int number, const testsupport::WizardView& view, DWORD processId,
                const std::wstring& folder) {
    const std::wstring name = testsupport::WizardPageName(view.kind);
    const bool hidden = view.kind == WizardPage::Install;
    const std::wstring file = folder + L"\\" + TwoDigits(number) + L"-" + name + L".bmp";
    const HWND shown = hidden ? ::GetDesktopWindow() : view.wizard;
    const bool saved = testsupport::SaveScreenshot(shown, file);
    std::wstring line = TwoDigits(number) + L" " + name + L" | ";
    if (hidden) {
        const std::wstring others = OtherWindowTitles(processId, view.wizard);
        line += L"(wizard hidden" + (others.empty() ? L"" : L"; shown: " + others) +
                L") | buttons: none";
    } else {
        line += PageTitle(view.page) + L" | buttons: " + EnabledButtons(view.wizard);
    }
    PrintLine(line + (saved ? L"" : L" | screenshot failed"));
}

// ----------------------------------------------------- other dialogs

// Describes, captures and answers one dialog box of setup.exe other than
// the wizard; false when there is none.
bool AnswerDialog(int& number, DWORD processId, const std::wstring& folder,
                  std::set<HWND>& answered) {
    testsupport::WindowFilter filter;
    filter.processId = processId;
    filter.className = testsupport::kDialogClass;
    filter.withoutChildId = IDC_WIZARD_PAGE_AREA;
    const HWND dialog = testsupport::FindTopLevelWindow(filter);
    if (dialog == nullptr || answered.count(dialog) != 0) {
        return false;
    }
    answered.insert(dialog);
    ++number;
    std::wstring text;
    for (const HWND child : testsupport::ChildWindows(dialog)) {
        if (testsupport::ClassOf(child) == L"Static") {
            if (std::wstring part = Trimmed(testsupport::WindowText(child)); !part.empty()) {
                text += (text.empty() ? L"" : L" ") + part;
            }
        }
    }
    const bool saved =
        testsupport::SaveScreenshot(dialog, folder + L"\\" + TwoDigits(number) + L"-dialog.bmp");
    PrintLine(TwoDigits(number) + L" dialog | " + testsupport::WindowText(dialog) + L": " + text +
              (saved ? L"" : L" | screenshot failed"));
    // The default button is what Enter presses.
    DWORD_PTR answer = 0;
    int button = ::GetDlgItem(dialog, IDOK) ? IDOK : IDCANCEL;
    if (::SendMessageTimeoutW(dialog, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) &&
        HIWORD(answer) == DC_HASDEFID) {
        button = LOWORD(answer);
    }
    testsupport::PressButton(dialog, button);
    return true;
}

// -------------------------------------------------------------- the walk

bool IsShownPage(WizardPage kind) {
    return kind != WizardPage::None && kind != WizardPage::Install;
}

int Walk(testsupport::StartedProcess& setup, const std::wstring& folder) {
    const DWORD processId = setup.Id();
    std::set<HWND> answeredDialogs;
    int number = 0;
    bool wizardSeen = false;
    HWND lastPage = nullptr;
    WizardPage lastKind = WizardPage::None;
    auto deadline = std::chrono::steady_clock::now() + kAppearTimeout;
    while (true) {
        if (const auto code = setup.WaitForExit(0ms)) {
            if (!wizardSeen) {
                Fail(L"setup.exe ended with exit code " + std::to_wstring(*code) +
                     L" without showing the wizard");
                return *code != 0 ? static_cast<int>(*code) : kWalkerFailed;
            }
            return static_cast<int>(*code);
        }
        if (AnswerDialog(number, processId, folder, answeredDialogs)) {
            deadline = std::chrono::steady_clock::now() + kStepTimeout;
            continue;
        }
        const testsupport::WizardView view = testsupport::ObserveWizard(processId);
        const bool changed =
            wizardSeen ? (view.kind == WizardPage::Install ? lastKind != WizardPage::Install
                                                           : view.page && view.page != lastPage)
                       : IsShownPage(view.kind) && view.page != nullptr;
        if (changed) {
            wizardSeen = true;
            lastKind = view.kind;
            lastPage = view.page;
            RecordPage(++number, view, processId, folder);
            deadline = std::chrono::steady_clock::now() + kStepTimeout;
            if (view.kind == WizardPage::Unpack || view.kind == WizardPage::Install) {
                deadline = std::chrono::steady_clock::now() + kWorkTimeout;
            } else if (testsupport::WaitUntil(
                           [&] { return testsupport::IsControlEnabled(view.wizard, IDOK); },
                           // A server page may measure before it offers Next.
                           view.kind == WizardPage::Other ? kWorkTimeout : 2s)) {
                testsupport::PressButton(view.wizard, IDOK);
                if (view.kind == WizardPage::Finish) {
                    // The wizard hides as it ends: nothing more to observe.
                    const auto code = setup.WaitForExit(kStepTimeout);
                    return code ? static_cast<int>(*code)
                                : Fail(L"setup.exe did not end after Finish was pressed");
                }
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return Fail(wizardSeen
                            ? L"the page \"" + std::wstring(testsupport::WizardPageName(lastKind)) +
                                  L"\" did not change in time"
                            : L"the wizard did not appear in time");
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3) {
        return Fail(
            L"usage: wizard_walker.exe <setup.exe> <screenshot folder> [setup arguments...]");
    }
    const std::wstring folder = argv[2];
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return Fail(L"cannot create the screenshot folder " + folder);
    }
    testsupport::StartedProcess setup;
    std::string error;
    if (!setup.Start(argv[1], JoinArguments(argc, argv, 3), &error)) {
        return Fail(L"cannot start " + std::wstring(argv[1]) + L": " +
                    std::wstring(error.begin(), error.end()));
    }
    const int code = Walk(setup, folder);
    if (setup.Running()) {
        setup.Terminate(kWalkerFailed);
        return code;
    }
    PrintLine(L"setup.exe exit code " + std::to_wstring(code));
    return code;
}
