/*
 * Maps the three root names to and from RegistryRoot, splits key paths at backslashes and reads
 * string and multi-string registry data; each function stands alone and keeps no state.
 */
#include "engine/registry_data.h"

#include "support/text.h"

namespace engine {

const wchar_t* RegistryRootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return L"HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
        return L"HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
        return L"HKEY_LOCAL_MACHINE";
    // None and any value outside the enum fall through to the empty text.
    case RegistryRoot::None:
        break;
    }
    return L"";
}

RegistryRoot SplitRegistryPath(const std::wstring& path, std::wstring& subKey) {
    const std::size_t slash = path.find(L'\\');
    const std::wstring rootName = slash == std::wstring::npos ? path : path.substr(0, slash);
    // None is left out of the candidates so that an empty root part, as in "\\Software", cannot
    // match its empty name and overwrite subKey.
    for (RegistryRoot root :
         {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        if (rootName == RegistryRootName(root)) {
            subKey = slash == std::wstring::npos ? std::wstring() : path.substr(slash + 1);
            return root;
        }
    }
    return RegistryRoot::None;
}

std::wstring LastPathComponent(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring TextFromRegistryData(const std::uint8_t* data, std::size_t size) {
    // The data are UTF-16LE code units whatever the width of wchar_t (the
    // host build tests the same code with 32-bit wchar_t).
    return support::TextFromUtf16Le(data, size);
}

bool MultiStringContains(const wchar_t* data, std::size_t count, const std::wstring& entry) {
    if (data == nullptr) {
        return false;
    }
    std::size_t start = 0;
    // For "a\0b\0\0" with count 5 the entries "a" and "b" are compared, then the empty one at
    // index 4 stops the scan; a last entry cut off by count is still compared, and an empty
    // `entry` never matches.
    while (start < count) {
        std::size_t end = start;
        while (end < count && data[end] != L'\0') {
            ++end;
        }
        if (end == start) {
            return false; // the empty entry ends the list
        }
        if (std::wstring(data + start, end - start) == entry) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace engine
