// The environment checks over the Windows API: the operating
// system against the "OS" minimum, Direct2D 1.1, the single-instance mutex
// and the rights check. Each check takes the values it decides on as plain
// inputs (the "OS" text, the running major version) and hands its log lines
// to a LogSink, so that the run sequence calls it through its
// EnvironmentChecks step and stores the results; the deciding logic itself
// lives in os_names.h and environment_rules.h (host-tested).
// Windows build only; all checks run once on the application thread.
#pragma once

#include <string>

#include "launcher/environment_rules.h"
#include "launcher/log_sink.h"
#include "launcher/os_names.h"

namespace launcher {

// The running system as the OS check reads it: the extended version
// information (GetVersionExW; build number cut to its low 16 bits), the
// product type and suite flags, the Server 2003 R2 metric, and the native
// processor architecture (GetNativeSystemInfo, looked up by name in the
// kernel library, else GetSystemInfo).
struct RunningSystemFacts {
    WindowsVersion version;
    SystemKind kind;
};
[[nodiscard]] RunningSystemFacts ReadRunningSystem();

// The OS check: reads the running system and evaluates `osText` (the
// resource "OS", read by the caller) with EvaluateOsCheck. The result holds
// pass or fail, both names, the running version, the welcome-text id and
// the 64-bit machine flag.
[[nodiscard]] OsCheckResult CheckOperatingSystem(const std::wstring& osText, const LogSink& log);

// Loads "D2D1.dll" by name, creates a single-threaded ID2D1Factory through
// D2D1CreateFactory (looked up by name) and asks it for ID2D1Factory1.
// Everything obtained is released and the library freed in every case.
[[nodiscard]] bool IsDirect2D11Available();

// "ProductSuite" (REG_MULTI_SZ) of the local machine's
// "System\\CurrentControlSet\\Control\\ProductOptions" holds the entry
// "Terminal Server" (whole entry, case-sensitive).
[[nodiscard]] bool IsTerminalServer();

// Creates the single-instance mutex (not owned), named by
// SingleInstanceMutexName (the terminal-server question is asked only for
// major versions 4 and below). True when another launcher holds it: no
// handle, or the mutex already existed. The handle stays open until the
// process ends.
[[nodiscard]] bool IsAnotherInstanceRunning(unsigned runningMajor);

// CheckTokenMembership of the current token in a built-in group.
[[nodiscard]] MembershipAnswer TestCurrentTokenMembership(BuiltinGroup group);

// The rights check: advapi32.dll loaded by name with AllocateAndInitializeSid,
// OpenProcessToken, GetTokenInformation, EqualSid and FreeSid (all required)
// and CheckTokenMembership; the SIDs of Administrators (32, 544) and Power
// Users (32, 547) built; then DecideInstallRights. `membershipOverride`,
// when set, answers the membership questions instead of
// CheckTokenMembership (a seam for tests; the lookups and SIDs stay real).
[[nodiscard]] bool HasInstallRights(const MembershipTest& membershipOverride = nullptr);

} // namespace launcher
