// File, folder, security and process functions over the Windows API.
// Windows build only. Nothing here logs or shows anything: failures come
// back as false, 0, an empty text or an empty list, and the caller decides.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/paths.h"
#include "support/win_handle.h"

namespace support {

// Opens the file or folder at `path` itself, never what a link there points
// to, with `access` and `share`. Invalid on failure, GetLastError() telling
// why. Leaving FILE_SHARE_DELETE out of `share` keeps the entry from being
// renamed or replaced while the handle is held.
[[nodiscard]] UniqueFile OpenEntryItself(const std::wstring& path, DWORD access, DWORD share);
// CreateDirectoryW; success also when the path already is a folder (a file
// of that name is a failure). Long paths go through the long-path form.
bool CreateFolder(const std::wstring& path);
// Makes sure the folder that contains `path` exists, creating missing
// ancestors from the top down. False when `path` has no folder part.
bool CreateParentFolders(const std::wstring& path);
// The access list of `path` holds an explicit grant of exactly `accessMask`
// to `account` (name compared ignoring case).
[[nodiscard]] bool HasExplicitGrant(const std::wstring& path, DWORD accessMask,
                                    const std::wstring& account);
// Adds an inherited GENERIC_ALL grant for "EVERYONE" to the access list.
bool GrantEveryoneFullAccess(const std::wstring& path);
// Deletes the folder and everything in it, down to 128 folders deep. Every
// entry is opened by handle without following links and deleted through
// that handle; a folder is held open (not shareable for deletion) while it
// is emptied, so it cannot be swapped for a link meanwhile. Links
// (junctions, symbolic links), also at `path` itself, are removed as links
// and never entered: nothing outside the tree is touched. Read-only files
// are deleted too; a file held open by another process is retried once
// after 1000 ms. True only when the folder is gone; false for a folder that
// does not exist or a tree deeper than the limit (left in place below it).
bool DeleteFolderTree(const std::wstring& path);
// 1 plus, recursively, every sub-folder; files are not counted. A folder
// link counts as one folder and is not entered.
[[nodiscard]] int CountFolders(const std::wstring& path);
[[nodiscard]] bool FileExists(const std::wstring& path);
[[nodiscard]] bool FolderExists(const std::wstring& path);
// Creates the destination's folders, clears a read-only destination and
// copies through the long-path prefix when a path exceeds 259 characters.
bool CopyFileLong(const std::wstring& source, const std::wstring& destination, bool failIfExists);
// Both files exist and hold the same bytes (read through, however large).
[[nodiscard]] bool SameFileContents(const std::wstring& first, const std::wstring& second);
// Appends to an existing file; false when it does not exist.
bool AppendToFile(const std::wstring& path, const void* bytes, DWORD count);
// Creates (or truncates) the file, with its folders, with `attributes`.
bool CreateEmptyFile(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL);
// Reads up to `count` bytes once; `count` receives the number read (0 when
// the file cannot be opened).
bool ReadFileBytes(const std::wstring& path, void* buffer, DWORD& count);
// Size (lower 32 bits), 0 when the file cannot be opened.
[[nodiscard]] DWORD FileSizeOf(const std::wstring& path);
// "major.minor.build.revision" of the version resource; empty without one.
[[nodiscard]] std::wstring FileVersionText(const std::wstring& path);
// Current directory and temporary folder (the latter with its trailing
// backslash), complete however long they are.
[[nodiscard]] std::wstring CurrentDirectory();
[[nodiscard]] std::wstring TempDirectory();
// Starts `commandLine` and returns at once (without waiting, its handles
// released): 0, or -1 when it failed. Without `showWindow` the process gets
// CREATE_NO_WINDOW.
[[nodiscard]] int RunProcess(const std::wstring& commandLine, bool showWindow);

// Path helpers over the functions above.
[[nodiscard]] bool Exists(const FolderPath& folder);
bool Create(const FolderPath& folder);
bool Delete(const FolderPath& folder);
// Full paths of the non-folder entries matching `pattern` (such as "*.msi"),
// in the order the file system lists them; empty when there are none.
[[nodiscard]] std::vector<std::wstring> FindFiles(const FolderPath& folder,
                                                  const std::wstring& pattern);
[[nodiscard]] FolderPath CurrentFolder();
[[nodiscard]] bool Exists(const FilePath& file);
// GetModuleFileNameW(module) parsed, complete however long; empty when it
// fails.
[[nodiscard]] FilePath ModuleFilePath(HMODULE module = nullptr);

} // namespace support
