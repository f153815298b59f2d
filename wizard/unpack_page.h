// The page that unpacks the selected packages from the launcher while it
// shows a heading, a sentence naming the product, a status line per
// package and a progress bar. The extraction runs on a worker thread; the
// page keeps the wizard responsive meanwhile, Escape or Cancel stop it
// between packages, and when it has ended the page moves on by itself.
// Windows build only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "extract/cabinet_progress.h"
#include "wizard/page_settings.h"
#include "wizard/wizard_page.h"
#include "wizard/worker_wait.h"

namespace extract {
class ProgressBarTarget;
}

namespace wizard {

// Control id of the progress bar.
inline constexpr int kUnpackProgressBar = 1005;

class UnpackWizardPage : public WizardPageBase, public UnpackStatus {
public:
    // `settings` must outlive the page; without an extraction job the page
    // logs that nothing is extracted and moves on.
    UnpackWizardPage(CWizardDialog& wizard, const PageSettings& settings);
    ~UnpackWizardPage() override;

    void Activate() override;
    [[nodiscard]] bool QueryCancel() override;
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;

    // Called by the extraction on the worker thread: sets the status line
    // while it is shown, and the first time grows it to fit its text,
    // moving the progress bar down by the extra height plus 5 pixels.
    void SetStatusLine(const std::wstring& text) override;

    [[nodiscard]] HWND HeadingControl() const { return heading_; }
    [[nodiscard]] HWND DescriptionControl() const { return description_; }
    [[nodiscard]] HWND StatusControl() const { return status_; }
    [[nodiscard]] HWND ProgressBar() const { return progressBar_; }
    // Set by Escape or Cancel while the extraction runs.
    [[nodiscard]] bool CancelRequested() const { return cancel_.load(); }

protected:
    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void RunExtraction();

    const PageSettings& settings_;
    HWND heading_ = nullptr;
    HWND description_ = nullptr;
    HWND status_ = nullptr;
    HWND progressBar_ = nullptr;
    std::unique_ptr<extract::ProgressBarTarget> progressTarget_;
    std::unique_ptr<extract::ExtractionProgressHandler> progress_;
    std::atomic<std::uint32_t> lastResult_{0};
    std::atomic<bool> statusGrown_{false};
    std::atomic<bool> cancel_{false};
    WorkerThread worker_;
};

} // namespace wizard
