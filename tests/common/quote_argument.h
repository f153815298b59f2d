// Quoting of one command-line argument for the programs the tests start.
// Header only, free of Win32, so that every test program can use it.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// `argument` as the started program's runtime (CommandLineToArgvW rules)
// splits it again: unchanged when it holds no blank, tab or quote and is
// not empty; otherwise in quotes, with the backslashes before a quote and
// at the end doubled and each quote escaped.
[[nodiscard]] inline std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace testsupport
