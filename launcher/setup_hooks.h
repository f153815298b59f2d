// The steps of the run sequence that other subsystems of the launcher provide:
// the environment checks, the removal of products another installer put on
// the machine, the package-folder preparation and clean-up, the wizard, and
// message boxes. The application object calls them at their place in the
// sequence; a step that is absent (null) is not part of this build, and the
// sequence says so in the log instead of pretending it ran.
//
// Windows build only. Every step runs on the application thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "launcher/os_names.h"
#include "launcher/package_state.h"
#include "launcher/setup_error.h"
#include "support/paths.h"

namespace launcher {

class CSetupApp;

// The machine checks, in the order the sequence runs them. Each check gets
// only the values it decides on and answers what it found; it logs its own
// progress, and the application object stores the findings, logs and
// records the failure.
class EnvironmentChecks {
public:
    virtual ~EnvironmentChecks() = default;
    // Compares the running Windows with `minimumOsText` (the "OS" resource).
    // The result holds pass or fail, the system names, the running version,
    // the welcome text and the 64-bit machine flag; its defaults are what
    // the application assumes for a field the check leaves alone.
    [[nodiscard]] virtual OsCheckResult CheckOperatingSystem(const std::wstring& minimumOsText) = 0;
    [[nodiscard]] virtual bool IsDirect2DAvailable() = 0;
    // True when another launcher runs; `runningMajor` is the major version
    // the OS check found. The implementation keeps whatever marks this
    // instance as running for the life of the process.
    [[nodiscard]] virtual bool IsAnotherInstanceRunning(std::uint32_t runningMajor) = 0;
    [[nodiscard]] virtual bool HasInstallRights() = 0;
};

// Products installed by another installer (packages whose foreign-install
// flag is set). Both steps take the whole application: they read and update
// the package records, ask the installed-product registry, log, load texts,
// show message boxes or the already-installed dialog depending on the UI
// level, record the error, and build the uninstall registration of what
// they remove. A narrower input would be the application again under
// another name.
class ForeignInstallations {
public:
    virtual ~ForeignInstallations() = default;
    // Logs the foreign packages and, unless quiet, lets the user decide
    // whether to remove them. When the user declines, stores code 8
    // (reported) in the application's error record.
    virtual void Decide(CSetupApp& app) = 0;
    // Removes what Decide agreed to, after the wizard was constructed, and
    // updates the selected flags of the removed packages.
    virtual void Remove(CSetupApp& app) = 0;
};

// The common data folder as PackageFolders::PrepareBaseFolder answers it.
struct PreparedBaseFolder {
    // Empty when the folder cannot be determined or made safe.
    support::FolderPath folder;
    // When set, the record the application stores: the run cannot go on.
    std::optional<SetupError> failure;
};

// The folders below the common data folder that receive the packages.
class PackageFolders {
public:
    virtual ~PackageFolders() = default;
    // Determines, creates and opens up the common data folder. Called once,
    // while the first package record is built.
    [[nodiscard]] virtual PreparedBaseFolder PrepareBaseFolder() = 0;
    // Before a package record looks into its folder: makes a folder an
    // earlier run left safe to read from (see
    // PackageSources::PreparePackageFolder). Answers the error record to
    // store when it cannot be, nothing when the folder is ready. By default
    // there is nothing to prepare.
    [[nodiscard]] virtual std::optional<SetupError>
    PreparePackageFolder(const support::FolderPath& folder) {
        (void)folder;
        return std::nullopt;
    }
    // At exit: deletes the folders of `packages` from index `firstPackage`
    // on whose product `products` does not report as installed.
    virtual void DeletePackageFolders(const PackageRecords& packages, int firstPackage,
                                      const InstalledProductQuery& products) = 0;
};

// A constructed wizard, run once.
class WizardSession {
public:
    virtual ~WizardSession() = default;
    // Runs the wizard modally on the application thread. True once the
    // wizard window was created (it stays hidden in runs without full UI),
    // whatever then happened in it; false when the window could not be
    // created, with GetLastError() telling why.
    [[nodiscard]] virtual bool RunModal() = 0;
};

// The wizard takes the whole application: its pages read the command line,
// languages, package records and installed state, update the error record
// and the log, and hand the application on to the extraction, the install
// run and the server pages it builds.
class WizardFactory {
public:
    virtual ~WizardFactory() = default;
    // Constructs the wizard with `title` and no parent window. What it
    // derives from the installed state is taken now, before removals of
    // foreign installations.
    [[nodiscard]] virtual std::unique_ptr<WizardSession> Create(CSetupApp& app,
                                                                const std::wstring& title) = 0;
};

// Message boxes (tests replace them to observe what a run would show).
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // As MessageBoxW without an owner window; returns the button chosen.
    virtual int Show(const std::wstring& text, const std::wstring& caption, UINT type) = 0;
};

// The steps a launcher is built with. Null members are steps not part of
// this build, except `products` (null: Windows Installer's product registry)
// and `messages` (null: MessageBoxW).
struct SetupComponents {
    std::unique_ptr<EnvironmentChecks> environment;
    std::unique_ptr<InstalledProductQuery> products;
    std::unique_ptr<ForeignInstallations> foreign;
    std::unique_ptr<PackageFolders> folders;
    std::unique_ptr<WizardFactory> wizard;
    std::unique_ptr<MessagePresenter> messages;
};

} // namespace launcher
