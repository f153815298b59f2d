#include "support/system_libraries.h"

#include <vector>

namespace support {

namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

} // namespace

bool RestrictDllSearchToSystem32() {
    // Looked up rather than imported: the launcher must start on systems
    // that lack it.
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return true;
    }
    (void)::SetDllDirectoryW(L"");
    return false;
}

std::wstring SystemFolder() {
    std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
    UINT length = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.assign(length + 1, L'\0');
        length = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    }
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    return std::wstring(buffer.data(), length);
}

HMODULE LoadSystemLibrary(const std::wstring& name) {
    if (HMODULE module = ::LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    if (::GetLastError() != ERROR_INVALID_PARAMETER) {
        return nullptr; // not in System32
    }
    // The flag is unknown to this system: the full path says the same.
    const std::wstring folder = SystemFolder();
    return folder.empty() ? nullptr : ::LoadLibraryW((folder + L"\\" + name).c_str());
}

} // namespace support
