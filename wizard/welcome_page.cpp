/*
 * Lays out the welcome page: the product icon with a heading and the product name beside it, then
 * a paragraph and a notice below. CreateControls fixes the icon and the name once. UpdateTexts
 * reloads the other texts in the selected language, taking the paragraph's string from the run
 * modes and the settings' welcome text id. OnShow sets the dialog's shared controls for this page.
 */
#include "wizard/welcome_page.h"

#include "resources/string_ids.h"
#include "wizard/page_controls.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_dialog.h"
#include "wizard/wizard_ids.h"

namespace wizard {

WelcomeWizardPage::WelcomeWizardPage(CWizardDialog& wizard, const PageSettings& settings)
    : WizardPageBase(wizard, L"Welcome"), settings_(settings) {}

void WelcomeWizardPage::CreateControls(HWND parent, int width, int) {
    CWizardDialog& wizard = Wizard();
    // productIcon_ takes the icon handle, so the icon is owned by the page for as long as it
    // lives.
    icon_ = CreateProductIconControl(parent, settings_.resources, wizard.App().IsMultiLanguage(),
                                     productIcon_);
    heading_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {63, 18, width, 38}, wizard.BodyFont());
    // The product name is set once: a language switch does not change it.
    const std::wstring productName = wizard.App().ProductName();
    // A name for which WelcomeUsesSmallNameFont holds gets the smaller bold font in its 40-pixel
    // high field.
    name_ = CreatePageControl(parent, L"Static", SS_LEFT, {63, 38, width, 78},
                              WelcomeUsesSmallNameFont(productName.size()) ? wizard.SmallBoldFont()
                                                                           : wizard.HeadingFont());
    SetControlText(name_, productName);
    paragraph_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 73, width, 153}, wizard.BodyFont());
    notice_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 170, width, 210}, wizard.BodyFont());
}

void WelcomeWizardPage::UpdateTexts() {
    const launcher::LanguageTable& languages = Languages();
    const std::wstring productName = Wizard().App().ProductName();
    SetControlText(heading_, languages.LoadSetupString(string_ids::kStrWelcomeHeading));
    // The paragraph string takes the product name as its argument.
    const unsigned paragraph = WelcomeParagraphId(CurrentModes(Wizard()), settings_.welcomeTextId);
    SetControlText(paragraph_, languages.LoadSetupString(paragraph, productName.c_str()));
    SetControlText(notice_, languages.LoadSetupString(string_ids::kStrWelcomeNotice));
}

void WelcomeWizardPage::OnShow() {
    CWizardDialog& wizard = Wizard();
    const bool selector =
        WelcomeShowsLanguageSelector(wizard.App().IsMultiLanguage(), CurrentModes(wizard));
    ::ShowWindow(wizard.Control(IDC_WIZARD_LANGUAGE), selector ? SW_SHOW : SW_HIDE);
    ::EnableWindow(wizard.Control(IDOK), TRUE);
    ::EnableWindow(wizard.Control(IDC_WIZARD_BACK), FALSE);
    ShowPage();
}

} // namespace wizard
