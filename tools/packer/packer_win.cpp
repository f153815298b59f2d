/*
 * Does the packer's Windows work: reading files and package facts, compressing a package into a
 * single-file cabinet, and writing the finished setup by adding resources to a copy of the
 * launcher. WriteLauncher drives the main path. It copies the launcher next to the output and
 * builds each planned resource in memory through Materialize, which takes bytes as given, reads a
 * file, or fetches a package cabinet through CabinetBytes. It then commits the resource update and
 * renames the copy over the output. CompressToCabinet drives FCI through the Cab callbacks, which
 * receive UTF-8 file names and convert them with Widen and Narrow.
 */
#include "tools/packer/packer_win.h"

#include "support/msi_handle.h"
#include "support/win_handle.h"

#include <windows.h>

#include <fci.h>
#include <msi.h>
#include <msiquery.h>
#include <wtypes.h>

#include <fcntl.h>

namespace packer {

namespace {

using support::UniqueMsiHandle;

// Lets support::UniqueHandle hold an FCI context, with nullptr as its empty value and FCIDestroy
// as its release.
struct FciTraits {
    static HFCI Invalid() { return nullptr; }
    static void Close(HFCI h) { ::FCIDestroy(h); }
};
using UniqueFci = support::UniqueHandle<HFCI, FciTraits>;

// Only the numeric code goes into messages, with no system text.
std::string Win32Reason(DWORD code) {
    return "Windows error " + std::to_string(code);
}

bool ReadProperty(MSIHANDLE database, const wchar_t* name, std::wstring& value) {
    UniqueMsiHandle view;
    // The property name is bound as a query parameter, so it never becomes part of the SQL text.
    if (MsiDatabaseOpenViewW(database, L"SELECT `Value` FROM `Property` WHERE `Property` = ?",
                             view.put()) != ERROR_SUCCESS) {
        return false;
    }
    UniqueMsiHandle parameter(MsiCreateRecord(1));
    MsiRecordSetStringW(parameter.get(), 1, name);
    UniqueMsiHandle record;
    if (MsiViewExecute(view.get(), parameter.get()) != ERROR_SUCCESS ||
        MsiViewFetch(view.get(), record.put()) != ERROR_SUCCESS) {
        return false;
    }
    DWORD size = 0;
    wchar_t empty[1] = {};
    // The first call passes a zero-length buffer to learn the value's length in size; an empty
    // value can succeed with size 0 and is let through.
    if (MsiRecordGetStringW(record.get(), 1, empty, &size) != ERROR_MORE_DATA && size != 0) {
        return false;
    }
    // size excludes the terminator, so the buffer gets one extra character; the second call sets
    // size to the value's length, which the resize keeps.
    value.assign(size + 1, L'\0');
    ++size;
    if (MsiRecordGetStringW(record.get(), 1, value.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    value.resize(size);
    return true;
}

bool ReadRevisionNumber(MSIHANDLE database, std::wstring& value) {
    UniqueMsiHandle summary;
    if (MsiGetSummaryInformationW(database, nullptr, 0, summary.put()) != ERROR_SUCCESS) {
        return false;
    }
    constexpr UINT kRevisionNumber = 9; // PID_REVNUMBER: the package code
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    // 64 characters hold a braced GUID (38) and its terminator with room to spare.
    wchar_t buffer[64] = {};
    DWORD size = ARRAYSIZE(buffer);
    if (MsiSummaryInfoGetPropertyW(summary.get(), kRevisionNumber, &type, &number, &time, buffer,
                                   &size) != ERROR_SUCCESS ||
        type != VT_LPSTR) {
        return false;
    }
    value = buffer;
    return true;
}

// ---- FCI callbacks. FCI passes file names as char*; this packer hands it
// UTF-8 and converts back here, so any path Windows accepts works.

FNFCIALLOC(CabAlloc) {
    return HeapAlloc(GetProcessHeap(), 0, cb);
}
FNFCIFREE(CabFree) {
    HeapFree(GetProcessHeap(), 0, memory);
}

FNFCIOPEN(CabOpen) {
    (void)pmode;
    (void)pv;
    DWORD access = GENERIC_READ;
    // Maps the C runtime open flags that FCI passes onto CreateFileW access: read-write,
    // write-only, or read by default.
    if (oflag & (_O_RDWR | _O_WRONLY)) {
        access = (oflag & _O_RDWR) ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_WRITE;
    }
    // _O_CREAT opens with CREATE_ALWAYS, which empties an existing file; without it the file must
    // already exist.
    const DWORD creation = (oflag & _O_CREAT) ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE file = CreateFileW(Widen(pszFile).c_str(), access, FILE_SHARE_READ, nullptr, creation,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    // The Win32 handle itself travels through FCI as the INT_PTR file value, with -1 as the
    // failure value.
    return reinterpret_cast<INT_PTR>(file);
}

FNFCIREAD(CabRead) {
    (void)pv;
    DWORD done = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(hf), memory, cb, &done, nullptr)) {
        *err = static_cast<int>(GetLastError());
        // FCI treats (UINT)-1 as failure, and the Win32 error left in *err reaches the ERF.
        return static_cast<UINT>(-1);
    }
    return done;
}

FNFCIWRITE(CabWrite) {
    (void)pv;
    DWORD done = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(hf), memory, cb, &done, nullptr)) {
        *err = static_cast<int>(GetLastError());
        return static_cast<UINT>(-1);
    }
    return done;
}

FNFCICLOSE(CabClose) {
    (void)pv;
    if (!CloseHandle(reinterpret_cast<HANDLE>(hf))) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    return 0;
}

FNFCISEEK(CabSeek) {
    (void)pv;
    // The C runtime origins 0, 1 and 2 equal FILE_BEGIN, FILE_CURRENT and FILE_END, so seektype is
    // passed straight through.
    const DWORD position = SetFilePointer(reinterpret_cast<HANDLE>(hf), dist, nullptr, seektype);
    if (position == INVALID_SET_FILE_POINTER) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    return static_cast<long>(position);
}

FNFCIDELETE(CabDelete) {
    (void)pv;
    if (!DeleteFileW(Widen(pszFile).c_str())) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    return 0;
}

FNFCIFILEPLACED(CabFilePlaced) {
    (void)pccab;
    (void)pszFile;
    (void)cbFile;
    (void)fContinuation;
    (void)pv;
    // No bookkeeping is done per placed file; returning 0 lets FCI continue.
    return 0;
}

FNFCIGETTEMPFILE(CabTempFile) {
    (void)pv;
    wchar_t folder[MAX_PATH] = {};
    wchar_t name[MAX_PATH] = {};
    // GetTempFileNameW creates the empty file, so a name refused below must also be deleted.
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"fci", 0, name) == 0) {
        return FALSE;
    }
    const std::string utf8 = Narrow(name);
    // A name that failed to convert, or that leaves no room for the terminator within cbTempName,
    // is refused rather than truncated.
    if (utf8.empty() || static_cast<int>(utf8.size()) >= cbTempName) {
        DeleteFileW(name);
        return FALSE;
    }
    lstrcpynA(pszTempName, utf8.c_str(), cbTempName);
    return TRUE;
}

FNFCIGETNEXTCABINET(CabNextCabinet) {
    (void)pccab;
    (void)cbPrevCab;
    (void)pv;
    return FALSE; // everything goes into one cabinet
}

FNFCISTATUS(CabStatus) {
    (void)typeStatus;
    (void)cb1;
    (void)cb2;
    (void)pv;
    // Every status report is ignored.
    return 0;
}

FNFCIGETOPENINFO(CabOpenInfo) {
    const std::wstring path = Widen(pszName);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        *err = static_cast<int>(GetLastError());
        return -1;
    }
    FILETIME local{};
    // The cabinet stores DOS date and time in local time, so the UTC write time is converted
    // first.
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToDosDateTime(&local, pdate, ptime);
    *pattribs =
        static_cast<USHORT>(data.dwFileAttributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH));
    // Only the read-only, hidden, system and archive bits are kept for the cabinet entry; the file
    // is then opened read-only and binary through CabOpen.
    return CabOpen(pszName, _O_RDONLY | _O_BINARY, 0, err, pv);
}

// Example: "C:\pkg\app.msi" gives "app.msi"; a path without separators is returned whole.
std::wstring FileNameOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A new, empty folder below the temporary folder.
bool MakePrivateTempFolder(std::wstring& folder) {
    wchar_t base[MAX_PATH] = {};
    wchar_t name[MAX_PATH] = {};
    // GetTempFileNameW creates a uniquely named empty file; deleting it and creating a directory
    // of that name gives a fresh folder.
    if (GetTempPathW(MAX_PATH, base) == 0 || GetTempFileNameW(base, L"pkr", 0, name) == 0) {
        return false;
    }
    DeleteFileW(name);
    if (!CreateDirectoryW(name, nullptr)) {
        return false;
    }
    folder = name;
    return true;
}

bool ReadWholeFileW(const std::wstring& path, std::vector<std::uint8_t>& bytes, DWORD& error) {
    support::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        return false;
    }
    LARGE_INTEGER size{};
    // The cap keeps later DWORD and uint32 casts of the size exact; a 3 GB file fails with
    // ERROR_FILE_TOO_LARGE before any allocation.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFF0) {
        error = size.QuadPart > 0x7FFFFFF0 ? ERROR_FILE_TOO_LARGE : GetLastError();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // ReadFile takes a DWORD count, so reads go in chunks of at most 16 MiB (1 << 24); a 40
        // MiB file takes three reads.
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        DWORD read = 0;
        // A read of 0 bytes before the buffer is full means the file ended early, reported as
        // ERROR_HANDLE_EOF.
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr) || read == 0) {
            error = read == 0 ? ERROR_HANDLE_EOF : GetLastError();
            return false;
        }
        done += read;
    }
    return true;
}

bool CabinetBytes(const PackageCabinetSource& source, std::vector<std::uint8_t>& bytes,
                  std::string& problem) {
    // With no ready cabinet, the .msi itself is compressed into one.
    if (source.cabinetPath.empty()) {
        return CompressToCabinet(source.msiPath, bytes, problem);
    }
    if (!ReadWholeFile(source.cabinetPath, bytes, problem)) {
        return false;
    }
    // A ready cabinet must start with the "MSCF" signature, so other files are rejected before
    // being embedded.
    if (bytes.size() < 4 || bytes[0] != 'M' || bytes[1] != 'S' || bytes[2] != 'C' ||
        bytes[3] != 'F') {
        problem = source.cabinetPath + " is not a cabinet file";
        return false;
    }
    return true;
}

// Builds the content of one planned resource in memory.
bool Materialize(const PlannedResource& resource, const std::vector<PackageCabinetSource>& cabinets,
                 std::vector<std::uint8_t>& bytes, std::string& problem) {
    switch (resource.kind) {
    case PayloadKind::Bytes:
        bytes = resource.bytes;
        return true;
    case PayloadKind::File:
        return ReadWholeFile(resource.path, bytes, problem);
    case PayloadKind::PackageCabinet: {
        std::vector<std::uint8_t> cabinet;
        if (resource.package >= cabinets.size() ||
            !CabinetBytes(cabinets[resource.package], cabinet, problem)) {
            return false;
        }
        // The resource is LengthPrefix of the cabinet's size followed by the cabinet bytes; the
        // size fits 32 bits because ReadWholeFileW caps every file at 0x7FFFFFF0 bytes.
        bytes = LengthPrefix(static_cast<std::uint32_t>(cabinet.size()));
        bytes.insert(bytes.end(), cabinet.begin(), cabinet.end());
        return true;
    }
    }
    return false;
}

// Deletes the temporary copy unless it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Deleting in the destructor covers every early return in WriteLauncher.
    ~TemporaryFile() {
        if (!path_.empty()) {
            DeleteFileW(path_.c_str());
        }
    }
    [[nodiscard]] const std::wstring& path() const { return path_; }
    // Clearing the path is what keeps the file, so it is called only after the rename succeeded.
    void Keep() { path_.clear(); }

private:
    std::wstring path_;
};

// Discards the pending resource update unless it was committed.
class ResourceUpdate {
public:
    explicit ResourceUpdate(HANDLE handle) : handle_(handle) {}
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;
    ~ResourceUpdate() {
        if (handle_ != nullptr) {
            // TRUE discards every change made through this handle.
            EndUpdateResourceW(handle_, TRUE);
        }
    }
    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] bool Commit() {
        // The handle is taken out before the call, so the destructor never ends the update a
        // second time, even when the commit fails.
        const BOOL ok = EndUpdateResourceW(std::exchange(handle_, nullptr), FALSE);
        return ok != FALSE;
    }

private:
    HANDLE handle_;
};

} // namespace

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    // The first call measures and the second converts; with MB_ERR_INVALID_CHARS, malformed UTF-8
    // returns an empty string, indistinguishable from empty input.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    // Measures first, then converts into a buffer of exactly that size; a failed conversion gives
    // an empty string, which CabTempFile checks for.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::string& problem) {
    DWORD error = 0;
    // Paths arrive as UTF-8 and are widened, so Unicode file names work.
    if (!ReadWholeFileW(Widen(path), bytes, error)) {
        problem = "cannot read " + path + " (" + Win32Reason(error) + ")";
        return false;
    }
    return true;
}

bool ReadPackageFacts(const std::string& msiPath, PackageFacts& facts, std::string& problem) {
    UniqueMsiHandle database;
    // The package is opened read-only and is not changed.
    const UINT opened =
        MsiOpenDatabaseW(Widen(msiPath).c_str(), MSIDBOPEN_READONLY, database.put());
    if (opened != ERROR_SUCCESS) {
        problem = "cannot open package " + msiPath + " (Windows Installer error " +
                  std::to_string(opened) + ")";
        return false;
    }
    std::wstring name;
    std::wstring code;
    std::wstring revision;
    if (!ReadProperty(database.get(), L"ProductName", name)) {
        problem = msiPath + " has no ProductName property";
        return false;
    }
    if (!ReadProperty(database.get(), L"ProductCode", code)) {
        problem = msiPath + " has no ProductCode property";
        return false;
    }
    if (!ReadRevisionNumber(database.get(), revision)) {
        problem = msiPath + " has no package code (summary revision number)";
        return false;
    }
    // facts is filled only once all three reads succeed, so a failure leaves it untouched.
    facts.productName = Narrow(name);
    facts.productCode = Narrow(code);
    facts.packageCode = Narrow(revision);
    return true;
}

bool CompressToCabinet(const std::string& filePath, std::vector<std::uint8_t>& cabinet,
                       std::string& problem) {
    const std::wstring source = Widen(filePath);
    // Checking the source first reports a missing file by name rather than as a compressor error.
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
        problem = "cannot read " + filePath + " (" + Win32Reason(GetLastError()) + ")";
        return false;
    }
    std::wstring folder;
    if (!MakePrivateTempFolder(folder)) {
        problem = "cannot make a temporary folder (" + Win32Reason(GetLastError()) + ")";
        return false;
    }
    const std::wstring cabinetPath = folder + L"\\package.cab";
    bool ok = false;
    {
        // The inner block ends the FCI context's life before the cabinet is read back below.
        CCAB ccab{};
        // Both limits at their maximum keep everything in one cabinet, matching CabNextCabinet's
        // refusal to start another.
        ccab.cb = 0x7FFFFFFF;
        ccab.cbFolderThresh = 0x7FFFFFFF;
        // FCI forms the cabinet's path by joining szCabPath and szCab, so the folder needs its
        // trailing backslash.
        const std::string folderUtf8 = Narrow(folder) + "\\";
        lstrcpynA(ccab.szCabPath, folderUtf8.c_str(), sizeof(ccab.szCabPath));
        lstrcpynA(ccab.szCab, "package.cab", sizeof(ccab.szCab));
        ERF erf{};
        UniqueFci fci(FCICreate(&erf, CabFilePlaced, CabAlloc, CabFree, CabOpen, CabRead, CabWrite,
                                CabClose, CabSeek, CabDelete, CabTempFile, &ccab, nullptr));
        // A folder path that did not fit szCabPath was truncated by lstrcpynA, so it is refused
        // even when FCICreate succeeded.
        if (folderUtf8.size() >= sizeof(ccab.szCabPath) || !fci) {
            problem = "cannot start the cabinet compressor";
        } else {
            // The cabinet entry carries only the file name, such as "app.msi", not the source
            // folder.
            std::string nameInCabinet = Narrow(FileNameOf(source));
            std::string sourceUtf8 = filePath;
            // FCIAddFile compresses the file with MSZIP, and FCIFlushCabinet then writes the
            // finished cabinet; both must succeed before it can be read.
            if (!FCIAddFile(fci.get(), sourceUtf8.data(), nameInCabinet.data(), FALSE,
                            CabNextCabinet, CabStatus, CabOpenInfo, tcompTYPE_MSZIP) ||
                !FCIFlushCabinet(fci.get(), FALSE, CabNextCabinet, CabStatus)) {
                problem = "cannot compress " + filePath + " (cabinet error " +
                          std::to_string(erf.erfOper) + ", " + std::to_string(erf.erfType) + ")";
            } else {
                ok = true;
            }
        }
    }
    if (ok) {
        DWORD error = 0;
        ok = ReadWholeFileW(cabinetPath, cabinet, error);
        if (!ok) {
            problem = "cannot read the new cabinet (" + Win32Reason(error) + ")";
        }
    }
    // Cleanup runs on every path once the folder exists; RemoveDirectoryW succeeds only on an
    // empty folder.
    DeleteFileW(cabinetPath.c_str());
    RemoveDirectoryW(folder.c_str());
    return ok;
}

bool WriteLauncher(const std::string& launcher, const std::string& output,
                   const std::vector<PlannedResource>& plan,
                   const std::vector<PackageCabinetSource>& cabinets, std::string& problem) {
    const std::wstring target = Widen(output);
    // The copy sits beside the output, for example "setup.exe.packing-4242", so the final rename
    // stays on one volume, and the process id keeps concurrent packers apart.
    TemporaryFile temporary(target + L".packing-" + std::to_wstring(GetCurrentProcessId()));
    // FALSE lets the copy overwrite a leftover file of the same name.
    if (!CopyFileW(Widen(launcher).c_str(), temporary.path().c_str(), FALSE)) {
        problem = "cannot copy the launcher " + launcher + " to " + Narrow(temporary.path()) +
                  " (" + Win32Reason(GetLastError()) + ")";
        return false;
    }
    {
        // FALSE keeps the launcher's existing resources, adding or replacing only the planned
        // ones.
        ResourceUpdate update(BeginUpdateResourceW(temporary.path().c_str(), FALSE));
        if (update.get() == nullptr) {
            problem = "cannot update the resources of " + Narrow(temporary.path()) + " (" +
                      Win32Reason(GetLastError()) + ")";
            return false;
        }
        for (const PlannedResource& resource : plan) {
            std::vector<std::uint8_t> bytes;
            if (!Materialize(resource, cabinets, bytes, problem)) {
                return false;
            }
            const std::wstring name = Widen(resource.name);
            // An empty name means the resource is identified by its numeric id.
            const wchar_t* nameArgument =
                resource.name.empty() ? MAKEINTRESOURCEW(resource.id) : name.c_str();
            if (!UpdateResourceW(update.get(), MAKEINTRESOURCEW(resource.type), nameArgument,
                                 resource.language, bytes.data(),
                                 static_cast<DWORD>(bytes.size()))) {
                problem = "cannot add resource " +
                          (resource.name.empty() ? std::to_string(resource.id) : resource.name) +
                          " (" + Win32Reason(GetLastError()) + ")";
                return false;
            }
        }
        // Resources reach the file only at commit; any earlier return discards them and deletes
        // the copy.
        if (!update.Commit()) {
            problem = "cannot write the resources (" + Win32Reason(GetLastError()) + ")";
            return false;
        }
    }
    // The update block has ended before the rename, and the output is replaced only after
    // everything else succeeded.
    if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        problem = "cannot move the finished setup to " + output + " (" +
                  Win32Reason(GetLastError()) + ")";
        return false;
    }
    // Only now is the copy kept; had the move failed, the destructor would have deleted it.
    temporary.Keep();
    return true;
}

} // namespace packer
