// The wizard over the launcher's application object: the WizardContext that
// answers from CSetupApp, and the WizardFactory the run sequence uses to
// construct and run the wizard with the launcher's pages. Windows build only.
#pragma once

#include <memory>
#include <string>

#include "launcher/setup_app.h"
#include "launcher/setup_hooks.h"
#include "wizard/wizard_context.h"
#include "wizard/wizard_dialog.h"

namespace wizard {

// Answers the wizard's questions from the application object, which must
// outlive it.
class SetupAppWizardContext : public WizardContext {
public:
    explicit SetupAppWizardContext(launcher::CSetupApp& app) : app_(app) {}

    const launcher::CSetupAppCommandLineInfo& CommandLine() const override;
    launcher::LanguageTable& Languages() override;
    bool IsMultiLanguage() const override;
    std::wstring ProductName() const override;
    int PackageCount() const override;
    launcher::PackageState& Package(int index) override;
    bool IsProductInstalled(int index) const override;
    launcher::SetupError Error() const override;
    void SetError(const launcher::SetupError& error) override;
    void SetSetupResult(std::uint32_t code) override;
    void ReportSetupError() override;
    void WriteLog(int level, const std::wstring& line) override;
    bool PumpMessage() override;

private:
    launcher::CSetupApp& app_;
};

// Constructs the wizard with the pages `pages` makes; the run sequence runs
// it once.
class WizardSessionFactory : public launcher::WizardFactory {
public:
    explicit WizardSessionFactory(std::unique_ptr<PageFactory> pages) : pages_(std::move(pages)) {}

    std::unique_ptr<launcher::WizardSession> Create(launcher::CSetupApp& app,
                                                    const std::wstring& title) override;

private:
    std::unique_ptr<PageFactory> pages_;
};

} // namespace wizard
