/*
 * Reads a parameter format text into one ParameterKind per two-character item, in order.
 */
#include "engine/msi_parameter_format.h"

namespace engine {

std::vector<ParameterKind> ParseParameterFormat(const wchar_t* format) {
    std::vector<ParameterKind> kinds;
    if (format == nullptr) {
        return kinds;
    }
    const std::wstring text(format);
    // Pairs never overlap: "x%s" yields one Unknown for "x%", and its last 's' is dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        if (text[i] == L'%' && text[i + 1] == L's') {
            kinds.push_back(ParameterKind::String);
        } else if (text[i] == L'%' && text[i + 1] == L'd') {
            kinds.push_back(ParameterKind::Integer);
        } else {
            kinds.push_back(ParameterKind::Unknown);
        }
    }
    return kinds;
}

} // namespace engine
