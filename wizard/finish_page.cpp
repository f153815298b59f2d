/*
 * The wizard's final page. CreateControls builds the icon and four static texts once. UpdateTexts
 * fills them from the run mode and from whether the error code is zero. OnShow disables Back and
 * moves the focus to the Finish button.
 */
#include "wizard/finish_page.h"

#include "resources/string_ids.h"
#include "wizard/page_controls.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_dialog.h"
#include "wizard/wizard_ids.h"

namespace wizard {

FinishWizardPage::FinishWizardPage(CWizardDialog& wizard, const PageSettings& settings)
    : WizardPageBase(wizard, L"Finish"), settings_(settings) {}

void FinishWizardPage::CreateControls(HWND parent, int width, int height) {
    CWizardDialog& wizard = Wizard();
    // Whether the launcher is multi-language decides the icon; the handle is kept in productIcon_,
    // so it lives as long as the page.
    icon_ = CreateProductIconControl(parent, settings_.resources, wizard.App().IsMultiLanguage(),
                                     productIcon_);
    title_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {63, 13, width, 33}, wizard.HeadingFont());
    message_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {63, 33, width, 73}, wizard.BodyFont());
    detail_ = CreatePageControl(parent, L"Static", SS_LEFT, {0, 73, width, 133}, wizard.BodyFont());
    bottom_ = CreatePageControl(parent, L"Static", SS_LEFT, {0, height - 30, width, height - 10},
                                wizard.BodyFont());
}

void FinishWizardPage::UpdateTexts() {
    CWizardDialog& wizard = Wizard();
    const launcher::LanguageTable& languages = Languages();
    const std::wstring productName = wizard.App().ProductName();
    // Success is the code alone: a reported failure is still a failure.
    const FinishTexts texts = FinishTextsFor(CurrentModes(wizard), wizard.App().Error().code == 0);
    // Relabels the wizard's shared OK button, not a control of this page.
    SetControlText(wizard.Control(IDOK), languages.LoadSetupString(string_ids::kStrButtonFinish));
    SetControlText(title_, languages.LoadSetupString(texts.title));
    SetControlText(message_, languages.LoadSetupString(texts.message, productName.c_str()));
    // A detail id of 0 means there is no detail text; the control is cleared instead of loading
    // string 0.
    SetControlText(detail_, texts.detail == 0
                                ? std::wstring()
                                : languages.LoadSetupString(texts.detail, productName.c_str()));
    SetControlText(bottom_, languages.LoadSetupString(string_ids::kStrFinishClickFinish));
}

void FinishWizardPage::OnShow() {
    CWizardDialog& wizard = Wizard();
    ::EnableWindow(wizard.Control(IDC_WIZARD_BACK), FALSE);
    ShowPage();
    ::SetFocus(wizard.Control(IDOK));
}

// Always true: cancelling on the last page closes the wizard without asking.
bool FinishWizardPage::QueryCancel() {
    return true;
}

} // namespace wizard
