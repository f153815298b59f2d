/*
 * Implements the page base: each page is a custom child window whose class is registered on its
 * first Create, with the page object passed as the creation parameter and kept in GWLP_USERDATA so
 * that PageProc can route messages to HandleMessage. Creation runs OnCreate, which builds the
 * controls and hides the page; after that the wizard drives the page through Activate and
 * Deactivate. Control colouring is answered here for every page, and other messages go to
 * OnPageMessage, then DefWindowProcW. Two free helpers resize a control to its wrapped text and
 * shift a control within its parent.
 */
#include "wizard/wizard_page.h"

#include <vector>

#include "launcher/log_policy.h"
#include "support/win_handle.h"
#include "wizard/wizard_dialog.h"
#include "wizard/wizard_ids.h"

namespace wizard {
namespace {

constexpr wchar_t kPageClassName[] = L"TarsynWizardPage";

// Registers the page window class once per process; the class brush paints
// every page white.
bool RegisterPageClass(WNDPROC procedure) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // Returning true for an existing class lets the second and later pages reuse the class instead
    // of failing registration; `procedure` is then ignored, and Create always passes PageProc
    // anyway.
    if (::GetClassInfoExW(instance, kPageClassName, &existing)) {
        return true;
    }
    WNDCLASSEXW pageClass{};
    pageClass.cbSize = sizeof pageClass;
    pageClass.lpfnWndProc = procedure;
    pageClass.hInstance = instance;
    pageClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    pageClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    pageClass.lpszClassName = kPageClassName;
    return ::RegisterClassExW(&pageClass) != 0;
}

} // namespace

WizardPageBase::WizardPageBase(CWizardDialog& wizard, std::wstring name)
    : wizard_(wizard), name_(std::move(name)), languages_(wizard.Languages()) {}

// Clearing the user data first sends the messages of DestroyWindow to DefWindowProcW rather than
// into an object that is already being destroyed.
WizardPageBase::~WizardPageBase() {
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

bool WizardPageBase::Create(HWND parent, const RECT& rect, int id) {
    if (!RegisterPageClass(&WizardPageBase::PageProc)) {
        return false;
    }
    // `this` travels as lpCreateParams for PageProc to pick up; without WS_VISIBLE the page starts
    // hidden.
    const HWND created = ::CreateWindowExW(
        WS_EX_CONTROLPARENT, kPageClassName, name_.c_str(), WS_CHILD, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), this);
    return created != nullptr;
}

void WizardPageBase::Activate() {
    LogDetail(L"Activating dialog " + name_);
    UpdateTexts();
    ::ShowWindow(wizard_.Control(IDC_WIZARD_LANGUAGE), SW_HIDE);
    ::EnableWindow(wizard_.Control(IDC_WIZARD_BACK), TRUE);
    ::EnableWindow(wizard_.Control(IDOK), TRUE);
    ::EnableWindow(wizard_.Control(IDCANCEL), TRUE);
    OnShow();
    // Without full UI every page that keeps this Activate advances as soon as it is shown, so the
    // wizard runs through such pages unattended.
    if (!wizard_.IsFullUi()) {
        wizard_.GoNext();
    }
}

void WizardPageBase::Deactivate() {
    LogDetail(L"Deactivating dialog " + name_);
    if (window_ != nullptr) {
        ::ShowWindow(window_, SW_HIDE);
    }
}

bool WizardPageBase::OnNext() {
    return true;
}

bool WizardPageBase::QueryCancel() {
    wizard_.RecordOutcome(1602);
    return true;
}

void WizardPageBase::OnBack() {}

void WizardPageBase::OnShow() {}

bool WizardPageBase::OnPageMessage(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

void WizardPageBase::ShowPage() {
    if (window_ != nullptr) {
        ::ShowWindow(window_, SW_SHOW);
    }
}

void WizardPageBase::LogDetail(const std::wstring& text) const {
    wizard_.App().WriteLog(launcher::kLogDetail, L"KOV (c): " + text + L"\r\n");
}

LRESULT CALLBACK WizardPageBase::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE brings the creation parameters, so the pointer and window_ are stored here
    // before WM_CREATE arrives; any message that comes earlier finds no page and goes to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* page = static_cast<WizardPageBase*>(create->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(page));
        page->window_ = window;
    }
    auto* page = reinterpret_cast<WizardPageBase*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (page == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    // WM_NCDESTROY is the window's last message; clearing window_ keeps the destructor from
    // destroying the window a second time.
    if (message == WM_NCDESTROY) {
        page->window_ = nullptr;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return page->HandleMessage(message, wParam, lParam);
}

LRESULT WizardPageBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(message, wParam, lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
        return OnControlColour(reinterpret_cast<HDC>(wParam));
    default:
        break;
    }
    LRESULT result = 0;
    if (OnPageMessage(message, wParam, lParam, result)) {
        return result;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT WizardPageBase::OnCreate(UINT message, WPARAM wParam, LPARAM lParam) {
    // A -1 from the default handling aborts the creation; passing it on makes CreateWindowExW in
    // Create return null.
    if (::DefWindowProcW(window_, message, wParam, lParam) == -1) {
        return -1;
    }
    RECT own{};
    ::GetWindowRect(window_, &own);
    // Only the size of the screen rectangle is used, so its screen coordinates do not matter; the
    // controls exist before CreateWindowExW returns.
    CreateControls(window_, own.right - own.left, own.bottom - own.top);
    Deactivate();
    return 0;
}

LRESULT WizardPageBase::OnControlColour(HDC dc) {
    // Every control of every page sits on the white page.
    ::SetBkColor(dc, RGB(255, 255, 255));
    // The wizard keeps ownership of the brush it returns, so it is not deleted here.
    HBRUSH brush = wizard_.WhiteBrush();
    if (brush == nullptr) {
        // Controls created before the wizard made its brush.
        brush = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }
    return reinterpret_cast<LRESULT>(brush);
}

int FitTextHeight(HWND control) {
    if (control == nullptr) {
        return 0;
    }
    RECT client{};
    ::GetClientRect(control, &client);
    const int length = ::GetWindowTextLengthW(control);
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, text.data(), length + 1);

    // The rectangle is the client width with zero height; DT_CALCRECT only measures and sets
    // bottom to the wrapped text's height. For example, with a 200 x 26 client and text wrapping
    // to three lines of 13 px, bottom becomes 39, change is +13, and the control is resized to 200
    // x 39.
    RECT needed{0, 0, client.right, 0};
    {
        const support::WindowDc dc(control);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
        // The text is measured in the control's own font; when WM_GETFONT returns null, the DC
        // keeps its default font and nothing needs restoring.
        const HGDIOBJ previous = font != nullptr ? ::SelectObject(dc.get(), font) : nullptr;
        ::DrawTextW(dc.get(), text.data(), length, &needed, DT_CALCRECT | DT_WORDBREAK);
        if (previous != nullptr) {
            ::SelectObject(dc.get(), previous);
        }
    }

    const int change = needed.bottom - client.bottom;
    if (change != 0) {
        ::SetWindowPos(control, nullptr, 0, 0, client.right, needed.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return change;
}

void MoveControlBy(HWND control, int dx, int dy) {
    if (control == nullptr) {
        return;
    }
    RECT rect{};
    ::GetWindowRect(control, &rect);
    // GetWindowRect gives screen coordinates, while SetWindowPos places a child in its parent's
    // client coordinates, so the top-left corner is mapped into the parent first.
    POINT topLeft{rect.left, rect.top};
    ::MapWindowPoints(nullptr, ::GetParent(control), &topLeft, 1);
    ::SetWindowPos(control, nullptr, topLeft.x + dx, topLeft.y + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace wizard
