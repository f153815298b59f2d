// Text operations on UTF-16 texts. No Win32 here: the host build compiles and
// tests this very file, so the only platform difference is the formatter
// behind Format (see FormatV).
#include "support/text.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

namespace support {

namespace {

std::ptrdiff_t ToPosition(std::size_t position) {
    return position == std::wstring::npos ? npos : static_cast<std::ptrdiff_t>(position);
}

int ClampToInt(long long value) {
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Parses from `start` with the C runtime's rules; `used` receives the number
// of characters consumed (0 when there were no digits).
int ParseFrom(const wchar_t* start, std::size_t& used) {
    wchar_t* end = nullptr;
    // wcstoll instead of wcstol: long is 64 bits on the host, and the result
    // must clamp to the 32-bit limits on every platform.
    const long long value = std::wcstoll(start, &end, 10);
    used = static_cast<std::size_t>(end - start);
    return ClampToInt(value);
}

} // namespace

// Numbers -------------------------------------------------------------------

int ParseInt(const std::wstring& text) {
    std::size_t used = 0;
    return ParseFrom(text.c_str(), used);
}

int ParseIntAt(const std::wstring& text, std::size_t& position) {
    if (position >= text.size()) {
        return 0;
    }
    std::size_t used = 0;
    const int value = ParseFrom(text.c_str() + position, used);
    position += used;
    return value;
}

std::wstring FormatInt(int value) {
    return Format(L"%d", value);
}

// Formatting ----------------------------------------------------------------

namespace {

constexpr std::size_t kFormatStep = 1024;
// Beyond this the output is not text any caller could want; a pattern that
// never fits (a formatter error) must not grow the buffer without end.
constexpr std::size_t kFormatLimit = 16u * 1024u * 1024u;

#ifdef _WIN32

// msvcrt's bounded formatter already follows the Windows wide conventions.
// It returns -1 when the output does not fit, and the full count without a
// terminator when it fits exactly; both mean "grow".
int FormatInto(wchar_t* buffer, std::size_t size, const wchar_t* pattern, va_list args) {
    return _vsnwprintf(buffer, size, pattern, args);
}

// Length of the complete output, or -1 when the pattern cannot be formatted.
int MeasureFormat(const wchar_t* pattern, va_list args) {
    return _vscwprintf(pattern, args);
}

const wchar_t* PlatformPattern(const wchar_t* pattern, std::wstring&) {
    return pattern;
}

#else

// glibc's wide printf reads "%s" and "%c" as narrow arguments and knows
// neither "%S" nor "I64". Each conversion of the pattern is
// rewritten to the glibc spelling of the same Windows conversion, so that
// both builds produce identical text from identical arguments.
std::wstring ToGlibcPattern(const wchar_t* pattern) {
    std::wstring out;
    const std::wstring_view text(pattern);
    std::size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i++];
        out += c;
        if (c != L'%') {
            continue;
        }
        // Flags, width and precision carry over unchanged.
        while (i < text.size() && std::wcschr(L"-+ #0123456789.*", text[i]) != nullptr) {
            out += text[i++];
        }
        // Length: 'h' selects narrow text, 'l' or 'w' wide text, none the
        // default of the conversion letter; I64/I32/I are integer sizes.
        enum class Width { Default, Narrow, Wide } textWidth = Width::Default;
        std::wstring integerSize;
        while (i < text.size()) {
            if (text.compare(i, 3, L"I64") == 0) {
                integerSize = L"ll";
                i += 3;
            } else if (text.compare(i, 3, L"I32") == 0) {
                integerSize.clear();
                i += 3;
            } else if (text[i] == L'I') {
                integerSize = L"z"; // pointer-sized, as size_t and ptrdiff_t
                ++i;
            } else if (text[i] == L'h') {
                textWidth = Width::Narrow;
                integerSize += text[i++];
            } else if (text[i] == L'l' || text[i] == L'w') {
                textWidth = Width::Wide;
                integerSize += L'l';
                ++i;
            } else if (std::wcschr(L"Lqjzt", text[i]) != nullptr) {
                integerSize += text[i++];
            } else {
                break;
            }
        }
        if (i >= text.size()) {
            out += integerSize;
            break;
        }
        const wchar_t conversion = text[i++];
        switch (conversion) {
        case L's':
        case L'c':
            out += textWidth == Width::Narrow ? L"" : L"l";
            out += conversion;
            break;
        case L'S':
        case L'C':
            out += textWidth == Width::Wide ? L"l" : L"";
            out += static_cast<wchar_t>(std::towlower(conversion));
            break;
        default:
            out += integerSize;
            out += conversion;
            break;
        }
    }
    return out;
}

// glibc's vswprintf also returns -1 when the output does not fit.
int FormatInto(wchar_t* buffer, std::size_t size, const wchar_t* pattern, va_list args) {
    return std::vswprintf(buffer, size, pattern, args);
}

int MeasureFormat(const wchar_t* pattern, va_list args) {
    wchar_t* stream = nullptr;
    std::size_t length = 0;
    FILE* file = open_wmemstream(&stream, &length);
    if (file == nullptr) {
        return -1;
    }
    const int count = std::vfwprintf(file, pattern, args);
    std::fclose(file);
    std::free(stream);
    return count;
}

const wchar_t* PlatformPattern(const wchar_t* pattern, std::wstring& storage) {
    storage = ToGlibcPattern(pattern);
    return storage.c_str();
}

#endif

} // namespace

std::wstring FormatV(const wchar_t* pattern, va_list args) {
    if (pattern == nullptr) {
        return {};
    }
    std::wstring storage;
    const wchar_t* platformPattern = PlatformPattern(pattern, storage);

    std::wstring buffer(kFormatStep, L'\0');
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        const int written = FormatInto(buffer.data(), buffer.size(), platformPattern, attempt);
        va_end(attempt);
        if (written >= 0 && static_cast<std::size_t>(written) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(written));
            return buffer;
        }
        // The buffer grows by whole steps until the output fits. Asking for
        // the full length once tells a too-small buffer from a pattern the
        // formatter rejects, which would otherwise never fit.
        va_list measure;
        va_copy(measure, args);
        const int needed = MeasureFormat(platformPattern, measure);
        va_end(measure);
        if (needed < 0 || static_cast<std::size_t>(needed) >= kFormatLimit) {
            return {};
        }
        const std::size_t steps = static_cast<std::size_t>(needed) / kFormatStep + 1;
        if (steps * kFormatStep <= buffer.size()) {
            return {}; // the formatter disagrees with itself; give up cleanly
        }
        buffer.assign(steps * kFormatStep, L'\0');
    }
}

std::wstring Format(const wchar_t* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::wstring result = FormatV(pattern, args);
    va_end(args);
    return result;
}

// Comparison and search -------------------------------------------------------

bool EqualsText(const std::wstring& text, const std::wstring& other, bool caseSensitive) {
    if (caseSensitive) {
        return text == other;
    }
    if (text.size() != other.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(text[i])) !=
            std::towlower(static_cast<wint_t>(other[i]))) {
            return false;
        }
    }
    return true;
}

bool EqualsText(const std::wstring& text, const wchar_t* other, bool caseSensitive) {
    if (other == nullptr) {
        return text.empty();
    }
    return EqualsText(text, std::wstring(other), caseSensitive);
}

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::wstring& text, const wchar_t* suffix) {
    if (suffix == nullptr) {
        return false;
    }
    const std::wstring_view tail(suffix);
    return tail.size() <= text.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool EndsWithChar(const std::wstring& text, wchar_t c) {
    return !text.empty() && text.back() == c;
}

std::ptrdiff_t Find(const std::wstring& text, const std::wstring& what, std::size_t start) {
    return ToPosition(text.find(what, start));
}

std::ptrdiff_t FindChar(const std::wstring& text, wchar_t c, std::size_t start) {
    return ToPosition(text.find(c, start));
}

std::ptrdiff_t FindLastChar(const std::wstring& text, wchar_t c, std::size_t start) {
    return ToPosition(text.rfind(c, start));
}

// Editing -------------------------------------------------------------------

void ToLower(std::wstring& text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
}

void TrimLeft(std::wstring& text, const std::wstring& set) {
    const std::size_t first = text.find_first_not_of(set);
    text.erase(0, first == std::wstring::npos ? text.size() : first);
}

void TrimRight(std::wstring& text, const std::wstring& set) {
    const std::size_t last = text.find_last_not_of(set);
    text.erase(last == std::wstring::npos ? 0 : last + 1);
}

void Trim(std::wstring& text, const std::wstring& set) {
    TrimRight(text, set);
    TrimLeft(text, set);
}

void ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                std::size_t limit) {
    if (search.empty()) {
        return;
    }
    std::size_t done = 0;
    std::size_t position = text.find(search);
    while (position != std::wstring::npos && (limit == 0 || done < limit)) {
        text.replace(position, search.size(), replacement);
        ++done;
        // Searching on after the inserted text keeps a replacement that
        // contains the search text from being replaced again.
        position = text.find(search, position + replacement.size());
    }
}

void ReplaceAnyOf(std::wstring& text, const std::wstring& set, const std::wstring& replacement,
                  std::size_t limit) {
    if (set.empty()) {
        return;
    }
    std::size_t done = 0;
    std::size_t position = text.find_first_of(set);
    while (position != std::wstring::npos && (limit == 0 || done < limit)) {
        text.replace(position, 1, replacement);
        ++done;
        position = text.find_first_of(set, position + replacement.size());
    }
}

std::wstring Left(const std::wstring& text, std::size_t n) {
    return text.substr(0, n);
}

void Truncate(std::wstring& text, std::size_t n) {
    if (n < text.size()) {
        text.resize(n);
    }
}

std::wstring Mid(const std::wstring& text, std::size_t position, std::size_t count) {
    return text.substr(position, count); // throws std::out_of_range past the end
}

std::wstring BeforeChar(const std::wstring& text, wchar_t c) {
    return text.substr(0, text.find(c));
}

std::wstring AfterChar(const std::wstring& text, wchar_t c) {
    const std::size_t position = text.find(c);
    return position == std::wstring::npos ? std::wstring() : text.substr(position + 1);
}

// Splitting ---------------------------------------------------------------------

// The outputs may be the input itself: every part is taken before either
// output is written.

bool SplitAtFirst(const std::wstring& text, const std::wstring& separator, std::wstring& before,
                  std::wstring& after) {
    const std::size_t position = text.find(separator);
    if (position == std::wstring::npos) {
        return false;
    }
    std::wstring head = text.substr(0, position);
    std::wstring tail = text.substr(position + separator.size());
    before = std::move(head);
    after = std::move(tail);
    return true;
}

bool SplitAtIndex(const std::wstring& text, std::ptrdiff_t index, std::wstring& before,
                  std::wstring& after) {
    if (index < 0 || static_cast<std::size_t>(index) >= text.size()) {
        std::wstring whole = text;
        before = std::move(whole);
        after.clear();
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    std::wstring head = text.substr(0, at);
    std::wstring tail = text.substr(at + 1);
    before = std::move(head);
    after = std::move(tail);
    return true;
}

bool SplitAtFirstOf(const std::wstring& text, const std::wstring& set, std::wstring& before,
                    std::wstring& after) {
    return SplitAtIndex(text, ToPosition(text.find_first_of(set)), before, after);
}

bool SplitAtLastOf(const std::wstring& text, const std::wstring& set, std::wstring& before,
                   std::wstring& after) {
    return SplitAtIndex(text, ToPosition(text.find_last_of(set)), before, after);
}

TextList Split(const std::wstring& text, const std::wstring& separator, bool skipEmpty) {
    TextList pieces;
    if (text.empty()) {
        return pieces;
    }
    if (separator.empty()) {
        // An empty separator would match everywhere without moving on.
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t next = text.find(separator, start);
        if (next == std::wstring::npos) {
            // The rest, even when empty after a separator at the very end.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        if (!(skipEmpty && next == start)) {
            pieces.push_back(text.substr(start, next - start));
        }
        start = next + separator.size();
    }
}

TextList SplitAnyOf(const std::wstring& text, const std::wstring& set, bool skipEmpty) {
    TextList pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t next = text.find_first_of(set, start);
        if (next == std::wstring::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        if (!(skipEmpty && next == start)) {
            pieces.push_back(text.substr(start, next - start));
        }
        start = next + 1;
    }
    return pieces;
}

// Identifiers -------------------------------------------------------------------

bool IsBracedGuid(const std::wstring& text) {
    constexpr std::size_t kLength = 38;
    if (text.size() != kLength || text.front() != L'{' || text.back() != L'}') {
        return false;
    }
    for (std::size_t i = 1; i + 1 < kLength; ++i) {
        const wchar_t c = text[i];
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != L'-') {
                return false;
            }
        } else if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') ||
                     (c >= L'A' && c <= L'F'))) {
            return false;
        }
    }
    return true;
}

// Stored text -----------------------------------------------------------------

std::wstring TextFromUtf16Le(const std::uint8_t* bytes, std::size_t size) {
    std::wstring text;
    if (bytes == nullptr) {
        return text;
    }
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == L'\0') {
            break;
        }
        text += unit;
    }
    return text;
}

// Installer property values ---------------------------------------------------

std::wstring QuotedDoubling(const std::wstring& text, wchar_t doubled) {
    std::wstring quoted = L"\"";
    for (const wchar_t c : text) {
        quoted += c;
        if (c == doubled) {
            quoted += c;
        }
    }
    return quoted + L"\"";
}

std::wstring QuoteMsiValue(const std::wstring& value) {
    // Windows Installer reads "" inside a quoted value as one literal quote.
    return QuotedDoubling(value, L'"');
}

std::wstring MsiPropertyFragment(const std::wstring& name, const std::wstring& value) {
    return name + L"=" + QuoteMsiValue(value) + L" ";
}

} // namespace support
