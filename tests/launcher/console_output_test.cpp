// The console writer as the launcher uses it: a GUI program whose standard
// output is redirected to a pipe, the way scripts and tests capture help.
#include "support/win_handle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

using Handle = support::UniqueHandle<HANDLE, support::KernelObjectTraits>;

std::wstring ProbePath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + L"launcher_console_probe.exe";
}

struct ProbeResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

// Runs the probe with its standard output on a pipe and collects what it
// wrote. When `redirect` is false the probe runs detached with no standard
// output; the pipe is then its standard error only, so anything written
// there shows a writer that wrote where it should not.
ProbeResult RunProbe(const std::wstring& argument, bool redirect) {
    ProbeResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    Handle readEnd;
    Handle writeEnd;
    EXPECT_TRUE(::CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 0));
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = redirect ? writeEnd.get() : nullptr;
    startup.hStdError = redirect ? nullptr : writeEnd.get();
    std::wstring commandLine = L"\"" + ProbePath() + L"\" " + argument;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                          redirect ? 0 : DETACHED_PROCESS, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start the probe, error " << ::GetLastError();
        return result;
    }
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);
    writeEnd.reset(); // the pipe ends when the probe's copy closes
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        result.output.append(buffer, read);
    }
    ::WaitForSingleObject(processHandle.get(), 30000);
    ::GetExitCodeProcess(processHandle.get(), &result.exitCode);
    return result;
}

TEST(ConsoleOutputTest, RedirectedOutputKeepsTextAndLineEnds) {
    const ProbeResult result = RunProbe(L"ascii", true);
    EXPECT_EQ(result.exitCode, 0u);
    // One byte per character, no byte-order mark, "\n" not widened.
    EXPECT_EQ(result.output, "\r\nsetup.exe - help\r\n\r\nline\n  next\r\n");
}

TEST(ConsoleOutputTest, RedirectedOutputUsesOemCodePage) {
    // "Gr\u00f6\u00dfe \u00e9t\u00e9\r\n" as the OEM code pages of Western
    // systems write it; an ANSI or UTF-8 encoding would differ in every
    // non-ASCII byte.
    struct OemBytes {
        UINT codePage;
        const char* bytes;
    };
    const OemBytes expected[] = {
        {437, "Gr\x94\xe1"
              "e \x82t\x82\r\n"},
        {850, "Gr\x94\xe1"
              "e \x82t\x82\r\n"},
        {858, "Gr\x94\xe1"
              "e \x82t\x82\r\n"},
    };
    const UINT oem = ::GetOEMCP();
    const auto match = std::find_if(std::begin(expected), std::end(expected),
                                    [oem](const OemBytes& e) { return e.codePage == oem; });
    ASSERT_NE(match, std::end(expected))
        << "no expected bytes for OEM code page " << oem << " of this system";
    const ProbeResult result = RunProbe(L"umlaut", true);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.output, match->bytes) << "OEM code page " << oem;
}

TEST(ConsoleOutputTest, WithoutConsoleNothingIsWritten) {
    // No standard output and no console: the writer reports that it found
    // nowhere to write, and writes to no other handle it inherited either.
    const ProbeResult result = RunProbe(L"ascii", false);
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.output, "");
}

} // namespace
