/*
 * Wraps registry handles in RegistryKey objects: the three static roots hold predefined handles,
 * and every other key gets its handle from Open, called once by one of the two public constructors
 * with the parent's handle and full path. The path-text constructor finds its root through
 * SplitRegistryPath and RootObject, then opens below it. Value reads and writes act on handle_ and
 * fail on a closed key; Close or destruction releases the handle.
 */
#include "engine/registry_key.h"

#include <vector>

#include "engine/registry_data.h"

namespace engine {

namespace {

bool IsPredefined(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// Maps a split root to its static object; nullptr for None, which leaves the path-text
// constructor's key unopened.
const RegistryKey* RootObject(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return &RegistryKey::ClassesRoot();
    case RegistryRoot::CurrentUser:
        return &RegistryKey::CurrentUser();
    case RegistryRoot::LocalMachine:
        return &RegistryKey::LocalMachine();
    case RegistryRoot::None:
        break;
    }
    return nullptr;
}

} // namespace

// Roots start open with the predefined handle and are marked predefined_ so the destructor never
// closes them.
RegistryKey::RegistryKey(const wchar_t* rootName, HKEY predefined)
    : name_(rootName), fullPath_(rootName), handle_(predefined), predefined_(true) {}

const RegistryKey& RegistryKey::ClassesRoot() {
    static const RegistryKey root(L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT);
    return root;
}

const RegistryKey& RegistryKey::CurrentUser() {
    static const RegistryKey root(L"HKEY_CURRENT_USER", HKEY_CURRENT_USER);
    return root;
}

const RegistryKey& RegistryKey::LocalMachine() {
    static const RegistryKey root(L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE);
    return root;
}

RegistryKey::RegistryKey(const RegistryKey& parent, const std::wstring& subKey, bool readOnly,
                         bool create, REGSAM extraAccess)
    : extraAccess_(extraAccess) {
    // A closed parent has a null handle, so Open returns at once and this key stays closed with
    // empty names.
    Open(parent.Handle(), parent.FullPath(), subKey, readOnly, create);
}

RegistryKey::RegistryKey(const std::wstring& pathText, bool readOnly, bool create,
                         REGSAM extraAccess)
    : extraAccess_(extraAccess) {
    std::wstring subKey;
    const RegistryKey* root = RootObject(SplitRegistryPath(pathText, subKey));
    if (root != nullptr) {
        Open(root->Handle(), root->FullPath(), subKey, readOnly, create);
    }
}

RegistryKey::~RegistryKey() {
    if (!predefined_) {
        Close();
    }
}

void RegistryKey::Open(HKEY parent, const std::wstring& parentPath, const std::wstring& subKey,
                       bool readOnly, bool create) {
    if (parent == nullptr) {
        return;
    }
    // The names are set before the open is tried, so a key that fails to open still reports them;
    // parent "HKEY_LOCAL_MACHINE" and subKey "Software\\A" give full path
    // "HKEY_LOCAL_MACHINE\\Software\\A" and name "A".
    fullPath_ = parentPath + L"\\" + subKey;
    name_ = LastPathComponent(fullPath_);
    const REGSAM access = (readOnly ? KEY_READ : KEY_ALL_ACCESS) | extraAccess_;
    HKEY key = nullptr;
    LONG status;
    if (create) {
        status = ::RegCreateKeyExW(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   access, nullptr, &key, nullptr);
    } else {
        status = ::RegOpenKeyExW(parent, subKey.c_str(), 0, access, &key);
    }
    // Any failure status leaves the key closed; the status itself is not kept.
    handle_ = status == ERROR_SUCCESS ? key : nullptr;
}

std::wstring RegistryKey::GetStringValue(const std::wstring& valueName) const {
    if (handle_ == nullptr) {
        return {};
    }
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(handle_, valueName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    // The size made even plus one character, as the data rule expects.
    std::vector<std::uint8_t> data(((size + 1) & ~1UL) + sizeof(wchar_t), 0);
    // A size of 7 gives a zero-filled buffer of 8 + 2 = 10 bytes; `read` still offers only `size`
    // of them and gets back the bytes stored.
    DWORD read = size;
    if (::RegQueryValueExW(handle_, valueName.c_str(), nullptr, &type, data.data(), &read) !=
        ERROR_SUCCESS) {
        return {};
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return {};
    }
    return TextFromRegistryData(data.data(), read);
}

bool RegistryKey::SetStringValue(const std::wstring& valueName, const std::wstring& text) {
    if (handle_ == nullptr) {
        return false;
    }
    // The count covers the terminating NUL: "ab" with 2-byte wchar_t gives 6 bytes.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(handle_, valueName.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS;
}

bool RegistryKey::SetDwordValue(const std::wstring& valueName, DWORD value) {
    if (handle_ == nullptr) {
        return false;
    }
    return ::RegSetValueExW(handle_, valueName.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const std::wstring& valueName) {
    if (handle_ == nullptr) {
        return false;
    }
    return ::RegDeleteValueW(handle_, valueName.c_str()) == ERROR_SUCCESS;
}

void RegistryKey::Close() {
    // Any handle equal to one of the three predefined ones is left open, and the fields are
    // cleared either way, so a second Close does nothing.
    if (handle_ != nullptr && !IsPredefined(handle_)) {
        ::RegCloseKey(handle_);
    }
    handle_ = nullptr;
    name_.clear();
    fullPath_.clear();
}

} // namespace engine
