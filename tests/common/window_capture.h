// Screenshots of test windows, for the pictures the window tests leave in the
// build tree. Windows build only.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// Copies the window's screen area into a 24-bit BMP file at `path`. False
// when the screen cannot be read or the file cannot be written.
[[nodiscard]] bool SaveWindowBitmap(HWND window, const std::wstring& path);

// The folder `name` below the build tree (SETUP_BUILD_DIR on Wine's Z:
// drive), where the window tests leave their screenshots; created when
// missing. Empty when SETUP_BUILD_DIR is not set: a run outside ctest saves
// no pictures.
[[nodiscard]] std::wstring ScreenshotFolder(const std::wstring& name);

} // namespace testsupport
