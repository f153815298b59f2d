// The wizard: one modal dialog (template 154) that hosts the page windows
// in its page area and moves through them with Back, Next (Finish) and
// Cancel. It decides which pages a run shows (page_plan.h), carries the
// failure recorded by a page or the installer to the Finish page, switches
// the UI language, and collects the property fragments of the server pages.
// In a run without full UI it stays hidden and every page advances by
// itself. Windows build only.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "wizard/dialog_base.h"
#include "wizard/page_plan.h"
#include "wizard/wizard_page.h"

namespace wizard {

class CWizardDialog;

// Makes the page object of one slot of the page list (never Empty). The
// launcher's factory makes the real pages; tests make stand-ins.
class PageFactory {
public:
    virtual ~PageFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<WizardPageBase>
    CreatePage(PageKind kind, CWizardDialog& wizard) const = 0;
};

class CWizardDialog : public CDialogBase, private NavigationHost {
public:
    // Scans the products, builds the page list and constructs its pages
    // (no windows yet). `title` is the window title (string 1 formatted with
    // the product name); `parent` may be null. `app` and `pages` must
    // outlive the dialog.
    CWizardDialog(WizardContext& app, const PageFactory& pages, std::wstring title,
                  HWND parent = nullptr);
    ~CWizardDialog() override;

    // Runs the wizard modally; the result is that of the dialog (IDOK,
    // IDCANCEL, or -1 when the template cannot be used).
    INT_PTR DoModal();

    // Next / Finish (button 1, Enter). Pages call it to advance by
    // themselves.
    void GoNext();
    // Back (button 1000); on the first page it acts as Cancel.
    void GoBack();
    // Cancel (button 2, Escape).
    void CancelWizard();
    // Stores a Windows Installer result in the error record: nothing for 0,
    // otherwise the launcher code for it, the result as detail, not yet
    // reported.
    void RecordOutcome(std::uint32_t installerResult);
    // Title, button captions, the language list, and the current page's
    // texts, in the selected UI language.
    void ApplyLanguage();

    // Run modes, read afresh from the command line, with the product's
    // installed state as it was when the wizard was built.
    [[nodiscard]] bool IsUninstall() const;
    [[nodiscard]] bool IsRepair() const;
    [[nodiscard]] bool IsNewInstall() const;
    [[nodiscard]] bool IsMaintenance() const;
    [[nodiscard]] bool HasNextPage() const { return navigator_.HasNextPage(); }

    [[nodiscard]] bool IsFullUi() const { return fullUi_; }
    [[nodiscard]] bool IsProductInstalled() const { return productInstalled_; }
    [[nodiscard]] const ProductKinds& Products() const { return products_; }
    // Whether the page list holds a page of `kind`.
    [[nodiscard]] bool HasPage(PageKind kind) const;

    [[nodiscard]] const PagePlan& Plan() const { return navigator_.Plan(); }
    [[nodiscard]] int CurrentIndex() const { return navigator_.CurrentIndex(); }
    [[nodiscard]] int FinishIndex() const { return navigator_.Plan().finishIndex; }
    // The page in slot `index`, null for the empty slot or outside the list.
    [[nodiscard]] WizardPageBase* PageAt(int index) const;

    // The brush every page paints with; null before initialisation.
    [[nodiscard]] HBRUSH WhiteBrush() const { return whiteBrush_.get(); }
    [[nodiscard]] HICON Icon() const { return icon_.get(); }
    [[nodiscard]] const std::wstring& Title() const { return title_; }

    // Fragments of the server pages for the installer's property string.
    std::wstring BackupProperties;
    std::wstring ServiceProperties;
    std::wstring ClusterProperties;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    // NavigationHost: the navigator's requests on the real pages.
    void ActivatePage(int index) override;
    void DeactivatePage(int index) override;
    bool PageOnNext(int index) override;
    void PageOnBack(int index) override;
    bool PageQueryCancel(int index) override;
    void EnableBack(bool enable) override;
    bool IsErrorPending() override;
    void ReportError() override;
    void ShowWizard() override;
    void EndWizard(DialogEnd end) override;

    [[nodiscard]] RunModes Modes() const;
    void CreatePageWindows();
    void OnLanguageSelected();
    void FillLanguageList();

    std::wstring title_;
    HWND parent_;
    UniqueIcon icon_;
    UniqueBrush whiteBrush_;
    ProductKinds products_;
    bool fullUi_ = false;
    bool productInstalled_ = false;
    WizardNavigator navigator_;
    std::array<std::unique_ptr<WizardPageBase>, kMaxPageSlots> pages_;
};

} // namespace wizard
