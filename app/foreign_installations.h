// The run sequence's handling of products that another installer put on the
// machine: before the wizard, ask whether they may be removed (the message
// box for one package, the already-installed dialog for a package set,
// nobody in a quiet run), and once the wizard is constructed remove what was
// agreed to. The decisions themselves are foreign_decision.h. Windows build
// only; application thread.
#pragma once

#include <functional>
#include <optional>

#include "launcher/foreign_decision.h"
#include "launcher/setup_hooks.h"

namespace launcher {

class ForeignInstallationSteps : public ForeignInstallations {
public:
    // Prepares the uninstall registration of package `index` for its
    // removal; runs right before Windows Installer removes it. May be empty.
    using PrepareRemoveStep = std::function<void(CSetupApp& app, int index)>;

    // With the uninstall registration's PrepareRemove (PrepareRemoveEntry).
    ForeignInstallationSteps();
    explicit ForeignInstallationSteps(PrepareRemoveStep prepareRemove)
        : prepareRemove_(std::move(prepareRemove)) {}

    // Puts the Windows Installer defaults back into the uninstall entry of
    // package `index`, so that Windows Installer can remove its own entries.
    static void PrepareRemoveEntry(CSetupApp& app, int index);

    // Logs every foreign package at level 3; with at least one, decides
    // (asking the user unless quiet). Declining stores code 8, reported.
    void Decide(CSetupApp& app) override;
    // Removes the agreed foreign installations from the last package down
    // to package 0 and sets each one's selected flag to "not installed".
    void Remove(CSetupApp& app) override;

    // The decision Decide took; empty when no package was foreign.
    [[nodiscard]] const std::optional<ForeignRemovalDecision>& Decision() const {
        return decision_;
    }

private:
    [[nodiscard]] ForeignAnswer Ask(CSetupApp& app, ForeignPrompt prompt);

    PrepareRemoveStep prepareRemove_;
    std::optional<ForeignRemovalDecision> decision_;
};

} // namespace launcher
