// The platform-free rules behind RegistryKey (registry_key.h): the three root
// names of a path text and the way raw string data becomes text. Pure logic,
// host-tested; the Windows layer only moves bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// The predefined roots a RegistryKey path text may start with.
enum class RegistryRoot { None, ClassesRoot, CurrentUser, LocalMachine };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"; empty for None.
[[nodiscard]] const wchar_t* RegistryRootName(RegistryRoot root);

// Splits `path` at its first backslash. The part before must equal one of the
// three root names exactly (case-sensitive); the part after (possibly empty)
// becomes `subKey`. Without a backslash the whole text is the root name.
// Answers None, and leaves `subKey` untouched, when the root name matches none.
[[nodiscard]] RegistryRoot SplitRegistryPath(const std::wstring& path, std::wstring& subKey);

// The last component of a key path ("A\\B\\C" gives "C"); the whole text
// when it has no backslash.
[[nodiscard]] std::wstring LastPathComponent(const std::wstring& path);

// Text of REG_SZ / REG_EXPAND_SZ data of `size` bytes as RegQueryValueExW
// delivered it: the UTF-16LE code units up to the first NUL, or up to the end
// of data that does not end with one. When the size is odd, its last byte (a
// half character, a trailing half NUL for example) is dropped.
[[nodiscard]] std::wstring TextFromRegistryData(const std::uint8_t* data, std::size_t size);

// The entries of REG_MULTI_SZ data (`count` UTF-16 code units, as read) hold
// `entry` as a whole entry, compared case-sensitively. The list ends at the
// first empty entry or at the end of the data.
[[nodiscard]] bool MultiStringContains(const wchar_t* data, std::size_t count,
                                       const std::wstring& entry);

} // namespace engine
