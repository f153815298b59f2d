// The deciding logic of the single-instance and rights checks,
// free of Win32 and host-tested. environment_checks.h feeds it the answers
// of the system (registry, CheckTokenMembership).
#pragma once

#include <functional>

namespace launcher {

inline constexpr const wchar_t* kGlobalMutexName =
    L"Global\\_MSISETUP_{2956EBA1-9B5A-4679-8618-357136DA66CA}";
inline constexpr const wchar_t* kLocalMutexName =
    L"_MSISETUP_{2956EBA1-9B5A-4679-8618-357136DA66CA}";

// Only systems before major version 5 ask whether they are a terminal server.
[[nodiscard]] constexpr bool NeedsTerminalServerQuery(unsigned runningMajor) {
    return runningMajor <= 4;
}

// The "Global\\" name from major version 5 on, and below that on a terminal
// server ("ProductSuite" holds "Terminal Server"); else the local name.
[[nodiscard]] const wchar_t* SingleInstanceMutexName(unsigned runningMajor, bool terminalServer);

// CreateMutexW's outcome: another launcher runs when no handle came back or
// the object already existed.
[[nodiscard]] constexpr bool AnotherInstanceRuns(bool gotHandle, bool alreadyExisted) {
    return !gotHandle || alreadyExisted;
}

enum class BuiltinGroup { Administrators, PowerUsers };

// The answer of one membership test: whether the test itself succeeded, and
// then whether the token is a member.
struct MembershipAnswer {
    bool succeeded = false;
    bool member = false;
};

using MembershipTest = std::function<MembershipAnswer(BuiltinGroup)>;

// The rights decision: fails unless the five looked-up functions
// (`requiredFunctionsFound`) and CheckTokenMembership (`canTestMembership`)
// exist; passes for a member of Administrators; asks about Power Users only
// when the Administrators test succeeded with a negative answer.
[[nodiscard]] bool DecideInstallRights(bool requiredFunctionsFound, bool canTestMembership,
                                       const MembershipTest& isMember);

} // namespace launcher
