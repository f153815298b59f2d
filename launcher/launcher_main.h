// The launcher as a whole: the application object with every step this build
// provides. Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/setup_hooks.h"

namespace launcher {

// The steps of the other subsystems of the launcher, as this build provides them.
[[nodiscard]] SetupComponents MakeSetupComponents();

// Runs the launcher over `module`'s resources with `arguments` (the command
// line after the program name) and returns the process exit code.
[[nodiscard]] int RunLauncher(HMODULE module, const std::wstring& arguments);
// The same with the steps given by the caller.
[[nodiscard]] int RunLauncher(HMODULE module, const std::wstring& arguments,
                              SetupComponents components);

} // namespace launcher
