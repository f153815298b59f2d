// The build tree as a Windows test under Wine sees it, for the tests that do
// not link the test support library. Header only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// The build tree (SETUP_BUILD_DIR) on Wine's Z: drive, which maps the Unix
// root; empty when SETUP_BUILD_DIR is not set.
[[nodiscard]] inline std::filesystem::path BuildTreePath() {
    const char* dir = std::getenv("SETUP_BUILD_DIR");
    return dir != nullptr ? std::filesystem::path("Z:" + std::string(dir))
                          : std::filesystem::path();
}

} // namespace testsupport
