// Text conversions the tests share, host and Windows alike (no windows.h):
// wide text to UTF-8 for failure messages, and wide text to and from the
// UTF-16LE bytes of setup logs, registry values and resources. Header only.
//
// wchar_t holds UTF-16 code units on Windows and whole code points on the
// host; both are handled. Malformed input never fails: an unpaired
// surrogate becomes U+FFFD in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// `wide` as UTF-8.
[[nodiscard]] inline std::string Narrow(std::wstring_view wide) {
    std::string utf8;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        auto point = static_cast<std::uint32_t>(wide[i]);
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < wide.size()) {
            const auto low = static_cast<std::uint32_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
            point = 0xFFFD;
        }
        if (point < 0x80) {
            utf8 += static_cast<char>(point);
        } else if (point < 0x800) {
            utf8 += static_cast<char>(0xC0 | (point >> 6));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (point >> 12));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (point >> 18));
            utf8 += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return utf8;
}

// The UTF-16LE bytes of `text`, followed by a NUL unit when `withNul`.
[[nodiscard]] inline std::vector<std::uint8_t> EncodeUtf16Le(std::wstring_view text, bool withNul) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](std::uint32_t unit) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
    };
    for (const wchar_t c : text) {
        const auto point = static_cast<std::uint32_t>(c);
        if (point > 0xFFFF) {
            put(0xD800 + ((point - 0x10000) >> 10));
            put(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            put(point);
        }
    }
    if (withNul) {
        put(0);
    }
    return bytes;
}

// UTF-16LE bytes up to the first NUL unit (or the end); an odd last byte
// is ignored.
[[nodiscard]] inline std::wstring DecodeUtf16Le(const std::vector<std::uint8_t>& bytes) {
    std::wstring text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<std::uint32_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text += static_cast<wchar_t>(unit);
    }
    if constexpr (sizeof(wchar_t) > 2) {
        // The host's wide strings hold code points: join surrogate pairs.
        std::wstring joined;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto high = static_cast<std::uint32_t>(text[i]);
            const auto low = i + 1 < text.size() ? static_cast<std::uint32_t>(text[i + 1]) : 0u;
            if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                joined += static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                ++i;
            } else {
                joined += text[i];
            }
        }
        return joined;
    }
    return text;
}

} // namespace testsupport
