/*
 * Runs one operation against an InstallerHost. Run decides the product platform from package 0's
 * Template and clears the stored installation type before and after the work. It then builds a
 * plan with PlanOperation, applies it, and updates the set's uninstall registration and the error
 * record. Apply walks the planned steps in order through RunStep and applies the plan's failure
 * policy. On a stop it runs the roll-back list recorded for the failing step. A custom-setup flag
 * lives for one Apply, so a value read at one step picks the alternative command line of every
 * later step that has one.
 */
#include "engine/install_engine.h"

#include "support/text.h"

#include <utility>

namespace engine {

namespace {

// Step and failure lines go at level 2; the sequence's own progress lines go at level 3.
constexpr int kLogSteps = 2;
constexpr int kLogDetail = 3;

// Puts text into the line form WriteLog expects: the fixed prefix in front and CRLF at the end.
std::wstring LogLine(const std::wstring& text) {
    return L"KOV (c): " + text + L"\r\n";
}

} // namespace

// The host is held by reference and must outlive the sequence; the settings are moved in and stay
// const.
InstallSequence::InstallSequence(InstallerHost& host, InstallRunSettings settings)
    : host_(host), settings_(std::move(settings)) {}

std::uint32_t InstallSequence::Run() {
    host_.WriteLog(kLogDetail, LogLine(L"determine installer platform"));
    const bool product64Bit = DecidePlatform();
    // The refusal comes before anything on the machine changes: neither the registration nor the
    // installation type is touched.
    if (product64Bit && !host_.IsMachine64Bit()) {
        host_.RecordOutcome(kInstallerPlatformUnsupported);
        return kInstallerPlatformUnsupported;
    }

    // A set means more than one listed package, selected or not; only a set gets its uninstall
    // registration prepared and updated.
    const bool packageSet = host_.PackageCount() > 1;
    host_.WriteLog(kLogDetail, LogLine(L"rest custom installer registry"));
    // With /x the set's registration is prepared for removal (index 0) before any step; a failed
    // uninstall undoes this in UpdateRegistrationAfter.
    if (packageSet && settings_.commandLine.remove) {
        host_.UpdateInstallerRegistry(InstallerRegistryAction::PrepareRemove, 0);
    }

    host_.WriteLog(kLogDetail, LogLine(L"Starting the real work"));
    // A value left by an earlier run must not make this one a custom setup.
    host_.DeleteInstallationType();

    host_.WriteLog(kLogDetail, LogLine(L"Determine install sequence"));
    const InstallOperation operation = ChooseOperation(settings_.modes);
    // Plan reads the package list afresh, so selection and installed states are taken as the host
    // reports them now.
    const std::uint32_t result = Apply(Plan(operation));

    // Cleared again so that the value this run's main package wrote does not make a later run a
    // custom setup.
    host_.DeleteInstallationType();
    if (packageSet) {
        UpdateRegistrationAfter(operation, result);
    }
    host_.RecordOutcome(result);
    if (IsShownByInstaller(result)) {
        host_.MarkOutcomeReported();
    }
    return result;
}

// With no packages the Template is empty and counts as 32-bit. Either way the decision is handed
// to the host for the uninstall registration.
bool InstallSequence::DecidePlatform() {
    const std::wstring templateText = host_.PackageCount() > 0
                                          ? host_.ReadPackageTemplate(host_.Package(0).packageFile)
                                          : std::wstring();
    const bool is64Bit = IsTemplate64Bit(templateText);
    host_.SetProduct64Bit(is64Bit);
    host_.WriteLog(kLogDetail,
                   LogLine(is64Bit ? L"dedected 64-bit platform" : L"dedected 32-bit platform"));
    return is64Bit;
}

// A successful install performs the set's registration. Repair and modify redo it whatever the
// result. A failed uninstall rolls back the removal preparation. Extract-only leaves it alone.
void InstallSequence::UpdateRegistrationAfter(InstallOperation operation, std::uint32_t result) {
    switch (operation) {
    case InstallOperation::Install:
        if (result == 0) {
            host_.UpdateInstallerRegistry(InstallerRegistryAction::Perform, 0);
        }
        break;
    case InstallOperation::Repair:
    case InstallOperation::Modify:
        host_.UpdateInstallerRegistry(InstallerRegistryAction::RedoAfterModify, 0);
        break;
    case InstallOperation::Uninstall:
        if (result != 0) {
            host_.UpdateInstallerRegistry(InstallerRegistryAction::RollBackPrepareRemove, 0);
        }
        break;
    case InstallOperation::ExtractOnly:
        break;
    }
}

void InstallSequence::LogStep(const std::wstring& text) {
    host_.WriteLog(kLogSteps, LogLine(text));
}

void InstallSequence::LogFailure(std::uint32_t result) {
    // The log shows the result as the signed number Windows Installer's
    // own messages use.
    host_.WriteLog(kLogSteps, LogLine(L"Failure: return code = " +
                                      support::FormatInt(static_cast<int>(result))));
}

// Bypasses any plan: the command line is composed from the run's settings and the given property
// string.
std::uint32_t InstallSequence::RunPackage(int index, const std::wstring& propertyString) {
    return host_.InstallPackage(index, ComposeCommandLine(settings_.commandLine, propertyString));
}

OperationPlan InstallSequence::Plan(InstallOperation operation) const {
    std::vector<PackageInfo> packages;
    const int count = host_.PackageCount();
    // A negative count reserves nothing and yields an empty list.
    packages.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        packages.push_back(host_.Package(i));
    }
    return PlanOperation(operation, settings_, packages);
}

// A refusal ends the operation before any step runs. Under RollBackAndStop the failing step's
// result is returned. Otherwise the first nonzero result is returned, or 0 when every step
// succeeded. Example under KeepGoing: results 0, 1603, 1605 log two failures and return 1603.
std::uint32_t InstallSequence::Apply(const OperationPlan& plan) {
    if (plan.refusal) {
        return *plan.refusal;
    }
    bool customSetup = false;
    std::uint32_t first = 0;
    for (std::size_t k = 0; k < plan.steps.size(); ++k) {
        const std::uint32_t result = RunStep(plan.steps[k], customSetup);
        // Under Ignore a failure is neither logged nor kept, so such a plan always returns 0.
        if (result == 0 || plan.onFailure == FailurePolicy::Ignore) {
            continue;
        }
        LogFailure(result);
        switch (plan.onFailure) {
        case FailurePolicy::RollBackAndStop:
            // A plan with no list for step k rolls nothing back but still stops.
            if (k < plan.rollBacks.size()) {
                RollBack(plan.rollBacks[k]);
            }
            return result;
        case FailurePolicy::StopOnUserExit:
            // The user cancelled: the rest of the set is not touched either.
            if (result == kInstallerUserExit) {
                return result;
            }
            break;
        case FailurePolicy::KeepGoing:
        case FailurePolicy::Ignore:
            break;
        }
        if (first == 0) {
            first = result;
        }
    }
    return first;
}

// The removal preparation comes before the step's log line. Copy, cannot-repair and reinstall
// steps return at once and never touch the custom flag; a copy always counts as success.
std::uint32_t InstallSequence::RunStep(const PlannedStep& step, bool& customSetup) {
    if (step.preparesRemoval) {
        host_.UpdateInstallerRegistry(InstallerRegistryAction::PrepareRemove, step.package);
    }
    LogStep(step.logText);
    switch (step.action) {
    case StepAction::CopyPackage:
        host_.CopyPackageToWorkingDirectory(step.package);
        return 0;
    case StepAction::CannotRepair:
        return kInstallerFailure;
    case StepAction::Reinstall:
        return host_.ReinstallProduct(step.package);
    case StepAction::RunInstaller:
        break;
    }
    // Read before this step's own installer call, so the value is the one the previous package
    // left. Example: package 1 reads "Custom", and package 1 and every later step with an
    // alternative line use that line.
    if (step.readsInstallationType) {
        customSetup = host_.ReadInstallationType() == kCustomInstallationType;
    }
    const bool custom = customSetup && step.commandLineAfterCustomSetup.has_value();
    return host_.InstallPackage(step.package,
                                custom ? *step.commandLineAfterCustomSetup : step.commandLine);
}

// Steps run in list order and each installer result is discarded.
void InstallSequence::RollBack(const std::vector<RollBackStep>& steps) {
    // The results of a roll-back cannot change the outcome.
    for (const RollBackStep& step : steps) {
        // Only what this run removed comes back; a selected package whose
        // product was never installed is not installed by a failed removal.
        if (step.restoresRemovedProduct && host_.IsProductInstalled(step.package)) {
            continue;
        }
        LogStep(L"Rolling back product " + step.productName);
        if (step.restoresRemovedProduct) {
            // The installer call still runs: it reports the missing package
            // in its own way; the log says why the package file is missing.
            if (const std::uint32_t extracted = host_.ExtractPackageAgain(step.package);
                extracted != 0) {
                LogStep(L"Extracting product " + step.productName +
                        L" again failed: return code = " + support::Format(L"%u", extracted));
            }
        }
        (void)host_.InstallPackage(step.package, step.commandLine);
    }
}

} // namespace engine
