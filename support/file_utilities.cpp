// File, folder, security and process functions over the Windows API. Every
// function reports failure by its result only; callers decide what to say.
#include "support/file_utilities.h"

#include <aclapi.h>

#include <cstring>
#include <optional>

#include "support/text.h"
#include "support/win_handle.h"

namespace support {

namespace {

// Longest path the plain (unprefixed) file functions accept, and the
// shorter limit of CreateDirectoryW, which keeps room for an 8.3 file name.
constexpr std::size_t kMaxPlainPath = MAX_PATH - 1;
constexpr std::size_t kMaxPlainFolder = MAX_PATH - 12;
constexpr DWORD kSharingRetryDelayMs = 1000;
// How deep DeleteFolderTree goes below the folder it was given.
constexpr int kMaxFolderDepth = 128;

bool IsDotEntry(const WIN32_FIND_DATAW& entry) {
    return std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0;
}

bool IsFolder(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder entry that is a junction or a symbolic link: it is removed as a
// link and never entered, so a tree walk neither deletes the files of the
// folder it points to nor runs round a loop of links.
bool IsFolderLink(const WIN32_FIND_DATAW& entry) {
    return IsFolder(entry) && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::optional<WIN32_FIND_DATAW> FindFirstEntry(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    const UniqueFind find(::FindFirstFileW(path.c_str(), &entry));
    if (!find) {
        return std::nullopt;
    }
    return entry;
}

// Calls `visit` for each entry of `folder` other than "." and ".."; stops
// and answers false as soon as `visit` does.
template <typename Visit>
bool ForEachEntry(const std::wstring& folder, const std::wstring& pattern, Visit visit) {
    WIN32_FIND_DATAW entry{};
    const UniqueFind find(::FindFirstFileW((folder + L'\\' + pattern).c_str(), &entry));
    if (!find) {
        return true;
    }
    do {
        if (!IsDotEntry(entry) && !visit(entry)) {
            return false;
        }
    } while (::FindNextFileW(find.get(), &entry));
    return true;
}

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    return path;
}

// Fills a buffer through a function that answers the needed size (with the
// terminator) when the buffer is too small, as GetCurrentDirectoryW,
// GetTempPathW and GetFullPathNameW do. Starts at MAX_PATH; asks again with
// the size it was told while the answer keeps growing.
template <typename Query>
std::wstring QueryGrowingText(Query query) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = query(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(length + 1, L'\0');
    }
    return {};
}

// The same path in the form that lifts the MAX_PATH limit, made absolute
// and normalised first because the system takes a prefixed path literally.
// A path that has no such form is used as it is.
std::wstring ExtendedLengthPath(const std::wstring& path) {
    if (StartsWith(path, L"\\\\?\\")) {
        return path;
    }
    const std::wstring full = QueryGrowingText([&path](DWORD size, wchar_t* buffer) {
        return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr);
    });
    const std::wstring extended = ExtendedLengthForm(full.empty() ? path : full);
    return extended.empty() ? path : extended;
}

// `path` as it is while it (with `extra` more characters) stays within the
// plain limit, else in the extended-length form. Deep package folders hold
// files copied there through long paths, and must be removable as well.
std::wstring UsablePath(const std::wstring& path, std::size_t extra = 0) {
    return path.size() + extra > kMaxPlainPath ? ExtendedLengthPath(path) : path;
}

// Opens the entry at `path` itself for deletion, never what a link there
// points to. Without delete sharing: while the handle is held nobody can
// rename or replace the entry, so a folder being emptied stays the folder
// that was checked. A file that another process holds (a virus scanner, an
// indexer, a closing installer) is tried once more after a pause.
UniqueFile OpenForDeletion(const std::wstring& path) {
    const auto open = [&path] {
        return OpenEntryItself(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE);
    };
    UniqueFile entry = open();
    if (!entry && ::GetLastError() == ERROR_SHARING_VIOLATION) {
        ::Sleep(kSharingRetryDelayMs);
        entry = open();
    }
    return entry;
}

// The names of the entries of the folder at `path` (without "." and ".."),
// read through a handle of its own. The caller holds the folder open
// without delete sharing, so this is the folder it checked; this handle
// shares deletion with it.
bool ListFolderByHandle(const std::wstring& path, std::vector<std::wstring>& names) {
    const UniqueFile folder =
        OpenEntryItself(path, FILE_LIST_DIRECTORY | SYNCHRONIZE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!folder) {
        return false;
    }
    std::vector<LONGLONG> buffer(8 * 1024); // 64 KB, aligned for the records
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(folder.get(), request, buffer.data(),
                                            static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
            return ::GetLastError() == ERROR_NO_MORE_FILES;
        }
        request = FileIdBothDirectoryInfo;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
            const std::wstring name(record->FileName, record->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                names.push_back(name);
            }
            if (record->NextEntryOffset == 0) {
                break;
            }
            bytes += record->NextEntryOffset;
        }
    }
}

// Marks the entry behind `handle` for deletion when its last handle closes;
// a read-only attribute is cleared first, as it would block that.
bool MarkForDeletion(HANDLE handle, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes =
            (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) | FILE_ATTRIBUTE_NORMAL;
        (void)::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof(disposition)) != FALSE;
}

// Deletes the entry at `path`: a file or a link as itself, a real folder
// after its contents. The walk goes at most kMaxFolderDepth folders deep, so
// a hostile tree cannot exhaust the stack; deeper trees are left in place
// and reported as a failure.
bool DeleteEntry(const std::wstring& path, int depth) {
    const UniqueFile entry = OpenForDeletion(path);
    if (!entry) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND && depth > 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(entry.get(), &info)) {
        return false;
    }
    const bool isLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder && !isLink) {
        if (depth >= kMaxFolderDepth) {
            return false;
        }
        std::vector<std::wstring> children;
        if (!ListFolderByHandle(path, children)) {
            return false;
        }
        for (const std::wstring& child : children) {
            if (!DeleteEntry(UsablePath(path + L'\\' + child), depth + 1)) {
                return false;
            }
        }
    }
    return MarkForDeletion(entry.get(), info.dwFileAttributes);
}

UniqueFile OpenExisting(const std::wstring& path, DWORD access, DWORD share) {
    return UniqueFile(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The well-known "Everyone" group, whatever its name in the system's language.
// Empty when it cannot be made.
UniqueSid WorldSid() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = nullptr;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid)) {
        return UniqueSid();
    }
    return UniqueSid(sid);
}

constexpr wchar_t kEveryone[] = L"EVERYONE";

bool TrusteeIsAccount(const TRUSTEEW& trustee, const std::wstring& account) {
    if (trustee.TrusteeForm == TRUSTEE_IS_NAME) {
        return trustee.TrusteeType == TRUSTEE_IS_USER && trustee.ptstrName != nullptr &&
               EqualsText(account, trustee.ptstrName, false);
    }
    if (trustee.TrusteeForm != TRUSTEE_IS_SID || trustee.ptstrName == nullptr) {
        return false;
    }
    const auto sid = reinterpret_cast<PSID>(trustee.ptstrName);
    // The world group is named in the system's language ("Jeder", "Tout le
    // monde"); it answers to its English name too.
    if (EqualsText(account, kEveryone, false)) {
        const UniqueSid world = WorldSid();
        if (world && ::EqualSid(sid, world.get())) {
            return true;
        }
    }
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use{};
    return ::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use) &&
           EqualsText(account, name, false);
}

} // namespace

UniqueFile OpenEntryItself(const std::wstring& path, DWORD access, DWORD share) {
    // Backup semantics let the same call open folders.
    return UniqueFile(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
}

bool CreateFolder(const std::wstring& path) {
    const std::wstring target = path.size() >= kMaxPlainFolder ? ExtendedLengthPath(path) : path;
    if (::CreateDirectoryW(target.c_str(), nullptr)) {
        return true;
    }
    // Already there counts, but only as a folder: a file of that name is no
    // place to create files in. A drive root reports "access denied" rather
    // than "already exists", and is a folder all the same.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateParentFolders(const std::wstring& path) {
    const std::wstring folder = FilePath(path).Folder().Text();
    // Each step works on a shorter text, so the walk up always ends.
    if (folder.empty() || folder.size() >= path.size()) {
        return false;
    }
    if (CreateFolder(folder)) {
        return true;
    }
    return CreateParentFolders(folder) && CreateFolder(folder);
}

bool HasExplicitGrant(const std::wstring& path, DWORD accessMask, const std::wstring& account) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueLocal descriptorOwner(descriptor);
    if (acl == nullptr) {
        return false; // no access list at all: nothing is granted explicitly
    }
    ULONG count = 0;
    EXPLICIT_ACCESSW* entries = nullptr;
    if (::GetExplicitEntriesFromAclW(acl, &count, &entries) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueLocal entriesOwner(entries);
    for (ULONG i = 0; i < count; ++i) {
        const EXPLICIT_ACCESSW& entry = entries[i];
        if (entry.grfAccessPermissions == accessMask && entry.grfAccessMode == GRANT_ACCESS &&
            TrusteeIsAccount(entry.Trustee, account)) {
            return true;
        }
    }
    return false;
}

bool GrantEveryoneFullAccess(const std::wstring& path) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueLocal descriptorOwner(descriptor);
    // The group is named by its well-known identifier: the name "EVERYONE"
    // does not resolve on systems in other languages.
    const UniqueSid world = WorldSid();
    if (!world) {
        return false;
    }
    EXPLICIT_ACCESSW grant{};
    grant.grfAccessPermissions = GENERIC_ALL;
    grant.grfAccessMode = SET_ACCESS;
    grant.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    grant.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    grant.Trustee.ptstrName = static_cast<LPWSTR>(world.get());
    PACL merged = nullptr;
    if (::SetEntriesInAclW(1, &grant, acl, &merged) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueLocal mergedOwner(merged);
    std::wstring target = path; // the function takes a writable text
    return ::SetNamedSecurityInfoW(target.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, merged, nullptr) == ERROR_SUCCESS;
}

bool DeleteFolderTree(const std::wstring& path) {
    const std::wstring folder = UsablePath(WithoutTrailingSeparator(path), 4);
    if (!DeleteEntry(folder, 0)) {
        return false;
    }
    // The entry goes when the last handle to it closes; only what is gone
    // counts.
    return ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

int CountFolders(const std::wstring& path) {
    const std::wstring folder = UsablePath(WithoutTrailingSeparator(path), 4);
    int count = 1;
    (void)ForEachEntry(folder, L"*.*", [&](const WIN32_FIND_DATAW& entry) {
        if (IsFolderLink(entry)) {
            ++count;
        } else if (IsFolder(entry)) {
            count += CountFolders(folder + L'\\' + entry.cFileName);
        }
        return true;
    });
    return count;
}

bool FileExists(const std::wstring& path) {
    return FindFirstEntry(path).has_value();
}

bool FolderExists(const std::wstring& path) {
    const auto entry = FindFirstEntry(path);
    return entry && IsFolder(*entry);
}

bool CopyFileLong(const std::wstring& source, const std::wstring& destination, bool failIfExists) {
    (void)CreateParentFolders(destination); // CopyFileW reports what still fails
    std::wstring from = source;
    std::wstring to = destination;
    if (source.size() > kMaxPlainPath || destination.size() > kMaxPlainPath) {
        from = ExtendedLengthPath(source);
        to = ExtendedLengthPath(destination);
    }
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetFileAttributesW(to.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    return ::CopyFileW(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

bool SameFileContents(const std::wstring& first, const std::wstring& second) {
    // A running program is read too: its image allows readers.
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
    const UniqueFile a = OpenExisting(first, GENERIC_READ, kShare);
    const UniqueFile b = OpenExisting(second, GENERIC_READ, kShare);
    LARGE_INTEGER sizeA{};
    LARGE_INTEGER sizeB{};
    if (!a || !b || !::GetFileSizeEx(a.get(), &sizeA) || !::GetFileSizeEx(b.get(), &sizeB) ||
        sizeA.QuadPart != sizeB.QuadPart) {
        return false;
    }
    constexpr DWORD kChunk = 64 * 1024;
    std::vector<char> bufferA(kChunk);
    std::vector<char> bufferB(kChunk);
    for (;;) {
        DWORD readA = 0;
        DWORD readB = 0;
        if (!::ReadFile(a.get(), bufferA.data(), kChunk, &readA, nullptr) ||
            !::ReadFile(b.get(), bufferB.data(), kChunk, &readB, nullptr) || readA != readB) {
            return false;
        }
        if (readA == 0) {
            return true;
        }
        if (std::memcmp(bufferA.data(), bufferB.data(), readA) != 0) {
            return false;
        }
    }
}

bool AppendToFile(const std::wstring& path, const void* bytes, DWORD count) {
    const UniqueFile file = OpenExisting(path, GENERIC_WRITE, FILE_SHARE_WRITE);
    if (!file) {
        return false;
    }
    LARGE_INTEGER end{};
    if (!::SetFilePointerEx(file.get(), LARGE_INTEGER{}, &end, FILE_END)) {
        return false;
    }
    DWORD written = 0;
    return ::WriteFile(file.get(), bytes, count, &written, nullptr) && written == count;
}

bool CreateEmptyFile(const std::wstring& path, DWORD attributes) {
    (void)CreateParentFolders(path); // creating the file reports what still fails
    const UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                        CREATE_ALWAYS, attributes, nullptr));
    return file.valid();
}

bool ReadFileBytes(const std::wstring& path, void* buffer, DWORD& count) {
    const DWORD wanted = count;
    count = 0;
    const UniqueFile file = OpenExisting(path, GENERIC_READ, FILE_SHARE_READ);
    if (!file) {
        return false;
    }
    DWORD read = 0;
    const bool ok = ::ReadFile(file.get(), buffer, wanted, &read, nullptr) != FALSE;
    count = read;
    return ok;
}

DWORD FileSizeOf(const std::wstring& path) {
    // Sizes are asked of files other writers may hold open, such as logs.
    const UniqueFile file = OpenExisting(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!file) {
        return 0;
    }
    const DWORD size = ::GetFileSize(file.get(), nullptr);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

std::wstring FileVersionText(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        return {};
    }
    std::wstring block(size / sizeof(wchar_t) + 1, L'\0'); // suitably aligned bytes
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        return {};
    }
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\", &value, &length) || value == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (info->dwSignature != 0xFEEF04BD) {
        return {};
    }
    return Format(L"%i.%i.%i.%i", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                  HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
}

std::wstring CurrentDirectory() {
    return QueryGrowingText(
        [](DWORD size, wchar_t* buffer) { return ::GetCurrentDirectoryW(size, buffer); });
}

std::wstring TempDirectory() {
    return QueryGrowingText(
        [](DWORD size, wchar_t* buffer) { return ::GetTempPathW(size, buffer); });
}

int RunProcess(const std::wstring& commandLine, bool showWindow) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    std::wstring command = commandLine; // CreateProcessW may write into it
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                          showWindow ? 0 : CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &process)) {
        return -1;
    }
    // Not waited for; only our handles to it are released.
    const UniqueObject thread(process.hThread);
    const UniqueObject child(process.hProcess);
    return 0;
}

// Path helpers ----------------------------------------------------------------

bool Exists(const FolderPath& folder) {
    return FolderExists(folder.Text());
}

bool Create(const FolderPath& folder) {
    const std::wstring text = folder.Text();
    (void)CreateParentFolders(text);
    return CreateFolder(text);
}

bool Delete(const FolderPath& folder) {
    return DeleteFolderTree(folder.Text());
}

std::vector<std::wstring> FindFiles(const FolderPath& folder, const std::wstring& pattern) {
    std::vector<std::wstring> files;
    const std::wstring prefix = folder.Text(true);
    WIN32_FIND_DATAW entry{};
    const UniqueFind find(::FindFirstFileW((prefix + pattern).c_str(), &entry));
    if (!find) {
        return files;
    }
    do {
        if (!IsFolder(entry)) {
            files.push_back(prefix + entry.cFileName);
        }
    } while (::FindNextFileW(find.get(), &entry));
    return files;
}

FolderPath CurrentFolder() {
    return FolderPath(CurrentDirectory());
}

bool Exists(const FilePath& file) {
    return FileExists(file.Text());
}

FilePath ModuleFilePath(HMODULE module) {
    // GetModuleFileNameW truncates without saying how much is missing; a
    // result that fills the buffer may be cut, so the buffer grows.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return FilePath();
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return FilePath(buffer);
        }
        if (buffer.size() >= 32768) {
            return FilePath();
        }
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

} // namespace support
