// The first page of the wizard: the product's icon and name, a paragraph
// saying what this run will do (install, modify, repair or uninstall), a
// fixed notice, and in a new installation of a multi-language launcher the
// UI language selector. Windows build only.
#pragma once

#include "wizard/gdi_handles.h"
#include "wizard/page_settings.h"
#include "wizard/wizard_page.h"

namespace wizard {

class WelcomeWizardPage : public WizardPageBase {
public:
    // `settings` must outlive the page.
    WelcomeWizardPage(CWizardDialog& wizard, const PageSettings& settings);

    void OnShow() override;
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;

    [[nodiscard]] HWND IconControl() const { return icon_; }
    [[nodiscard]] HWND HeadingControl() const { return heading_; }
    [[nodiscard]] HWND NameControl() const { return name_; }
    [[nodiscard]] HWND ParagraphControl() const { return paragraph_; }
    [[nodiscard]] HWND NoticeControl() const { return notice_; }

private:
    const PageSettings& settings_;
    UniqueIcon productIcon_;
    HWND icon_ = nullptr;
    HWND heading_ = nullptr;
    HWND name_ = nullptr;
    HWND paragraph_ = nullptr;
    HWND notice_ = nullptr;
};

} // namespace wizard
