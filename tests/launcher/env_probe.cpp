// machine_env_probe: runs one environment check in its own
// process, for the Wine tests that change what the process sees (Wine's
// reported Windows version, a DLL override, a mutex another process holds,
// the process token). Prints what the check found as NAME=value lines on
// stdout and exits with the run sequence's exit code for a failure.
//
//   os <OS text>     exit 0 or 4
//   d2d              exit 0 or 5
//   mutex <major> [again] [hold]
//                    exit 0 or 6 by the first check; "again" checks a second
//                    time in the same process (printed as again=0|1); "hold"
//                    then waits for a line on stdin before ending (so it
//                    holds the mutex)
//   terminal         prints terminal=0|1
//   rights           exit 0 or 7; prints the membership answers as well
#include <windows.h>

#include <cstdio>
#include <string>

#include "launcher/environment_checks.h"
#include "support/text.h"

namespace {

void Print(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                          size, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
                &written, nullptr);
}

void PrintValue(const wchar_t* name, const std::wstring& value) {
    Print(std::wstring(name) + L"=" + value + L"\n");
}

std::wstring Escape(std::wstring text) {
    support::ReplaceAll(text, L"\r", L"\\r");
    support::ReplaceAll(text, L"\n", L"\\n");
    return text;
}

int RunOs(const std::wstring& osText) {
    int index = 0;
    const launcher::OsCheckResult result =
        launcher::CheckOperatingSystem(osText, [&index](int level, const std::wstring& line) {
            PrintValue(support::Format(L"log%d", index++).c_str(),
                       support::Format(L"%d:", level) + Escape(line));
        });
    PrintValue(L"passed", result.passed ? L"1" : L"0");
    PrintValue(L"running", result.runningName);
    PrintValue(L"minimum", result.minimumName);
    PrintValue(L"restriction", result.restriction);
    PrintValue(L"welcome", support::FormatInt(result.welcomeTextId));
    PrintValue(L"machine64", result.machineIs64Bit ? L"1" : L"0");
    PrintValue(L"version",
               support::Format(L"%u.%u.%u.%u.%u", result.running.major, result.running.minor,
                               unsigned{result.running.servicePackMajor},
                               unsigned{result.running.servicePackMinor},
                               unsigned{result.running.build}));
    const launcher::RunningSystemFacts facts = launcher::ReadRunningSystem();
    PrintValue(L"server", facts.kind.server ? L"1" : L"0");
    return result.passed ? 0 : 4;
}

int RunMutex(unsigned major, bool again, bool hold) {
    const bool running = launcher::IsAnotherInstanceRunning(major);
    PrintValue(L"running", running ? L"1" : L"0");
    if (again) {
        PrintValue(L"again", launcher::IsAnotherInstanceRunning(major) ? L"1" : L"0");
    }
    if (hold) {
        PrintValue(L"holding", L"1");
        char line[16];
        DWORD read = 0;
        ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), line, sizeof(line), &read, nullptr);
    }
    return running ? 6 : 0;
}

std::wstring AnswerText(const launcher::MembershipAnswer& answer) {
    return support::Format(L"%d/%d", answer.succeeded ? 1 : 0, answer.member ? 1 : 0);
}

int RunRights() {
    PrintValue(L"administrators", AnswerText(launcher::TestCurrentTokenMembership(
                                      launcher::BuiltinGroup::Administrators)));
    PrintValue(L"powerusers", AnswerText(launcher::TestCurrentTokenMembership(
                                  launcher::BuiltinGroup::PowerUsers)));
    const bool allowed = launcher::HasInstallRights();
    PrintValue(L"allowed", allowed ? L"1" : L"0");
    return allowed ? 0 : 7;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        Print(L"usage: machine_env_probe os TEXT | d2d | mutex MAJOR [again] [hold] | terminal | "
              L"rights\n");
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"os") {
        return RunOs(argc > 2 ? argv[2] : L"");
    }
    if (command == L"d2d") {
        const bool available = launcher::IsDirect2D11Available();
        PrintValue(L"d2d", available ? L"1" : L"0");
        return available ? 0 : 5;
    }
    if (command == L"mutex" && argc > 2) {
        bool again = false;
        bool hold = false;
        for (int i = 3; i < argc; ++i) {
            again = again || std::wstring(argv[i]) == L"again";
            hold = hold || std::wstring(argv[i]) == L"hold";
        }
        return RunMutex(static_cast<unsigned>(support::ParseInt(argv[2])), again, hold);
    }
    if (command == L"terminal") {
        PrintValue(L"terminal", launcher::IsTerminalServer() ? L"1" : L"0");
        return 0;
    }
    if (command == L"rights") {
        return RunRights();
    }
    return 2;
}
