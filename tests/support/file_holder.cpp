// Test helper run as a second process by the file-utility tests.
//   file_holder hold <file> <milliseconds> <event>
//       opens <file> without delete sharing, sets the named event, keeps the
//       file open for <milliseconds>, then exits;
//   file_holder touch <file>
//       creates <file> and exits.
// It also carries a version resource of its own (file_holder.rc).
#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace {

int Hold(const wchar_t* path, DWORD milliseconds, const wchar_t* eventName) {
    const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 2;
    }
    const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
    if (ready != nullptr) {
        ::SetEvent(ready);
        ::CloseHandle(ready);
    }
    ::Sleep(milliseconds);
    ::CloseHandle(file);
    return 0;
}

int Touch(const wchar_t* path) {
    const HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 2;
    }
    ::CloseHandle(file);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 && std::wcscmp(argv[1], L"hold") == 0) {
        return Hold(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)), argv[4]);
    }
    if (argc == 3 && std::wcscmp(argv[1], L"touch") == 0) {
        return Touch(argv[2]);
    }
    return 1;
}
