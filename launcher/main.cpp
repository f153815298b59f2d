// setup.exe entry point. Kept thin: the launcher library does the work, with
// this module's resources and command line, so tests can drive the same code.
#include <windows.h>

#include "launcher/launcher_main.h"
#include "launcher/setup_wiring.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    return launcher::RunLauncher(instance, commandLine != nullptr ? commandLine : L"",
                                 launcher::MakeCompleteSetupComponents());
}
