/*
 * Decides how to ask about removing foreign products and which ones to remove. PromptFor picks the
 * prompt, DecideForeignRemoval turns the user's answer into separate master and sub-package
 * permissions, and ForeignRemovalOrder applies those permissions to the per-product foreign flags,
 * where index 0 is the master.
 */
#include "launcher/foreign_decision.h"

#include <cstddef>

namespace launcher {

namespace {
constexpr unsigned kTextMasterForeign = 1047;
constexpr unsigned kTextSubPackagesForeign = 1141;
} // namespace

ForeignPrompt PromptFor(bool quiet, int packageCount) {
    if (quiet) {
        return ForeignPrompt::None;
    }
    // Quiet runs never prompt; a single package gets the OK/Cancel box, and two or more get the
    // dialog.
    return packageCount > 1 ? ForeignPrompt::Dialog : ForeignPrompt::OkCancelBox;
}

ForeignRemovalDecision DecideForeignRemoval(ForeignPrompt prompt, const ForeignAnswer& answer) {
    switch (prompt) {
    case ForeignPrompt::None:
        // With no prompt, removal of both the master and the sub-packages is allowed.
        return {true, true};
    case ForeignPrompt::Dialog:
        // Sub-packages need OK plus the ticked box; OK alone allows only the master.
        return {answer.ok, answer.ok && answer.boxTicked};
    case ForeignPrompt::OkCancelBox:
        // A single package has no sub-packages: OK agrees to everything.
        return {answer.ok, answer.ok};
    }
    return {};
}

int RemovalUiLevel(bool quiet) {
    return quiet ? kRemovalUiLevelNone : kRemovalUiLevelProgressOnly;
}

std::vector<int> ForeignRemovalOrder(const std::vector<bool>& foreign,
                                     const ForeignRemovalDecision& decision) {
    std::vector<int> order;
    // Sub-packages go first, the master last, so that nothing still
    // installed depends on a product already gone.
    for (std::size_t i = foreign.size(); i-- > 0;) {
        // With foreign {true, false, true} and both permissions, the order is {2, 0}; with only
        // removeMaster set, it is {0}.
        const bool allowed = i == 0 ? decision.removeMaster : decision.removeSubPackages;
        if (foreign[i] && allowed) {
            order.push_back(static_cast<int>(i));
        }
    }
    return order;
}

AlreadyInstalledContent AlreadyInstalledContentFor(const std::vector<std::wstring>& productNames,
                                                   const std::vector<bool>& foreign) {
    AlreadyInstalledContent content;
    const bool masterForeign = !foreign.empty() && foreign[0];
    content.mainTextId = masterForeign ? kTextMasterForeign : kTextSubPackagesForeign;
    // Starts at 1, so the master is never listed, and pairs names with flags only up to the
    // shorter vector. For example, names {A, B, C} with foreign {false, true, true} give the list
    // "B\nC" and the sub-packages text.
    for (std::size_t i = 1; i < productNames.size() && i < foreign.size(); ++i) {
        if (!foreign[i]) {
            continue;
        }
        if (content.showsSubPackages) {
            content.subPackageList += L'\n';
        }
        content.subPackageList += productNames[i];
        content.showsSubPackages = true;
    }
    return content;
}

} // namespace launcher
