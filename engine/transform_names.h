// The names in a TRANSFORMS= list of the command line: which file each one
// asks to apply. Plain logic, no Windows Installer.
#pragma once

#include <string>

namespace engine {

enum class TransformNameKind {
    File,     // a transform file: apply `file`
    Empty,    // nothing named (for example after a trailing ';'): skipped
    Embedded, // ':' names a transform stored inside the package: not applied
};

struct TransformName {
    TransformNameKind kind = TransformNameKind::Empty;
    std::wstring file; // the file to apply (kind File only)
};

// One list entry as Windows Installer's TRANSFORMS syntax reads it: a
// leading '@' or '|' (a transform kept with the package or secured) is
// dropped and the rest is the file; a leading ':' marks an embedded one.
[[nodiscard]] TransformName ReadTransformName(const std::wstring& entry);

} // namespace engine
