// Starts a helper program of the machine tests as a child process under
// Wine, with extra environment variables, and collects its exit code and
// standard output. Windows build only; header-only for the test programs.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace machine_test {

struct ChildResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
    bool started = false;
};

// The folder of the running test program, with a trailing backslash.
inline std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.find_last_of(L"\\/") + 1);
}

// The current environment with `overrides` replacing or adding variables
// (names compared ignoring case), as a block for CreateProcessW.
inline std::vector<wchar_t> EnvironmentWith(const std::map<std::wstring, std::wstring>& overrides) {
    std::vector<wchar_t> block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        const std::wstring name = text.substr(0, text.find(L'=', 1));
        bool replaced = false;
        for (const auto& [key, value] : overrides) {
            if (_wcsicmp(key.c_str(), name.c_str()) == 0) {
                replaced = true;
            }
        }
        if (!replaced) {
            block.insert(block.end(), text.begin(), text.end());
            block.push_back(L'\0');
        }
    }
    ::FreeEnvironmentStringsW(strings);
    for (const auto& [key, value] : overrides) {
        const std::wstring text = key + L"=" + value;
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// A child whose standard input and output are pipes held by the caller.
class Child {
public:
    // With `token`, the child runs with that primary token
    // (CreateProcessAsUserW), else with the caller's.
    Child(const std::wstring& commandLine,
          const std::map<std::wstring, std::wstring>& environment = {}, HANDLE token = nullptr) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE outRead = nullptr;
        HANDLE outWrite = nullptr;
        HANDLE inRead = nullptr;
        HANDLE inWrite = nullptr;
        ::CreatePipe(&outRead, &outWrite, &inherit, 0);
        ::CreatePipe(&inRead, &inWrite, &inherit, 0);
        ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inRead;
        startup.hStdOutput = outWrite;
        startup.hStdError = outWrite;
        std::vector<wchar_t> env = EnvironmentWith(environment);
        std::wstring mutableLine = commandLine;
        PROCESS_INFORMATION info{};
        if (token != nullptr) {
            started_ = ::CreateProcessAsUserW(token, nullptr, mutableLine.data(), nullptr, nullptr,
                                              TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr,
                                              &startup, &info) != FALSE;
        } else {
            started_ = ::CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &startup,
                                        &info) != FALSE;
        }
        ::CloseHandle(outWrite);
        ::CloseHandle(inRead);
        output_ = outRead;
        input_ = inWrite;
        if (started_) {
            process_ = info.hProcess;
            ::CloseHandle(info.hThread);
        }
    }
    ~Child() {
        if (process_ != nullptr) {
            ::TerminateProcess(process_, 1);
            ::CloseHandle(process_);
        }
        ::CloseHandle(output_);
        if (input_ != nullptr) {
            ::CloseHandle(input_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool Started() const { return started_; }

    // Reads output until `marker` appeared or the output ended.
    bool ReadUntil(const std::string& marker) {
        while (collected_.find(marker) == std::string::npos) {
            if (!ReadSome()) {
                return false;
            }
        }
        return true;
    }

    // Closes the child's input, collects its output until it ended and
    // waits. The output is read while it is there, not up to its end: a
    // process the child started (Wine's desktop process, say) may inherit
    // the pipe and keep it open after the child is gone.
    ChildResult Finish(DWORD timeoutMs = 120000) {
        if (input_ != nullptr) {
            ::CloseHandle(input_);
            input_ = nullptr;
        }
        ChildResult result;
        result.started = started_;
        if (process_ != nullptr) {
            const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
            bool ended = false;
            while (!ended && ::GetTickCount64() < deadline) {
                ended = ::WaitForSingleObject(process_, 20) == WAIT_OBJECT_0;
                while (ReadAvailable()) {
                }
            }
            if (ended) {
                ::GetExitCodeProcess(process_, &result.exitCode);
                ::CloseHandle(process_);
                process_ = nullptr;
            }
        }
        result.output = collected_;
        return result;
    }

    [[nodiscard]] HANDLE Process() const { return process_; }

private:
    // Reads what the pipe holds now, without waiting.
    bool ReadAvailable() {
        DWORD available = 0;
        if (!::PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
            return false;
        }
        return ReadSome();
    }

    bool ReadSome() {
        char buffer[4096];
        DWORD read = 0;
        if (!::ReadFile(output_, buffer, sizeof(buffer), &read, nullptr) || read == 0) {
            return false;
        }
        collected_.append(buffer, read);
        return true;
    }

    bool started_ = false;
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    HANDLE input_ = nullptr;
    std::string collected_;
};

inline ChildResult RunChild(const std::wstring& commandLine,
                            const std::map<std::wstring, std::wstring>& environment = {},
                            HANDLE token = nullptr) {
    Child child(commandLine, environment, token);
    return child.Finish();
}

// The value of a NAME=value line of `output`; empty when absent.
inline std::string ValueOf(const std::string& output, const std::string& name) {
    const std::string key = name + "=";
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        if (line.rfind(key, 0) == 0) {
            std::string value = line.substr(key.size());
            if (!value.empty() && value.back() == '\r') {
                value.pop_back();
            }
            return value;
        }
        start = end + 1;
    }
    return {};
}

} // namespace machine_test
