// The decisions about products another installer put on the machine: whom
// the launcher asks, what each answer allows, which packages go in which
// order and at which Windows Installer UI level, and what the
// already-installed dialog shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/foreign_decision.h"

namespace launcher {
namespace {

// PromptFor asks nobody when quiet, shows the OK/Cancel box for one package and the dialog for two
// or more. DecideForeignRemoval then maps the answer, whose first field is the OK choice and
// second the check box, as the case names show. No prompt removes everything, and the box removes
// both or neither. The dialog removes the master on OK and removes the sub-packages only when the
// box is also ticked.
TEST(ForeignDecision, PromptAndAnswerGiveTheRemovalDecisions) {
    struct Case {
        const char* name;
        bool quiet;
        int packages;
        ForeignAnswer answer;
        ForeignPrompt prompt;
        ForeignRemovalDecision decision;
    };
    const Case cases[] = {
        // Quiet runs ask nobody, whatever an answer would have been.
        {"quiet single", true, 1, {false, false}, ForeignPrompt::None, {true, true}},
        {"quiet set", true, 3, {false, false}, ForeignPrompt::None, {true, true}},
        {"box OK", false, 1, {true, false}, ForeignPrompt::OkCancelBox, {true, true}},
        {"box Cancel", false, 1, {false, false}, ForeignPrompt::OkCancelBox, {false, false}},
        {"dialog OK ticked", false, 2, {true, true}, ForeignPrompt::Dialog, {true, true}},
        {"dialog OK cleared", false, 2, {true, false}, ForeignPrompt::Dialog, {true, false}},
        // Cancel never reads the box: a ticked box removes nothing.
        {"dialog Cancel ticked", false, 2, {false, true}, ForeignPrompt::Dialog, {false, false}},
        {"dialog Cancel cleared", false, 4, {false, false}, ForeignPrompt::Dialog, {false, false}},
    };
    for (const Case& c : cases) {
        const ForeignPrompt prompt = PromptFor(c.quiet, c.packages);
        EXPECT_EQ(prompt, c.prompt) << c.name;
        const ForeignRemovalDecision decision = DecideForeignRemoval(prompt, c.answer);
        EXPECT_EQ(decision, c.decision) << c.name;
        // Declined() is checked against every row: it is true exactly when the decision removes
        // neither the master nor the sub-packages.
        EXPECT_EQ(decision.Declined(), !c.decision.removeMaster && !c.decision.removeSubPackages)
            << c.name;
    }
}

// Pins the two level values the removal passes on, one for quiet runs and one otherwise.
TEST(ForeignDecision, RemovalUiLevelFollowsQuiet) {
    EXPECT_EQ(RemovalUiLevel(true), 2);
    EXPECT_EQ(RemovalUiLevel(false), 64);
}

// Indices refer to the foreign vector, with 0 being the master. Only foreign entries appear:
// sub-packages from the last down, then the master last. For example, {true, false, true, false}
// with both removals gives {2, 0}, and with sub-packages kept it gives only {0}.
TEST(ForeignDecision, RemovalOrderRunsFromTheLastPackageToTheMaster) {
    struct Case {
        const char* name;
        std::vector<bool> foreign;
        ForeignRemovalDecision decision;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"all foreign, both", {true, true, true}, {true, true}, {2, 1, 0}},
        {"only foreign ones", {true, false, true, false}, {true, true}, {2, 0}},
        {"sub-packages kept", {true, true, true}, {true, false}, {0}},
        {"master kept", {true, true, false}, {false, true}, {1}},
        {"only a sub-package foreign, box cleared", {false, true}, {true, false}, {}},
        {"declined", {true, true}, {false, false}, {}},
        {"single package", {true}, {true, true}, {0}},
        {"nothing foreign", {false, false}, {true, true}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ForeignRemovalOrder(c.foreign, c.decision), c.order) << c.name;
    }
}

// Text id 1047 is chosen when the master at index 0 is foreign, and 1141 otherwise. The list joins
// the names of foreign sub-packages with "\n" in their order, never the master's. The check box
// shows whenever at least one sub-package is foreign, so {true, true, false, true} lists B and D.
TEST(ForeignDecision, DialogContentNamesTheForeignSubPackages) {
    const std::vector<std::wstring> names = {L"Tarsyn Main 1.0", L"Tarsyn Sub B", L"Tarsyn Sub C",
                                             L"Tarsyn Sub D"};
    struct Case {
        const char* name;
        std::vector<bool> foreign;
        unsigned mainText;
        std::wstring list;
        bool shows;
    };
    const Case cases[] = {
        {"master only", {true, false, false, false}, 1047, L"", false},
        {"sub-package only", {false, false, true, false}, 1141, L"Tarsyn Sub C", true},
        {"master and two", {true, true, false, true}, 1047, L"Tarsyn Sub B\nTarsyn Sub D", true},
        {"all subs",
         {false, true, true, true},
         1141,
         L"Tarsyn Sub B\nTarsyn Sub C\nTarsyn Sub D",
         true},
    };
    for (const Case& c : cases) {
        const AlreadyInstalledContent content = AlreadyInstalledContentFor(names, c.foreign);
        EXPECT_EQ(content.mainTextId, c.mainText) << c.name;
        EXPECT_EQ(content.subPackageList, c.list) << c.name;
        EXPECT_EQ(content.showsSubPackages, c.shows) << c.name;
    }
}

// The empty name keeps its place in the list, so the joined text starts with the separator.
TEST(ForeignDecision, SubPackageWithoutNameStillShowsTheCheckBox) {
    // A package without a product name is still a foreign installation the
    // user must be able to keep or remove.
    const AlreadyInstalledContent content =
        AlreadyInstalledContentFor({L"Main", L"", L"Sub C"}, {false, true, true});
    EXPECT_TRUE(content.showsSubPackages);
    EXPECT_EQ(content.subPackageList, L"\nSub C");
}

} // namespace
} // namespace launcher
