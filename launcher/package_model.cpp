/*
 * Builds the package records from PackageSources and the PACKAGE_COUNT value. It then checks each
 * package code and lets the subPackages= patterns override the selection of every package after
 * the first. Records are created in index order because each later record needs to know whether
 * package 0 is installed. The result's code reports damaged resources, and the package-code check
 * does not stop at the first bad code.
 */
#include "launcher/package_model.h"

#include "launcher/log_policy.h"
#include "launcher/setup_error.h"
#include "support/text.h"

namespace launcher {
namespace {

// Package 0 is the master and is never reselected. For each later package, every matched pattern
// is logged first, then the decision line, and the decision replaces the preselection.
void ApplySubPackagePatterns(PackageModel& model, const std::vector<std::wstring>& patterns,
                             const LogSink& log) {
    if (patterns.empty()) {
        return; // the preselection stands
    }
    for (std::size_t index = 1; index < model.packages.size(); ++index) {
        PackageState& package = *model.packages[index];
        const wchar_t* name = package.ProductName().c_str();
        const SubPackageDecision decision = DecideSubPackage(package.ProductName(), patterns);
        for (const std::wstring& pattern : decision.matchedPatterns) {
            LogTo(log, kLogDetail,
                  support::Format(
                      L"KOV (c): Avoid skipping of sub-package %s due to pattern '%s'.\r\n", name,
                      pattern.c_str()));
        }
        const wchar_t* line =
            decision.selected
                ? L"KOV (c): set default handling of package %s due to command line argument.\r\n"
                : L"KOV (c): skipped handling of package %s due to command line argument.\r\n";
        LogTo(log, kLogDetail, support::Format(line, name));
        package.SetSelected(decision.selected);
    }
}

} // namespace

PackageModel BuildPackageModel(PackageSources& sources, int packageCount,
                               const SelectionModes& modes,
                               const std::vector<std::wstring>& subPackagePatterns,
                               const LogSink& log) {
    PackageModel model;
    // A legacy launcher gets one master record under the legacy names, with masterInstalled false.
    if (packageCount <= 0) {
        LogTo(log, kLogDetail,
              L"KOV (c): This is a legacy installer that doesn't contain package information.\r\n");
        model.legacy = true;
        model.packages.push_back(
            std::make_unique<PackageState>(sources, LegacyPackageNames(), true, modes, false));
    } else if (packageCount > kMaxPackageCount) {
        LogTo(log, kLogErrors,
              support::Format(L"KOV (c): The installer claims %d packages; at most %d are "
                              L"possible. Its resources are damaged.\r\n",
                              packageCount, kMaxPackageCount));
        // No record is built and the package-code checks are skipped, so callers get an empty list
        // together with kCodeInstallerCorrupted.
        model.code = kCodeInstallerCorrupted;
        return model;
    } else {
        LogTo(log, kLogDetail,
              support::Format(L"KOV (c): Installer contains %d packages.\r\n", packageCount));
        for (int index = 0; index < packageCount; ++index) {
            // When index is above 0, package 0 is already at the front, so each later package
            // learns whether the master is installed; the master itself always gets false.
            const bool masterInstalled = index > 0 && model.packages.front()->IsInstalled();
            model.packages.push_back(std::make_unique<PackageState>(
                sources, PackageNamesForIndex(index), index == 0, modes, masterInstalled));
            LogTo(log, kLogDetail,
                  support::Format(L"KOV (c): Initialized state for package %s.\r\n",
                                  model.packages.back()->ProductName().c_str()));
        }
    }
    for (const auto& package : model.packages) {
        const std::wstring& code = package->PackageCode();
        if (!code.empty() && !support::IsBracedGuid(code)) {
            // The code names the package's folder below the common data
            // folder; anything but a GUID could name another place.
            LogTo(
                log, kLogErrors,
                support::Format(L"KOV (c): The package code '%s' of package %s is not a GUID.\r\n",
                                code.c_str(), package->ProductName().c_str()));
        }
        // Unlike the log line above, this test also counts an empty code. The loop keeps going so
        // that every bad code is logged, and the model's code stays kCodeEmptyPackageCode.
        if (!support::IsBracedGuid(code)) {
            model.code = kCodeEmptyPackageCode;
        }
    }
    // A legacy model keeps its preselection; the patterns apply only to launchers with a package
    // count.
    if (!model.legacy) {
        ApplySubPackagePatterns(model, subPackagePatterns, log);
    }
    return model;
}

} // namespace launcher
