// setup.exe entry point. Kept thin: everything the launcher does lives in the
// launcher library, which tests drive with their own module and command line.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE, PWSTR /*commandLine*/, int) {
    return 0;
}
