// The plan of each operation as a whole, written out one line per step and
// per roll-back call: install, uninstall, modify, repair and extract-only,
// the roll-back for a failure at each position, and the plan applied to a
// host that fails at each position in turn.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/install_engine.h"
#include "engine/install_steps.h"

namespace engine {
namespace {

// These are the fragments the plans are expected to contain. Each ends with a blank, so the cases
// below build whole command lines by plain concatenation.
const std::wstring kMarker = L"INSTALLEDFROMLAUNCHER=Yes ";
const std::wstring kSet = L"HAS_SUB_PACKAGES=\"Yes\" ";
const std::wstring kFinish = L"UI_HIDE_FINISH_DLG=\"Yes\" ";
const std::wstring kProgress = L"UI_HIDE_ALL_BUT_PROGRESS=\"Yes\" ";
const std::wstring kCustomize = L"UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS=\"Yes\" ";
const std::wstring kAgreement = L"UI_SHOW_LICENSE_AGREEMENT_DLG=\"Yes\" ";
const std::wstring kRemove = L"REMOVE=ALL ";

// Packages are named P<i> with product code {CODE-i}, all selected, and either all installed or
// none.
std::vector<PackageInfo> Packages(int count, bool installed) {
    std::vector<PackageInfo> packages;
    for (int i = 0; i < count; ++i) {
        PackageInfo p;
        p.productName = L"P" + std::to_wstring(i);
        p.productCode = L"{CODE-" + std::to_wstring(i) + L"}";
        p.installed = installed;
        p.selected = true;
        packages.push_back(p);
    }
    return packages;
}

// These short names keep the step lines readable. "?" only covers a value outside the listed
// actions.
const wchar_t* ActionName(StepAction action) {
    switch (action) {
    case StepAction::RunInstaller:
        return L"run";
    case StepAction::Reinstall:
        return L"reinstall";
    case StepAction::CopyPackage:
        return L"copy";
    case StepAction::CannotRepair:
        return L"cannot repair";
    }
    return L"?";
}

// "<package> <action> [prepare removal] [read type]: <command line>", then
// "  custom: <command line>" for the alternative after a custom setup.
std::vector<std::wstring> StepLines(const OperationPlan& plan) {
    std::vector<std::wstring> lines;
    for (const PlannedStep& step : plan.steps) {
        std::wstring line = std::to_wstring(step.package) + L" " + ActionName(step.action);
        if (step.preparesRemoval) {
            line += L" [prepare removal]";
        }
        if (step.readsInstallationType) {
            line += L" [read type]";
        }
        // The custom-setup alternative, when present, is written on the line right after its own
        // step.
        lines.push_back(line + L": " + step.commandLine);
        if (step.commandLineAfterCustomSetup) {
            lines.push_back(L"  custom: " + *step.commandLineAfterCustomSetup);
        }
    }
    return lines;
}

// One line per roll-back call, grouped by the failing step: "<failing
// step's package> -> <package> [restore]: <command line>".
std::vector<std::wstring> RollBackLines(const OperationPlan& plan) {
    std::vector<std::wstring> lines;
    // rollBacks is indexed by step position. Entry k is what runs when step k fails, so
    // steps.at(k) names the failing package.
    for (std::size_t k = 0; k < plan.rollBacks.size(); ++k) {
        for (const RollBackStep& step : plan.rollBacks[k]) {
            lines.push_back(std::to_wstring(plan.steps.at(k).package) + L" -> " +
                            std::to_wstring(step.package) +
                            (step.restoresRemovedProduct ? L" [restore]" : L"") + L": " +
                            step.commandLine);
        }
    }
    return lines;
}

// steps and rollBacks hold the expected output of StepLines and RollBackLines for the plan.
struct PlanCase {
    const char* name;
    InstallOperation operation;
    std::vector<PackageInfo> packages;
    InstallRunSettings settings;
    FailurePolicy onFailure;
    std::vector<std::wstring> steps;
    std::vector<std::wstring> rollBacks;
};

// The settings carry one command-line property, FOO=1, and the removal flag as given. Every
// command line in the cases therefore contains the quoted FOO fragment.
InstallRunSettings WithProperty(bool remove) {
    InstallRunSettings s;
    s.commandLine.remove = remove;
    s.commandLine.properties = {L"FOO=1"};
    return s;
}

// This helper and the two below take the vector by value and return the changed copy, so they can
// be nested around Packages().
std::vector<PackageInfo> Unselected(std::vector<PackageInfo> packages, int index) {
    packages[static_cast<std::size_t>(index)].selected = false;
    return packages;
}

std::vector<PackageInfo> NotInstalled(std::vector<PackageInfo> packages, int index) {
    packages[static_cast<std::size_t>(index)].installed = false;
    return packages;
}

std::vector<PackageInfo> WithoutProductCode(std::vector<PackageInfo> packages, int index) {
    packages[static_cast<std::size_t>(index)].productCode.clear();
    return packages;
}

TEST(OperationPlan, WholePlans) {
    const std::wstring foo = L"FOO=\"1\" "; // command-line values go quoted
    // Installing sends the set fragment, and removal adds REMOVE=ALL first and progress last. Both
    // undo lines drop HAS_SUB_PACKAGES and show only progress. Undoing an install removes the
    // product, and undoing a removal reinstalls it without REMOVE=ALL.
    const std::wstring install = kMarker + foo + kSet;
    const std::wstring removal = kRemove + kMarker + foo + kSet + kProgress;
    const std::wstring undoInstall = kRemove + kMarker + foo + kProgress;
    const std::wstring undoRemoval = kMarker + foo + kProgress;
    // In install plans only the step at position 1 reads the installation type, and with position
    // 1 unselected no step offers a custom alternative. A failure at step k undoes the earlier
    // steps newest first, so step 2 failing gives 2 -> 1 then 2 -> 0. Uninstall runs in reverse
    // order, and only sub-packages prepare removal. The set fragments follow the package count
    // even when packages are skipped. Repair and extract-only steps carry empty command lines.
    const std::vector<PlanCase> cases = {
        {"install: every package, sub-packages with both custom-setup variants",
         InstallOperation::Install,
         Packages(3, false),
         WithProperty(false),
         FailurePolicy::RollBackAndStop,
         {
             L"0 run: " + install + kFinish,
             L"1 run [read type]: " + install + kProgress,
             L"  custom: " + install + kCustomize,
             L"2 run: " + install + kProgress,
             L"  custom: " + install + kCustomize,
         },
         {
             L"1 -> 0: " + undoInstall,
             L"2 -> 1: " + undoInstall,
             L"2 -> 0: " + undoInstall,
         }},
        {"install without package 1: no custom-setup check, unselected never undone",
         InstallOperation::Install,
         Unselected(Packages(4, false), 1),
         WithProperty(false),
         FailurePolicy::RollBackAndStop,
         {
             L"0 run: " + install + kFinish,
             L"2 run: " + install + kProgress,
             L"3 run: " + install + kProgress,
         },
         {
             L"2 -> 0: " + undoInstall,
             L"3 -> 2: " + undoInstall,
             L"3 -> 0: " + undoInstall,
         }},
        {"single package: only the launcher marker and the properties",
         InstallOperation::Install,
         Packages(1, false),
         WithProperty(false),
         FailurePolicy::RollBackAndStop,
         {L"0 run: " + kMarker + foo},
         {}},
        {"uninstall: reverse order, registration prepared for each sub-package",
         InstallOperation::Uninstall,
         Packages(3, true),
         WithProperty(true),
         FailurePolicy::RollBackAndStop,
         {
             L"2 run [prepare removal]: " + removal,
             L"1 run [prepare removal]: " + removal,
             L"0 run: " + removal,
         },
         {
             L"1 -> 2 [restore]: " + undoRemoval,
             L"0 -> 1 [restore]: " + undoRemoval,
             L"0 -> 2 [restore]: " + undoRemoval,
         }},
        {"uninstall skips what is not installed or not selected",
         InstallOperation::Uninstall,
         Unselected(NotInstalled(Packages(4, true), 3), 2),
         WithProperty(true),
         FailurePolicy::RollBackAndStop,
         {
             L"1 run [prepare removal]: " + removal,
             L"0 run: " + removal,
         },
         {L"0 -> 1 [restore]: " + undoRemoval}},
        {"modify: agreement offered for a new sub-package, no roll-back",
         InstallOperation::Modify,
         NotInstalled(Packages(3, true), 2),
         WithProperty(false),
         FailurePolicy::StopOnUserExit,
         {
             L"0 run: " + install + kFinish + kAgreement,
             L"1 run: " + install + kCustomize + kAgreement,
             L"2 run: " + install + kCustomize + kAgreement,
         },
         {}},
        {"modify: a new main package alone offers no agreement",
         InstallOperation::Modify,
         Unselected(NotInstalled(Packages(2, true), 0), 1),
         WithProperty(false),
         FailurePolicy::StopOnUserExit,
         {L"0 run: " + install + kFinish},
         {}},
        {"repair: by product code, a package without one cannot be repaired",
         InstallOperation::Repair,
         WithoutProductCode(Unselected(Packages(4, true), 2), 1),
         WithProperty(false),
         FailurePolicy::KeepGoing,
         {L"0 reinstall: ", L"1 cannot repair: ", L"3 reinstall: "},
         {}},
        {"extract only: a copy of each selected package",
         InstallOperation::ExtractOnly,
         Unselected(Packages(3, false), 1),
         WithProperty(true),
         FailurePolicy::Ignore,
         {L"0 copy: ", L"2 copy: "},
         {}},
    };
    // Each case is checked for its operation, the absence of a refusal, the failure policy, and
    // both line sets.
    for (const PlanCase& c : cases) {
        const OperationPlan plan = PlanOperation(c.operation, c.settings, c.packages);
        EXPECT_EQ(plan.operation, c.operation) << c.name;
        EXPECT_FALSE(plan.refusal.has_value()) << c.name;
        EXPECT_EQ(plan.onFailure, c.onFailure) << c.name;
        EXPECT_EQ(StepLines(plan), c.steps) << c.name;
        EXPECT_EQ(RollBackLines(plan), c.rollBacks) << c.name;
        // A roll-back plan has one entry per step, possibly empty; the
        // other policies have none.
        EXPECT_EQ(plan.rollBacks.size(),
                  c.onFailure == FailurePolicy::RollBackAndStop ? plan.steps.size() : 0u)
            << c.name;
    }
}

// The log text follows the step order, so the uninstall texts come out in reverse package order.
TEST(OperationPlan, LogTextsNameTheProducts) {
    const std::vector<PackageInfo> packages = Packages(2, true);
    const std::map<InstallOperation, std::vector<std::wstring>> expected = {
        {InstallOperation::Install, {L"Installing product P0", L"Installing product P1"}},
        {InstallOperation::Modify, {L"Modifying product P0", L"Modifying product P1"}},
        {InstallOperation::Repair, {L"Reinstalling product P0", L"Reinstalling product P1"}},
        {InstallOperation::Uninstall, {L"Uninstalling product P1", L"Uninstalling product P0"}},
        {InstallOperation::ExtractOnly, {L"Extracting product P0", L"Extracting product P1"}},
    };
    for (const auto& [operation, texts] : expected) {
        std::vector<std::wstring> actual;
        // Default settings suffice here, since only the log texts are compared.
        for (const PlannedStep& step : PlanOperation(operation, {}, packages).steps) {
            actual.push_back(step.logText);
        }
        EXPECT_EQ(actual, texts) << static_cast<int>(operation);
    }
}

TEST(OperationPlan, UninstallRefusedWhenTheSelectedMainPackageIsNotInstalled) {
    const OperationPlan refused =
        PlanOperation(InstallOperation::Uninstall, {}, NotInstalled(Packages(2, true), 0));
    // The refusal carries kInstallerFailure as its code, and nothing at all is planned.
    EXPECT_EQ(refused.refusal, kInstallerFailure);
    EXPECT_TRUE(refused.steps.empty());

    // An unselected main package is no reason to refuse.
    const OperationPlan subOnly = PlanOperation(InstallOperation::Uninstall, {},
                                                Unselected(NotInstalled(Packages(2, true), 0), 0));
    EXPECT_FALSE(subOnly.refusal.has_value());
    // REMOVE=ALL is absent because the default settings do not ask for removal. The removal
    // fragment follows the settings, not the Uninstall operation.
    EXPECT_EQ(StepLines(subOnly),
              std::vector<std::wstring>{L"1 run [prepare removal]: " + kMarker + kSet + kProgress});
}

// Records installer calls only and fails the one at a chosen position.
class FailingHost : public InstallerHost {
public:
    // Every package starts as present on the machine, whatever its installed flag says. Only
    // InstallPackage changes that.
    FailingHost(std::vector<PackageInfo> packages, int failingCall)
        : packages_(std::move(packages)), failingCall_(failingCall),
          onMachine_(packages_.size(), true) {}

    void WriteLog(int, const std::wstring&) override {}
    int PackageCount() const override { return static_cast<int>(packages_.size()); }
    PackageInfo Package(int index) const override { return packages_.at(index); }
    bool IsProductInstalled(int index) const override { return onMachine_.at(index); }
    bool IsMachine64Bit() const override { return false; }
    std::wstring ReadPackageTemplate(const std::wstring&) override { return {}; }
    void SetProduct64Bit(bool) override {}
    std::wstring ReadInstallationType() override { return {}; }
    void DeleteInstallationType() override {}
    void UpdateInstallerRegistry(InstallerRegistryAction, int) override {}
    std::uint32_t InstallPackage(int index, const std::wstring& commandLine) override {
        calls.push_back(std::to_wstring(index) + L": " + commandLine);
        // failingCall_ is a zero-based position among InstallPackage calls. With 2, the third call
        // fails and every later call, including roll-back calls, succeeds.
        const bool fails = static_cast<int>(calls.size()) == failingCall_ + 1;
        if (!fails) {
            // A successful call marks the product present unless its command line contains
            // REMOVE=ALL. A failed call leaves the state as it was.
            onMachine_.at(index) = commandLine.find(kRemove) == std::wstring::npos;
        }
        return fails ? kInstallerFailure : 0;
    }
    // Reinstall and extract calls always succeed and are not recorded.
    std::uint32_t ReinstallProduct(int) override { return 0; }
    std::uint32_t ExtractPackageAgain(int) override { return 0; }
    void CopyPackageToWorkingDirectory(int) override {}
    void RecordOutcome(std::uint32_t) override {}
    void MarkOutcomeReported() override {}

    // This is left public so the test can compare the recorded "<index>: <command line>" entries
    // directly.
    std::vector<std::wstring> calls;

private:
    std::vector<PackageInfo> packages_;
    int failingCall_;
    std::vector<bool> onMachine_;
};

// Applying a plan runs exactly its steps up to the failing one and then the
// roll-back planned for that position, for every position in turn.
TEST(OperationPlan, ApplyRunsTheRollBackPlannedForEachFailingPosition) {
    struct Case {
        InstallOperation operation;
        bool installed;
        bool remove;
    };
    // Install and uninstall are the cases here, and each yields four steps for four packages, one
    // failure position per step.
    const Case cases[] = {
        {InstallOperation::Install, false, false},
        {InstallOperation::Uninstall, true, true},
    };
    for (const Case& c : cases) {
        InstallRunSettings settings;
        settings.commandLine.remove = c.remove;
        const std::vector<PackageInfo> packages = Packages(4, c.installed);
        const OperationPlan plan = PlanOperation(c.operation, settings, packages);
        ASSERT_EQ(plan.steps.size(), 4u);
        for (std::size_t k = 0; k < plan.steps.size(); ++k) {
            // A fresh host per position keeps the calls and machine state of one run out of the
            // next.
            FailingHost host(packages, static_cast<int>(k));
            InstallSequence sequence(host, settings);
            // Apply returns the failing step's code even though the roll-back calls after it
            // succeed.
            EXPECT_EQ(sequence.Apply(plan), kInstallerFailure);
            std::vector<std::wstring> expected;
            // The expected calls are steps 0 through k inclusive, followed by entry k of the
            // roll-backs. For install with k = 2 that is steps 0, 1 and 2, then the undo of 1 and
            // of 0. The host returns an empty installation type, and the test expects the plain
            // command line, not the custom one.
            for (std::size_t s = 0; s <= k; ++s) {
                expected.push_back(std::to_wstring(plan.steps[s].package) + L": " +
                                   plan.steps[s].commandLine);
            }
            for (const RollBackStep& undo : plan.rollBacks[k]) {
                expected.push_back(std::to_wstring(undo.package) + L": " + undo.commandLine);
            }
            EXPECT_EQ(host.calls, expected) << static_cast<int>(c.operation) << " at " << k;
            // The run's settings never change: a further call goes the
            // run's own direction.
            (void)sequence.RunPackage(0, L"");
            EXPECT_EQ(host.calls.back().find(kRemove) != std::wstring::npos, c.remove);
        }
    }
}

} // namespace
} // namespace engine
