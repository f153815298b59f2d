/*
 * Builds one auto-check box per optional package, ticked from that package's selected flag, and on
 * Next writes each box's tick back to the package. CreateControls must run before OnShow and
 * OnNext, because both find the boxes only through CheckBox. CheckBox answers null for any slot
 * never filled, so both methods can loop over all kMaxOptionalPackages slots however few boxes
 * exist. During an uninstall, OnShow greys out the boxes of products that are not installed.
 */
#include "wizard/subpackages_page.h"

#include "resources/string_ids.h"
#include "wizard/page_controls.h"
#include "wizard/wizard_dialog.h"

namespace wizard {
namespace {

constexpr int kFirstBoxTop = 96;
// Boxes stack 21 pixels apart and are 19 high, leaving a 2-pixel gap; for example, box 2 spans 138
// to 157.
constexpr int kBoxPitch = 21;
constexpr int kBoxHeight = 19;
constexpr int kBoxIndent = 18;

} // namespace

SubPackagesWizardPage::SubPackagesWizardPage(CWizardDialog& wizard)
    : WizardPageBase(wizard, L"IncludedSubPackages") {}

HWND SubPackagesWizardPage::CheckBox(int k) const {
    // Indices outside the array, negative ones included, give null instead of reading past it.
    return k >= 0 && k < kMaxOptionalPackages ? checkBoxes_[static_cast<std::size_t>(k)] : nullptr;
}

void SubPackagesWizardPage::CreateControls(HWND parent, int width, int) {
    CWizardDialog& wizard = Wizard();
    WizardContext& app = wizard.App();
    const int optional = OptionalPackageCount(app.PackageCount());
    // With no optional package nothing is created, so title_, description_ and every box slot stay
    // null.
    if (optional == 0) {
        return;
    }
    title_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 20, width, 39}, wizard.HeadingFont());
    description_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 44, width, 101}, wizard.BodyFont());
    for (int k = 0; k < optional; ++k) {
        const launcher::PackageState& package = app.Package(kFirstOptionalPackage + k);
        // The box's vertical place comes from its position among the optional packages, not from
        // the package index.
        const int top = kFirstBoxTop + kBoxPitch * k;
        const HWND box = CreatePageControl(parent, L"Button", WS_TABSTOP | BS_AUTOCHECKBOX,
                                           {kBoxIndent, top, width, top + kBoxHeight},
                                           wizard.BodyFont(), kFirstSubPackageCheckBox + k);
        SetControlText(box, package.ProductName());
        ::SendMessageW(box, BM_SETCHECK, package.IsSelected() ? BST_CHECKED : BST_UNCHECKED, 0);
        checkBoxes_[static_cast<std::size_t>(k)] = box;
    }
}

void SubPackagesWizardPage::UpdateTexts() {
    SetControlText(title_, Languages().LoadSetupString(string_ids::kStrSubPackagesTitle));
    SetControlText(description_,
                   Languages().LoadSetupString(SubPackagesDescriptionId(CurrentModes(Wizard()))));
}

void SubPackagesWizardPage::OnShow() {
    CWizardDialog& wizard = Wizard();
    if (wizard.IsUninstall()) {
        // Only what is installed can be removed; the tick stays as it was.
        for (int k = 0; k < kMaxOptionalPackages; ++k) {
            // Slots without a box are skipped through the null that CheckBox returns for them.
            if (const HWND box = CheckBox(k);
                box != nullptr && !wizard.App().IsProductInstalled(kFirstOptionalPackage + k)) {
                ::EnableWindow(box, FALSE);
            }
        }
    }
    // Shown first: a hidden window's control cannot take the focus.
    ShowPage();
    if (const HWND first = CheckBox(0)) {
        ::SetFocus(first);
    }
}

bool SubPackagesWizardPage::OnNext() {
    WizardContext& app = Wizard().App();
    for (int k = 0; k < kMaxOptionalPackages; ++k) {
        if (const HWND box = CheckBox(k)) {
            const bool ticked = ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
            app.Package(kFirstOptionalPackage + k).SetSelected(ticked);
        }
    }
    // Always true, so this page never holds the wizard back. A disabled box's unchanged tick is
    // still written back.
    return true;
}

} // namespace wizard
