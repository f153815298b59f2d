#include "wizard/install_page.h"

#include "wizard/wizard_dialog.h"

namespace wizard {

InstallWizardPage::InstallWizardPage(CWizardDialog& wizard, const PageSettings& settings)
    : WizardPageBase(wizard, L"Install (hidden)"), settings_(settings) {}

void InstallWizardPage::CreateControls(HWND, int, int) {}

void InstallWizardPage::UpdateTexts() {}

void InstallWizardPage::Activate() {
    CWizardDialog& wizard = Wizard();
    // Windows Installer's own dialogs replace the wizard meanwhile.
    ::ShowWindow(wizard.Window(), SW_HIDE);
    if (settings_.install != nullptr) {
        // The outcome is left in the error record; GoNext reports it.
        settings_.install->Run(wizard);
    } else {
        LogDetail(L"The installation engine is not part of this build");
    }
    if (wizard.IsFullUi() && wizard.HasNextPage()) {
        ::ShowWindow(wizard.Window(), SW_SHOW);
        const HWND topLevel = ::GetAncestor(wizard.Window(), GA_ROOT);
        ::SetForegroundWindow(topLevel);
        ::SetActiveWindow(topLevel);
    }
    wizard.GoNext();
}

} // namespace wizard
