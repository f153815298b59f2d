// Text operations on UTF-16 texts (std::wstring on Windows): formatting,
// comparison, searching, editing, splitting and number parsing.
//
// Positions and lengths count code units; "not found" is npos (-1).
// Every function here is re-entrant and free of Win32, so the host build
// compiles and tests the same code. The platform-bound helpers (code-page
// conversion, string resources, value protection, time stamps) live in
// encoding.h, resource_text.h, protect_value.h and timestamp.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace support {

using TextList = std::vector<std::wstring>;
inline constexpr std::ptrdiff_t npos = -1;

// Numbers -------------------------------------------------------------------

// Base-10 parse with wcstol rules: leading white space, optional sign, digits
// up to the first other character; 0 without digits; clamps to the int range.
[[nodiscard]] int ParseInt(const std::wstring& text);
// The same, starting at `position`, which moves past the characters used.
// A position at or past the end gives 0 and leaves the position unchanged.
[[nodiscard]] int ParseIntAt(const std::wstring& text, std::size_t& position);
// The value printed with "%d".
[[nodiscard]] std::wstring FormatInt(int value);

// Formatting ------------------------------------------------------------------

// printf-style formatting with the Windows wide conventions on every platform:
// "%s" and "%c" take a wide text / character, "%S"/"%hs" a narrow one, "%I64d"
// a 64-bit integer. The buffer starts at 1024 code units and grows by 1024
// while the output does not fit. A null pattern gives an empty text.
[[nodiscard]] std::wstring Format(const wchar_t* pattern, ...);
[[nodiscard]] std::wstring FormatV(const wchar_t* pattern, va_list args);

// Comparison and search ----------------------------------------------------------

// Case-insensitive (towlower per code unit) unless `caseSensitive`.
// A null `other` equals only an empty `text`.
[[nodiscard]] bool EqualsText(const std::wstring& text, const wchar_t* other, bool caseSensitive);
[[nodiscard]] bool EqualsText(const std::wstring& text, const std::wstring& other,
                              bool caseSensitive);
// Equality ignoring the case of the ASCII letters only (any other character
// must match exactly), so that the result does not depend on a locale.
[[nodiscard]] bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b);
// The first occurrence of `prefix` is at position 0; an empty prefix matches.
[[nodiscard]] bool StartsWith(const std::wstring& text, const std::wstring& prefix);
// The last code units equal `suffix`; a null or longer suffix does not match.
[[nodiscard]] bool EndsWith(const std::wstring& text, const wchar_t* suffix);
[[nodiscard]] bool EndsWithChar(const std::wstring& text, wchar_t c);
// First position at or after `start`, or npos.
[[nodiscard]] std::ptrdiff_t Find(const std::wstring& text, const std::wstring& what,
                                  std::size_t start = 0);
[[nodiscard]] std::ptrdiff_t FindChar(const std::wstring& text, wchar_t c, std::size_t start = 0);
// Searches backwards from min(start, last position); npos when empty or absent.
[[nodiscard]] std::ptrdiff_t FindLastChar(const std::wstring& text, wchar_t c,
                                          std::size_t start = std::wstring::npos);

// Editing ---------------------------------------------------------------------

void ToLower(std::wstring& text);
// Remove leading / trailing / both characters that belong to `set`.
void TrimLeft(std::wstring& text, const std::wstring& set);
void TrimRight(std::wstring& text, const std::wstring& set);
void Trim(std::wstring& text, const std::wstring& set);
// Replace left to right, continuing after each inserted replacement.
// limit 0 means all; an empty `search` leaves the text unchanged.
void ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                std::size_t limit = 0);
void ReplaceAnyOf(std::wstring& text, const std::wstring& set, const std::wstring& replacement,
                  std::size_t limit = 0);
// The first n code units (the whole text when shorter).
[[nodiscard]] std::wstring Left(const std::wstring& text, std::size_t n);
void Truncate(std::wstring& text, std::size_t n);
// At most `count` code units from `position`; throws std::out_of_range when
// the position lies beyond the end.
[[nodiscard]] std::wstring Mid(const std::wstring& text, std::size_t position,
                               std::size_t count = std::wstring::npos);
// Text before the first `c` (whole text if absent) / after it (empty if absent).
[[nodiscard]] std::wstring BeforeChar(const std::wstring& text, wchar_t c);
[[nodiscard]] std::wstring AfterChar(const std::wstring& text, wchar_t c);

// Splitting ---------------------------------------------------------------------

// True and both parts set when `separator` occurs; otherwise outputs untouched.
[[nodiscard]] bool SplitAtFirst(const std::wstring& text, const std::wstring& separator,
                                std::wstring& before, std::wstring& after);
// Splits around the character at `index` (dropped). When index is npos or
// outside the text: before = text, after = empty, result false.
bool SplitAtIndex(const std::wstring& text, std::ptrdiff_t index, std::wstring& before,
                  std::wstring& after);
bool SplitAtFirstOf(const std::wstring& text, const std::wstring& set, std::wstring& before,
                    std::wstring& after);
bool SplitAtLastOf(const std::wstring& text, const std::wstring& set, std::wstring& before,
                   std::wstring& after);
// Pieces between separators. With `skipEmpty`, a piece that would start right
// at a following separator is dropped; the empty piece after a separator at
// the very end is always kept. An empty text gives an empty list. The
// separator must not be empty.
[[nodiscard]] TextList Split(const std::wstring& text, const std::wstring& separator,
                             bool skipEmpty);
// As Split with any character of `set` as separator, but a separator at the
// very end adds no empty piece.
[[nodiscard]] TextList SplitAnyOf(const std::wstring& text, const std::wstring& set,
                                  bool skipEmpty);

// Stored text -------------------------------------------------------------------

// Text from little-endian UTF-16 bytes (registry data, string resources),
// whatever the width of wchar_t: code units up to the first NUL unit or the
// end; an odd last byte is no unit. Null bytes give the empty text.
[[nodiscard]] std::wstring TextFromUtf16Le(const std::uint8_t* bytes, std::size_t size);

// Identifiers -------------------------------------------------------------------

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits of either
// letter case: 38 characters, nothing before or after.
[[nodiscard]] bool IsBracedGuid(const std::wstring& text);

// Installer property values ---------------------------------------------------

// `text` in double quotes, every `doubled` character inside written twice.
[[nodiscard]] std::wstring QuotedDoubling(const std::wstring& text, wchar_t doubled);

// `value` as a quoted Windows Installer property value: enclosed in double
// quotes, with every inner double quote doubled, the way msiexec reads it.
// Whatever the value holds, it stays one value and cannot start another
// property.
[[nodiscard]] std::wstring QuoteMsiValue(const std::wstring& value);

// The property fragment NAME="value" followed by one blank, the value quoted
// as by QuoteMsiValue.
[[nodiscard]] std::wstring MsiPropertyFragment(const std::wstring& name, const std::wstring& value);

} // namespace support
