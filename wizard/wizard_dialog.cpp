/*
 * Runs the whole wizard dialog. At construction it classifies the products, builds a page plan
 * from them, the package count and the uninstall flag, and makes a page object for each non-empty
 * slot. OnInitDialog creates every page window inside the page area before the navigator starts,
 * because starting activates pages. Button clicks go to the WizardNavigator, which calls back
 * through the private NavigationHost methods to activate, leave, query and end pages. A choice in
 * the language list reselects the language table and reapplies the texts to the dialog and the
 * current page.
 */
#include "wizard/wizard_dialog.h"

#include <vector>

#include "resources/string_ids.h"
#include "wizard/wizard_ids.h"

namespace wizard {
namespace {

// One name per package, in package index order, for the product scan.
std::vector<std::wstring> ProductNamesOf(WizardContext& app) {
    std::vector<std::wstring> names;
    for (int i = 0; i < app.PackageCount(); ++i) {
        names.push_back(app.Package(i).ProductName());
    }
    return names;
}

PagePlan PlanFor(WizardContext& app, const ProductKinds& products) {
    return BuildPagePlan(products, static_cast<std::size_t>(app.PackageCount()),
                         app.CommandLine().IsUninstallMode());
}

} // namespace

CWizardDialog::CWizardDialog(WizardContext& app, const PageFactory& pages, std::wstring title,
                             HWND parent)
    : CDialogBase(app, true), title_(std::move(title)), parent_(parent),
      products_(ScanProducts(ProductNamesOf(app))),
      fullUi_(IsFullUiLevel(app.CommandLine().UiLevel())),
      productInstalled_(app.PackageCount() > 0 && app.IsProductInstalled(0)),
      navigator_(PlanFor(app, products_)) {
    icon_.reset(
        static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SETUP),
                                        IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    const PagePlan& plan = navigator_.Plan();
    for (int i = 0; i < plan.count; ++i) {
        const PageKind kind = plan.At(i);
        if (kind != PageKind::Empty) {
            // Empty slots keep a null pointer, which PageAt passes on.
            pages_[static_cast<std::size_t>(i)] = pages.CreatePage(kind, *this);
        }
    }
}

// The pages are the last member, so they go first, while the fonts and
// the brush they may still refer to exist.
CWizardDialog::~CWizardDialog() = default;

INT_PTR CWizardDialog::DoModal() {
    return RunModal(IDD_WIZARD, parent_);
}

WizardPageBase* CWizardDialog::PageAt(int index) const {
    // Bounds come from the plan's count, not from the array size, so array slots past the plan
    // count as outside.
    if (index < 0 || index >= navigator_.Plan().count) {
        return nullptr;
    }
    return pages_[static_cast<std::size_t>(index)].get();
}

bool CWizardDialog::HasPage(PageKind kind) const {
    const PagePlan& plan = navigator_.Plan();
    for (int i = 0; i < plan.count; ++i) {
        if (plan.At(i) == kind) {
            return true;
        }
    }
    return false;
}

RunModes CWizardDialog::Modes() const {
    const launcher::CSetupAppCommandLineInfo& commandLine = App().CommandLine();
    // The installed state is the one the run started with: once the Install
    // page has installed the product, the Finish page still reports a new
    // installation, not a modification.
    return RunModes{commandLine.IsUninstallMode(), commandLine.IsReinstallMode(),
                    productInstalled_};
}

bool CWizardDialog::IsUninstall() const {
    return wizard::IsUninstall(Modes());
}
bool CWizardDialog::IsRepair() const {
    return wizard::IsRepair(Modes());
}
bool CWizardDialog::IsNewInstall() const {
    return wizard::IsNewInstall(Modes());
}
bool CWizardDialog::IsMaintenance() const {
    return wizard::IsMaintenance(Modes());
}

void CWizardDialog::GoNext() {
    navigator_.GoNext(*this);
}
void CWizardDialog::GoBack() {
    navigator_.GoBack(*this);
}
void CWizardDialog::CancelWizard() {
    navigator_.CancelWizard(*this);
}

void CWizardDialog::RecordOutcome(std::uint32_t installerResult) {
    // When OutcomeRecord yields nothing, the existing error record is left untouched.
    if (const auto record = OutcomeRecord(installerResult)) {
        App().SetError(*record);
    }
}

BOOL CWizardDialog::OnInitDialog() {
    CDialogBase::OnInitDialog();
    // A run without full UI keeps the dialog hidden while its pages advance by themselves.
    if (!fullUi_) {
        ::ShowWindow(Window(), SW_HIDE);
    }
    // Keyboard navigation reaches the page controls through the page area.
    const HWND pageArea = Control(IDC_WIZARD_PAGE_AREA);
    ::SetWindowLongPtrW(pageArea, GWL_EXSTYLE,
                        ::GetWindowLongPtrW(pageArea, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // The page windows must exist before Start, which activates pages.
    CreatePageWindows();
    // In a run without full UI this runs the whole page sequence: every
    // page's Activate advances. The dialog may have ended on return.
    navigator_.Start(*this);
    // WhiteBrush returns null until this line has run.
    whiteBrush_.reset(::CreateSolidBrush(RGB(255, 255, 255)));
    ::SetWindowTextW(Window(), title_.c_str());
    ::SendMessageW(Window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    ::SendMessageW(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
    // Replaces the title set just above with one loaded in the selected language, and refreshes
    // the current page's texts.
    ApplyLanguage();
    return TRUE;
}

void CWizardDialog::CreatePageWindows() {
    const HWND pageArea = Control(IDC_WIZARD_PAGE_AREA);
    RECT area{};
    ::GetWindowRect(pageArea, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The pages are inset 20 pixels at the sides and 10 at top and bottom: a 500 by 300 area gives
    // {20, 10, 480, 290}.
    const RECT pageRect{20, 10, width - 20, height - 10};
    for (int i = 0; i < navigator_.Plan().count; ++i) {
        if (WizardPageBase* page = PageAt(i)) {
            (void)page->Create(pageArea, pageRect, IDC_WIZARD_PAGE);
        }
    }
}

bool CWizardDialog::OnCommand(WORD id, WORD notifyCode, HWND) {
    // Every notification from the language list counts as handled; only a change of selection does
    // anything.
    if (id == IDC_WIZARD_LANGUAGE) {
        if (notifyCode == CBN_SELCHANGE) {
            OnLanguageSelected();
        }
        return true;
    }
    // Buttons act only on clicks.
    if (notifyCode != BN_CLICKED) {
        return false;
    }
    switch (id) {
    case IDOK:
        GoNext();
        return true;
    case IDCANCEL:
        CancelWizard();
        return true;
    case IDC_WIZARD_BACK:
        GoBack();
        return true;
    default:
        return false;
    }
}

void CWizardDialog::ApplyLanguage() {
    launcher::LanguageTable& languages = Languages();
    const std::wstring productName = App().ProductName();
    // title_ is rebuilt here, so the title passed to the constructor lasts only until the first
    // language application.
    title_ = languages.LoadSetupString(string_ids::kStrAppTitle, productName.c_str());
    ::SetWindowTextW(Window(), title_.c_str());
    ::SetWindowTextW(Control(IDOK), languages.LoadSetupString(string_ids::kStrButtonNext).c_str());
    ::SetWindowTextW(Control(IDCANCEL),
                     languages.LoadSetupString(string_ids::kStrButtonCancel).c_str());
    ::SetWindowTextW(Control(IDC_WIZARD_BACK),
                     languages.LoadSetupString(string_ids::kStrButtonBack).c_str());
    if (App().IsMultiLanguage()) {
        FillLanguageList();
    }
    // Only the current page's texts are refreshed here.
    if (WizardPageBase* page = PageAt(navigator_.CurrentIndex())) {
        page->UpdateTexts();
    }
}

void CWizardDialog::FillLanguageList() {
    const HWND combo = Control(IDC_WIZARD_LANGUAGE);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const std::wstring& selected = Languages().SelectedLocalizedName();
    int selectedIndex = CB_ERR;
    for (const std::wstring& name : Languages().LocalizedNames()) {
        // The index comes from CB_ADDSTRING rather than from the loop position, so it stays right
        // if the list sorts its entries.
        const auto index = static_cast<int>(
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
        // When a name occurs twice, the first match is selected. When none matches, no entry is
        // selected.
        if (name == selected && selectedIndex == CB_ERR) {
            selectedIndex = index;
        }
    }
    if (selectedIndex != CB_ERR) {
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selectedIndex), 0);
    }
}

void CWizardDialog::OnLanguageSelected() {
    const HWND combo = Control(IDC_WIZARD_LANGUAGE);
    const auto index = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (index == CB_ERR) {
        return;
    }
    const auto length = static_cast<int>(::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0));
    if (length == CB_ERR) {
        return;
    }
    // The extra character makes room for the terminating null that CB_GETLBTEXT writes; the resize
    // then drops it.
    std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(length));
    (void)Languages().SelectByName(name);
    ApplyLanguage();
}

void CWizardDialog::ActivatePage(int index) {
    // There is no null check here or in the calls below, so the index must name a slot that holds
    // a page.
    PageAt(index)->Activate();
}
void CWizardDialog::DeactivatePage(int index) {
    PageAt(index)->Deactivate();
}
bool CWizardDialog::PageOnNext(int index) {
    return PageAt(index)->OnNext();
}
void CWizardDialog::PageOnBack(int index) {
    PageAt(index)->OnBack();
}
bool CWizardDialog::PageQueryCancel(int index) {
    return PageAt(index)->QueryCancel();
}
void CWizardDialog::EnableBack(bool enable) {
    ::EnableWindow(Control(IDC_WIZARD_BACK), enable ? TRUE : FALSE);
}
bool CWizardDialog::IsErrorPending() {
    return App().Error().IsPending();
}
void CWizardDialog::ReportError() {
    App().ReportSetupError();
}
void CWizardDialog::ShowWizard() {
    ::ShowWindow(Window(), SW_SHOW);
    // After showing the dialog, its top-level ancestor is brought to the foreground and activated.
    const HWND topLevel = ::GetAncestor(Window(), GA_ROOT);
    ::SetForegroundWindow(topLevel);
    ::SetActiveWindow(topLevel);
}
void CWizardDialog::EndWizard(DialogEnd end) {
    // Any end other than Ok closes the dialog with IDCANCEL.
    EndModal(end == DialogEnd::Ok ? IDOK : IDCANCEL);
}

} // namespace wizard
