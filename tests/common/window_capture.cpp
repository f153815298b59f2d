// Screenshots of test windows as BMP files.
#include "tests/common/window_capture.h"

#include <cstdlib>
#include <cstring>

namespace testsupport {

// Maps SETUP_BUILD_DIR to drive Z: itself, then creates the named folder below it; a failure to
// create it, for example because it already exists, is ignored. Returns empty without the
// variable.
std::wstring ScreenshotFolder(const std::wstring& name) {
    const char* build = std::getenv("SETUP_BUILD_DIR");
    if (build == nullptr) {
        return L"";
    }
    const int length = static_cast<int>(std::strlen(build));
    // UTF-8 never yields more UTF-16 units than it has bytes, so `length` units suffice; the
    // resize trims to the converted count, which is 0 when the conversion fails.
    std::wstring folder(static_cast<std::size_t>(length), L'\0');
    folder.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, build, length, folder.data(), length)));
    for (wchar_t& c : folder) {
        c = c == L'/' ? L'\\' : c;
    }
    folder = L"Z:" + folder + L"\\" + name;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Copies the window's rectangle from the screen, so anything lying over the window is captured as
// well.
bool SaveWindowBitmap(HWND window, const std::wstring& path) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows bottom-up, the order a BMP file stores them in.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP shot = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = ::SelectObject(memory, shot);
    const BOOL copied = ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    ::SelectObject(memory, previous);
    // Each row is padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded up to
    // 304.
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) & ~3u);
    const DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // A 24-bit image has no colour table, so the pixels follow the two headers directly.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    bool written = false;
    const HANDLE out =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // Writes only when the copy succeeded and the file opened; the handles are released below in
    // every case.
    if (copied && out != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        written = ::WriteFile(out, &file, sizeof file, &done, nullptr) &&
                  ::WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &done, nullptr) &&
                  ::WriteFile(out, bits, size, &done, nullptr);
    }
    if (out != INVALID_HANDLE_VALUE) {
        ::CloseHandle(out);
    }
    ::DeleteObject(shot);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return written;
}

} // namespace testsupport
