/*
 * Classifies one TRANSFORMS= entry, checking ':' before stripping a single '@' or '|' marker.
 */
#include "engine/transform_names.h"

namespace engine {

TransformName ReadTransformName(const std::wstring& entry) {
    if (entry.empty()) {
        return {};
    }
    if (entry.front() == L':') {
        return {TransformNameKind::Embedded, {}};
    }
    std::wstring file = entry;
    // Only one marker goes: "@@a" names the file "@a".
    if (file.front() == L'@' || file.front() == L'|') {
        file.erase(0, 1);
    }
    // A lone marker names no file either.
    if (file.empty()) {
        return {};
    }
    return {TransformNameKind::File, file};
}

} // namespace engine
