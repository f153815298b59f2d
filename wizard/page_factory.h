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

// Makes the page of a server settings slot (Backup, Service or Cluster
// configuration) for one wizard, or null when the build has no page for that
// slot. Supplied from above the wizard, where the server pages live.
using ServerPageMaker =
    std::function<std::unique_ptr<WizardPageBase>(PageKind kind, CWizardDialog& wizard)>;

// Makes the Welcome, Sub-packages, Unpack, Install and Finish pages, and the
// server settings pages through `serverPages`. A server slot without a page
// gets one that logs so and advances at once.
class LauncherPageFactory : public PageFactory {
public:
    // `settings` is copied; what it points to must outlive the pages.
    explicit LauncherPageFactory(PageSettings settings, ServerPageMaker serverPages = {})
        : settings_(settings), serverPages_(std::move(serverPages)) {}

    [[nodiscard]] std::unique_ptr<WizardPageBase> CreatePage(PageKind kind,
                                                             CWizardDialog& wizard) const override;

    [[nodiscard]] const PageSettings& Settings() const { return settings_; }

private:
    [[nodiscard]] std::unique_ptr<WizardPageBase>
    ServerPageOrPassThrough(PageKind kind, CWizardDialog& wizard, const wchar_t* name) const;

    PageSettings settings_;
    ServerPageMaker serverPages_;
};

// The run sequence's wizard: the launcher's pages over the application
// object, with the welcome text and resources taken from it.
class LauncherWizardFactory : public launcher::WizardFactory {
public:
    // Make the work behind the Unpack and Install pages for one run; either
    // may be empty (or return null) while that work is not part of the build.
    using ExtractionMaker = std::function<std::unique_ptr<ExtractionJob>(launcher::CSetupApp&)>;
    using InstallMaker = std::function<std::unique_ptr<InstallSequence>(launcher::CSetupApp&)>;
    // Makes the server settings pages of one run over the application object.
    using ServerPagesMaker = std::function<ServerPageMaker(launcher::CSetupApp&)>;

    LauncherWizardFactory(ExtractionMaker extraction = {}, InstallMaker install = {},
                          ServerPagesMaker serverPages = {})
        : extraction_(std::move(extraction)), install_(std::move(install)),
          serverPages_(std::move(serverPages)) {}

    [[nodiscard]] std::unique_ptr<launcher::WizardSession>
    Create(launcher::CSetupApp& app, const std::wstring& title) override;

private:
    ExtractionMaker extraction_;
    InstallMaker install_;
    ServerPagesMaker serverPages_;
};

} // namespace wizard
