// The page that lets the user choose which optional products (packages 2
// to 6) take part in this run: one check box per package, ticked from the
// package's selected flag and written back to it on Next. Shown only when
// the launcher carries more than two packages. Windows build only.
#pragma once

#include <array>

#include "wizard/page_texts.h"
#include "wizard/wizard_page.h"

namespace wizard {

// Control id of the first check box; the k-th has this id plus k.
inline constexpr int kFirstSubPackageCheckBox = 1007;

class SubPackagesWizardPage : public WizardPageBase {
public:
    explicit SubPackagesWizardPage(CWizardDialog& wizard);

    [[nodiscard]] bool OnNext() override;
    void OnShow() override;
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;

    [[nodiscard]] HWND TitleControl() const { return title_; }
    [[nodiscard]] HWND DescriptionControl() const { return description_; }
    // The check box of optional package `k` (package index k + 2); null
    // when there is none.
    [[nodiscard]] HWND CheckBox(int k) const;

private:
    HWND title_ = nullptr;
    HWND description_ = nullptr;
    // Child windows of the page: destroyed with it.
    std::array<HWND, kMaxOptionalPackages> checkBoxes_{};
};

} // namespace wizard
