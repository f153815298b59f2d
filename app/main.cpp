// setup.exe entry point. Kept thin: the launcher library does the work, with
// this module's resources and command line and the steps setup_wiring wires
// in, so tests can drive the same code.
#include <windows.h>

#include <delayimp.h>

#include <string>

#include "app/launcher_main.h"
#include "app/setup_wiring.h"
#include "support/system_libraries.h"

namespace {

// msi.dll, cabinet.dll and version.dll are linked for delayed loading
// (cmake/delay_load.cmake); the value protection loads crypt32.dll from
// System32 itself. On the first call into one of them the
// delay-load helper asks this hook first, which loads the DLL from System32
// only, also on systems where the search restriction is missing.
FARPROC WINAPI LoadDelayedDllFromSystem32(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) {
        return nullptr;
    }
    std::wstring name;
    for (const char* c = info->szDll; *c != '\0'; ++c) {
        name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    return reinterpret_cast<FARPROC>(support::LoadSystemLibrary(name));
}

} // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedDllFromSystem32;
PfnDliHook __pfnDliFailureHook2 = nullptr;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    // Before anything can load a DLL: no DLL beside setup.exe (Downloads)
    // or in the current folder is ever taken for a system DLL.
    (void)support::RestrictDllSearchToSystem32();
    return launcher::RunLauncher(instance, commandLine != nullptr ? commandLine : L"",
                                 launcher::MakeSetupComponents());
}
