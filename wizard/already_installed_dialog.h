// The already-installed dialog (template 157): asks whether to remove the
// products that another installer put on the machine, when the launcher
// carries more than one package. The run sequence shows it, reads its
// answer and performs the removals. Windows build only; application thread.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/foreign_decision.h"
#include "wizard/dialog_base.h"

namespace launcher {
class CSetupApp;
}

namespace wizard {

inline constexpr UINT kAlreadyInstalledTemplate = 157;
inline constexpr int kAlreadyInstalledMessage = 1142;  // main message
inline constexpr int kAlreadyInstalledCheckBox = 1138; // remove sub-packages too
inline constexpr int kAlreadyInstalledList = 1139;     // foreign sub-packages

class CDialog_AlreadyInstalled : public ModalDialog {
public:
    // What the dialog shows, already in the UI language.
    struct Texts {
        std::wstring message;          // text of 1142
        std::wstring checkBox;         // text of 1138 when the list shows
        std::wstring subPackageList;   // text of 1139
        bool showsSubPackages = false; // else 1138 and 1139 are hidden
    };

    // Texts from the application object's packages (foreign-install flags,
    // product names) and string tables in the selected UI language; the
    // template comes from its module. `app` must outlive the dialog.
    explicit CDialog_AlreadyInstalled(launcher::CSetupApp& app);
    // Template 157 of `module` in `language` (with the lookup fall-backs of
    // the wizard's templates), showing `texts`.
    CDialog_AlreadyInstalled(HMODULE module, LANGID language, Texts texts);

    // Runs the dialog modally without an owner window. IDOK or IDCANCEL
    // (Cancel, Escape and the close box); -1 when the template is missing or
    // the dialog cannot be created.
    INT_PTR DoModal();

    // 1 = ticked (the state at construction and at every opening), 0 =
    // cleared; read back only when the dialog ends with OK.
    [[nodiscard]] int CheckBoxState() const { return checkBoxState_; }
    [[nodiscard]] const Texts& DialogTexts() const { return texts_; }

private:
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitDialog(HWND window);
    void OnCommand(HWND window, int id);

    HMODULE module_;
    LANGID language_;
    Texts texts_;
    int checkBoxState_ = 1;
};

// The dialog's texts for `content`, loaded from `app`'s string tables in the
// selected UI language; the main message is formatted with the master
// product's name.
[[nodiscard]] CDialog_AlreadyInstalled::Texts
AlreadyInstalledTexts(launcher::CSetupApp& app, const launcher::AlreadyInstalledContent& content);

} // namespace wizard
