// The last page of the wizard: whether the run succeeded, in words that
// depend on the run mode, with Next relabelled Finish. Reached after the
// last working page (launchers with two or more packages), after a cancel
// and after a reported failure. Windows build only.
#pragma once

#include "wizard/gdi_handles.h"
#include "wizard/page_settings.h"
#include "wizard/wizard_page.h"

namespace wizard {

class FinishWizardPage : public WizardPageBase {
public:
    // `settings` must outlive the page.
    FinishWizardPage(CWizardDialog& wizard, const PageSettings& settings);

    // Cancel here closes the wizard; nothing is recorded.
    [[nodiscard]] bool QueryCancel() override;
    void OnShow() override;
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;

    [[nodiscard]] HWND IconControl() const { return icon_; }
    [[nodiscard]] HWND TitleControl() const { return title_; }
    [[nodiscard]] HWND MessageControl() const { return message_; }
    [[nodiscard]] HWND DetailControl() const { return detail_; }
    [[nodiscard]] HWND BottomControl() const { return bottom_; }

private:
    const PageSettings& settings_;
    UniqueIcon productIcon_;
    HWND icon_ = nullptr;
    HWND title_ = nullptr;
    HWND message_ = nullptr;
    HWND detail_ = nullptr;
    HWND bottom_ = nullptr;
};

} // namespace wizard
