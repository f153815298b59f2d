// The environment checks as the run sequence calls them: the checks over the
// Windows API (environment_checks.h), with their log lines in the setup log.
// Windows build only.
#pragma once

#include "launcher/setup_hooks.h"

namespace launcher {

class MachineEnvironmentChecks : public EnvironmentChecks {
public:
    // Evaluates the "OS" text against the running system.
    [[nodiscard]] OsCheckResult CheckOperatingSystem(const std::wstring& minimumOsText) override;
    [[nodiscard]] bool IsDirect2DAvailable() override;
    // The single-instance mutex stays open until the process ends.
    [[nodiscard]] bool IsAnotherInstanceRunning(std::uint32_t runningMajor) override;
    [[nodiscard]] bool HasInstallRights() override;
};

} // namespace launcher
