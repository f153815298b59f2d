// Reads an installer property string the way msiexec does, independently of
// the launcher's own code: NAME=value pairs separated by blanks, a value in
// double quotes may hold blanks, and "" inside it is one literal quote.
// Header-only, free of Win32, for the host tests of the texts the launcher
// composes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using MsiProperties = std::vector<std::pair<std::wstring, std::wstring>>;

inline MsiProperties ReadMsiProperties(const std::wstring& text) {
    MsiProperties properties;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == L' ') {
            ++i;
            continue;
        }
        const std::size_t equals = text.find(L'=', i);
        if (equals == std::wstring::npos) {
            break;
        }
        std::wstring name = text.substr(i, equals - i);
        std::wstring value;
        i = equals + 1;
        if (i < text.size() && text[i] == L'"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == L'"' && i + 1 < text.size() && text[i + 1] == L'"') {
                    value += L'"';
                    ++i;
                } else if (text[i] == L'"') {
                    ++i;
                    break;
                } else {
                    value += text[i];
                }
            }
        } else {
            while (i < text.size() && text[i] != L' ') {
                value += text[i++];
            }
        }
        properties.emplace_back(std::move(name), std::move(value));
    }
    return properties;
}

} // namespace testsupport
