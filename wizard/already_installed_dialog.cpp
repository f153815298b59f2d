/*
 * Builds and runs the already-installed dialog. The application-object constructor collects each
 * package's product name and foreign-install flag, turns them into a content record through
 * AlreadyInstalledContentFor, and hands the loaded texts to the module, language and texts
 * constructor. DoModal runs the template. Dispatch routes WM_INITDIALOG to OnInitDialog, which
 * fills the controls or hides them. It routes OK and Cancel clicks to OnCommand, which records the
 * check box on OK only and ends the dialog.
 */
#include "wizard/already_installed_dialog.h"

#include <utility>
#include <vector>

#include "launcher/setup_app.h"

namespace wizard {

namespace {

// String id of the check box text, loaded only when the sub-package list is shown.
constexpr unsigned kStringRemoveSubPackagesToo = 1140;

// Two parallel vectors in which index i of each describes package i, so names and foreign flags
// stay paired for AlreadyInstalledContentFor.
launcher::AlreadyInstalledContent ContentOf(launcher::CSetupApp& app) {
    std::vector<std::wstring> names;
    std::vector<bool> foreign;
    for (int i = 0; i < app.PackageCount(); ++i) {
        names.push_back(app.Package(i).ProductName());
        foreign.push_back(app.Package(i).IsForeignInstall());
    }
    return launcher::AlreadyInstalledContentFor(names, foreign);
}

} // namespace

CDialog_AlreadyInstalled::Texts
AlreadyInstalledTexts(launcher::CSetupApp& app, const launcher::AlreadyInstalledContent& content) {
    // Package 0 is the master product; with no packages the message is formatted with an empty
    // name rather than asking for a package that is not there.
    const std::wstring master = app.PackageCount() > 0 ? app.Package(0).ProductName() : L"";
    CDialog_AlreadyInstalled::Texts texts;
    texts.message = app.LoadSetupString(content.mainTextId, master.c_str());
    texts.subPackageList = content.subPackageList;
    texts.showsSubPackages = content.showsSubPackages;
    // Without sub-packages the check box text stays empty, and OnInitDialog hides the check box
    // and the list instead.
    if (content.showsSubPackages) {
        texts.checkBox = app.LoadSetupString(kStringRemoveSubPackagesToo);
    }
    return texts;
}

CDialog_AlreadyInstalled::CDialog_AlreadyInstalled(launcher::CSetupApp& app)
    : CDialog_AlreadyInstalled(app.Module(),
                               static_cast<LANGID>(app.Languages().SelectedLanguageId()),
                               AlreadyInstalledTexts(app, ContentOf(app))) {}

CDialog_AlreadyInstalled::CDialog_AlreadyInstalled(HMODULE module, LANGID language, Texts texts)
    : module_(module), language_(language), texts_(std::move(texts)) {}

INT_PTR CDialog_AlreadyInstalled::DoModal() {
    // The template may come from a module loaded as data; the controls
    // belong to this process's module.
    return RunTemplate(module_, kAlreadyInstalledTemplate, language_, nullptr);
}

INT_PTR CDialog_AlreadyInstalled::Dispatch(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == WM_INITDIALOG) {
        // Every opening starts ticked, as the dialog is constructed.
        checkBoxState_ = 1;
        OnInitDialog(Window());
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        // Only OK and Cancel end the dialog; any other button click falls through to FALSE.
        if (id == IDOK || id == IDCANCEL) {
            OnCommand(Window(), id);
            return TRUE;
        }
    }
    // Everything else, the close box included (it arrives as IDCANCEL), is
    // left to the platform.
    return FALSE;
}

void CDialog_AlreadyInstalled::OnInitDialog(HWND window) {
    ::CheckDlgButton(window, kAlreadyInstalledCheckBox,
                     checkBoxState_ != 0 ? BST_CHECKED : BST_UNCHECKED);
    ::SetDlgItemTextW(window, kAlreadyInstalledMessage, texts_.message.c_str());
    if (texts_.showsSubPackages) {
        ::SetDlgItemTextW(window, kAlreadyInstalledList, texts_.subPackageList.c_str());
        ::SetDlgItemTextW(window, kAlreadyInstalledCheckBox, texts_.checkBox.c_str());
    } else {
        ::ShowWindow(::GetDlgItem(window, kAlreadyInstalledList), SW_HIDE);
        ::ShowWindow(::GetDlgItem(window, kAlreadyInstalledCheckBox), SW_HIDE);
    }
}

void CDialog_AlreadyInstalled::OnCommand(HWND window, int id) {
    // The box is read only on OK, so a cancel leaves checkBoxState_ at the 1 set when the dialog
    // opened.
    if (id == IDOK) {
        checkBoxState_ =
            ::IsDlgButtonChecked(window, kAlreadyInstalledCheckBox) == BST_CHECKED ? 1 : 0;
    }
    ::EndDialog(window, id);
}

} // namespace wizard
