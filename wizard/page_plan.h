// The wizard's decisions that need no window: which pages a launcher shows
// (the product scan and the page list), the run modes the pages choose their
// texts by, what an installer result leaves in the error record, and the
// navigation between the page slots (Next, Back, Cancel).
//
// Pure logic, free of Win32. The wizard dialog (wizard_dialog.h) feeds in the
// package names and command-line modes and carries out what the navigator
// asks of its NavigationHost on the real page windows; host tests drive the
// same navigator with a recording host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/setup_error.h"

namespace wizard {

// The pages a wizard may hold, one per slot. `Empty` is the unused slot that
// stands before the Finish page of a single-package launcher.
enum class PageKind {
    Empty,
    Welcome,
    SubPackages,
    Backup,
    Unpack,
    ServiceConfiguration,
    ClusterConfiguration,
    Install,
    Finish,
};

// The page list never holds more slots than this.
inline constexpr int kMaxPageSlots = 10;

// What the product scan found among the package names.
struct ProductKinds {
    bool hasBackupPage = false;      // a mobile-solutions server package
    bool hasClusterPage = false;     // a workflow server Advanced Edition package
    bool hasServicePage = false;     // a server product with Windows services
    bool hasSubPackagesPage = false; // more than two packages
};

// Examines the product names in package order (case-sensitive substring
// tests, first matching rule per package): "Pellucor Server" sets the backup
// and service pages and ends the scan; "Halvern" sets the service page;
// "Strandel Server" sets the service page, plus the cluster page with
// "Advanced Edition"; "Corvelle Server", "Corvelle+XBRL Server" and "Mirrant
// Server" set the service page. More than two names set the sub-packages page.
[[nodiscard]] ProductKinds ScanProducts(const std::vector<std::wstring>& productNames);

// Full UI: the command-line UI level ANDed with 5 is 5 (default level 133,
// and the full levels of /qf); the none, basic and reduced levels are not.
[[nodiscard]] constexpr bool IsFullUiLevel(int uiLevel) {
    return (uiLevel & 5) == 5;
}

// The page list of one wizard: `count` slots in use, the rest Empty.
struct PagePlan {
    std::array<PageKind, kMaxPageSlots> slots{};
    int count = 0;
    int finishIndex = -1; // slot of the Finish page

    [[nodiscard]] PageKind At(int index) const {
        return index >= 0 && index < count ? slots[static_cast<std::size_t>(index)]
                                           : PageKind::Empty;
    }
};

// Welcome; Sub-packages (when found); Backup (when found); Unpack; Service
// and Cluster configuration (when found and not uninstalling); Install; one
// Empty slot when fewer than two packages; Finish.
[[nodiscard]] PagePlan BuildPagePlan(const ProductKinds& kinds, std::size_t packageCount,
                                     bool uninstall);

// The run modes, evaluated from the command line (/x, /f) and whether the
// master product is installed. Pages test repair, then uninstall, then
// maintenance, and treat the rest as a new installation.
struct RunModes {
    bool uninstall = false;        // /x
    bool repair = false;           // /f...
    bool productInstalled = false; // the product of package 0 is installed
};

[[nodiscard]] constexpr bool IsUninstall(const RunModes& m) {
    return m.uninstall;
}
[[nodiscard]] constexpr bool IsRepair(const RunModes& m) {
    return m.repair;
}
[[nodiscard]] constexpr bool IsNewInstall(const RunModes& m) {
    return !m.uninstall && !m.repair && !m.productInstalled;
}
[[nodiscard]] constexpr bool IsMaintenance(const RunModes& m) {
    return !m.uninstall && !m.repair && m.productInstalled;
}

// What a Windows Installer result leaves in the error record: nothing for 0;
// otherwise 1602 gives 3 (user exit), 1620 gives 1 (package invalid), 1633
// gives 10 (platform not supported), 1638 gives 8 (another version
// installed) and any other result 2 (installation failed), with the result
// as detail and the record not yet reported.
[[nodiscard]] std::optional<launcher::SetupError> OutcomeRecord(std::uint32_t installerResult);

enum class DialogEnd { Ok, Cancel };

// What the navigator asks of the wizard. Indexes are always slots holding a
// page (never Empty, never outside the list).
class NavigationHost {
public:
    virtual ~NavigationHost() = default;
    virtual void ActivatePage(int index) = 0;
    virtual void DeactivatePage(int index) = 0;
    [[nodiscard]] virtual bool PageOnNext(int index) = 0;
    virtual void PageOnBack(int index) = 0;
    [[nodiscard]] virtual bool PageQueryCancel(int index) = 0;
    virtual void EnableBack(bool enable) = 0;
    // A failure is stored and not yet reported.
    [[nodiscard]] virtual bool IsErrorPending() = 0;
    // Logs (and, unless the UI level forbids it, shows) the stored failure;
    // the record becomes reported.
    virtual void ReportError() = 0;
    // Shows the (possibly hidden) wizard window in the foreground.
    virtual void ShowWizard() = 0;
    virtual void EndWizard(DialogEnd end) = 0;
};

// Back, Next and Cancel over the slots of a page plan. Every step reads the
// current index afresh, because activating a page may advance the wizard
// again from inside ActivatePage (pages that finish their work, and every
// page when the UI level is not full).
class WizardNavigator {
public:
    explicit WizardNavigator(const PagePlan& plan) : plan_(plan) {}

    [[nodiscard]] const PagePlan& Plan() const { return plan_; }
    // The page activated last; -1 before Start, the page count after the
    // wizard ran past the last page.
    [[nodiscard]] int CurrentIndex() const { return current_; }
    // The slot after the current one exists and holds a page.
    [[nodiscard]] bool HasNextPage() const;

    // Makes page 0 current and activates it; then disables Back.
    void Start(NavigationHost& host);
    // Next / Finish: the current page's OnNext and Deactivate; advances when
    // OnNext agreed; a pending failure is reported and leads to the Finish
    // page (the wizard shown), or ends the wizard when it was found on the
    // way onto the Finish page; running past the list or into the empty
    // slot ends the wizard with Ok.
    void GoNext(NavigationHost& host);
    // Back: Deactivate and OnBack on the current page, then the previous
    // page; on the first page it acts as Cancel.
    void GoBack(NavigationHost& host);
    // Cancel: the current page may refuse; otherwise the Finish page shows
    // (reporting a pending failure first), and Cancel on the Finish page, or
    // without one, ends the wizard with Cancel.
    void CancelWizard(NavigationHost& host);

private:
    [[nodiscard]] bool HoldsPage(int index) const;

    PagePlan plan_;
    int current_ = -1;
};

} // namespace wizard
