#include "launcher/launcher_main.h"

#include "launcher/environment_step.h"
#include "launcher/foreign_installations.h"
#include "launcher/setup_app.h"

namespace launcher {

SetupComponents MakeSetupComponents() {
    // Steps left empty are not part of this build yet; the run sequence
    // logs that they did not run.
    SetupComponents components;
    components.environment = std::make_unique<MachineEnvironmentChecks>();
    components.foreign = std::make_unique<ForeignInstallationSteps>();
    return components;
}

int RunLauncher(HMODULE module, const std::wstring& arguments) {
    CSetupApp app(module, arguments, MakeSetupComponents());
    return app.Run();
}

} // namespace launcher
