/*
 * Shows progress while an extraction job runs on a worker thread. Activate locks Back and Next,
 * has the job build its list and calls RunExtraction. RunExtraction starts the worker, keeps the
 * UI thread serviced until the job ends, then advances the wizard. The worker reports back through
 * SetStatusLine and posted position messages; these reach the bar either through the wait loop's
 * message filter or through OnPageMessage. cancel_ is shared by the worker, QueryCancel and the
 * destructor, and lastResult_ and statusGrown_ are atomic because the worker thread writes them.
 */
#include "wizard/unpack_page.h"

#include <commctrl.h>

#include "extract/progress_window.h"
#include "resources/string_ids.h"
#include "wizard/page_controls.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_dialog.h"
#include "wizard/wizard_ids.h"

namespace wizard {
namespace {

constexpr int kProgressBarHeight = 14;
constexpr int kProgressGap = 5;
constexpr DWORD kWaitMilliseconds = 50;

} // namespace

UnpackWizardPage::UnpackWizardPage(CWizardDialog& wizard, const PageSettings& settings)
    : WizardPageBase(wizard, L"UnpackMSIFromEXE"), settings_(settings) {}

UnpackWizardPage::~UnpackWizardPage() {
    // The worker member goes first and joins its thread; the flag makes the
    // extraction stop at its next check instead of running to the end.
    cancel_ = true;
}

void UnpackWizardPage::CreateControls(HWND parent, int width, int) {
    CWizardDialog& wizard = Wizard();
    // Reset so that a newly created status line can grow once more. The flag is atomic because
    // SetStatusLine sets it on the worker thread.
    statusGrown_ = false;
    heading_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 20, width, 39}, wizard.HeadingFont());
    description_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 39, width, 96}, wizard.BodyFont());
    // The progress bar's window class has to be registered before the control of that class is
    // created below.
    const INITCOMMONCONTROLSEX progressClass{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&progressClass);
    const int bottom = UnpackStatusBottom(wizard.App().ProductName().size());
    status_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {0, 96, width, bottom}, wizard.BodyFont());
    // The bar sits right under the status line: with the line's bottom at B, the bar spans B to B
    // + 14.
    progressBar_ = CreatePageControl(parent, PROGRESS_CLASSW, PBS_SMOOTH,
                                     {0, bottom, width, bottom + kProgressBarHeight}, nullptr,
                                     kUnpackProgressBar);
    // The target sets the bar's range to the handler's 30 steps.
    progressTarget_ = std::make_unique<extract::ProgressBarTarget>(progressBar_);
    progress_ = std::make_unique<extract::ExtractionProgressHandler>(progressTarget_.get());
    ::SendMessageW(progressBar_, PBM_SETRANGE32, 0, extract::ExtractionProgressHandler::kRange);
}

void UnpackWizardPage::UpdateTexts() {
    CWizardDialog& wizard = Wizard();
    const launcher::LanguageTable& languages = Languages();
    SetControlText(heading_, languages.LoadSetupString(string_ids::kStrPreparingInstallers));
    const std::wstring title =
        languages.LoadSetupString(string_ids::kStrAppTitle, wizard.App().ProductName().c_str());
    const unsigned description = UnpackDescriptionId(wizard.App().PackageCount());
    SetControlText(description_,
                   WithoutTrademarkSigns(languages.LoadSetupString(description, title.c_str())));
}

void UnpackWizardPage::Activate() {
    CWizardDialog& wizard = Wizard();
    LogDetail(L"Activating dialog " + Name());
    UpdateTexts();
    ::EnableWindow(wizard.Control(IDCANCEL), TRUE);
    if (wizard.IsFullUi()) {
        ShowPage();
    }
    ::EnableWindow(wizard.Control(IDC_WIZARD_BACK), FALSE);
    ::EnableWindow(wizard.Control(IDOK), FALSE);
    if (settings_.extraction == nullptr) {
        LogDetail(L"Package extraction is not part of this build");
        wizard.GoNext();
        return;
    }
    settings_.extraction->BuildList(wizard);
    ShowPage();
    RunExtraction();
}

void UnpackWizardPage::RunExtraction() {
    CWizardDialog& wizard = Wizard();
    ExtractionJob& job = *settings_.extraction;
    extract::ExtractionProgressHandler& progress = *progress_;
    // Cleared before each start, so that a cancel left over from an earlier run does not stop this
    // one at once.
    cancel_ = false;
    const bool started = worker_.Start(
        wizard.App(),
        [this, &job, &progress]() -> std::uint32_t {
            // Runs on the worker thread. The code is kept in lastResult_ as well as returned to
            // the worker.
            const std::uint32_t code = job.Run(*this, progress, cancel_);
            lastResult_ = code;
            return code;
        },
        L"Created SetupWorkerThread");
    if (started) {
        WorkerWaitOptions options;
        options.waitMilliseconds = kWaitMilliseconds;
        // The wait polls in 50-millisecond slices.
        options.lingerAfterEnd = wizard.IsFullUi();
        // Positions posted by the extraction reach the bar while the page
        // waits; those still queued when it ends go through OnPageMessage.
        options.takeMessage = [this](const MSG& message) {
            if (message.message != extract::kProgressPositionMessage) {
                // Any other message is left to the normal dispatch.
                return false;
            }
            if (::IsWindow(progressBar_)) {
                ::SendMessageW(progressBar_, PBM_SETPOS, message.wParam, 0);
            }
            return true;
        };
        if (RunWorkerWaitLoop(wizard.App(), worker_, cancel_, options) == WorkerWaitEnd::Quit) {
            // When the wait ends with Quit, the page returns without moving the wizard on.
            return;
        }
    }
    // Without a worker nothing was extracted; Windows Installer reports the
    // missing packages later.
    wizard.GoNext();
}

bool UnpackWizardPage::QueryCancel() {
    // The decision is handed to WorkerQueryCancel together with the worker and the flag the job is
    // given.
    return WorkerQueryCancel(Wizard(), worker_, cancel_);
}

void UnpackWizardPage::SetStatusLine(const std::wstring& text) {
    // Nothing is done before the status control exists or while it is hidden.
    if (status_ == nullptr || !::IsWindowVisible(status_)) {
        return;
    }
    SetControlText(status_, text);
    if (statusGrown_) {
        return;
    }
    // Only the first text can change the layout. If it needs 13 more pixels, for example, the bar
    // moves down 18 and the parent repaints the strip it left.
    const int grown = FitTextHeight(status_);
    if (grown > 0) {
        statusGrown_ = true;
        MoveControlBy(progressBar_, 0, grown + kProgressGap);
        ::InvalidateRect(::GetParent(Window()), nullptr, TRUE);
    }
}

bool UnpackWizardPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // Handles position messages that still arrive through the page after the wait loop has ended.
    // Every other message is reported as not handled.
    if (message != extract::kProgressPositionMessage) {
        return false;
    }
    if (::IsWindow(progressBar_)) {
        ::SendMessageW(progressBar_, PBM_SETPOS, wParam, 0);
    }
    result = 0;
    return true;
}

} // namespace wizard
