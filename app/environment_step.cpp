/*
 * Implements the EnvironmentChecks interface by forwarding each override to the matching launcher
 * function; only the OS check takes a log sink.
 */
#include "app/environment_step.h"

#include "launcher/environment_checks.h"
#include "launcher/setup_log.h"

namespace launcher {
namespace {

// Passes the line as the argument of %s, so a percent sign in it is never read as a format
// directive.
void ToSetupLog(int level, const std::wstring& line) {
    (void)WriteLog(level, L"%s", line.c_str());
}

} // namespace

OsCheckResult MachineEnvironmentChecks::CheckOperatingSystem(const std::wstring& minimumOsText) {
    return launcher::CheckOperatingSystem(minimumOsText, ToSetupLog);
}

bool MachineEnvironmentChecks::IsDirect2DAvailable() {
    return IsDirect2D11Available();
}

bool MachineEnvironmentChecks::IsAnotherInstanceRunning(std::uint32_t runningMajor) {
    return launcher::IsAnotherInstanceRunning(runningMajor);
}

bool MachineEnvironmentChecks::HasInstallRights() {
    return launcher::HasInstallRights();
}

} // namespace launcher
