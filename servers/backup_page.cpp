/*
 * Shows the backup page, reads the server configuration on the first visit, and measures the
 * backup on a worker thread while the wizard keeps handling messages. Activate either passes on or
 * calls ReadConfiguration, which fills avoidBackup_ and solutionFolder_, then Measure. Measure
 * starts the worker with measurement_ and cancel_ and blocks in RunWorkerWaitLoop, while a timer
 * makes OnPageMessage call RefreshSizes every 200 ms. When the wait ends, pending_ turns false and
 * UpdateTexts swaps the progress controls for the two check boxes. Deactivate turns the ticks into
 * BackupProperties, and OnNext asks the user to confirm them.
 */
#include "servers/backup_page.h"

#include <commctrl.h>

#include "launcher/setup_error.h"
#include "resources/string_ids.h"
#include "servers/backup_rules.h"
#include "support/file_utilities.h"
#include "support/ini_file.h"
#include "wizard/page_controls.h"
#include "wizard/wizard_dialog.h"
#include "wizard/wizard_ids.h"

namespace servers {
namespace {

using wizard::CreatePageControl;
using wizard::SetControlText;

// Height of the progress bar, which starts at the bottom edge of the status text.
constexpr int kProgressBarHeight = 14;
// How often the size display follows the worker's figures.
constexpr UINT kRefreshMilliseconds = 200;
// The id given to SetTimer and checked in OnPageMessage; WM_TIMER messages with other ids are not
// handled here.
constexpr UINT_PTR kRefreshTimer = 1;
// How long one wait on the worker lasts while no message waits.
constexpr DWORD kWaitMilliseconds = 300;

// Strips every trailing backslash and slash, so "C:\Data\\" becomes "C:\Data" and a path made only
// of separators becomes empty.
std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    return path;
}

// The server's data folder below the maker's folder; empty when it does not
// exist (the page then never shows).
std::wstring ExistingDataFolder(const std::wstring& commonDataFolder) {
    // Removing the separators first makes the join below produce exactly one backslash; a folder
    // of only separators counts as absent.
    const std::wstring maker = WithoutTrailingSeparators(commonDataFolder);
    if (maker.empty()) {
        return {};
    }
    const std::wstring folder = maker + L"\\PellucorServer";
    return support::FolderExists(folder) ? folder : std::wstring{};
}

// Skips null handles, so the page can show or hide controls that were never created.
void Show(HWND control, bool shown) {
    if (control != nullptr) {
        ::ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
}

} // namespace

// The data folder is resolved once, here; when it is empty, ReadConfiguration fails and Activate
// passes the page on.
BackupWizardPage::BackupWizardPage(wizard::CWizardDialog& wizard,
                                   const std::wstring& commonDataFolder, FolderWalked folderWalked)
    : WizardPageBase(wizard, L"BackupSettings"), app_(wizard.App()),
      dataFolder_(ExistingDataFolder(commonDataFolder)), folderWalked_(std::move(folderWalked)) {}

BackupWizardPage::~BackupWizardPage() {
    // Returns at once when no measurement was started or the worker has already ended.
    if (!worker_.IsRunning()) {
        return;
    }
    // The wizard is going away while the measurement runs (a quit message
    // ended the wait): stop it and wait, keeping the run's own outcome
    // rather than the stopped worker's code.
    const launcher::SetupError before = app_.Error();
    // cancel_ is the same flag handed to MeasureBackup in Measure.
    cancel_ = true;
    ::WaitForSingleObject(worker_.Handle(), INFINITE);
    worker_.Close();
    app_.SetError(before);
}

// Each label and value pair splits the width at its middle. The status text and progress bar take
// up the same band as the check boxes (y 116 to 209), which works because UpdateTexts shows only
// one of the two groups.
void BackupWizardPage::CreateControls(HWND parent, int width, int) {
    const wizard::CWizardDialog& wizard = Wizard();
    const HFONT body = wizard.BodyFont();
    const int half = width / 2;
    title_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 10, width, 29}, wizard.HeadingFont());
    description_ = CreatePageControl(parent, L"Static", SS_LEFT, {0, 29, width, 67}, body);
    sizeLabel_ = CreatePageControl(parent, L"Static", SS_LEFT, {0, 67, half, 86}, body);
    sizeValue_ = CreatePageControl(parent, L"Static", SS_LEFT, {half, 67, width, 86}, body);
    availableLabel_ = CreatePageControl(parent, L"Static", SS_LEFT, {0, 86, half, 105}, body);
    availableValue_ = CreatePageControl(parent, L"Static", SS_LEFT, {half, 86, width, 105}, body);

    // The status text's bottom edge depends on the length of the product name, and the progress
    // bar is placed right below it.
    const int bottom = BackupStatusBottom(Wizard().App().ProductName().size());
    status_ = CreatePageControl(parent, L"Static", SS_LEFT, {0, 124, width, bottom}, body);
    // The progress class has to be registered before a PROGRESS_CLASSW window can be created.
    const INITCOMMONCONTROLSEX progressClass{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&progressClass);
    progressBar_ = CreatePageControl(parent, PROGRESS_CLASSW, PBS_SMOOTH,
                                     {0, bottom, width, bottom + kProgressBarHeight}, nullptr,
                                     kBackupProgressBar);

    skipBox_ = CreatePageControl(parent, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP,
                                 {20, 116, width - 20, 135}, body, kBackupSkipBox);
    resetBox_ = CreatePageControl(parent, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP,
                                  {20, 152, width - 20, 171}, body, kBackupResetBox);
    resetExplanation_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {33, 171, width - 20, 209}, body);
    // Both boxes start unticked and hidden; Activate may later tick the skip box from the
    // configuration.
    for (const HWND box : {skipBox_, resetBox_}) {
        ::SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    Show(skipBox_, false);
    Show(resetBox_, false);
    Show(resetExplanation_, false);
}

// Reloads every text in the current language, so a language change only needs another call.
void BackupWizardPage::UpdateTexts() {
    const launcher::LanguageTable& languages = Languages();
    SetControlText(title_, languages.LoadSetupString(string_ids::kStrPreparingInstallers));
    // The description is stripped of one three-character sequence that may appear in the table
    // text.
    SetControlText(description_, WithoutMisencodedMarks(
                                     languages.LoadSetupString(string_ids::kStrBackupDescription)));
    SetControlText(status_, languages.LoadSetupString(string_ids::kStrBackupCalculating));
    SetControlText(sizeLabel_, languages.LoadSetupString(string_ids::kStrBackupSizeLabel));
    SetControlText(availableLabel_,
                   languages.LoadSetupString(string_ids::kStrBackupAvailableLabel));
    SetControlText(skipBox_, languages.LoadSetupString(string_ids::kStrBackupSkip));
    SetControlText(resetBox_, languages.LoadSetupString(string_ids::kStrBackupResetDatabase));
    SetControlText(resetExplanation_,
                   languages.LoadSetupString(string_ids::kStrBackupResetExplanation));

    // While measuring the page shows its progress; afterwards the choices.
    Show(status_, pending_);
    Show(progressBar_, pending_);
    Show(skipBox_, !pending_);
    Show(resetBox_, !pending_);
    Show(resetExplanation_, !pending_);
    // Window is null before the page exists; once it does, the page and its parent are repainted
    // after the controls are shown or hidden.
    if (Window() != nullptr) {
        ::InvalidateRect(Window(), nullptr, TRUE);
        ::InvalidateRect(::GetParent(Window()), nullptr, TRUE);
    }
}

// Only a new installation with full UI shows the page; every other mode moves straight on. On a
// later visit pending_ is false, so the page is shown again with the user's ticks kept.
void BackupWizardPage::Activate() {
    wizard::CWizardDialog& wizard = Wizard();
    if (!wizard.IsNewInstall() || !wizard.IsFullUi()) {
        wizard.GoNext();
        return;
    }
    ::ShowWindow(wizard.Control(IDC_WIZARD_LANGUAGE), SW_HIDE);
    UpdateTexts();
    if (!pending_) {
        ShowPage();
        return;
    }
    // A missing or unreadable configuration file skips the page.
    if (!ReadConfiguration()) {
        wizard.GoNext();
        return;
    }
    UpdateTexts();
    ::EnableWindow(wizard.Control(IDCANCEL), TRUE);
    ShowPage();
    ::EnableWindow(wizard.Control(IDOK), FALSE);
    ::SendMessageW(skipBox_, BM_SETCHECK, avoidBackup_ ? BST_CHECKED : BST_UNCHECKED, 0);
    Measure();
}

// The solution folder defaults to "<data folder>\SolutionFiles" and is replaced by a
// SolutionsWorkingDir entry, with any trailing separators removed.
bool BackupWizardPage::ReadConfiguration() {
    avoidBackup_ = false;
    solutionFolder_ = dataFolder_ + L"\\SolutionFiles";
    // Without the data folder there is no configuration to read; a relative
    // name would be looked for in the current directory.
    if (dataFolder_.empty()) {
        return false;
    }
    std::string bytes;
    if (!support::ReadConfigFileBytes(dataFolder_ + L"\\pellucorserver.cfg", bytes)) {
        return false;
    }
    const BackupConfiguration configuration = ParseBackupConfiguration(bytes, solutionFolder_);
    avoidBackup_ = configuration.avoidBackup;
    solutionFolder_ = WithoutTrailingSeparators(configuration.solutionFolder);
    return true;
}

void BackupWizardPage::Measure() {
    wizard::CWizardDialog& wizard = Wizard();
    // Leaving by Back while the worker measures is not offered; Back comes
    // back as the wizard had it once the measurement has ended.
    const HWND back = wizard.Control(IDC_WIZARD_BACK);
    const bool backWasEnabled = ::IsWindowEnabled(back) != FALSE;
    ::EnableWindow(back, FALSE);

    // The folders are captured by value, but measurement_, cancel_ and folderWalked_ are reached
    // through this, so the page must outlive the worker, which the destructor ensures.
    const BackupFolders folders{dataFolder_, solutionFolder_};
    const bool started = worker_.Start(
        wizard.App(),
        [this, folders]() { return MeasureBackup(folders, measurement_, cancel_, folderWalked_); },
        L"CreatedBackupWorkerThread");
    // If the worker did not start and cancel_ is set, a user-cancelled record is stored; either
    // way the page then shows its choices without any sizes filled in.
    if (started) {
        ::SetTimer(Window(), kRefreshTimer, kRefreshMilliseconds, nullptr);
        wizard::WorkerWaitOptions options;
        options.waitMilliseconds = kWaitMilliseconds;
        const wizard::WorkerWaitEnd end =
            wizard::RunWorkerWaitLoop(wizard.App(), worker_, cancel_, options);
        if (Window() != nullptr) {
            ::KillTimer(Window(), kRefreshTimer);
        }
        // After a quit message the controls are left alone and the destructor waits for the
        // worker.
        if (end == wizard::WorkerWaitEnd::Quit) {
            return;
        }
        // One last refresh shows the final figures, which the last timer tick may have missed.
        RefreshSizes();
    } else if (cancel_) {
        wizard.App().SetError(launcher::FailureRecord(launcher::kCodeUserCancelled));
    }

    pending_ = false;
    UpdateTexts();
    ::EnableWindow(back, backWasEnabled ? TRUE : FALSE);
    ::EnableWindow(wizard.Control(IDOK), TRUE);
    ShowPage();
}

// Runs on the UI thread for each timer tick and once at the end, reading figures the worker may
// still be writing. It only ever ticks the skip box and never clears it, so a tick the user set
// stays. For example, 2048 MB to back up with 6000 MB free ticks it, because 6000 < 2048 + 4096.
void BackupWizardPage::RefreshSizes() {
    const BackupSizeDisplay display =
        DescribeBackupSizes(measurement_.backupBytes, measurement_.availableMegabytes);
    if (display.tickSkipBackup) {
        ::SendMessageW(skipBox_, BM_SETCHECK, BST_CHECKED, 0);
    }
    // PBM_SETRANGE32 takes 0 as the lower bound and range as the upper.
    const int range = measurement_.progressRange;
    ::SendMessageW(progressBar_, PBM_SETRANGE32, 0, range);
    ::SendMessageW(progressBar_, PBM_SETPOS, measurement_.progressPosition.load(), 0);
    SetControlText(sizeValue_, display.backupSize);
    SetControlText(availableValue_, display.availableSize);
}

// For example, both boxes ticked give "RESET_DATABASE=true SKIP_BACKUP=true", and no ticks give an
// empty string.
void BackupWizardPage::Deactivate() {
    WizardPageBase::Deactivate();
    Wizard().BackupProperties =
        ComposeBackupProperties(IsTicked(kBackupResetBox), IsTicked(kBackupSkipBox));
}

// With no box ticked the page moves on without asking; otherwise OK moves on and Cancel keeps the
// user on the page.
bool BackupWizardPage::OnNext() {
    const launcher::LanguageTable& languages = Languages();
    const std::wstring message =
        BackupConfirmation(IsTicked(kBackupSkipBox), IsTicked(kBackupResetBox),
                           languages.LoadSetupString(string_ids::kStrBackupSkipConfirm),
                           languages.LoadSetupString(string_ids::kStrBackupResetConfirm));
    if (message.empty()) {
        return true;
    }
    return ::MessageBoxW(Wizard().Window(), message.c_str(), Wizard().Title().c_str(),
                         MB_OKCANCEL | MB_ICONEXCLAMATION) != IDCANCEL;
}

bool BackupWizardPage::QueryCancel() {
    return wizard::WorkerQueryCancel(Wizard(), worker_, cancel_);
}

// Only the refresh timer is handled here, answered with 0; every other message returns false.
bool BackupWizardPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_TIMER || wParam != kRefreshTimer) {
        return false;
    }
    RefreshSizes();
    result = 0;
    return true;
}

// Any id other than kBackupSkipBox selects the reset box; a control that does not exist counts as
// unticked.
bool BackupWizardPage::IsTicked(int box) const {
    const HWND control = box == kBackupSkipBox ? skipBox_ : resetBox_;
    return control != nullptr && ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace servers
