/*
 * Implements the wizard's window-free decisions. ScanProducts turns package names into
 * ProductKinds, and BuildPagePlan lays those out as the ordered slot list. WizardNavigator walks
 * that list and asks a NavigationHost to activate, deactivate and query pages. OutcomeRecord maps
 * an installer result to the SetupError the host reports later; the navigator sees it through
 * IsErrorPending and diverts to the Finish slot.
 */
#include "wizard/page_plan.h"

namespace wizard {
namespace {

bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

void Append(PagePlan& plan, PageKind kind) {
    // BuildPagePlan appends at most nine slots (the seven page kinds up to Install, Empty and
    // Finish), so the index stays below kMaxPageSlots.
    plan.slots[static_cast<std::size_t>(plan.count)] = kind;
    ++plan.count;
}

} // namespace

ProductKinds ScanProducts(const std::vector<std::wstring>& productNames) {
    ProductKinds kinds;
    // Example: three names set it, two do not, regardless of what the names contain.
    kinds.hasSubPackagesPage = productNames.size() > 2;
    for (const std::wstring& name : productNames) {
        if (Contains(name, L"Pellucor Server")) {
            // The mobile-solutions server brings its own backup step, and the
            // scan ends with it.
            kinds.hasBackupPage = true;
            kinds.hasServicePage = true;
            // The break stops the scan, so names after this package are never examined and cannot
            // add the cluster page.
            break;
        }
        if (Contains(name, L"Halvern")) {
            kinds.hasServicePage = true;
        } else if (Contains(name, L"Strandel Server")) {
            kinds.hasServicePage = true;
            if (Contains(name, L"Advanced Edition")) {
                kinds.hasClusterPage = true;
            }
        } else if (Contains(name, L"Corvelle Server") || Contains(name, L"Corvelle+XBRL Server") ||
                   Contains(name, L"Mirrant Server")) {
            kinds.hasServicePage = true;
        }
    }
    return kinds;
}

PagePlan BuildPagePlan(const ProductKinds& kinds, std::size_t packageCount, bool uninstall) {
    PagePlan plan;
    Append(plan, PageKind::Welcome);
    if (kinds.hasSubPackagesPage) {
        Append(plan, PageKind::SubPackages);
    }
    if (kinds.hasBackupPage) {
        Append(plan, PageKind::Backup);
    }
    Append(plan, PageKind::Unpack);
    // Removing a product needs no server settings.
    if (kinds.hasServicePage && !uninstall) {
        Append(plan, PageKind::ServiceConfiguration);
    }
    if (kinds.hasClusterPage && !uninstall) {
        Append(plan, PageKind::ClusterConfiguration);
    }
    Append(plan, PageKind::Install);
    // A single product ends after the Install page: advancing into the empty
    // slot closes the wizard, so the Finish page shows only after a failure
    // or a cancel.
    if (packageCount < 2) {
        Append(plan, PageKind::Empty);
    }
    // Read before the append, so it is the index the Finish slot is about to occupy.
    plan.finishIndex = plan.count;
    Append(plan, PageKind::Finish);
    return plan;
}

// Example: 1603 matches no case and gives kCodeInstallationFailed, with 1603 as the detail and the
// reported flag false.
std::optional<launcher::SetupError> OutcomeRecord(std::uint32_t installerResult) {
    if (installerResult == 0) {
        return std::nullopt;
    }
    std::uint32_t code = launcher::kCodeInstallationFailed;
    switch (installerResult) {
    case 1602:
        code = launcher::kCodeUserCancelled;
        break;
    case 1620:
        code = launcher::kCodeInstallerCorrupted;
        break;
    case 1633:
        code = launcher::kCode64BitOn32Bit;
        break;
    case 1638:
        code = launcher::kCodeRemovalDeclined;
        break;
    default:
        break;
    }
    return launcher::SetupError{code, installerResult, false};
}

bool WizardNavigator::HoldsPage(int index) const {
    return plan_.At(index) != PageKind::Empty;
}

bool WizardNavigator::HasNextPage() const {
    // Before Start, current_ is -1, so this is false.
    return current_ >= 0 && current_ + 1 < plan_.count && HoldsPage(current_ + 1);
}

void WizardNavigator::Start(NavigationHost& host) {
    current_ = 0;
    host.ActivatePage(0);
    host.EnableBack(false);
}

void WizardNavigator::GoNext(NavigationHost& host) {
    // In the Empty slot or past the list there is no page to leave, so only the error check and
    // the end test below run.
    if (HoldsPage(current_)) {
        const int leaving = current_;
        const bool advance = host.PageOnNext(leaving);
        // A page that refuses is deactivated as well and activated again
        // below, so it passes through its Activate once more.
        host.DeactivatePage(leaving);
        if (advance) {
            ++current_;
        }
    }
    if (host.IsErrorPending()) {
        host.ReportError();
        // finishIndex > 0 rules out a plan without a Finish slot (-1); finishIndex equal to
        // current_ means this Next just moved onto Finish.
        if (plan_.finishIndex > 0 && plan_.finishIndex != current_) {
            current_ = plan_.finishIndex;
            host.ShowWizard();
        } else {
            // The failure came up on the way onto the Finish page itself:
            // the report was the last word.
            current_ = plan_.count;
        }
    }
    // Setting current_ to count after a report also lands here, so the wizard ends with Ok.
    if (!HoldsPage(current_)) {
        host.EndWizard(DialogEnd::Ok);
        return;
    }
    host.EnableBack(true);
    host.ActivatePage(current_);
}

void WizardNavigator::GoBack(NavigationHost& host) {
    // Once the wizard has run past its pages, Back does nothing.
    if (!HoldsPage(current_)) {
        return;
    }
    host.DeactivatePage(current_);
    // OnBack runs after Deactivate, and on page 0 it still runs before the cancel.
    host.PageOnBack(current_);
    if (current_ <= 0) {
        CancelWizard(host);
        return;
    }
    --current_;
    // Back stays enabled on every page except the first.
    if (current_ < 1) {
        host.EnableBack(false);
    }
    host.ActivatePage(current_);
}

void WizardNavigator::CancelWizard(NavigationHost& host) {
    // In the Empty slot no page is asked, and the cancel goes ahead.
    if (HoldsPage(current_)) {
        if (!host.PageQueryCancel(current_)) {
            return;
        }
        host.DeactivatePage(current_);
    }
    // With no Finish slot, or when already on it, Cancel closes the dialog; otherwise the Finish
    // page is activated without the ShowWizard call that GoNext makes.
    if (plan_.finishIndex <= 0 || plan_.finishIndex == current_) {
        host.EndWizard(DialogEnd::Cancel);
        return;
    }
    if (host.IsErrorPending()) {
        host.ReportError();
    }
    current_ = plan_.finishIndex;
    host.ActivatePage(current_);
}

} // namespace wizard
