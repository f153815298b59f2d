#include "launcher/console_output.h"

#include "launcher/help_text.h"
#include "support/encoding.h"
#include "support/file_utilities.h"
#include "support/win_handle.h"

#include <windows.h>

namespace launcher {

namespace {

using ConsoleFile = support::UniqueHandle<HANDLE, support::KernelHandleTraits>;

// AttachConsole is looked up by name so that the launcher still starts on
// systems whose kernel lacks it.
bool AttachToParentConsole() {
    using AttachConsoleFunction = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return false;
    }
    const auto attach = reinterpret_cast<AttachConsoleFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "AttachConsole")));
    return attach != nullptr && attach(ATTACH_PARENT_PROCESS) != FALSE;
}

// The console state is settled once per process. The standard output handle
// is taken before attaching, because attaching may replace an empty standard
// handle with the console while a redirected one must win.
struct ConsoleTarget {
    HANDLE standardOutput = nullptr;
    bool attached = false;
};

const ConsoleTarget& Target() {
    static const ConsoleTarget target = [] {
        ConsoleTarget t;
        t.standardOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        t.attached = AttachToParentConsole();
        return t;
    }();
    return target;
}

bool IsUsable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != FALSE;
}

bool WriteAll(HANDLE handle, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(size > 0x10000 ? 0x10000 : size);
        DWORD written = 0;
        if (!::WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool WriteConsoleText(HANDLE console, const std::wstring& text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t remaining = text.size() - offset;
        const DWORD chunk = static_cast<DWORD>(remaining > 8192 ? 8192 : remaining);
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + offset, chunk, &written, nullptr) ||
            written == 0) {
            return false;
        }
        offset += written;
    }
    return true;
}

// Redirected output is encoded the way console programs encode it: in the
// console's output code page (what "chcp" shows, so "chcp 65001" gives
// UTF-8), or the OEM code page when no console is attached. The command
// interpreter, "more", "type" and PowerShell decode redirected text in that
// code page.
unsigned RedirectedCodePage(bool attached) {
    if (attached) {
        const UINT consolePage = ::GetConsoleOutputCP();
        if (consolePage != 0) {
            return consolePage;
        }
    }
    return ::GetOEMCP();
}

} // namespace

bool WriteToConsole(const std::wstring& text) {
    const ConsoleTarget& target = Target();
    if (text.empty()) {
        return true;
    }
    if (IsUsable(target.standardOutput)) {
        if (IsConsole(target.standardOutput)) {
            return WriteConsoleText(target.standardOutput, text);
        }
        const std::string bytes = support::ToCodePage(text, RedirectedCodePage(target.attached));
        return !bytes.empty() && WriteAll(target.standardOutput, bytes.data(), bytes.size());
    }
    if (!target.attached) {
        return false;
    }
    ConsoleFile console(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    return console.valid() && WriteConsoleText(console.get(), text);
}

bool PrintHelp(const HelpModel& model, const StringLoader& loadString) {
    const std::wstring fileName = LauncherFileName(support::ModuleFilePath().OriginalText());
    return WriteToConsole(ComposeHelpText(model, fileName, loadString));
}

} // namespace launcher
