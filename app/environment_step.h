// The environment checks as the run sequence calls them: the checks over the
// Windows API (environment_checks.h), with their results stored in the
// application object and their log lines in the setup log. Windows build
// only.
#pragma once

#include "launcher/setup_hooks.h"

namespace launcher {

class MachineEnvironmentChecks : public EnvironmentChecks {
public:
    // Reads the minimum from the "OS" resource, stores the system names,
    // versions, welcome text and 64-bit machine flag in `app`.
    [[nodiscard]] bool CheckOperatingSystem(CSetupApp& app) override;
    [[nodiscard]] bool IsDirect2DAvailable(CSetupApp& app) override;
    // The single-instance mutex stays open until the process ends.
    [[nodiscard]] bool IsAnotherInstanceRunning(CSetupApp& app) override;
    [[nodiscard]] bool HasInstallRights(CSetupApp& app) override;
};

} // namespace launcher
