#include "launcher/launcher_main.h"

#include <utility>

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
    return RunLauncher(module, arguments, MakeSetupComponents());
}

int RunLauncher(HMODULE module, const std::wstring& arguments, SetupComponents components) {
    CSetupApp app(module, arguments, std::move(components));
    return app.Run();
}

} // namespace launcher
