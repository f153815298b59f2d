// String-table loading with printf-style formatting. Windows build only.
#pragma once

#include <windows.h>

#include <string>

namespace support {

// Loads string `id` from `module` in the thread's resource language (a
// missing string gives an empty text); the buffer starts at 256 code units
// and grows by 256 while the loaded length is not below its size minus 2.
[[nodiscard]] std::wstring LoadResourceString(HMODULE module, UINT id);
// Same, in an explicit language (FindResourceExW on the string block), so
// that texts of the selected UI language can be loaded whatever the thread's
// locale is. Empty when that language has no such string.
[[nodiscard]] std::wstring LoadResourceString(HMODULE module, UINT id, LANGID language);
// LoadResourceString(module, id) used as the Format pattern.
[[nodiscard]] std::wstring LoadAndFormat(HMODULE module, UINT id, ...);

} // namespace support
