// The launcher as a whole: the application object run with the steps the
// caller wires in. Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/setup_hooks.h"

namespace launcher {

// Runs the launcher over `module`'s resources with `arguments` (the command
// line after the program name) and `components` as its steps, and returns
// the process exit code.
[[nodiscard]] int RunLauncher(HMODULE module, const std::wstring& arguments,
                              SetupComponents components);

} // namespace launcher
