#include "app/environment_step.h"

#include "launcher/environment_checks.h"
#include "launcher/resource_layout.h"
#include "launcher/setup_app.h"

namespace launcher {
namespace {

void ToSetupLog(int level, const std::wstring& line) {
    (void)WriteLog(level, L"%s", line.c_str());
}

} // namespace

bool MachineEnvironmentChecks::CheckOperatingSystem(CSetupApp& app) {
    const std::wstring minimum = app.ReadPackageString(kResourceMinimumOs);
    const OsCheckResult result = launcher::CheckOperatingSystem(minimum, ToSetupLog);
    app.SetSystemNames(result.runningName, result.minimumName);
    app.SetSystemVersion(SystemVersion{result.running.major, result.running.minor,
                                       result.running.servicePackMajor,
                                       result.running.servicePackMinor, result.running.build});
    app.SetWelcomeTextId(static_cast<unsigned>(result.welcomeTextId));
    app.SetMachineIs64Bit(result.machineIs64Bit);
    return result.passed;
}

bool MachineEnvironmentChecks::IsDirect2DAvailable(CSetupApp&) {
    return IsDirect2D11Available();
}

bool MachineEnvironmentChecks::IsAnotherInstanceRunning(CSetupApp& app) {
    return launcher::IsAnotherInstanceRunning(app.RunningSystemVersion().major);
}

bool MachineEnvironmentChecks::HasInstallRights(CSetupApp&) {
    return launcher::HasInstallRights();
}

} // namespace launcher
