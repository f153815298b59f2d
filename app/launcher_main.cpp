/*
 * Builds the application object from the module, the arguments and the steps, runs it, and returns
 * its exit code.
 */
#include "app/launcher_main.h"

#include <utility>

#include "launcher/setup_app.h"

namespace launcher {

int RunLauncher(HMODULE module, const std::wstring& arguments, SetupComponents components) {
    CSetupApp app(module, arguments, std::move(components));
    return app.Run();
}

} // namespace launcher
