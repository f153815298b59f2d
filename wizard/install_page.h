// The wizard's slot for the Windows Installer run. It has no content: when
// it becomes current it hides the wizard, runs the installation (Windows
// Installer shows its own dialogs), brings the wizard back when a page
// follows, and moves on. Windows build only.
#pragma once

#include "wizard/page_settings.h"
#include "wizard/wizard_page.h"

namespace wizard {

class InstallWizardPage : public WizardPageBase {
public:
    // `settings` must outlive the page; without an install sequence the
    // page logs that nothing is installed and moves on.
    InstallWizardPage(CWizardDialog& wizard, const PageSettings& settings);

    void Activate() override;
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;

private:
    const PageSettings& settings_;
};

} // namespace wizard
