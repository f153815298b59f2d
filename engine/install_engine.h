// The install sequence: from the package list, the command line and the
// wizard's choices to one Windows Installer call per package, with the
// platform decision, the choice of operation, the uninstall registration of
// a package set and the outcome stored in the error record. The operation
// itself is planned first (install_steps.h: the calls, their command lines
// and the roll-back of each failure) and then applied to the host.
//
// Pure logic, free of Win32: everything that touches the machine is asked
// of an InstallerHost. The install page runs the sequence over the real
// host (installer_run.h: msi.dll, the registry, the package files); host
// tests run it over a fake that answers with scripted result codes and
// records every call.
#pragma once

#include <cstdint>
#include <string>

#include "engine/install_plan.h"
#include "engine/install_steps.h"
#include "engine/uninstall_values.h"

namespace engine {

// The machine, the packages and the application object, as the sequence
// needs them. Every call happens on the UI thread, in the order the
// sequence makes them.
class InstallerHost {
public:
    virtual ~InstallerHost() = default;

    // One complete setup-log line ("KOV (c): ...\r\n") at level 1, 2 or 3.
    virtual void WriteLog(int level, const std::wstring& line) = 0;

    // Every package of the launcher, selected or not; `index` in
    // [0, PackageCount()). Read afresh on every call.
    [[nodiscard]] virtual int PackageCount() const = 0;
    [[nodiscard]] virtual PackageInfo Package(int index) const = 0;
    // Whether Windows Installer lists the product as installed now.
    [[nodiscard]] virtual bool IsProductInstalled(int index) const = 0;

    // Windows itself is 64-bit.
    [[nodiscard]] virtual bool IsMachine64Bit() const = 0;
    // Summary property 7 of the package database at `packageFile`; empty
    // when the database cannot be opened.
    [[nodiscard]] virtual std::wstring ReadPackageTemplate(const std::wstring& packageFile) = 0;
    // The product-is-64-bit flag that the uninstall registration reads.
    virtual void SetProduct64Bit(bool is64Bit) = 0;

    // "CurrentInstallationType" under HKLM\Software\Tarsyn: its text (empty
    // when the key or value is missing), and its removal.
    [[nodiscard]] virtual std::wstring ReadInstallationType() = 0;
    virtual void DeleteInstallationType() = 0;
    // The uninstall registration of package `index`.
    virtual void UpdateInstallerRegistry(InstallerRegistryAction action, int index) = 0;

    // One installer call for package `index` with `commandLine` as composed
    // by the sequence: UI level, command-line transforms, log hand-over,
    // message handler, MsiInstallProductW. Returns its result.
    [[nodiscard]] virtual std::uint32_t InstallPackage(int index,
                                                       const std::wstring& commandLine) = 0;
    // Repairs the product of package `index` (its product code is not
    // empty) with the command line's reinstall mode; returns the result.
    [[nodiscard]] virtual std::uint32_t ReinstallProduct(int index) = 0;
    // Extracts package `index` again after its package file was cleared,
    // without progress display (a removal is being undone). Returns 0, or
    // the extraction's failure code (3, 11, 1620).
    [[nodiscard]] virtual std::uint32_t ExtractPackageAgain(int index) = 0;
    // /u: copies the package file into the current working directory under
    // its own name, replacing a file of that name; failures are ignored.
    virtual void CopyPackageToWorkingDirectory(int index) = 0;

    // RecordOutcome of the wizard: nothing for 0, else the launcher code of
    // the installer result with the result as detail, not yet reported.
    virtual void RecordOutcome(std::uint32_t installerResult) = 0;
    // The stored record counts as reported (Windows Installer showed it).
    virtual void MarkOutcomeReported() = 0;
};

// Applies a run to the host. Each operation returns the Windows Installer
// result that goes to RecordOutcome (0 for success). The settings are never
// changed: roll-back command lines are part of the plan.
class InstallSequence {
public:
    InstallSequence(InstallerHost& host, InstallRunSettings settings);

    // The whole job: platform decision (a 64-bit product on 32-bit Windows
    // records 1633 and ends there), the registration and the installation
    // type reset, the plan of the chosen operation and its application, the
    // registration update of a package set, and the outcome. Returns the
    // operation's result (1633 for the platform refusal).
    std::uint32_t Run();

    // The plan of `operation` for the packages as the host lists them now.
    [[nodiscard]] OperationPlan Plan(InstallOperation operation) const;
    // Runs `plan` against the host: the steps in order, the log lines, the
    // failure policy and the roll-back of the failing step. Returns the
    // operation's result.
    [[nodiscard]] std::uint32_t Apply(const OperationPlan& plan);

    // Composes the command line for package `index` with `propertyString`
    // and runs the installer.
    [[nodiscard]] std::uint32_t RunPackage(int index, const std::wstring& propertyString);

private:
    [[nodiscard]] bool DecidePlatform();
    void UpdateRegistrationAfter(InstallOperation operation, std::uint32_t result);
    void LogStep(const std::wstring& text);
    void LogFailure(std::uint32_t result);
    [[nodiscard]] std::uint32_t RunStep(const PlannedStep& step, bool& customSetup);
    void RollBack(const std::vector<RollBackStep>& steps);

    InstallerHost& host_;
    const InstallRunSettings settings_;
};

} // namespace engine
