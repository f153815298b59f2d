// The launcher's pages: the factory that makes the real page of each slot
// of the wizard's page list, and the wizard the run sequence constructs
// with them over the application object. Windows build only.
#pragma once

#include <functional>
#include <memory>

#include "launcher/setup_hooks.h"
#include "wizard/page_settings.h"
#include "wizard/wizard_dialog.h"

namespace wizard {

// Makes the Welcome, Sub-packages, Unpack, Install and Finish pages. The
// server settings pages (Backup, Service and Cluster configuration) are not
// part of this factory: their slots get a page that advances at once.
class LauncherPageFactory : public PageFactory {
public:
    // `settings` is copied; what it points to must outlive the pages.
    explicit LauncherPageFactory(PageSettings settings) : settings_(settings) {}

    [[nodiscard]] std::unique_ptr<WizardPageBase> CreatePage(PageKind kind,
                                                             CWizardDialog& wizard) const override;

    [[nodiscard]] const PageSettings& Settings() const { return settings_; }

private:
    PageSettings settings_;
};

// The run sequence's wizard: the launcher's pages over the application
// object, with the welcome text and resources taken from it.
class LauncherWizardFactory : public launcher::WizardFactory {
public:
    // Make the work behind the Unpack and Install pages for one run; either
    // may be empty (or return null) while that work is not part of the build.
    using ExtractionMaker = std::function<std::unique_ptr<ExtractionJob>(launcher::CSetupApp&)>;
    using InstallMaker = std::function<std::unique_ptr<InstallSequence>(launcher::CSetupApp&)>;

    LauncherWizardFactory(ExtractionMaker extraction = {}, InstallMaker install = {})
        : extraction_(std::move(extraction)), install_(std::move(install)) {}

    [[nodiscard]] std::unique_ptr<launcher::WizardSession>
    Create(launcher::CSetupApp& app, const std::wstring& title) override;

private:
    ExtractionMaker extraction_;
    InstallMaker install_;
};

} // namespace wizard
