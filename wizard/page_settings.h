// What the launcher's pages take from outside the wizard: the welcome text
// the operating-system check chose, the module holding the product icon,
// and the two pieces of work that run behind the Unpack and Install pages.
// Windows build only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "extract/cabinet_progress.h"

namespace wizard {

class CWizardDialog;

// Where the extraction reports which package it is unpacking (the Unpack
// page's status line). Called on the extracting thread.
class UnpackStatus {
public:
    virtual void SetStatusLine(const std::wstring& text) = 0;

protected:
    ~UnpackStatus() = default;
};

// The package extraction behind the Unpack page.
class ExtractionJob {
public:
    virtual ~ExtractionJob() = default;
    // On the UI thread when the page becomes current: lists the packages to
    // extract (selected, not yet extracted, none in a repair) from the
    // wizard's packages and run mode.
    virtual void BuildList(CWizardDialog& wizard) = 0;
    // On the worker thread: extracts the listed packages in order, naming
    // each in `status` and reporting bytes to `progress` (its total and the
    // bytes before each package are set here); checks `cancel` between
    // packages. Returns the worker's code: 0, 3 after a cancel, or the
    // extraction failure (11 disk full, 1620 bad package).
    [[nodiscard]] virtual std::uint32_t Run(UnpackStatus& status,
                                            extract::ExtractionProgressHandler& progress,
                                            const std::atomic<bool>& cancel) = 0;
};

// The Windows Installer run behind the Install page.
class InstallSequence {
public:
    virtual ~InstallSequence() = default;
    // Installs, modifies, repairs or removes the selected packages on the UI
    // thread (the wizard window is hidden meanwhile) and leaves the outcome
    // in the error record, e.g. through the wizard's RecordOutcome.
    virtual void Run(CWizardDialog& wizard) = 0;
};

struct PageSettings {
    // String id of the new-installation paragraph of the Welcome page.
    unsigned welcomeTextId = 35;
    // The module with the "IDB_PRODUCT_IMAGE" icon; null: the program file.
    HMODULE resources = nullptr;
    // Not owned; null when the work is not part of this build (the page
    // then logs that and moves on).
    ExtractionJob* extraction = nullptr;
    InstallSequence* install = nullptr;
};

} // namespace wizard
