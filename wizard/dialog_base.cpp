/*
 * Shared dialog machinery. FindDialogTemplate finds a template through a chain of language
 * fall-backs. ModalDialog::RunTemplate runs it with DialogBoxIndirectParamW and passes the object
 * pointer, which DialogProc stores in DWLP_USER at WM_INITDIALOG so that later messages reach
 * Dispatch. CDialogBase's Dispatch splits messages four ways: initialisation (bitmap and fonts,
 * made once and kept until destruction), background erasing, commands, and the rest, which derived
 * dialogs take through OnMessage.
 */
#include "wizard/dialog_base.h"

#include "support/win_handle.h"
#include "wizard/wizard_ids.h"

namespace wizard {
namespace {

// The separator line has no id of its own.
constexpr int kSeparatorId = -1;

// Looks in one language only; null when the resource is absent or cannot be loaded. Locked
// resource memory lives as long as the module, so nothing is released.
const DLGTEMPLATE* LoadTemplate(HMODULE module, UINT id, LANGID language) {
    const HRSRC found = ::FindResourceExW(module, MAKEINTRESOURCEW(5) /* RT_DIALOG */,
                                          MAKEINTRESOURCEW(id), language);
    if (found == nullptr) {
        return nullptr;
    }
    const HGLOBAL loaded = ::LoadResource(module, found);
    return loaded == nullptr ? nullptr : static_cast<const DLGTEMPLATE*>(::LockResource(loaded));
}

UniqueFont CreateWizardFont(const FontSpec& spec, int pixelsPerInch) {
    LOGFONTW font{};
    // A negative height asks for the character height rather than the cell height. Example: 9
    // points at 96 pixels per inch gives MulDiv(9, 96, 72) = 12, so lfHeight is -12.
    font.lfHeight = -::MulDiv(spec.points, pixelsPerInch, 72);
    font.lfWeight = spec.weight;
    ::lstrcpynW(font.lfFaceName, spec.face, LF_FACESIZE);
    return UniqueFont(::CreateFontIndirectW(&font));
}

} // namespace

const DLGTEMPLATE* FindDialogTemplate(HMODULE module, UINT id, LANGID language) {
    // Japanese is stored under its neutral sublanguage; a language the
    // launcher has no layout for falls back to English.
    const LANGID candidates[] = {
        language,
        MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL),
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
    };
    // Example: a German (Switzerland) request tries German (Switzerland), then neutral German,
    // then English (United States).
    for (const LANGID candidate : candidates) {
        if (const DLGTEMPLATE* found = LoadTemplate(module, id, candidate)) {
            return found;
        }
    }
    // Last resort: without a language, FindResourceW takes whatever version the module holds. Its
    // argument order is name then type, the reverse of FindResourceExW.
    const HRSRC any = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
    const HGLOBAL loaded = any == nullptr ? nullptr : ::LoadResource(module, any);
    return loaded == nullptr ? nullptr : static_cast<const DLGTEMPLATE*>(::LockResource(loaded));
}

// Modal dialog ---------------------------------------------------------------

ModalDialog::~ModalDialog() = default;

INT_PTR ModalDialog::RunTemplate(HMODULE templateModule, UINT templateId, LANGID language,
                                 HWND parent) {
    const DLGTEMPLATE* dialogTemplate = FindDialogTemplate(templateModule, templateId, language);
    if (dialogTemplate == nullptr) {
        return -1;
    }
    // The process module's instance owns the controls even when the template comes from another
    // module; this pointer arrives as WM_INITDIALOG's lParam.
    return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialogTemplate, parent,
                                     &ModalDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

// The object rides in the dialog's user data from WM_INITDIALOG on, and the
// window is forgotten once WM_NCDESTROY has been handled.
INT_PTR CALLBACK ModalDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the object, so messages sent before it return FALSE.
    auto* self = reinterpret_cast<ModalDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<ModalDialog*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
    }
    if (self == nullptr) {
        return FALSE;
    }
    const INT_PTR result = self->Dispatch(message, wParam, lParam);
    // Cleared only after Dispatch, so the WM_NCDESTROY handler still sees its window.
    if (message == WM_NCDESTROY) {
        self->window_ = nullptr;
    }
    return result;
}

// Wizard dialog base -----------------------------------------------------------

CDialogBase::CDialogBase(WizardContext& app, bool drawBackground)
    : app_(app), drawBackground_(drawBackground) {}

CDialogBase::~CDialogBase() = default;

INT_PTR CDialogBase::RunModal(UINT templateId, HWND parent) {
    return RunTemplate(::GetModuleHandleW(nullptr), templateId,
                       static_cast<LANGID>(app_.Languages().SelectedLanguageId()), parent);
}

void CDialogBase::EndModal(INT_PTR result) {
    if (Window() != nullptr) {
        ::EndDialog(Window(), result);
    }
}

BOOL CDialogBase::OnInitDialog() {
    // A failed load leaves the bitmap null, and EraseBackground then paints only the dialog face.
    if (!background_) {
        background_.reset(static_cast<HBITMAP>(
            ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_WIZARD_BACKGROUND),
                         IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    }
    CreateFonts();
    return TRUE;
}

void CDialogBase::CreateFonts() {
    // Font sizes follow the vertical resolution of the dialog's device context.
    const int pixelsPerInch = ::GetDeviceCaps(support::WindowDc(Window()).get(), LOGPIXELSY);
    const std::pair<UniqueFont*, const FontSpec*> fonts[] = {
        {&headingFont_, &kHeadingFont}, {&smallBoldFont_, &kSmallBoldFont},
        {&bodyFont_, &kBodyFont},       {&smallFont_, &kSmallFont},
        {&tinyFont_, &kTinyFont},
    };
    for (const auto& [font, spec] : fonts) {
        // Only missing fonts are created, so handles already given out by the getters stay valid
        // if initialisation runs again.
        if (!*font) {
            *font = CreateWizardFont(*spec, pixelsPerInch);
        }
    }
}

bool CDialogBase::OnCommand(WORD, WORD, HWND) {
    return false;
}

INT_PTR CDialogBase::OnMessage(UINT, WPARAM, LPARAM, bool&) {
    return FALSE;
}

void CDialogBase::EraseBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(Window(), &client);
    // What the dialog's default erasing paints: the dialog face.
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_3DFACE));
    if (!drawBackground_ || !background_) {
        return;
    }
    // The separator is a static without an id, which carries -1; without one no artwork is drawn.
    const HWND separator = ::GetDlgItem(Window(), kSeparatorId);
    if (separator == nullptr) {
        return;
    }
    RECT line{};
    ::GetWindowRect(separator, &line);
    POINT top{line.left, line.top};
    ::ScreenToClient(Window(), &top);

    BITMAP info{};
    ::GetObjectW(background_.get(), sizeof info, &info);
    const support::UniqueMemoryDc memory(::CreateCompatibleDC(nullptr));
    // The whole bitmap is stretched to the client width and down to one pixel above the
    // separator's top edge; HALFTONE smooths the scaling, and the brush origin must be set after
    // choosing it.
    const HGDIOBJ previous = ::SelectObject(memory.get(), background_.get());
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchBlt(dc, 0, 0, client.right, top.y - 1, memory.get(), 0, 0, info.bmWidth, info.bmHeight,
                 SRCCOPY);
    // The bitmap goes back to its owner before the memory context is deleted.
    ::SelectObject(memory.get(), previous);
}

INT_PTR CDialogBase::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        ::SetWindowLongPtrW(Window(), DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE
                                                                                         : FALSE;
    default: {
        bool handled = false;
        // The flag separates a FALSE meant as the answer from a message the derived dialog left
        // alone.
        const INT_PTR result = OnMessage(message, wParam, lParam, handled);
        return handled ? result : FALSE;
    }
    }
}

} // namespace wizard
