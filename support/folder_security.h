// Protection of the folders that an elevated launcher reads packages from
// and runs programs out of (the package cache): only SYSTEM and the
// Administrators may change them, everyone in Users may read them. Windows
// build only. Nothing here logs: results say what happened, callers report.
//
// Every folder is opened by handle without following links
// (FILE_FLAG_OPEN_REPARSE_POINT), checked, and secured through that handle,
// so a junction or symbolic link placed where a folder is expected is never
// entered and its target's access list is never changed.
#pragma once

#include <windows.h>

#include <string>

namespace support {

// How PrepareProtectedFolder ended.
enum class FolderProtection {
    Protected,       // the folder is there with the protected access list
    CreateFailed,    // it could not be created (its parent is missing, ...)
    SecurityFailed,  // its access list or owner could not be set
    UntrustedInPlace // something untrusted is there and could not be moved aside
};

struct ProtectedFolderResult {
    FolderProtection state = FolderProtection::CreateFailed;
    // The name an untrusted folder, link or file was moved to (in the same
    // parent folder); empty when nothing was moved.
    std::wstring movedAsideTo;
    DWORD error = 0; // the Windows error of the failing step, 0 on success
    [[nodiscard]] bool ok() const { return state == FolderProtection::Protected; }
};

// Makes `path` a folder that only SYSTEM and Administrators can change:
// owner Administrators and a protected access list of SYSTEM and
// Administrators full control and Users read and execute, inherited by the
// files and folders created inside. An existing folder gets that access
// list in place of whatever it had, on every call (which also repairs
// folders an earlier version opened to everyone). An entry at `path` that
// is a link (any reparse point), a file, or a folder owned by anyone but
// SYSTEM, Administrators or TrustedInstaller is renamed aside
// ("<name>.untrusted-<random>") and the folder is created afresh. On a file
// system that keeps no owners (a probe folder created beside `path` does not
// read back as owned by Administrators), the owner cannot tell who made a
// folder and only the other tests apply. The parent folder must exist; it
// is not created or checked.
[[nodiscard]] ProtectedFolderResult PrepareProtectedFolder(const std::wstring& path);

// Gives the file at `path` (opened without following links) the owner
// Administrators and the protected access list above. A link, a folder or a
// file whose security cannot be set is deleted instead. True when the file
// is protected afterwards; false when it had to be (or could not be)
// deleted.
bool ProtectOrDeleteFile(const std::wstring& path);

// The owner of the object behind `handle` is SYSTEM, Administrators or
// TrustedInstaller.
[[nodiscard]] bool HasTrustedOwner(HANDLE handle);

// A random text of 32 hexadecimal digits (128 bits from the system's
// random number generator); empty when the generator fails.
[[nodiscard]] std::wstring RandomHexName();

} // namespace support
