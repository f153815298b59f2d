/*
 * Assembles the launcher's set of steps: environment checks, foreign-installation handling,
 * package folders, and a wizard factory. The factory's three callbacks create the extraction job,
 * the install sequence and the server pages for each application. The install sequence runs from
 * the wizard. It gathers command-line options, page fragments and the language into settings,
 * wraps the application and the wizard in AppInstallerHost, and hands both to the engine's
 * InstallSequence. Through the host the engine reads the package records, writes the setup log,
 * records outcomes and extracts packages again.
 */
#include "app/setup_wiring.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "app/environment_step.h"
#include "app/foreign_installations.h"
#include "app/package_extraction.h"
#include "app/registration_inputs.h"
#include "engine/install_engine.h"
#include "engine/installer_run.h"
#include "engine/transform_application.h"
#include "launcher/log_policy.h"
#include "launcher/resource_layout.h"
#include "launcher/setup_log.h"
#include "servers/server_pages.h"
#include "servers/server_settings.h"
#include "support/file_utilities.h"
#include "support/protect_value.h"
#include "wizard/page_factory.h"
#include "wizard/page_plan.h"
#include "wizard/wizard_dialog.h"

namespace launcher {
namespace {

// The application's part of the installer host: the package records, the
// setup log, the error record (through the wizard) and the extraction.
class AppInstallerHost final : public engine::MsiInstallerHost {
public:
    // Holds references to the application and the wizard, so it must not outlive the Run call that
    // creates it on the stack.
    AppInstallerHost(CSetupApp& app, wizard::CWizardDialog& wizard,
                     engine::InstallerRunOptions options)
        : MsiInstallerHost(std::move(options)), app_(app), wizard_(wizard) {}

    void WriteLog(int level, const std::wstring& line) override { app_.Log().Write(level, line); }
    int PackageCount() const override { return app_.PackageCount(); }
    engine::PackageInfo Package(int index) const override {
        const PackageState& package = app_.Package(index);
        engine::PackageInfo info;
        info.productName = package.ProductName();
        info.productCode = package.ProductCode();
        info.packageFile = package.PackageFile();
        info.transformFile = package.TransformFile();
        info.installed = package.IsInstalled();
        info.selected = package.IsSelected();
        return info;
    }
    bool IsProductInstalled(int index) const override {
        return app_.Products().IsProductInstalled(app_.Package(index));
    }
    bool IsMachine64Bit() const override { return app_.IsMachine64Bit(); }
    void SetProduct64Bit(bool is64Bit) override { app_.SetPackageIs64Bit(is64Bit); }
    std::uint32_t ExtractPackageAgain(int index) override {
        // The removal being undone took the package file with it.
        app_.Package(index).SetPackageFile(std::wstring());
        // This flag is never set, so the extraction started here cannot be cancelled.
        const std::atomic<bool> notCancelled{false};
        // The same transform rule that BuildList applies for the Unpack page.
        const bool transformAllowed = wizard_.IsNewInstall() || wizard_.IsMaintenance();
        // No progress sink and no status page: this extraction runs without the wizard's Unpack
        // display.
        return extract::ExtractPackage(app_, index, nullptr, notCancelled, transformAllowed,
                                       nullptr);
    }
    void RecordOutcome(std::uint32_t installerResult) override {
        wizard_.RecordOutcome(installerResult);
    }
    // Stores the current error again with its code and detail unchanged, only with the third
    // argument set to true.
    void MarkOutcomeReported() override {
        const SetupError error = app_.Error();
        app_.SetSetupError(error.code, error.detail, true);
    }
    engine::InstallerRegistryInputs RegistrationInputs(int index) override {
        return launcher::RegistrationInputs(app_, index);
    }

private:
    CSetupApp& app_;
    wizard::CWizardDialog& wizard_;
};

// The "PROPERTIES" resource: a multi-language launcher always has a text
// (empty when its copy is missing); a single-language one only when it
// carries the resource.
std::optional<std::wstring> PropertiesResource(const CSetupApp& app) {
    std::wstring text;
    const bool found = app.Resources().ReadString(kResourceProperties, text);
    if (app.IsMultiLanguage()) {
        // For a multi-language launcher, a missing resource becomes an empty text rather than no
        // value.
        return found ? text : std::wstring();
    }
    if (!found) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::wstring> PageFragment(const wizard::CWizardDialog& wizard, wizard::PageKind kind,
                                         const std::wstring& text) {
    // A fragment is passed only for a page the wizard contains; otherwise the setting stays empty
    // even when the text is set.
    if (!wizard.HasPage(kind)) {
        return std::nullopt;
    }
    return text;
}

class EngineInstallSequence final : public wizard::InstallSequence {
public:
    explicit EngineInstallSequence(CSetupApp& app) : app_(app) {}

    void Run(wizard::CWizardDialog& wizard) override {
        const CSetupAppCommandLineInfo& commandLine = app_.CommandLine();
        engine::InstallerRunOptions options;
        options.uiLevel = commandLine.UiLevel();
        options.reinstallMode = commandLine.ReinstallFlags();
        options.commandLineTransforms = commandLine.Transforms();
        // The files the transforms add are looked for in the folder the
        // launcher was started in.
        options.applyTransforms = [this](const std::wstring& packageFile,
                                         const std::wstring& transforms) {
            // Log lines from applying the transforms go to this application's setup log.
            engine::ApplyCommandLineTransforms(
                packageFile, transforms, support::CurrentDirectory(),
                [this](int level, const std::wstring& line) { app_.Log().Write(level, line); });
        };
        // The engine suspends and resumes the setup log through these free functions.
        options.suspendLog = SuspendSetupLog;
        options.resumeLog = ResumeSetupLog;
        options.messages.caption = app_.AppName();
        // options is moved into the host and is not used after this line.
        AppInstallerHost host(app_, wizard, std::move(options));

        engine::InstallRunSettings settings;
        settings.modes.extractOnly = commandLine.IsExtractMode();
        settings.modes.repair = wizard.IsRepair();
        settings.modes.uninstall = wizard.IsUninstall();
        settings.modes.maintenance = wizard.IsMaintenance();
        // The PROPERTIES resource text, when there is one, goes into the command-line settings
        // together with the command line.
        settings.commandLine = CommandLineSettingsFrom(commandLine, PropertiesResource(app_));
        // A service password the service page did not take over still goes
        // to Windows Installer only in its protected form.
        std::optional<std::vector<std::wstring>> properties = servers::ProtectCommandLinePasswords(
            settings.commandLine.properties,
            [](const std::wstring& password) { return support::ProtectValue(password); });
        // When any password could not be protected, the wizard records an install failure and the
        // engine sequence is never started.
        if (!properties) {
            app_.Log().Write(kLogErrors, L"KOV (c): ERROR: A service password on the command "
                                         L"line could not be protected for Windows Installer; "
                                         L"nothing is installed.\r\n");
            wizard.RecordOutcome(ERROR_INSTALL_FAILURE);
            return;
        }
        // The protected list replaces the original properties, so the plain passwords no longer
        // appear in the settings.
        settings.commandLine.properties = std::move(*properties);
        settings.language.multiLanguage = app_.IsMultiLanguage();
        settings.language.languageId = app_.Languages().SelectedLanguageId();
        settings.language.code = app_.Languages().SelectedCode();
        settings.pages.backup =
            PageFragment(wizard, wizard::PageKind::Backup, wizard.BackupProperties);
        settings.pages.service =
            PageFragment(wizard, wizard::PageKind::ServiceConfiguration, wizard.ServiceProperties);
        settings.pages.cluster =
            PageFragment(wizard, wizard::PageKind::ClusterConfiguration, wizard.ClusterProperties);

        // The settings are moved into the engine sequence, and the return value of its Run is
        // discarded.
        engine::InstallSequence sequence(host, std::move(settings));
        (void)sequence.Run();
    }

private:
    CSetupApp& app_;
};

} // namespace

// Creates a new install sequence on each call, bound to the given application.
std::unique_ptr<wizard::InstallSequence> MakeInstallSequence(CSetupApp& app) {
    return std::make_unique<EngineInstallSequence>(app);
}

SetupComponents MakeSetupComponents() {
    SetupComponents components;
    components.environment = std::make_unique<MachineEnvironmentChecks>();
    components.foreign = std::make_unique<ForeignInstallationSteps>();
    components.folders = extract::MakePackageFolders();
    // The factory receives creators rather than objects, because each object needs the CSetupApp
    // it is created for.
    components.wizard = std::make_unique<wizard::LauncherWizardFactory>(
        [](CSetupApp& app) { return extract::MakeExtractionJob(app); },
        [](CSetupApp& app) { return MakeInstallSequence(app); },
        [](CSetupApp& app) { return servers::MakeServerPages(app); });
    return components;
}

} // namespace launcher
