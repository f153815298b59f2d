// The page contract of the wizard: every page is a plain child window of the
// wizard's page area, created hidden with the wizard and driven only through
// eight operations (Activate, Deactivate, OnNext, QueryCancel, OnBack,
// OnShow, CreateControls, UpdateTexts). Plus the layout helpers pages use on
// their controls. Windows build only.
//
// Calling order for one page: CreateControls then Deactivate when its window
// is created; then any number of Activate (which calls UpdateTexts and
// OnShow by default) followed by one of [OnNext, Deactivate], [Deactivate,
// OnBack] or [QueryCancel, then Deactivate if it agreed]; UpdateTexts again
// on the current page whenever the UI language changes.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/language_table.h"

namespace wizard {

class CWizardDialog;

class WizardPageBase {
public:
    // `name` appears in the setup log ("Welcome", "Finish", ...).
    WizardPageBase(CWizardDialog& wizard, std::wstring name);
    virtual ~WizardPageBase();
    WizardPageBase(const WizardPageBase&) = delete;
    WizardPageBase& operator=(const WizardPageBase&) = delete;

    // Creates the page window, hidden, as child `id` of `parent` at
    // `rect` (parent client coordinates); creation calls CreateControls and
    // Deactivate. False when the window cannot be created.
    [[nodiscard]] bool Create(HWND parent, const RECT& rect, int id);

    [[nodiscard]] HWND Window() const { return window_; }
    [[nodiscard]] const std::wstring& Name() const { return name_; }
    [[nodiscard]] CWizardDialog& Wizard() const { return wizard_; }
    [[nodiscard]] launcher::LanguageTable& Languages() const { return languages_; }

    // The page becomes current. Default: logs "Activating dialog", calls
    // UpdateTexts, hides the language selector, enables Back, Next and
    // Cancel, calls OnShow, and advances the wizard when the UI level is not
    // full. A page that replaces it shows itself, sets the buttons, and
    // advances by itself where the UI level is not full.
    virtual void Activate();
    // The page stops being current. Default: logs "Deactivating dialog" and
    // hides the page window.
    virtual void Deactivate();
    // Next was pressed on this page; true advances. Default: true.
    [[nodiscard]] virtual bool OnNext();
    // Cancel was pressed on this page; true lets the cancel go ahead.
    // Default: records the user exit (installer result 1602) and agrees.
    [[nodiscard]] virtual bool QueryCancel();
    // Back was pressed on this page (after its Deactivate). Default: nothing.
    virtual void OnBack();
    // Last step of the default Activate. Default: nothing; pages that keep
    // the default Activate show their window here.
    virtual void OnShow();
    // Creates the page's controls in `parent` (the page window), whose size
    // is `width` x `height` pixels.
    virtual void CreateControls(HWND parent, int width, int height) = 0;
    // Sets every text of the page, and of wizard buttons the page owns, in
    // the selected UI language.
    virtual void UpdateTexts() = 0;

protected:
    // Messages of the page window beyond creation and control colouring
    // (WM_COMMAND, WM_NOTIFY, timers, ...). Return true with `result` set to
    // take the message.
    virtual bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Shows the page window.
    void ShowPage();
    // Writes "KOV (c): <text>\r\n" to the setup log at detail level.
    void LogDetail(const std::wstring& text) const;

private:
    static LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnControlColour(HDC dc);

    CWizardDialog& wizard_;
    std::wstring name_;
    launcher::LanguageTable& languages_;
    HWND window_ = nullptr;
};

// Fits `control`'s height to its text: the text is measured in the control's
// font, word-wrapped at its client width; when the needed height differs,
// the control is resized to its client width and that height (position,
// z-order and activation kept). Returns needed height minus the former
// client height, in pixels (0 when nothing changed or the control is null).
int FitTextHeight(HWND control);

// Moves `control` by `dx`, `dy` pixels within its parent's client area,
// keeping size, z-order and activation.
void MoveControlBy(HWND control, int dx, int dy);

} // namespace wizard
