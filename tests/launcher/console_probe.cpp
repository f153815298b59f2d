// A GUI-subsystem program, like the launcher, that writes one text through
// the console writer. Exit code 0 when the writer reports the text written,
// 2 when it found nowhere to write.
#include "launcher/console_output.h"

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring which = commandLine != nullptr ? commandLine : L"";
    const std::wstring text = which == L"umlaut" ? L"Gr\u00f6\u00dfe \u00e9t\u00e9\r\n"
                                                 : L"\r\nsetup.exe - help\r\n\r\nline\n  next\r\n";
    return launcher::WriteToConsole(text) ? 0 : 2;
}
