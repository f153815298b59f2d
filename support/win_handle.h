// Small move-only owners for Win32 handles. Each owner closes its handle with
// the function that belongs to it; an empty owner holds the type's invalid
// value. Windows build only.
#pragma once

#include <windows.h>
#include <winsvc.h>

#include <utility>

namespace support {

// Owner of a handle of type H whose invalid value is `Invalid` and that is
// released with Traits::Close(H).
template <typename H, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(H handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    [[nodiscard]] H get() const { return handle_; }
    [[nodiscard]] bool valid() const { return handle_ != Traits::Invalid(); }
    explicit operator bool() const { return valid(); }
    // Gives up ownership; the caller closes the handle.
    [[nodiscard]] H release() { return std::exchange(handle_, Traits::Invalid()); }
    void reset(H handle = Traits::Invalid()) {
        if (valid()) {
            Traits::Close(handle_);
        }
        handle_ = handle;
    }
    // For out-parameters of creating functions: closes the current handle
    // and hands out the slot.
    [[nodiscard]] H* put() {
        reset();
        return &handle_;
    }

private:
    H handle_ = Traits::Invalid();
};

struct KernelHandleTraits { // CreateFileW and friends: INVALID_HANDLE_VALUE
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct KernelObjectTraits { // CreateMutexW, CreateThread, processes: NULL
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};
struct RegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY h) { ::RegCloseKey(h); }
};
struct LocalMemoryTraits { // buffers the system allocates with LocalAlloc
    static HLOCAL Invalid() { return nullptr; }
    static void Close(HLOCAL h) { ::LocalFree(h); }
};
struct LibraryTraits {
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE h) { ::FreeLibrary(h); }
};
struct ServiceHandleTraits { // Service Control Manager and service handles
    static SC_HANDLE Invalid() { return nullptr; }
    static void Close(SC_HANDLE h) { ::CloseServiceHandle(h); }
};

struct SidTraits { // AllocateAndInitializeSid
    static PSID Invalid() { return nullptr; }
    static void Close(PSID sid) { ::FreeSid(sid); }
};

struct MemoryDcTraits { // CreateCompatibleDC
    static HDC Invalid() { return nullptr; }
    static void Close(HDC dc) { ::DeleteDC(dc); }
};

using UniqueFile = UniqueHandle<HANDLE, KernelHandleTraits>;
using UniqueObject = UniqueHandle<HANDLE, KernelObjectTraits>;
using UniqueFind = UniqueHandle<HANDLE, FindHandleTraits>;
using UniqueRegKey = UniqueHandle<HKEY, RegKeyTraits>;
using UniqueLocal = UniqueHandle<HLOCAL, LocalMemoryTraits>;
using UniqueLibrary = UniqueHandle<HMODULE, LibraryTraits>;
using UniqueServiceHandle = UniqueHandle<SC_HANDLE, ServiceHandleTraits>;
using UniqueSid = UniqueHandle<PSID, SidTraits>;
using UniqueMemoryDc = UniqueHandle<HDC, MemoryDcTraits>;

// The device context of a window for the length of a scope: GetDC on
// construction, ReleaseDC to the same window on destruction. get() is null
// when GetDC failed. Neither copied nor moved: it belongs to one scope.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_ != nullptr) {
            ::ReleaseDC(window_, dc_);
        }
    }

    [[nodiscard]] HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

} // namespace support
