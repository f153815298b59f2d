// RegistryKey: a small key object over the Windows registry
// functions the launcher needs. A key is opened by its constructor, below one
// of the three predefined roots (or below another open key), or from one
// path text that starts with the root's name; it is closed by Close() or its
// destruction and never reopened. Every failure shows only in the result
// (false or an empty text): nothing is logged or thrown. Windows build only.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

class RegistryKey {
public:
    // The predefined roots: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and
    // HKEY_LOCAL_MACHINE, named by those texts. Never opened nor closed.
    [[nodiscard]] static const RegistryKey& ClassesRoot();
    [[nodiscard]] static const RegistryKey& CurrentUser();
    [[nodiscard]] static const RegistryKey& LocalMachine();

    // Opens `subKey` below `parent` (a root or an open key). Access: KEY_READ
    // when `readOnly`, else KEY_ALL_ACCESS, either with `extraAccess` added
    // (for example KEY_WOW64_64KEY for the 64-bit view). With `create` a
    // missing key is created (RegCreateKeyExW, no class, non-volatile);
    // without it only an existing key opens (RegOpenKeyExW).
    RegistryKey(const RegistryKey& parent, const std::wstring& subKey, bool readOnly,
                bool create = false, REGSAM extraAccess = 0);
    // Opens by path text, "HKEY_LOCAL_MACHINE\\Software\\Tarsyn" for example:
    // the part before the first backslash must be one of the three root names
    // exactly (case-sensitive), else nothing is opened.
    RegistryKey(const std::wstring& pathText, bool readOnly, bool create = false,
                REGSAM extraAccess = 0);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    [[nodiscard]] bool IsOpen() const { return handle_ != nullptr; }
    // The text of a REG_SZ or REG_EXPAND_SZ value (not expanded); empty for a
    // missing value, another type or any failure. Data with an odd length or
    // without a terminating NUL is read by TextFromRegistryData's rules.
    [[nodiscard]] std::wstring GetStringValue(const std::wstring& valueName) const;
    // REG_SZ with the text and its terminating NUL.
    bool SetStringValue(const std::wstring& valueName, const std::wstring& text);
    bool SetDwordValue(const std::wstring& valueName, DWORD value);
    bool DeleteValue(const std::wstring& valueName);
    // Closes the handle (never a predefined one) and clears the names.
    void Close();

    // The last component of the key's path (the root's name for a root).
    [[nodiscard]] const std::wstring& Name() const { return name_; }
    // The parent's full path (or the root's name), "\\", the sub-key path.
    [[nodiscard]] const std::wstring& FullPath() const { return fullPath_; }
    [[nodiscard]] HKEY Handle() const { return handle_; }
    [[nodiscard]] REGSAM ExtraAccess() const { return extraAccess_; }

private:
    RegistryKey(const wchar_t* rootName, HKEY predefined);
    void Open(HKEY parent, const std::wstring& parentPath, const std::wstring& subKey,
              bool readOnly, bool create);

    std::wstring name_;
    std::wstring fullPath_;
    HKEY handle_ = nullptr;
    REGSAM extraAccess_ = 0;
    bool predefined_ = false;
};

} // namespace engine
