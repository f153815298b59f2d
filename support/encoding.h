// Code-page conversions through the platform (MultiByteToWideChar and
// WideCharToMultiByte). Windows build only.
#pragma once

#include <string>

namespace support {

// UTF-8 bytes (code page 65001, no flags) to text, up to the first NUL. When
// nothing can be converted, `target` keeps its previous content and the
// result is false.
bool FromUtf8(const char* bytes, std::size_t count, std::wstring& target);
bool FromUtf8(const std::string& bytes, std::wstring& target);
// Text (up to its first NUL) to `codePage`, no flags, no default character;
// empty when the conversion fails.
[[nodiscard]] std::string ToCodePage(const std::wstring& text, unsigned codePage);
// ToCodePage with the system ANSI code page (CP_ACP).
[[nodiscard]] std::string ToAnsi(const std::wstring& text);

} // namespace support
