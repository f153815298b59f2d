// The package cache's folders are read and run from by an elevated launcher,
// so a standard user who could change them, or put a link in their place,
// could make it install or run their files as administrator. Each folder is
// therefore opened without following links, checked, and given a fixed
// access list through the same handle.
#include "support/folder_security.h"

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <array>
#include <vector>

#include "support/file_utilities.h"
#include "support/win_handle.h"

namespace support {

namespace {

// The TrustedInstaller service account, which owns the system's own folders.
constexpr wchar_t kTrustedInstallerSid[] =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr int kCreateAttempts = 3;

// A SID buffer filled by CreateWellKnownSid.
class WellKnownSid {
public:
    explicit WellKnownSid(WELL_KNOWN_SID_TYPE type) {
        DWORD size = static_cast<DWORD>(bytes_.size());
        valid_ = ::CreateWellKnownSid(type, nullptr, bytes_.data(), &size) != FALSE;
    }
    [[nodiscard]] PSID get() { return valid_ ? bytes_.data() : nullptr; }

private:
    std::array<BYTE, SECURITY_MAX_SID_SIZE> bytes_{};
    bool valid_ = false;
};

bool IsTrustedOwnerSid(PSID owner) {
    if (owner == nullptr || !::IsValidSid(owner)) {
        return false;
    }
    WellKnownSid system(WinLocalSystemSid);
    WellKnownSid administrators(WinBuiltinAdministratorsSid);
    if ((system.get() != nullptr && ::EqualSid(owner, system.get())) ||
        (administrators.get() != nullptr && ::EqualSid(owner, administrators.get()))) {
        return true;
    }
    PSID trustedInstaller = nullptr;
    if (!::ConvertStringSidToSidW(kTrustedInstallerSid, &trustedInstaller)) {
        return false;
    }
    const UniqueLocal owned(trustedInstaller);
    return ::EqualSid(owner, trustedInstaller) != FALSE;
}

// The access list every cache folder and file gets: SYSTEM and
// Administrators full control, Users read and execute; on folders the
// entries are inherited by everything created inside.
class ProtectedDescriptor {
public:
    explicit ProtectedDescriptor(bool folder)
        : system_(WinLocalSystemSid), administrators_(WinBuiltinAdministratorsSid),
          users_(WinBuiltinUsersSid) {
        if (system_.get() == nullptr || administrators_.get() == nullptr ||
            users_.get() == nullptr) {
            return;
        }
        const DWORD inherit = folder ? (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : 0;
        const DWORD size = sizeof(ACL) + 3 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE);
        acl_.assign(size, 0);
        auto* acl = reinterpret_cast<PACL>(acl_.data());
        valid_ =
            ::InitializeAcl(acl, size, ACL_REVISION) &&
            ::AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, system_.get()) &&
            ::AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS,
                                    administrators_.get()) &&
            ::AddAccessAllowedAceEx(acl, ACL_REVISION, inherit,
                                    FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, users_.get()) &&
            ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
            ::SetSecurityDescriptorOwner(&descriptor_, administrators_.get(), FALSE) &&
            ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
            ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    ProtectedDescriptor(const ProtectedDescriptor&) = delete;
    ProtectedDescriptor& operator=(const ProtectedDescriptor&) = delete;

    [[nodiscard]] bool valid() const { return valid_; }
    [[nodiscard]] PACL Acl() { return reinterpret_cast<PACL>(acl_.data()); }
    [[nodiscard]] PSID Owner() { return administrators_.get(); }
    [[nodiscard]] SECURITY_ATTRIBUTES Attributes() {
        return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &descriptor_, FALSE};
    }

    // Replaces owner and access list of the object behind `handle`; the
    // access list is protected, so nothing the parent grants flows in.
    [[nodiscard]] DWORD ApplyTo(HANDLE handle) {
        if (!valid_) {
            return ERROR_INVALID_SECURITY_DESCR;
        }
        return ::SetSecurityInfo(handle, SE_FILE_OBJECT,
                                 OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                     PROTECTED_DACL_SECURITY_INFORMATION,
                                 Owner(), nullptr, Acl(), nullptr);
    }

private:
    WellKnownSid system_;
    WellKnownSid administrators_;
    WellKnownSid users_;
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    bool valid_ = false;
};

// Opens the entry itself, never what a link at `path` points to. The
// sharing leaves out delete, so the entry cannot be renamed or replaced
// while the handle is held.
UniqueFile OpenEntry(const std::wstring& path, DWORD access) {
    return OpenEntryItself(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE);
}

bool IsPlainFolder(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool IsPlainFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Whether the file system holding `path` keeps the owner a folder is
// created with: a probe folder is made beside `path` with owner
// Administrators and read back. Where owners are not kept (a drive without
// security, such as FAT, or an emulated one), every entry reads as owned by
// whoever asks, and the owner says nothing about who made it.
bool KeepsOwners(const std::wstring& path, ProtectedDescriptor& descriptor) {
    const std::wstring random = RandomHexName();
    if (random.empty()) {
        return true; // cannot tell: judge by the owner, the safe side
    }
    const std::wstring probe = path + L".probe-" + random;
    SECURITY_ATTRIBUTES attributes = descriptor.Attributes();
    if (!::CreateDirectoryW(probe.c_str(), &attributes)) {
        return true;
    }
    bool kept = true;
    {
        const UniqueFile folder = OpenEntry(probe, READ_CONTROL | FILE_READ_ATTRIBUTES);
        kept = !folder || HasTrustedOwner(folder.get());
    }
    (void)::RemoveDirectoryW(probe.c_str());
    return kept;
}

// Renames whatever is at `path` (a link is renamed as a link) to a name
// nobody can have prepared; the result is the new path, empty on failure.
std::wstring MoveAside(const std::wstring& path) {
    const std::wstring random = RandomHexName();
    if (random.empty()) {
        return {};
    }
    const std::wstring aside = path + L".untrusted-" + random;
    return ::MoveFileExW(path.c_str(), aside.c_str(), 0) ? aside : std::wstring();
}

} // namespace

bool HasTrustedOwner(HANDLE handle) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueLocal owned(descriptor);
    return IsTrustedOwnerSid(owner);
}

ProtectedFolderResult PrepareProtectedFolder(const std::wstring& path) {
    ProtectedFolderResult result;
    ProtectedDescriptor descriptor(true);
    if (!descriptor.valid()) {
        result.state = FolderProtection::SecurityFailed;
        result.error = ::GetLastError();
        return result;
    }
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        SECURITY_ATTRIBUTES attributes = descriptor.Attributes();
        if (::CreateDirectoryW(path.c_str(), &attributes)) {
            // Made by us with the protected access list; set again through
            // a handle below, like an existing folder, so that both paths
            // end in the same checked state.
        } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            result.state = FolderProtection::CreateFailed;
            result.error = ::GetLastError();
            return result;
        }
        const UniqueFile folder =
            OpenEntry(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES);
        const bool trusted = folder && IsPlainFolder(folder.get()) &&
                             (HasTrustedOwner(folder.get()) || !KeepsOwners(path, descriptor));
        if (trusted) {
            const DWORD error = descriptor.ApplyTo(folder.get());
            result.state = error == ERROR_SUCCESS ? FolderProtection::Protected
                                                  : FolderProtection::SecurityFailed;
            result.error = error;
            return result;
        }
        // A link, a file, a folder of another owner, or an entry that does
        // not let us in: it is not used, and another try starts afresh.
        const DWORD openError = folder ? ERROR_SUCCESS : ::GetLastError();
        if (!folder && openError == ERROR_FILE_NOT_FOUND) {
            continue; // gone in the meantime: create it again
        }
        const std::wstring aside = MoveAside(path);
        if (aside.empty()) {
            result.state = FolderProtection::UntrustedInPlace;
            result.error = ::GetLastError();
            return result;
        }
        result.movedAsideTo = aside;
    }
    result.state = FolderProtection::UntrustedInPlace;
    result.error = ERROR_ACCESS_DENIED;
    return result;
}

bool ProtectOrDeleteFile(const std::wstring& path) {
    {
        const UniqueFile file =
            OpenEntry(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES);
        if (file && IsPlainFile(file.get())) {
            ProtectedDescriptor descriptor(false);
            if (descriptor.ApplyTo(file.get()) == ERROR_SUCCESS) {
                return true;
            }
        }
    }
    // Not a plain file, or one we cannot secure: it goes. Links are removed
    // as links (RemoveDirectoryW on a folder link, DeleteFileW on a file
    // link), never followed.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        (void)DeleteFolderTree(path);
    } else {
        (void)::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        (void)::DeleteFileW(path.c_str());
    }
    return false;
}

std::wstring RandomHexName() {
    std::array<unsigned char, 16> bytes{};
    if (!::RtlGenRandom(bytes.data(), static_cast<ULONG>(bytes.size()))) {
        return {};
    }
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

} // namespace support
