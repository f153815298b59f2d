// Loading of Windows system DLLs for a program that runs elevated from a
// folder anyone may write to (Downloads): a DLL placed beside it under a
// system DLL's name must never be loaded. Windows build only.
#pragma once

#include <windows.h>

#include <string>

namespace support {

// Restricts where this process loads DLLs from to System32
// (SetDefaultDllDirectories, looked up at run time). Called as the first
// statement of the entry point. Systems without that function (Windows 7
// before its loader update) fall back to SetDllDirectoryW(L""), which takes
// the current folder out of the search; the program's own folder stays in
// it there, so every DLL the launcher loads itself goes through
// LoadSystemLibrary (full System32 path). True when the restriction holds.
bool RestrictDllSearchToSystem32();

// The System32 folder without a trailing backslash; empty on failure.
[[nodiscard]] std::wstring SystemFolder();

// Loads the system DLL `name` ("d2d1.dll") from System32 only: with
// LOAD_LIBRARY_SEARCH_SYSTEM32, or by its full System32 path where that
// flag is unknown. Null when it is not there; the caller frees the module.
[[nodiscard]] HMODULE LoadSystemLibrary(const std::wstring& name);

} // namespace support
