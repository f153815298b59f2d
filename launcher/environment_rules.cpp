/*
 * Pure decisions for the single-instance mutex name and the install-rights test, fed with answers
 * gathered from the system.
 */
#include "launcher/environment_rules.h"

namespace launcher {

const wchar_t* SingleInstanceMutexName(unsigned runningMajor, bool terminalServer) {
    if (runningMajor >= 5 || terminalServer) {
        return kGlobalMutexName;
    }
    return kLocalMutexName;
}

bool DecideInstallRights(bool requiredFunctionsFound, bool canTestMembership,
                         const MembershipTest& isMember) {
    if (!requiredFunctionsFound || !canTestMembership || !isMember) {
        return false;
    }
    const MembershipAnswer admin = isMember(BuiltinGroup::Administrators);
    if (admin.succeeded && admin.member) {
        return true;
    }
    // A failed Administrators test refuses outright; it never falls back to asking about Power
    // Users.
    if (!admin.succeeded) {
        return false;
    }
    const MembershipAnswer powerUser = isMember(BuiltinGroup::PowerUsers);
    return powerUser.succeeded && powerUser.member;
}

} // namespace launcher
