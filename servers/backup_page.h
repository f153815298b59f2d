// The wizard page that, before anything is extracted, measures what an
// upgrade of the Pellucor server would back up (its database files and
// solution files) against the free space of the data volume, and lets the
// user skip the backup or reset the database. It shows only in a new
// installation with full UI when the server's configuration file exists;
// otherwise it passes on. Its choice leaves the page as BackupProperties of
// the wizard. Windows build only.
#pragma once

#include <atomic>
#include <string>

#include "servers/backup_worker.h"
#include "wizard/wizard_page.h"
#include "wizard/worker_wait.h"

namespace servers {

// Control ids of the page.
inline constexpr int kBackupProgressBar = 1005;
inline constexpr int kBackupSkipBox = 1155;
inline constexpr int kBackupResetBox = 1158;

class BackupWizardPage : public wizard::WizardPageBase {
public:
    // `commonDataFolder` is the maker's folder below the all-users
    // application data; the server's data lives in its "PellucorServer"
    // folder. `folderWalked` (may be empty) runs on the worker thread after
    // each folder measured.
    BackupWizardPage(wizard::CWizardDialog& wizard, const std::wstring& commonDataFolder,
                     FolderWalked folderWalked = {});
    // Waits for a measurement still running, so that no thread outlives
    // the page; the error record stays as it was before.
    ~BackupWizardPage() override;

    // The first visit that finds the configuration file measures on a
    // worker thread while the wizard stays responsive; later visits show
    // the page with the user's ticks kept.
    void Activate() override;
    // Writes BackupProperties from the two boxes.
    void Deactivate() override;
    // Asks to confirm a ticked box; false when the user cancels.
    [[nodiscard]] bool OnNext() override;
    // The worker-page rule: while the measurement runs, Cancel stops it and
    // the wizard stays on the page.
    [[nodiscard]] bool QueryCancel() override;
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;

    [[nodiscard]] const std::wstring& DataFolder() const { return dataFolder_; }
    [[nodiscard]] const std::wstring& SolutionFolder() const { return solutionFolder_; }
    [[nodiscard]] bool CalculationPending() const { return pending_; }
    [[nodiscard]] const BackupMeasurement& Measurement() const { return measurement_; }
    // The worker's thread while the measurement runs; null otherwise.
    [[nodiscard]] HANDLE WorkerHandle() const { return worker_.Handle(); }
    [[nodiscard]] HWND StatusControl() const { return status_; }
    [[nodiscard]] HWND ProgressBar() const { return progressBar_; }
    [[nodiscard]] HWND SizeValue() const { return sizeValue_; }
    [[nodiscard]] HWND AvailableValue() const { return availableValue_; }

protected:
    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // False when the configuration file is missing or cannot be read.
    bool ReadConfiguration();
    void Measure();
    void RefreshSizes();
    [[nodiscard]] bool IsTicked(int box) const;

    // Kept apart from the wizard, which is being destroyed when the page is.
    wizard::WizardContext& app_;
    std::wstring dataFolder_;
    std::wstring solutionFolder_;
    FolderWalked folderWalked_;
    bool avoidBackup_ = false;
    bool pending_ = true;
    BackupMeasurement measurement_;
    std::atomic<bool> cancel_{false};
    wizard::WorkerThread worker_;

    HWND title_ = nullptr;
    HWND description_ = nullptr;
    HWND status_ = nullptr;
    HWND progressBar_ = nullptr;
    HWND sizeLabel_ = nullptr;
    HWND sizeValue_ = nullptr;
    HWND availableLabel_ = nullptr;
    HWND availableValue_ = nullptr;
    HWND skipBox_ = nullptr;
    HWND resetBox_ = nullptr;
    HWND resetExplanation_ = nullptr;
};

} // namespace servers
