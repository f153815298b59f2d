// The control of the DLL planting test: loads each DLL named on its
// command line the plain way (LoadLibraryW with the bare name), as a
// program without any protection would. Exit code: how many loaded. It
// imports advapi32, user32 and gdi32 as the launcher does, so that,
// started without names, it shows what the system loads beside a program
// before its first statement.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 0) { // never runs; keeps the imports
        ::RegCloseKey(nullptr);
        ::GetDesktopWindow();
        ::GetStockObject(0);
    }
    int loaded = 0;
    for (int i = 1; i < argc; ++i) {
        if (::LoadLibraryW(argv[i]) != nullptr) {
            ++loaded;
        }
    }
    return loaded;
}
