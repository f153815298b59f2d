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

#include <memory>
#include <string>

#include "launcher/package_state.h"
#include "support/paths.h"

namespace launcher {

class CSetupApp;

// The machine checks, in the order the sequence runs them. Each check logs
// its own progress; the application object logs and records the failure.
class EnvironmentChecks {
public:
    virtual ~EnvironmentChecks() = default;
    // Compares the running Windows with the minimum of the "OS" resource and
    // stores the system names, versions, the 64-bit machine flag and the
    // welcome text in `app`. True when the system is new enough.
    [[nodiscard]] virtual bool CheckOperatingSystem(CSetupApp& app) = 0;
    [[nodiscard]] virtual bool IsDirect2DAvailable(CSetupApp& app) = 0;
    // True when another launcher runs. The implementation keeps whatever
    // marks this instance as running for the life of the process.
    [[nodiscard]] virtual bool IsAnotherInstanceRunning(CSetupApp& app) = 0;
    [[nodiscard]] virtual bool HasInstallRights(CSetupApp& app) = 0;
};

// Products installed by another installer (packages whose foreign-install
// flag is set).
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

// The folders below the common data folder that receive the packages.
class PackageFolders {
public:
    virtual ~PackageFolders() = default;
    // Determines, creates and opens up the common data folder; empty when
    // it cannot be determined. Called once, while the first package record
    // is built.
    [[nodiscard]] virtual support::FolderPath PrepareBaseFolder(CSetupApp& app) = 0;
    // Before a package record looks into its folder: makes a folder an
    // earlier run left safe to read from (see
    // PackageSources::PreparePackageFolder). False, with the error recorded
    // in the application, when it cannot be. By default there is nothing to
    // prepare.
    [[nodiscard]] virtual bool PreparePackageFolder(CSetupApp& app,
                                                    const support::FolderPath& folder) {
        (void)app;
        (void)folder;
        return true;
    }
    // At exit: deletes the folders of the packages from index
    // `firstPackage` on whose product is not installed.
    virtual void DeletePackageFolders(CSetupApp& app, int firstPackage) = 0;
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
