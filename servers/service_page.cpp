/*
 * Runs the service configuration page. The constructor reads the server entries; CreateControls
 * builds a tab control and three sections (plain web, SSL web, service), each a heading, a Change
 * button and a read-only rich-edit summary. Each tab's lParam holds its entry's index.
 * SelectedEntry turns the current tab back into an entry, and UpdateTexts refills the sections for
 * that entry after every tab change and every dialog. The Change buttons open modal dialogs that
 * edit entries_ in place, and OnNext turns entries_ into installer properties, asking for missing
 * passwords only when the run has a user interface.
 */
#include "servers/service_page.h"

#include <commctrl.h>
#include <richedit.h>

#include "launcher/command_line.h"
#include "launcher/setup_error.h"
#include "resources/string_ids.h"
#include "servers/server_settings_win.h"
#include "servers/service_summary.h"
#include "wizard/page_controls.h"
#include "wizard/wizard_dialog.h"
#include "wizard/wizard_ids.h"

namespace servers {
namespace {

using namespace string_ids;

// Log level passed to WriteLog for the ERROR line written by FailRun.
constexpr int kLogErrors = 1;

// The rich-edit control class comes from the system's riched20.dll, loaded
// from the system folder only and kept for the life of the process.
bool LoadRichEdit() {
    // The static lambda runs only on the first call; later calls return the first result, even a
    // failure, without trying to load again.
    static const bool loaded = [] {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too
        // small, so both cases give up instead of building a cut-off path.
        if (length == 0 || length >= MAX_PATH) {
            return false;
        }
        const std::wstring path = std::wstring(folder, length) + L"\\riched20.dll";
        return ::LoadLibraryW(path.c_str()) != nullptr;
    }();
    return loaded;
}

// The tab control answers its children's colour requests with the page's
// white, so whatever it holds paints on white.
LRESULT CALLBACK WhiteTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR brush) {
    // Only the three colour requests get the white brush; every other message goes on to the tab
    // control's own handling.
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    // Returning the brush handle as the result tells the child to fill its background with it, and
    // SetBkColor makes text cells match.
    case WM_CTLCOLORDLG:
        ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return static_cast<LRESULT>(brush);
    // The subclass is removed when the tab control is finally destroyed, so nothing calls into it
    // afterwards.
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, &WhiteTabProc, 0);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Shows `summary` in a read-only rich-edit control: the text in the
// control's font, then each bold range selected and made bold.
void ShowSummary(HWND edit, const SectionSummary& summary) {
    ::SetWindowTextW(edit, summary.text.c_str());
    // Bold is cleared over the whole text first, so bold left from an earlier entry or an earlier
    // value does not carry over.
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD;
    format.dwEffects = 0;
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    ::SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    format.dwEffects = CFE_BOLD;
    // Each range selects from start to start plus length. For "Port: 8443" with range {6, 4},
    // characters 6 to 10 are selected, which is exactly the digits.
    for (const TextRange& range : summary.bold) {
        ::SendMessageW(edit, EM_SETSEL, range.start, range.start + range.length);
        ::SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    }
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
}

// For example, a level with 128 added still masks back to the same low bits, so the added options
// never change the answer.
bool IsSilent(int uiLevel) {
    // The low bits are the level; +64 and +128 only add options to it.
    return (uiLevel & 0x0F) == launcher::kUiLevelNone;
}

} // namespace

ServiceConfigurationWizardPage::ServiceConfigurationWizardPage(
    wizard::CWizardDialog& wizard, std::vector<std::wstring>& commandLineProperties,
    ServerFolders& folders)
    : WizardPageBase(wizard, L"ServiceConfiguration"), commandLine_(commandLineProperties),
      whiteBrush_(::CreateSolidBrush(RGB(255, 255, 255))) {
    // Entries are read once, before any control exists, so a page with no entries can skip
    // creating its controls.
    entries_ = BuildServerEntriesOnSystem(Packages(), folders, Loader());
}

ServiceConfigurationWizardPage::~ServiceConfigurationWizardPage() = default;

std::vector<ServerPackage> ServiceConfigurationWizardPage::Packages() const {
    wizard::WizardContext& app = Wizard().App();
    std::vector<ServerPackage> packages;
    for (int i = 0; i < app.PackageCount(); ++i) {
        const launcher::PackageState& package = app.Package(i);
        packages.push_back({package.ProductName(), package.IsSelected()});
    }
    return packages;
}

StringLoader ServiceConfigurationWizardPage::Loader() const {
    launcher::LanguageTable& languages = Languages();
    // The loader holds a reference to the language table, so the table must outlive every summary
    // built with it.
    return [&languages](unsigned id) { return languages.LoadText(id); };
}

void ServiceConfigurationWizardPage::CreateControls(HWND parent, int width, int height) {
    // With no entries, tabs_ stays null, and OnShow then skips the page.
    if (entries_.empty()) {
        return;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&controls);
    (void)LoadRichEdit();
    wizard::CWizardDialog& wizard = Wizard();
    tabs_ = wizard::CreatePageControl(parent, WC_TABCONTROLW, WS_CLIPSIBLINGS | TCS_FORCELABELLEFT,
                                      {0, 0, width, height}, wizard.BodyFont(), kIdcServiceTabs);
    if (tabs_ == nullptr) {
        return;
    }
    ::SetWindowSubclass(tabs_, &WhiteTabProc, 0, reinterpret_cast<DWORD_PTR>(whiteBrush_.get()));

    // The sections sit below the tab row. No tab exists yet, so a stand-in
    // item gives the row's rectangle and goes again.
    TCITEMW probe{};
    probe.mask = TCIF_TEXT;
    wchar_t probeText[] = L"X";
    probe.pszText = probeText;
    ::SendMessageW(tabs_, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&probe));
    RECT item{};
    ::SendMessageW(tabs_, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    ::SendMessageW(tabs_, TCM_DELETEALLITEMS, 0, 0);
    // Sections are indented 10 pixels from the tab row's left edge and start at its bottom, b.
    const int x0 = item.left + 10;
    const int b = item.bottom;

    // Each section is 53 pixels tall, measured from `top`: a heading 16 pixels high, the button to
    // its right from x0+307 to x0+400, and the summary from top+21 to top+53. With top 13 the
    // summary spans b+34 to b+66.
    const auto makeSection = [&](int top, int buttonId, int summaryId) {
        Section section;
        section.heading =
            wizard::CreatePageControl(parent, L"Static", SS_LEFT,
                                      {x0, b + top + 2, x0 + 300, b + top + 18}, wizard.BodyFont());
        section.button = wizard::CreatePageControl(parent, L"Button", WS_TABSTOP | BS_PUSHBUTTON,
                                                   {x0 + 307, b + top, x0 + 400, b + top + 22},
                                                   wizard.BodyFont(), buttonId);
        section.summary = wizard::CreatePageControl(
            parent, RICHEDIT_CLASSW, ES_MULTILINE | ES_READONLY,
            {x0, b + top + 21, x0 + 400, b + top + 53}, wizard.SmallFont(), summaryId);
        return section;
    };
    // The tops 13, 67 and 121 are 54 apart, so each section starts one pixel below the one before
    // it.
    web_ = makeSection(13, kIdcWebButton, kIdcWebSummary);
    ssl_ = makeSection(67, kIdcSslButton, kIdcSslSummary);
    service_ = makeSection(121, kIdcServiceButton, kIdcServiceSummary);
    // The sections lie on the tab control and must paint above it.
    ::SetWindowPos(tabs_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool ServiceConfigurationWizardPage::InsertTabs() {
    const std::vector<ServerPackage> packages = Packages();
    int inserted = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int package = entries_[i].packageIndex;
        // Entries whose packageIndex is out of range or whose package is not selected get no tab.
        if (package < 0 || static_cast<std::size_t>(package) >= packages.size() ||
            !packages[static_cast<std::size_t>(package)].selected) {
            continue;
        }
        // The label is copied because pszText needs a non-const buffer.
        std::wstring label = entries_[i].label;
        TCITEMW tab{};
        tab.mask = TCIF_TEXT | TCIF_PARAM;
        tab.pszText = label.data();
        // The tab keeps the entry index, because tab positions and entry indices can differ. If
        // entry 1 is skipped, tabs 0 and 1 carry indices 0 and 2.
        tab.lParam = static_cast<LPARAM>(i);
        ::SendMessageW(tabs_, TCM_INSERTITEMW, inserted, reinterpret_cast<LPARAM>(&tab));
        ++inserted;
    }
    return inserted > 0;
}

void ServiceConfigurationWizardPage::OnShow() {
    wizard::CWizardDialog& wizard = Wizard();
    // The first showing is detected by the missing tabs, so coming back to the page does not apply
    // the command line again or reset values the user has edited.
    const bool firstShowing =
        tabs_ == nullptr || ::SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0) == 0;
    if (firstShowing) {
        LinkPartners(entries_);
        if (tabs_ == nullptr || !InsertTabs()) {
            LogDetail(L"No server product of this run has service settings");
            // Without full UI the default activation advances by itself.
            if (wizard.IsFullUi()) {
                wizard.GoNext();
            }
            return;
        }
        // Command-line values are applied before the initial values are captured, so they count as
        // the starting state and do not show in bold.
        ApplyCommandLineProperties(entries_, commandLine_);
        CaptureInitialValues(entries_);
    }
    UpdateTexts();
    ::EnableWindow(wizard.Control(IDC_WIZARD_BACK), FALSE);
    ::ShowWindow(tabs_, SW_SHOW);
    // Shown first: a hidden window's control cannot take the focus.
    ShowPage();
    ::SetFocus(wizard.Control(IDOK));
}

void ServiceConfigurationWizardPage::Deactivate() {
    WizardPageBase::Deactivate();
}

std::optional<std::size_t> ServiceConfigurationWizardPage::SelectedEntry() const {
    if (tabs_ == nullptr) {
        return std::nullopt;
    }
    const LRESULT selected = ::SendMessageW(tabs_, TCM_GETCURSEL, 0, 0);
    // TCM_GETCURSEL returns -1 when no tab is selected.
    if (selected < 0) {
        return std::nullopt;
    }
    TCITEMW tab{};
    tab.mask = TCIF_PARAM;
    if (!::SendMessageW(tabs_, TCM_GETITEMW, static_cast<WPARAM>(selected),
                        reinterpret_cast<LPARAM>(&tab))) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(tab.lParam);
    // An index outside entries_ gives no entry, so callers never index past the vector.
    if (index >= entries_.size()) {
        return std::nullopt;
    }
    return index;
}

void ServiceConfigurationWizardPage::ShowSection(const Section& section, bool visible) {
    for (const HWND control : {section.heading, section.button, section.summary}) {
        ::ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
    }
}

void ServiceConfigurationWizardPage::UpdateTexts() {
    const std::optional<std::size_t> index = SelectedEntry();
    if (!index) {
        return;
    }
    const ServerServiceEntry& entry = entries_[*index];
    const StringLoader loader = Loader();
    launcher::LanguageTable& languages = Languages();

    wizard::SetControlText(web_.heading, languages.LoadText(kStrServiceWebHeading));
    ShowSummary(web_.summary, PlainWebSummary(entry, loader));
    ShowSection(web_, true);

    // SSL and service texts load only for entries that have those sections; otherwise the section
    // is just hidden.
    if (entry.sslSettings) {
        wizard::SetControlText(ssl_.heading, languages.LoadText(kStrServiceSslHeading));
        ShowSummary(ssl_.summary, SslWebSummary(entry, loader));
    }
    ShowSection(ssl_, entry.sslSettings);

    if (entry.hasService) {
        wizard::SetControlText(service_.heading, languages.LoadText(kStrServiceHeading));
        ShowSummary(service_.summary, ServiceSummary(entry, loader));
    }
    ShowSection(service_, entry.hasService);

    // Button captions are set on every update, even on hidden sections, so they follow the current
    // UI language.
    wizard::SetControlText(service_.button, languages.LoadText(kStrServiceChangeService));
    wizard::SetControlText(web_.button, languages.LoadText(kStrServiceChangeWeb));
    wizard::SetControlText(ssl_.button, languages.LoadText(kStrServiceChangeSsl));
}

void ServiceConfigurationWizardPage::OnTabChanged() {
    UpdateTexts();
}

bool ServiceConfigurationWizardPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                                   LRESULT& result) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Only a selection change from this page's tab control is handled; any other notification
        // returns false and is left to other handlers.
        if (header != nullptr && header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
            OnTabChanged();
            result = 0;
            return true;
        }
        return false;
    }
    // Only button clicks are handled; other commands go on unhandled.
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        return false;
    }
    switch (LOWORD(wParam)) {
    case kIdcWebButton:
        OpenConnectionDialog(ConnectionMode::Plain);
        break;
    case kIdcSslButton:
        OpenConnectionDialog(ConnectionMode::Ssl);
        break;
    case kIdcServiceButton:
        OpenServiceDialog();
        break;
    default:
        return false;
    }
    result = 0;
    return true;
}

void ServiceConfigurationWizardPage::ReportDialogFailure() {
    ::MessageBoxW(Wizard().Window(), Languages().LoadText(kStrServiceDialogFailed).c_str(),
                  Wizard().Title().c_str(), MB_OK | MB_ICONERROR);
}

void ServiceConfigurationWizardPage::OpenConnectionDialog(ConnectionMode mode) {
    const std::optional<std::size_t> index = SelectedEntry();
    if (!index) {
        return;
    }
    ServerServiceEntry& entry = entries_[*index];
    // A negative partnerIndex turns into a huge value when cast, so it fails the bounds test like
    // any other out-of-range index, and the entry becomes its own partner.
    const auto partner = static_cast<std::size_t>(entry.partnerIndex);
    ServerServiceEntry& partnerEntry = partner < entries_.size() ? entries_[partner] : entry;
    // The dialog is kept in a member only while it runs modally, then released; UpdateTexts shows
    // the edited values and their bold marks.
    connectionDialog_ = std::make_unique<CConnectionDetailsDlg>(
        Languages(), entry, partnerEntry, Wizard().SmallFont(), mode, Wizard().Title());
    // DoModal returns -1 when the dialog cannot be created, and only then is the error box shown.
    if (connectionDialog_->DoModal(Wizard().Window()) == -1) {
        ReportDialogFailure();
    }
    connectionDialog_.reset();
    UpdateTexts();
}

void ServiceConfigurationWizardPage::OpenServiceDialog() {
    const std::optional<std::size_t> index = SelectedEntry();
    if (!index) {
        return;
    }
    serviceDialog_ = std::make_unique<CServiceDetailsDlg>(Languages(), entries_[*index]);
    if (serviceDialog_->DoModal(Wizard().Window()) == -1) {
        ReportDialogFailure();
    }
    serviceDialog_.reset();
    UpdateTexts();
}

std::optional<std::wstring>
ServiceConfigurationWizardPage::PromptPassword(const std::wstring& displayName,
                                               const std::wstring& userName) {
    CPasswordDialog dialog(Languages(), displayName, userName);
    // Any result other than IDOK, including -1 for a dialog that could not be created, counts as
    // no password.
    if (dialog.DoModal(Wizard().Window()) != IDOK) {
        return std::nullopt;
    }
    return dialog.Password();
}

void ServiceConfigurationWizardPage::FailRun(const std::wstring& reason) {
    wizard::WizardContext& app = Wizard().App();
    // The ERROR line goes to the log before the failure is recorded.
    app.WriteLog(kLogErrors, L"KOV (c): ERROR: " + reason + L"\r\n");
    // Pending, so the wizard reports it and ends on the Finish page.
    app.SetError(launcher::FailureRecord(launcher::kCodeInstallationFailed));
}

bool ServiceConfigurationWizardPage::OnNext() {
    const std::vector<ServerPackage> packages = Packages();
    // A run without UI has nobody to answer a prompt: a window nobody sees
    // would stop the installation for good.
    const bool silent = IsSilent(Wizard().App().CommandLine().UiLevel());
    // An empty ask function is left in place in a run without UI, so no prompt can appear.
    AskPassword ask;
    if (!silent) {
        ask = [this](const std::wstring& displayName, const std::wstring& userName) {
            return PromptPassword(displayName, userName);
        };
    }
    // The first entry still lacking a password is found before composing, so a failure can name
    // it.
    const std::optional<std::size_t> missing = FirstEntryWithoutPassword(entries_, packages);
    switch (ComposeServicePropertiesOnSystem(entries_, packages, commandLine_, ask,
                                             Wizard().ServiceProperties)) {
    case ComposeResult::Composed:
        return true;
    case ComposeResult::Cancelled:
        // In a run with UI, a cancel means the user closed the prompt: the page stays and no
        // failure is recorded.
        if (silent && missing) {
            const ServerServiceEntry& entry = entries_[*missing];
            FailRun(L"The service " + entry.serviceName + L" (" + entry.displayName +
                    L") runs as user \"" + entry.userName +
                    L"\" but no password was given. A run without user interface cannot ask "
                    L"for it; give it in the property " +
                    PasswordPropertyName(entry) + L".");
        }
        return false;
    case ComposeResult::ProtectionFailed:
        FailRun(L"A service password could not be protected for Windows Installer; it is "
                L"passed on neither in plain text nor empty.");
        return false;
    }
    // Reached only for a value outside the three listed results.
    return false;
}

} // namespace servers
