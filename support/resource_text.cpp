// String-table texts, loaded in the thread's language or in an explicit one.
#include "support/resource_text.h"

#include <cstdarg>

#include "support/text.h"

namespace support {

namespace {

constexpr int kLoadStep = 256;
constexpr UINT kStringsPerBlock = 16;

} // namespace

std::wstring LoadResourceString(HMODULE module, UINT id) {
    // LoadStringW truncates silently; a length close to the buffer size may
    // mean a cut text, so the buffer grows until the text clearly fits.
    std::wstring buffer;
    int size = 0;
    int loaded = 0;
    do {
        size += kLoadStep;
        buffer.assign(static_cast<std::size_t>(size), L'\0');
        loaded = ::LoadStringW(module, id, buffer.data(), size);
    } while (loaded >= size - 2);
    buffer.resize(loaded > 0 ? static_cast<std::size_t>(loaded) : 0);
    return buffer;
}

std::wstring LoadResourceString(HMODULE module, UINT id, LANGID language) {
    // Strings are stored in blocks of 16; block n + 1 holds ids 16n to
    // 16n + 15, each as a length word followed by that many code units.
    const HRSRC block =
        ::FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / kStringsPerBlock + 1), language);
    if (block == nullptr) {
        return {};
    }
    const HGLOBAL loaded = ::LoadResource(module, block);
    const auto* data = static_cast<const WCHAR*>(loaded ? ::LockResource(loaded) : nullptr);
    if (data == nullptr) {
        return {};
    }
    const std::size_t units = ::SizeofResource(module, block) / sizeof(WCHAR);
    std::size_t at = 0;
    for (UINT index = 0; index < id % kStringsPerBlock; ++index) {
        if (at >= units) {
            return {};
        }
        at += 1 + data[at];
    }
    if (at >= units) {
        return {};
    }
    const std::size_t length = data[at];
    if (at + 1 + length > units) {
        return {}; // a damaged block: never read past the resource
    }
    return std::wstring(data + at + 1, length);
}

std::wstring LoadAndFormat(HMODULE module, UINT id, ...) {
    const std::wstring pattern = LoadResourceString(module, id);
    va_list args;
    va_start(args, id);
    std::wstring result = FormatV(pattern.c_str(), args);
    va_end(args);
    return result;
}

} // namespace support
