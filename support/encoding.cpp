// Code-page conversions through the platform's converters, sized in two
// steps: first the needed length, then the conversion itself.
#include "support/encoding.h"

#include <windows.h>

#include <climits>
#include <cwchar>

namespace support {

bool FromUtf8(const char* bytes, std::size_t count, std::wstring& target) {
    // Null, empty and longer-than-INT_MAX input is refused, because the platform call takes an int
    // length; target then keeps its previous text.
    if (bytes == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int length = static_cast<int>(count);
    // This first pass, with a null buffer, only asks how many wide characters the bytes make.
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    std::wstring converted(static_cast<std::size_t>(needed), L'\0');
    // The second pass fills the buffer sized by the first pass, and the resize below keeps only
    // what was actually written.
    const int written = ::MultiByteToWideChar(CP_UTF8, 0, bytes, length, converted.data(), needed);
    if (written <= 0) {
        return false;
    }
    converted.resize(static_cast<std::size_t>(written));
    // Texts end at their first NUL, as a C string read from the same bytes would.
    const std::size_t nul = converted.find(L'\0');
    if (nul != std::wstring::npos) {
        converted.resize(nul);
    }
    // Target is assigned only here, so every failure path leaves the caller's text as it was.
    target = std::move(converted);
    return true;
}

bool FromUtf8(const std::string& bytes, std::wstring& target) {
    return FromUtf8(bytes.data(), bytes.size(), target);
}

std::string ToCodePage(const std::wstring& text, unsigned codePage) {
    // The length stops at the first NUL, so anything after an embedded NUL is dropped, and empty
    // text returns empty.
    const std::size_t length = std::wcslen(text.c_str());
    if (length == 0 || length > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int units = static_cast<int>(length);
    // Because the length is given explicitly, the needed count includes no terminator, so
    // converted holds just the bytes.
    const int needed =
        ::WideCharToMultiByte(codePage, 0, text.c_str(), units, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string converted(static_cast<std::size_t>(needed), '\0');
    const int written = ::WideCharToMultiByte(codePage, 0, text.c_str(), units, converted.data(),
                                              needed, nullptr, nullptr);
    if (written <= 0) {
        return {};
    }
    converted.resize(static_cast<std::size_t>(written));
    return converted;
}

std::string ToAnsi(const std::wstring& text) {
    return ToCodePage(text, CP_ACP);
}

} // namespace support
