/*
 * Turns an operation and the package list into an OperationPlan without calling the host. Install,
 * modify, repair and extract-only plan one step per selected package in index order. Uninstall
 * plans only selected, installed packages, in reverse. Each step carries its command lines
 * ready-made. Install and uninstall also push one roll-back list per step, naming what that step's
 * failure undoes.
 */
#include "engine/install_steps.h"

#include <utility>

namespace engine {

namespace {

using Packages = std::vector<PackageInfo>;

int CountOf(const Packages& packages) {
    return static_cast<int>(packages.size());
}

// A roll-back undoes the step's direction: an install is removed, a removal
// is installed again. The run's own settings stay as they are.
CommandLineSettings Inverted(CommandLineSettings commandLine) {
    commandLine.remove = !commandLine.remove;
    return commandLine;
}

// `index` must be a valid position in `packages`; the log text is the prefix followed by the
// product name.
PlannedStep InstallerStep(int index, const wchar_t* logText, const Packages& packages,
                          std::wstring commandLine) {
    PlannedStep step;
    step.package = index;
    step.action = StepAction::RunInstaller;
    step.logText = logText + packages[static_cast<std::size_t>(index)].productName;
    step.commandLine = std::move(commandLine);
    return step;
}

// Failures are ignored, and a copy step reports 0 in any case.
OperationPlan PlanExtractOnly(const Packages& packages) {
    OperationPlan plan;
    plan.onFailure = FailurePolicy::Ignore;
    for (int i = 0; i < CountOf(packages); ++i) {
        if (!packages[static_cast<std::size_t>(i)].selected) {
            continue;
        }
        PlannedStep step;
        step.package = i;
        step.action = StepAction::CopyPackage;
        step.logText = L"Extracting product " + packages[static_cast<std::size_t>(i)].productName;
        plan.steps.push_back(std::move(step));
    }
    return plan;
}

OperationPlan PlanInstall(const InstallRunSettings& settings, const Packages& packages) {
    OperationPlan plan;
    plan.onFailure = FailurePolicy::RollBackAndStop;
    const int count = CountOf(packages);
    const CommandLineSettings rollBackLine = Inverted(settings.commandLine);
    // The main package runs its own dialogs first: a custom setup there lets
    // every later sub-package offer its customisation too. The check is made
    // once, before package 1, so only a selected package 1 makes it.
    const bool customSetupChecked = count > 1 && packages[1].selected;
    std::vector<RollBackStep> undo; // what a failure from here on removes, latest first
    for (int i = 0; i < count; ++i) {
        const PackageInfo& package = packages[static_cast<std::size_t>(i)];
        if (!package.selected) {
            continue;
        }
        const PackageRequest request{i, count, package.transformFile};
        PlannedStep step =
            InstallerStep(i, L"Installing product ", packages,
                          ComposeCommandLine(settings.commandLine,
                                             InstallProperties(request, false, settings.language,
                                                               settings.pages)));
        // Only package 1 reads the stored type; if package 1 is not selected, no step reads it and
        // the custom flag stays false.
        step.readsInstallationType = customSetupChecked && i == 1;
        // Later sub-packages carry both lines, and RunStep picks one from the flag at run time.
        if (customSetupChecked && i >= 1) {
            step.commandLineAfterCustomSetup = ComposeCommandLine(
                settings.commandLine,
                InstallProperties(request, true, settings.language, settings.pages));
        }
        plan.steps.push_back(std::move(step));
        // The list is pushed before this package joins it. A failing step therefore removes only
        // the packages installed before it, newest first, and not itself. Example: selected 0, 1,
        // 2 with 2 failing removes 1, then 0.
        plan.rollBacks.push_back(undo);
        undo.insert(undo.begin(),
                    RollBackStep{i, package.productName,
                                 ComposeCommandLine(rollBackLine, RollBackProperties()), false});
    }
    return plan;
}

OperationPlan PlanModify(const InstallRunSettings& settings, const Packages& packages) {
    OperationPlan plan;
    plan.onFailure = FailurePolicy::StopOnUserExit;
    const int count = CountOf(packages);
    bool showAgreement = false;
    for (int i = 1; i < count; ++i) {
        const PackageInfo& package = packages[static_cast<std::size_t>(i)];
        // One flag for the whole run: any sub-package that is selected but not installed shows the
        // agreement in every package's call.
        showAgreement = showAgreement || (package.selected && !package.installed);
    }
    for (int i = 0; i < count; ++i) {
        const PackageInfo& package = packages[static_cast<std::size_t>(i)];
        if (!package.selected) {
            continue;
        }
        plan.steps.push_back(InstallerStep(
            i, L"Modifying product ", packages,
            ComposeCommandLine(settings.commandLine,
                               ModifyProperties({i, count, package.transformFile}, showAgreement,
                                                settings.language, settings.pages))));
    }
    return plan;
}

OperationPlan PlanRepair(const Packages& packages) {
    OperationPlan plan;
    // Each selected package is tried even after a failure, and the first failure is the result.
    plan.onFailure = FailurePolicy::KeepGoing;
    for (int i = 0; i < CountOf(packages); ++i) {
        const PackageInfo& package = packages[static_cast<std::size_t>(i)];
        if (!package.selected) {
            continue;
        }
        PlannedStep step;
        step.package = i;
        // Windows Installer repairs by product code: without one there is
        // nothing to repair.
        step.action =
            package.productCode.empty() ? StepAction::CannotRepair : StepAction::Reinstall;
        step.logText = L"Reinstalling product " + package.productName;
        plan.steps.push_back(std::move(step));
    }
    return plan;
}

OperationPlan PlanUninstall(const InstallRunSettings& settings, const Packages& packages) {
    OperationPlan plan;
    plan.onFailure = FailurePolicy::RollBackAndStop;
    const int count = CountOf(packages);
    // A selected but uninstalled master refuses the whole uninstall with 1603 before any step is
    // planned.
    if (count > 0 && packages[0].selected && !packages[0].installed) {
        plan.refusal = kInstallerFailure;
        return plan;
    }
    const CommandLineSettings rollBackLine = Inverted(settings.commandLine);
    std::vector<RollBackStep> restore; // what a failure from here on installs again, in order
    // Reverse index order removes sub-packages before the master.
    for (int i = count - 1; i >= 0; --i) {
        const PackageInfo& package = packages[static_cast<std::size_t>(i)];
        if (!package.selected || !package.installed) {
            continue;
        }
        PlannedStep step =
            InstallerStep(i, L"Uninstalling product ", packages,
                          ComposeCommandLine(settings.commandLine, UninstallProperties(count)));
        // Every sub-package prepares its own registration for removal before its call; the master
        // does not.
        step.preparesRemoval = i > 0;
        plan.steps.push_back(std::move(step));
        // A failing step restores the packages removed before it, in ascending index order.
        // Example: selected, installed 0, 1, 2 with 0 failing reinstalls 1, then 2. The true flag
        // makes RollBack skip a product that is still installed and extract the package again
        // first.
        plan.rollBacks.push_back(restore);
        restore.insert(restore.begin(),
                       RollBackStep{i, package.productName,
                                    ComposeCommandLine(rollBackLine, RollBackProperties()), true});
    }
    return plan;
}

} // namespace

OperationPlan PlanOperation(InstallOperation operation, const InstallRunSettings& settings,
                            const std::vector<PackageInfo>& packages) {
    OperationPlan plan;
    switch (operation) {
    case InstallOperation::ExtractOnly:
        plan = PlanExtractOnly(packages);
        break;
    case InstallOperation::Repair:
        plan = PlanRepair(packages);
        break;
    case InstallOperation::Uninstall:
        plan = PlanUninstall(settings, packages);
        break;
    case InstallOperation::Modify:
        plan = PlanModify(settings, packages);
        break;
    case InstallOperation::Install:
        plan = PlanInstall(settings, packages);
        break;
    }
    // Set after the switch, so every plan names its operation.
    plan.operation = operation;
    return plan;
}

} // namespace engine
