#include "launcher/self_delete_batch.h"

#include <windows.h>

#include <string>

#include "launcher/run_decisions.h"
#include "support/folder_security.h"
#include "support/system_libraries.h"
#include "support/win_handle.h"

namespace launcher {

namespace {

// The batch text in the ANSI code page, as cmd.exe reads batch files; empty
// when a character has no exact form there (a best-fit or default character
// could name another folder).
std::string AnsiExactly(const std::wstring& text) {
    BOOL lossy = FALSE;
    const int size =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                              static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                          bytes.data(), size, nullptr, &lossy);
    return lossy ? std::string() : bytes;
}

bool WriteNewFile(const std::wstring& path, const std::string& bytes) {
    // CREATE_NEW: a file already there (whoever made it) is never written
    // into or run; no sharing while it is written.
    support::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    DWORD written = 0;
    const bool complete = ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                      &written, nullptr) &&
                          written == bytes.size();
    file.reset();
    if (!complete) {
        (void)::DeleteFileW(path.c_str());
    }
    return complete;
}

// Starts cmd.exe on the batch, with the read end of `input` as its
// standard input and the null device as its output.
bool RunBatch(const std::wstring& batchFolder, const std::wstring& batchName, HANDLE input) {
    const std::wstring system = support::SystemFolder();
    if (system.empty()) {
        return false;
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const support::UniqueFile nul(::CreateFileW(L"NUL", GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                                OPEN_EXISTING, 0, nullptr));
    if (!nul) {
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = nul.get();
    startup.hStdError = nul.get();
    // cmd.exe is named as the program, so CreateProcessW never looks the
    // batch up itself. /D skips AutoRun commands, /V:OFF keeps "!" plain;
    // the batch name is hexadecimal and given relative to the current
    // folder, so no character of the folder path passes through cmd's
    // command-line parsing.
    const std::wstring program = system + L"\\cmd.exe";
    std::wstring command = L"\"" + program + L"\" /D /Q /V:OFF /C .\\" + batchName;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                          nullptr, batchFolder.c_str(), &startup, &process)) {
        return false;
    }
    // The batch runs on its own: neither its process nor its thread is
    // waited for.
    const support::UniqueObject thread(process.hThread);
    const support::UniqueObject batchProcess(process.hProcess);
    return true;
}

} // namespace

SelfDeleteStart StartSelfDeleteBatch(const std::wstring& batchFolder,
                                     const std::wstring& folderName) {
    SelfDeleteStart result;
    const std::wstring random = support::RandomHexName();
    const std::wstring batchName = L"SelfDelete-" + random + L".bat";
    const std::string content = AnsiExactly(SelfDeleteBatchText(folderName, batchName));
    if (random.empty() || content.empty() || batchFolder.empty() || folderName.empty()) {
        return result;
    }
    const std::wstring path = batchFolder + L"\\" + batchName;
    if (!WriteNewFile(path, content)) {
        return result;
    }
    // The pipe's read end goes to the batch; the write end stays here, not
    // inheritable, so that only this process's end closes it.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inheritable, 0)) {
        (void)::DeleteFileW(path.c_str());
        return result;
    }
    const support::UniqueObject readEnd(read);
    support::UniqueObject writeEnd(write);
    if (!::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0) ||
        !RunBatch(batchFolder, batchName, read)) {
        (void)::DeleteFileW(path.c_str());
        return result;
    }
    result.started = true;
    result.batchPath = path;
    result.gate = std::move(writeEnd);
    return result;
}

} // namespace launcher
