// A stand-in for a launcher run, for the tests of the test support library:
// writes "out:" + its arguments to standard output and "err" to standard
// error, writes a UTF-16LE setup log to the file that follows "/L*v" (one
// line per argument, "KOV (c): " + argument), and exits with the number
// given as "exit=N" (0 without one).
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    std::string out = "out:";
    std::wstring log;
    std::wstring logFile;
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        for (const wchar_t c : argument) {
            out += static_cast<char>(c < 0x80 ? c : '?');
        }
        out += ' ';
        if (argument == L"/L*v" && i + 1 < argc) {
            logFile = argv[++i];
            continue;
        }
        if (argument.rfind(L"exit=", 0) == 0) {
            exitCode = _wtoi(argument.c_str() + 5);
        }
        log += L"KOV (c): " + argument + L"\r\n";
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
              nullptr);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "err", 3, &written, nullptr);
    if (!logFile.empty()) {
        HANDLE file = CreateFileW(logFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        WriteFile(file, log.data(), static_cast<DWORD>(log.size() * sizeof(wchar_t)), &written,
                  nullptr);
        CloseHandle(file);
    }
    return exitCode;
}
