// The installer calls of one operation as a plan value: which package runs
// in which order, with which exact command line, what is undone when a step
// fails, and how a failure ends the operation. Pure logic, free of Win32:
// PlanOperation decides everything from the settings and a snapshot of the
// package records; the install sequence (install_engine.h) applies the plan
// to an InstallerHost. Host tests compare whole plans.
//
// Two answers are only known while the plan runs, and the plan carries both
// outcomes for them: whether the main package left a custom setup behind
// (a sub-package's install command line), and whether a package removed by
// this run is really gone (an uninstall's roll-back restores only those).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/install_plan.h"

namespace engine {

// What the plan reads of one package record.
struct PackageInfo {
    std::wstring productName;
    std::wstring productCode;   // braced GUID
    std::wstring packageFile;   // full path of the extracted .msi, empty until known
    std::wstring transformFile; // file name of the language transform, empty when none
    bool installed = false;     // the record's installed flag
    bool selected = false;
};

// Everything a run decides by besides the host's answers.
struct InstallRunSettings {
    OperationModes modes; // /u and the wizard's mode queries
    CommandLineSettings commandLine;
    LanguageChoice language;
    PageFragments pages;
};

enum class StepAction {
    RunInstaller, // InstallerHost::InstallPackage with the step's command line
    Reinstall,    // InstallerHost::ReinstallProduct
    CopyPackage,  // InstallerHost::CopyPackageToWorkingDirectory
    CannotRepair, // no call: the package has no product code; fails with 1603
};

// One step of the operation, in the order it runs.
struct PlannedStep {
    int package = 0;
    StepAction action = StepAction::RunInstaller;
    // The level-2 log line written before the step, without the log prefix
    // ("Installing product Foo").
    std::wstring logText;
    // RunInstaller: the complete command line of the installer call.
    std::wstring commandLine;
    // Install of a sub-package after the main package: the command line
    // used instead when the main package left a custom setup behind.
    std::optional<std::wstring> commandLineAfterCustomSetup;
    // Read "CurrentInstallationType" before the call; it decides between
    // the two command lines of this step and every later one.
    bool readsInstallationType = false;
    // Uninstall of a sub-package: its uninstall registration is prepared
    // for removal before the log line and the call.
    bool preparesRemoval = false;

    bool operator==(const PlannedStep&) const = default;
};

// One installer call that undoes an earlier step after a later one failed.
// Its result never changes the outcome.
struct RollBackStep {
    int package = 0;
    std::wstring productName;
    std::wstring commandLine;
    // Restores a product this run removed: skipped while Windows Installer
    // still lists the product, otherwise the package is extracted again
    // before the call (its removal took the package file with it).
    bool restoresRemovedProduct = false;

    bool operator==(const RollBackStep&) const = default;
};

// How a failed step ends the operation.
enum class FailurePolicy {
    RollBackAndStop, // undo what ran before, return the failure
    StopOnUserExit,  // keep going, but a cancel (1602) ends at once; first failure wins
    KeepGoing,       // keep going; first failure wins
    Ignore,          // steps cannot fail (copies)
};

struct OperationPlan {
    InstallOperation operation = InstallOperation::Install;
    // Set when the operation ends before any step with this result.
    std::optional<std::uint32_t> refusal;
    std::vector<PlannedStep> steps;
    FailurePolicy onFailure = FailurePolicy::KeepGoing;
    // RollBackAndStop: rollBacks[k] runs, in order, when steps[k] fails;
    // one entry per step. Empty for the other policies.
    std::vector<std::vector<RollBackStep>> rollBacks;

    bool operator==(const OperationPlan&) const = default;
};

// The steps of `operation` for `packages` (every package of the launcher,
// selected or not, in record order):
// - ExtractOnly: a copy of every selected package;
// - Install: every selected package in order; a failure removes the
//   selected packages before it in reverse order;
// - Modify: every selected package in order; the licence agreement is
//   offered when a selected sub-package is not installed yet;
// - Repair: every selected package in order;
// - Uninstall: every selected, installed package in reverse order; refused
//   with 1603 when the selected main package is not installed; a failure
//   restores the selected, installed packages after it in forward order.
// Roll-back calls carry the command line with the remove switch inverted.
[[nodiscard]] OperationPlan PlanOperation(InstallOperation operation,
                                          const InstallRunSettings& settings,
                                          const std::vector<PackageInfo>& packages);

} // namespace engine
