/*
 * Builds the uninstall registration's text values from plain strings, with no system calls: the
 * packed product code, the language suffix, the registry key paths and the launcher command.
 * ProductKeyPath depends on PackProductCode, and LauncherCopyPath depends on FileNameOf.
 */
#include "engine/uninstall_values.h"

namespace engine {

std::wstring PackProductCode(const std::wstring& code) {
    static constexpr int kOrder[32] = {8,  7,  6,  5,  4,  3,  2,  1,  13, 12, 11,
                                       10, 18, 17, 16, 15, 21, 20, 23, 22, 26, 25,
                                       28, 27, 30, 29, 32, 31, 34, 33, 36, 35};
    // The highest index in kOrder is 36, so 37 characters are enough. A shorter code returns empty
    // rather than reading past its end, and ProductKeyPath then gives just the Products folder
    // path.
    if (code.size() < 37) {
        return {};
    }
    std::wstring packed;
    packed.reserve(32);
    for (int position : kOrder) {
        packed += code[static_cast<std::size_t>(position)];
    }
    return packed;
}

std::wstring LanguageSuffix(bool multiLanguage, const std::wstring& englishName) {
    return multiLanguage ? L" lang=" + englishName : std::wstring();
}

std::wstring UninstallKeyPath(const std::wstring& productCode) {
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productCode;
}

std::wstring ProductKeyPath(const std::wstring& productCode) {
    return L"Software\\Classes\\Installer\\Products\\" + PackProductCode(productCode);
}

std::wstring FileNameOf(const std::wstring& path) {
    // Both separators count, so "C:\a/b.exe" gives "b.exe". A path with neither separator is
    // returned whole.
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring LauncherCopyPath(const std::wstring& extractionFolder,
                              const std::wstring& launcherPath) {
    return extractionFolder + L"\\" + FileNameOf(launcherPath);
}

std::wstring LauncherCommand(const std::wstring& copyPath, const std::wstring& arguments) {
    return L"\"" + copyPath + L"\"" + arguments;
}

} // namespace engine
