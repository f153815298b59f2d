// What the packer checks in a launcher file before it writes resources into
// it. Plain data, no Win32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

enum class LauncherImageCheck {
    Usable,    // a PE image without a certificate table
    Signed,    // carries an Authenticode signature (a certificate table)
    NotAnImage // too short, or its DOS, PE or optional header is not there
};

// Looks at the headers of `image` (the launcher file's bytes; reading the
// first few kilobytes is enough when they hold the headers). A signed
// launcher cannot take resources: writing them changes the hashed bytes, so
// the signature would no longer verify. Sign the finished setup instead.
[[nodiscard]] LauncherImageCheck CheckLauncherImage(const std::vector<std::uint8_t>& image);

// The packer's error text for a check result other than Usable; `launcher`
// names the file.
[[nodiscard]] std::string LauncherImageProblem(LauncherImageCheck check,
                                               const std::string& launcher);

} // namespace packer
