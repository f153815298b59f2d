// Host tests of the pure rules behind the single-instance and rights checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/environment_rules.h"

namespace {

using launcher::BuiltinGroup;
using launcher::MembershipAnswer;

TEST(SingleInstance, MutexNames) {
    const std::wstring global = L"Global\\_MSISETUP_{2956EBA1-9B5A-4679-8618-357136DA66CA}";
    const std::wstring local = L"_MSISETUP_{2956EBA1-9B5A-4679-8618-357136DA66CA}";
    EXPECT_EQ(launcher::SingleInstanceMutexName(5, false), global);
    EXPECT_EQ(launcher::SingleInstanceMutexName(6, false), global);
    EXPECT_EQ(launcher::SingleInstanceMutexName(10, true), global);
    EXPECT_EQ(launcher::SingleInstanceMutexName(4, false), local);
    EXPECT_EQ(launcher::SingleInstanceMutexName(4, true), global);
    EXPECT_EQ(launcher::SingleInstanceMutexName(3, false), local);
    EXPECT_TRUE(launcher::NeedsTerminalServerQuery(4));
    EXPECT_FALSE(launcher::NeedsTerminalServerQuery(5));
}

// Only the pair (true, false) reports no other instance. A true second argument, or a false first
// one, reports that another instance runs.
TEST(SingleInstance, OutcomeOfCreateMutex) {
    EXPECT_FALSE(launcher::AnotherInstanceRuns(true, false));
    EXPECT_TRUE(launcher::AnotherInstanceRuns(true, true));
    EXPECT_TRUE(launcher::AnotherInstanceRuns(false, false));
}

struct RightsCase {
    MembershipAnswer admin;
    MembershipAnswer powerUser;
    bool expected;
    bool powerUsersAsked;
};

// Read as a table: the power-user answer is fetched only when the administrator query succeeded
// without membership, and then it decides alone, granting rights only if it both succeeded and
// says member. A failed administrator query denies rights without a second query, even when it
// claims membership.
TEST(Rights, MembershipDecisionTable) {
    const std::vector<RightsCase> cases = {
        {{true, true}, {true, false}, true, false},   // administrator
        {{true, false}, {true, true}, true, true},    // power user, not admin
        {{true, false}, {true, false}, false, true},  // neither
        {{true, false}, {false, true}, false, true},  // power-user test failed
        {{false, false}, {true, true}, false, false}, // admin test failed: no second test
        {{false, true}, {true, true}, false, false},
    };
    for (const RightsCase& c : cases) {
        // Reset for each case so that a query in one row cannot mark the next.
        bool asked = false;
        const bool decided = launcher::DecideInstallRights(true, true, [&](BuiltinGroup group) {
            if (group == BuiltinGroup::Administrators) {
                return c.admin;
            }
            asked = true;
            return c.powerUser;
        });
        EXPECT_EQ(decided, c.expected) << c.admin.succeeded << c.admin.member;
        EXPECT_EQ(asked, c.powerUsersAsked) << c.admin.succeeded << c.admin.member;
    }
}

// Both leading flags must be true and the callback non-null. Any of the three missing denies
// rights, even when the callback would report an administrator.
TEST(Rights, MissingFunctionsFail) {
    const auto admin = [](BuiltinGroup) { return MembershipAnswer{true, true}; };
    EXPECT_TRUE(launcher::DecideInstallRights(true, true, admin));
    EXPECT_FALSE(launcher::DecideInstallRights(false, true, admin));
    EXPECT_FALSE(launcher::DecideInstallRights(true, false, admin));
    EXPECT_FALSE(launcher::DecideInstallRights(true, true, nullptr));
}

} // namespace
