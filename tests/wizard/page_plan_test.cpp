// The wizard's page list, run modes, installer outcomes and navigation, over
// a recording host that plays the pages.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "wizard/page_plan.h"

namespace wizard {
namespace {

using K = PageKind;

// Copies only the first `count` entries of the fixed slot array, so unused slots past the end
// never take part in a comparison; a plan with count 4 gives a four-element vector.
std::vector<PageKind> SlotsOf(const PagePlan& plan) {
    return {plan.slots.begin(), plan.slots.begin() + plan.count};
}

// Each row gives the package names, the uninstall flag, the expected occupied slots and the index
// of Finish. The rows show the rules: one package leaves an Empty slot before Finish, three or
// more add SubPackages, Pellucor Server adds Backup and ServiceConfiguration, Strandel Server
// Advanced Edition adds ServiceConfiguration and ClusterConfiguration, and uninstall drops those
// two but keeps Backup.
TEST(PagePlan, ListFollowsPackagesProductsAndUninstall) {
    // `names` serves twice: as input to ScanProducts and, through its size, as the package count,
    // so one list decides both the product pages and the Empty and SubPackages choices.
    struct Case {
        const char* what;
        std::vector<std::wstring> names;
        bool uninstall;
        std::vector<PageKind> slots;
        int finishIndex;
    };
    const Case cases[] = {
        {"single package: empty slot before Finish",
         {L"Tarsyn Lumetra"},
         false,
         {K::Welcome, K::Unpack, K::Install, K::Empty, K::Finish},
         4},
        {"two packages: Finish follows Install",
         {L"Tarsyn Lumetra", L"Lumetra Client"},
         false,
         {K::Welcome, K::Unpack, K::Install, K::Finish},
         3},
        {"three packages: sub-packages page",
         {L"A", L"B", L"C"},
         false,
         {K::Welcome, K::SubPackages, K::Unpack, K::Install, K::Finish},
         4},
        {"mobile server: backup and service pages",
         {L"Tarsyn Pellucor Server 9", L"x"},
         false,
         {K::Welcome, K::Backup, K::Unpack, K::ServiceConfiguration, K::Install, K::Finish},
         5},
        {"workflow server Advanced Edition: service and cluster pages",
         {L"Tarsyn Strandel Server Advanced Edition"},
         false,
         {K::Welcome, K::Unpack, K::ServiceConfiguration, K::ClusterConfiguration, K::Install,
          K::Empty, K::Finish},
         6},
        {"uninstall drops the service and cluster pages but keeps backup",
         {L"Strandel Server Advanced Edition", L"Pellucor Server", L"z"},
         true,
         {K::Welcome, K::SubPackages, K::Backup, K::Unpack, K::Install, K::Finish},
         5},
        {"every page at once: nine pages within ten slots",
         {L"Strandel Server Advanced Edition", L"Pellucor Server", L"z"},
         false,
         {K::Welcome, K::SubPackages, K::Backup, K::Unpack, K::ServiceConfiguration,
          K::ClusterConfiguration, K::Install, K::Finish},
         7},
        {"no packages at all still gives a usable list",
         {},
         false,
         {K::Welcome, K::Unpack, K::Install, K::Empty, K::Finish},
         4},
    };
    for (const Case& c : cases) {
        // The plan takes the scan result, the package count and the uninstall flag separately; the
        // scan alone does not know how many packages there are.
        const PagePlan plan = BuildPagePlan(ScanProducts(c.names), c.names.size(), c.uninstall);
        EXPECT_EQ(SlotsOf(plan), c.slots) << c.what;
        EXPECT_EQ(plan.finishIndex, c.finishIndex) << c.what;
        // Whatever the mix of pages, the list must fit the fixed slot array, and the stored finish
        // index must point at a Finish slot rather than at the Empty one.
        EXPECT_LE(plan.count, kMaxPageSlots) << c.what;
        EXPECT_EQ(plan.At(plan.finishIndex), K::Finish) << c.what;
    }
}

// The rows pin the product rules. Halvern, Corvelle Server, Corvelle+XBRL Server, Mirrant Server
// and Strandel Server each add only the service page. Strandel Server Advanced Edition also adds
// the cluster page. Pellucor Server adds backup and service. Plain client or tool names add
// nothing.
TEST(ProductScan, FirstRulePerPackageAndMobileServerEndsTheScan) {
    struct Case {
        std::vector<std::wstring> names;
        bool backup, cluster, service;
    };
    const Case cases[] = {
        {{L"Tarsyn Halvern 3"}, false, false, true},
        {{L"Corvelle Server"}, false, false, true},
        {{L"Corvelle+XBRL Server"}, false, false, true},
        {{L"Mirrant Server 2"}, false, false, true},
        {{L"Strandel Server Standard"}, false, false, true},
        {{L"Strandel Server Advanced Edition"}, false, true, true},
        // Case-sensitive: neither name counts.
        {{L"strandel server Advanced Edition", L"HALVERN"}, false, false, false},
        // Advanced Edition alone is not a workflow server.
        {{L"Lumetra Advanced Edition"}, false, false, false},
        // The first matching rule wins: Halvern, so the Strandel rule with its
        // cluster page is never asked.
        {{L"Halvern for Strandel Server Advanced Edition"}, false, false, true},
        // The mobile server ends the scan: a later Advanced Edition adds no
        // cluster page, an earlier one does.
        {{L"Pellucor Server", L"Strandel Server Advanced Edition"}, true, false, true},
        {{L"Strandel Server Advanced Edition", L"Pellucor Server"}, true, true, true},
        {{L"Tarsyn Lumetra", L"Corvelle Client"}, false, false, false},
    };
    for (const Case& c : cases) {
        const ProductKinds kinds = ScanProducts(c.names);
        // Every row has at least one name, which front() needs; that first name labels any
        // failure.
        const std::wstring first = c.names.front();
        // The wide name is narrowed by copying each character, which reads correctly for the ASCII
        // names used here.
        EXPECT_EQ(kinds.hasBackupPage, c.backup) << std::string(first.begin(), first.end());
        EXPECT_EQ(kinds.hasClusterPage, c.cluster) << std::string(first.begin(), first.end());
        EXPECT_EQ(kinds.hasServicePage, c.service) << std::string(first.begin(), first.end());
    }
}

// The three RunModes fields, as the rows use them, are the uninstall switch, the repair switch and
// whether the product is installed. Each row makes exactly one predicate true: repair beats
// uninstall, uninstall beats maintenance, and an installed product with neither switch is
// maintenance. For example, {true, false, false} is still uninstall even though nothing is
// installed.
TEST(RunModes, ExactlyOneModeAnswersInTheOrderPagesAsk) {
    struct Case {
        RunModes modes;
        bool uninstall, repair, newInstall, maintenance;
    };
    const Case cases[] = {
        {{false, false, false}, false, false, true, false},
        {{false, false, true}, false, false, false, true},
        {{true, false, true}, true, false, false, false},
        {{true, false, false}, true, false, false, false},
        {{false, true, true}, false, true, false, false},
        {{false, true, false}, false, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUninstall(c.modes), c.uninstall);
        EXPECT_EQ(IsRepair(c.modes), c.repair);
        EXPECT_EQ(IsNewInstall(c.modes), c.newInstall);
        EXPECT_EQ(IsMaintenance(c.modes), c.maintenance);
    }
    // These checks run at compile time, so IsFullUiLevel must be constexpr. Each value paired with
    // itself plus 128 (5 and 133, 2 and 130, 3 and 131, 4 and 132) gets the same answer, so adding
    // 128 never changes the result for these values.
    static_assert(IsFullUiLevel(133) && IsFullUiLevel(5) && IsFullUiLevel(5 + 128));
    static_assert(!IsFullUiLevel(2) && !IsFullUiLevel(3) && !IsFullUiLevel(4) &&
                  !IsFullUiLevel(130) && !IsFullUiLevel(131) && !IsFullUiLevel(132));
}

// A result of 0 yields no record at all. Any other result yields a pending record whose detail
// keeps the raw result and whose code comes from the table; 1603, 1625 and 5 all map to code 2.
TEST(InstallerOutcome, ResultsMapToLauncherCodesWithDetail) {
    EXPECT_FALSE(OutcomeRecord(0).has_value());
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {1602, 3}, {1620, 1}, {1633, 10}, {1638, 8}, {1603, 2}, {1625, 2}, {5, 2}};
    for (const auto& [result, code] : cases) {
        const auto record = OutcomeRecord(result);
        ASSERT_TRUE(record.has_value()) << result;
        EXPECT_EQ(record->code, code) << result;
        EXPECT_EQ(record->detail, result);
        EXPECT_TRUE(record->IsPending()) << result;
    }
}

// Plays the pages: records every call as a short line, answers OnNext and
// QueryCancel from per-page settings, and can run a hook inside an
// activation (as pages that advance by themselves do).
class RecordingHost : public NavigationHost {
public:
    // The host keeps the navigator by reference so that ActivatePage can call back into GoNext.
    // The navigator must therefore outlive the host.
    explicit RecordingHost(WizardNavigator& navigator) : navigator_(navigator) {}

    // Activation logs first and then counts. Past 50 activations it fails the test and returns, so
    // a navigator that keeps re-activating cannot recurse without end.
    void ActivatePage(int index) override {
        Log("A", index);
        ++activations;
        if (activations > 50) {
            ADD_FAILURE() << "runaway activation chain";
            return;
        }
        // The hook runs before any auto-advance. This lets a test raise an error inside an
        // activation that the following GoNext will then see.
        if (auto hook = onActivate.find(index); hook != onActivate.end()) {
            hook->second();
        }
        // Calling GoNext from inside ActivatePage nests the whole next step in this call. The
        // `ended` check stops the chain once EndWizard has run.
        if (autoAdvance && !ended) {
            navigator_.GoNext(*this);
        }
    }
    void DeactivatePage(int index) override { Log("D", index); }
    // A page listed in refuseNext answers false. The navigator then keeps the current page, as the
    // refused-next test traces.
    bool PageOnNext(int index) override {
        Log("N", index);
        return refuseNext.count(index) == 0;
    }
    void PageOnBack(int index) override { Log("B", index); }
    // A refused cancel leaves errorPending untouched, so nothing is reported. An accepted cancel
    // sets it, which is why the navigator then reports an error before moving to Finish.
    bool PageQueryCancel(int index) override {
        Log("Q", index);
        if (refuseCancel.count(index) != 0) {
            return false;
        }
        errorPending = true; // the default records the user exit
        return true;
    }
    void EnableBack(bool enable) override { backEnabled = enable; }
    bool IsErrorPending() override { return errorPending; }
    // Clearing the flag means a second check in the same step finds nothing, so each pending error
    // is reported once.
    void ReportError() override {
        Log("R", -1);
        errorPending = false;
    }
    void ShowWizard() override {
        Log("S", -1);
        shown = true;
    }
    // Setting `ended` halts auto-advance. The logged word tells Ok and Cancel endings apart in the
    // trace.
    void EndWizard(DialogEnd end) override {
        Log(end == DialogEnd::Ok ? "EndOk" : "EndCancel", -1);
        ended = true;
    }

    std::string Trace() const { return trace_.str(); }
    // Emptying the stream lets a test compare only the calls made after a chosen point.
    void ClearTrace() { trace_.str(""); }

    // Per-page answers keyed by page index. A page absent from a set accepts Next and Cancel.
    std::set<int> refuseNext, refuseCancel;
    std::map<int, std::function<void()>> onActivate;
    bool autoAdvance = false;
    bool errorPending = false;
    // Back starts enabled, so a test can see Start turn it off on the first page.
    bool backEnabled = true;
    bool shown = false;
    bool ended = false;
    int activations = 0;

private:
    // Host-level calls pass -1 and log a bare letter such as "R" or "S". Page calls append their
    // index, as in "A3".
    void Log(const char* what, int index) {
        trace_ << what;
        if (index >= 0) {
            trace_ << index;
        }
        trace_ << ' ';
    }
    WizardNavigator& navigator_;
    std::ostringstream trace_;
};

// One package gives Welcome, Unpack, Install, Empty and Finish, with Finish at index 4.
PagePlan SinglePackagePlan() { // W U I _ F
    return BuildPagePlan(ScanProducts({L"Tarsyn Lumetra"}), 1, false);
}
// "Client" matches no product rule, so two packages give four pages with Finish at index 3.
PagePlan TwoPackagePlan() { // W U I F
    return BuildPagePlan(ScanProducts({L"Tarsyn Lumetra", L"Client"}), 2, false);
}

// The navigator is declared before the host, so it is constructed first and the host's reference
// binds to a live object.
struct NavigationFixture : ::testing::Test {
    // Use assigns into the same navigator object, so the host's reference stays valid. Call it
    // before Start.
    void Use(const PagePlan& plan) { navigator = WizardNavigator(plan); }
    WizardNavigator navigator{TwoPackagePlan()};
    RecordingHost host{navigator};
};

// The trace shows the call order. GoNext asks the current page with N, deactivates it and
// activates the next. GoBack deactivates the page and then calls its OnBack before activating the
// previous page. Next on Finish (index 3) ends the wizard with Ok and moves the index one past the
// last page, to 4.
TEST_F(NavigationFixture, InteractiveWalkThroughTwoPackageList) {
    navigator.Start(host);
    EXPECT_FALSE(host.backEnabled);
    EXPECT_TRUE(navigator.HasNextPage());
    navigator.GoNext(host);
    EXPECT_TRUE(host.backEnabled);
    navigator.GoBack(host);
    EXPECT_FALSE(host.backEnabled) << "Back is off again on the first page";
    navigator.GoNext(host);
    navigator.GoNext(host);
    navigator.GoNext(host);
    EXPECT_EQ(navigator.CurrentIndex(), 3);
    EXPECT_FALSE(navigator.HasNextPage());
    navigator.GoNext(host);
    EXPECT_EQ(host.Trace(), "A0 N0 D0 A1 D1 B1 A0 N0 D0 A1 N1 D1 A2 N2 D2 A3 N3 D3 EndOk ");
    EXPECT_EQ(navigator.CurrentIndex(), 4);
}

// A refused Next still deactivates and re-activates the same page, so the page sees a fresh
// activation while the index stays at 1.
TEST_F(NavigationFixture, RefusedNextDeactivatesAndActivatesTheSamePage) {
    host.refuseNext = {1};
    navigator.Start(host);
    navigator.GoNext(host);
    host.ClearTrace();
    navigator.GoNext(host);
    EXPECT_EQ(host.Trace(), "N1 D1 A1 ");
    EXPECT_EQ(navigator.CurrentIndex(), 1);
}

// From Install (index 2), the following slot is Empty, so HasNextPage is false. The next GoNext
// ends the wizard with Ok instead of activating Finish at index 4.
TEST_F(NavigationFixture, SinglePackageEndsAtTheEmptySlotWithoutFinish) {
    Use(SinglePackagePlan());
    navigator.Start(host);
    navigator.GoNext(host);
    navigator.GoNext(host);
    EXPECT_FALSE(navigator.HasNextPage()) << "the empty slot is no next page";
    host.ClearTrace();
    navigator.GoNext(host);
    EXPECT_EQ(host.Trace(), "N2 D2 EndOk ");
}

// The accepted cancel on Welcome sets the pending error, which is reported ("R") before Finish at
// index 3 is activated. A cancel on Finish ends the wizard with Cancel and reports nothing,
// although the host raised the flag again.
TEST_F(NavigationFixture, CancelOnWelcomeShowsFinishThenCancelThereCloses) {
    navigator.Start(host);
    navigator.CancelWizard(host);
    EXPECT_EQ(navigator.CurrentIndex(), 3);
    navigator.CancelWizard(host);
    EXPECT_EQ(host.Trace(), "A0 Q0 D0 R A3 Q3 D3 EndCancel ");
}

// A refused cancel logs only the query: no deactivation, no move and no end.
TEST_F(NavigationFixture, RefusedCancelChangesNothing) {
    host.refuseCancel = {1};
    navigator.Start(host);
    navigator.GoNext(host);
    host.ClearTrace();
    navigator.CancelWizard(host);
    EXPECT_EQ(host.Trace(), "Q1 ");
    EXPECT_EQ(navigator.CurrentIndex(), 1);
    EXPECT_FALSE(host.ended);
}

// Back on index 0 first runs the normal deactivate-and-OnBack steps and then follows the cancel
// path. That is why D0 appears twice before Finish is activated.
TEST_F(NavigationFixture, BackOnFirstPageActsAsCancel) {
    navigator.Start(host);
    navigator.GoBack(host);
    EXPECT_EQ(host.Trace(), "A0 D0 B0 Q0 D0 R A3 ");
}

// With an error pending after Unpack accepts Next, the navigator skips Install. It reports the
// error, shows the wizard and activates Finish at index 3.
TEST_F(NavigationFixture, FailureWhileAdvancingJumpsToFinishAndShowsWizard) {
    navigator.Start(host);
    navigator.GoNext(host); // Unpack
    host.errorPending = true;
    host.ClearTrace();
    navigator.GoNext(host);
    EXPECT_EQ(host.Trace(), "N1 D1 R S A3 ");
    EXPECT_TRUE(host.shown);
    EXPECT_FALSE(host.errorPending) << "reported once";
}

// When the page after Install is Finish itself and an error is pending, the error is reported and
// the wizard ends with Ok. Finish is never activated and the wizard is never shown.
TEST_F(NavigationFixture, FailureFoundOnTheWayOntoFinishEndsWithoutIt) {
    navigator.Start(host);
    navigator.GoNext(host);
    navigator.GoNext(host); // Install
    host.errorPending = true;
    host.ClearTrace();
    navigator.GoNext(host);
    EXPECT_EQ(host.Trace(), "N2 D2 R EndOk ");
    EXPECT_FALSE(host.shown);
}

// With auto-advance, the whole run nests inside Start: pages 0, 1 and 2 each advance. Because slot
// 3 is Empty, the chain ends with Ok and the wizard is never shown.
TEST_F(NavigationFixture, HiddenRunAdvancesByItselfToTheEnd) {
    Use(SinglePackagePlan());
    host.autoAdvance = true;
    navigator.Start(host);
    EXPECT_EQ(host.Trace(), "A0 N0 D0 A1 N1 D1 A2 N2 D2 EndOk ");
    EXPECT_FALSE(host.shown);
}

// The hook marks a failure while page 1 is being activated. The auto-advance that follows reports
// it, shows the wizard and jumps to Finish at index 4, which advances too. Only pages 0, 1 and 4
// are activated, hence a count of 3.
TEST_F(NavigationFixture, HiddenRunWithFailureShowsFinishWhichAdvancesToo) {
    Use(SinglePackagePlan());
    host.autoAdvance = true;
    host.onActivate[1] = [this] { host.errorPending = true; }; // unpack fails
    navigator.Start(host);
    EXPECT_EQ(host.Trace(), "A0 N0 D0 A1 N1 D1 R S A4 N4 D4 EndOk ");
    EXPECT_TRUE(host.shown);
    EXPECT_EQ(host.activations, 3);
}

// Before Start there is no current page, so GoBack makes no page call and HasNextPage is false.
TEST_F(NavigationFixture, NavigationBeforeStartTouchesNoPage) {
    navigator.GoBack(host);
    EXPECT_EQ(host.Trace(), "");
    EXPECT_FALSE(navigator.HasNextPage());
}

} // namespace
} // namespace wizard
