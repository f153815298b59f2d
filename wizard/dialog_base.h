// The base of the launcher's dialogs: a modal dialog from a resource
// template in the selected UI language, the five fonts the pages write
// with, and the header artwork (bitmap 132) stretched over the dialog above
// its separator line. Windows build only.
#pragma once

#include <windows.h>

#include "wizard/gdi_handles.h"
#include "wizard/wizard_context.h"

namespace wizard {

// Finds dialog template `id` in `language`, failing that in the language's
// neutral sublanguage, in English (United States), and finally in any
// language. Null when the module has no such template.
[[nodiscard]] const DLGTEMPLATE* FindDialogTemplate(HMODULE module, UINT id, LANGID language);

// The five wizard fonts: height -MulDiv(points, vertical pixels per inch of
// the screen, 72), the given weight, every other attribute zero.
struct FontSpec {
    const wchar_t* face;
    int points;
    int weight;
};
inline constexpr FontSpec kHeadingFont{L"Tahoma", 9, FW_BOLD};
inline constexpr FontSpec kSmallBoldFont{L"Tahoma", 8, FW_BOLD};
inline constexpr FontSpec kBodyFont{L"Tahoma", 9, FW_NORMAL};
inline constexpr FontSpec kSmallFont{L"Tahoma", 8, FW_NORMAL};
inline constexpr FontSpec kTinyFont{L"Arial", 7, FW_NORMAL};

// A modal dialog run from a resource template, bound to the object that
// runs it: the dialog procedure hands every message from WM_INITDIALOG to
// WM_NCDESTROY to that object's Dispatch. Messages that arrive before
// WM_INITDIALOG are left to the platform. The base of the launcher's dialogs.
class ModalDialog {
public:
    virtual ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // The dialog window while it exists, else null.
    [[nodiscard]] HWND Window() const { return window_; }
    [[nodiscard]] HWND Control(int id) const { return ::GetDlgItem(window_, id); }

protected:
    ModalDialog() = default;

    // Runs template `templateId` of `templateModule`, found in `language`
    // as FindDialogTemplate finds it, modally and owned by `parent` (may be
    // null); the controls belong to this process's module, whatever module
    // the template comes from. Returns the value the dialog ended with; -1
    // when the template is missing or the dialog cannot be created.
    INT_PTR RunTemplate(HMODULE templateModule, UINT templateId, LANGID language, HWND parent);

private:
    // One message of the running dialog; the result is the dialog
    // procedure's (FALSE: left to the platform).
    virtual INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

class CDialogBase : public ModalDialog {
public:
    // `app` must outlive the dialog. With `drawBackground` the header
    // artwork is painted when the dialog's background is erased.
    CDialogBase(WizardContext& app, bool drawBackground);
    ~CDialogBase() override;

    // Runs template `templateId` of this module modally in the selected UI
    // language and returns the value the dialog ended with; -1 when the
    // template is missing or the dialog cannot be created.
    INT_PTR RunModal(UINT templateId, HWND parent);

    [[nodiscard]] WizardContext& App() const { return app_; }
    [[nodiscard]] launcher::LanguageTable& Languages() const { return app_.Languages(); }

    // Valid from the dialog's initialisation until the object is destroyed.
    [[nodiscard]] HFONT HeadingFont() const { return headingFont_.get(); }
    [[nodiscard]] HFONT SmallBoldFont() const { return smallBoldFont_.get(); }
    [[nodiscard]] HFONT BodyFont() const { return bodyFont_.get(); }
    [[nodiscard]] HFONT SmallFont() const { return smallFont_.get(); }
    [[nodiscard]] HFONT TinyFont() const { return tinyFont_.get(); }
    [[nodiscard]] HBITMAP BackgroundBitmap() const { return background_.get(); }

    // Ends the modal run with `result` (the dialog closes once the current
    // message is handled).
    void EndModal(INT_PTR result);

protected:
    // The dialog's initialisation: loads bitmap 132 and creates the fonts
    // that do not exist yet. Derived dialogs call it first. The return value
    // is that of the init-dialog message (true: the system sets the focus).
    virtual BOOL OnInitDialog();
    // A WM_COMMAND; true when handled.
    virtual bool OnCommand(WORD id, WORD notifyCode, HWND control);
    // Any other message; set `handled` and return the dialog-procedure
    // result to take it.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

private:
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Paints the dialog face, then the artwork from (0, 0) to the client
    // width and the line above the separator.
    void EraseBackground(HDC dc);
    void CreateFonts();

    WizardContext& app_;
    bool drawBackground_;
    UniqueBitmap background_;
    UniqueFont headingFont_, smallBoldFont_, bodyFont_, smallFont_, tinyFont_;
};

} // namespace wizard
