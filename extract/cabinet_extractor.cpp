#include "extract/cabinet_extractor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "extract/cabinet_stream.h"
#include "support/win_handle.h"

namespace extract {

namespace {

// One open "file" of the decompressor: a real file, or the in-memory cabinet.
struct HandleRecord {
    support::UniqueFile file; // real files only; closed with the record
    std::optional<MemoryCabinetReader> cabinet;
    [[nodiscard]] bool IsFile() const { return !cabinet.has_value(); }
};

// Everything the context-free callbacks share. The handle table is the only
// part touched under a lock; the cabinet and the sink are set by the one
// extractor that exists and read by the callbacks it triggers.
struct SharedState {
    SharedState() { ::InitializeCriticalSection(&lock); }
    // Lives for the whole process: a callback may still run during static
    // destruction of another object, so the lock is never deleted.
    CRITICAL_SECTION lock;
    HandleSlots<HandleRecord> handles;
    std::optional<CabinetBytes> cabinet;
    ZEDECabinetProgressCallbacks* sink = nullptr;
    std::atomic<bool> diskFull{false};
    // Some write of the current extraction failed or was short.
    std::atomic<bool> writeFailed{false};
};

SharedState& Shared() {
    static SharedState* state = new SharedState();
    return *state;
}

class TableLock {
public:
    TableLock() { ::EnterCriticalSection(&Shared().lock); }
    ~TableLock() { ::LeaveCriticalSection(&Shared().lock); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
};

INT_PTR AddRecord(std::unique_ptr<HandleRecord> record) {
    TableLock lock;
    return Shared().handles.Insert(std::move(record));
}

// The record stays valid after the lock is left: only the decompressor's
// thread uses a handle, and only its close removes it.
HandleRecord* FindRecord(INT_PTR handle) {
    TableLock lock;
    return Shared().handles.Find(handle);
}

std::unique_ptr<HandleRecord> TakeRecord(INT_PTR handle) {
    TableLock lock;
    return Shared().handles.Remove(handle);
}

// A full table drops the record, which closes the file.
INT_PTR AddFile(support::UniqueFile file) {
    auto record = std::make_unique<HandleRecord>();
    record->file = std::move(file);
    return AddRecord(std::move(record));
}

std::string ToAnsiComposite(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, text.c_str(), -1, nullptr, 0,
                                           nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, text.c_str(), -1, narrow.data(), size, nullptr,
                          nullptr);
    narrow.resize(static_cast<std::size_t>(size) - 1);
    return narrow;
}

// Cabinet file names are in the ANSI code page unless the cabinet marks them
// as UTF-8.
std::wstring CabinetNameToWide(const char* name, bool utf8) {
    if (name == nullptr || *name == '\0') {
        return {};
    }
    const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
    const int size = ::MultiByteToWideChar(codePage, 0, name, -1, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, name, -1, wide.data(), size);
    wide.resize(static_cast<std::size_t>(size) - 1);
    return wide;
}

FNALLOC(Allocate) {
    return std::malloc(cb);
}

FNFREE(Free) {
    std::free(pv);
}

// Access and sharing for a real file from the C run-time open flags and
// permission bits the decompressor passes.
void AccessFromFlags(int oflag, int pmode, DWORD& access, DWORD& share) {
    access = 0;
    share = 0;
    if ((oflag & _O_WRONLY) != 0) {
        access = FILE_GENERIC_WRITE;
        share = FILE_SHARE_WRITE;
    } else if ((oflag & _O_RDWR) != 0) {
        access = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    if ((pmode & _S_IREAD) != 0) {
        access |= FILE_GENERIC_READ;
        share |= FILE_SHARE_READ;
    }
    if ((pmode & _S_IWRITE) != 0) {
        access |= FILE_GENERIC_WRITE;
        share |= FILE_SHARE_WRITE;
    }
}

FNOPEN(Open) {
    SharedState& state = Shared();
    if ((oflag & _O_CREAT) == 0) {
        // Every reading open is the package cabinet, whatever its name. Without
        // a sound resource the open fails: a file of the same name on disk is
        // not a package of this launcher.
        if (!state.cabinet) {
            return -1;
        }
        auto record = std::make_unique<HandleRecord>();
        record->cabinet.emplace(*state.cabinet, state.sink);
        return AddRecord(std::move(record));
    }
    DWORD access = 0;
    DWORD share = 0;
    AccessFromFlags(oflag, pmode, access, share);
    support::UniqueFile file(::CreateFileA(pszFile, access, share, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return -1;
    }
    return AddFile(std::move(file));
}

FNREAD(Read) {
    HandleRecord* record = FindRecord(hf);
    if (record == nullptr) {
        return static_cast<UINT>(-1);
    }
    if (!record->IsFile()) {
        return record->cabinet->Read(pv, cb);
    }
    DWORD read = 0;
    if (!::ReadFile(record->file.get(), pv, cb, &read, nullptr)) {
        return static_cast<UINT>(-1);
    }
    return read;
}

FNWRITE(Write) {
    HandleRecord* record = FindRecord(hf);
    if (record == nullptr || !record->IsFile()) {
        return 0;
    }
    DWORD written = 0;
    if (!::WriteFile(record->file.get(), pv, cb, &written, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
            Shared().diskFull = true;
        }
    }
    if (written != cb) {
        Shared().writeFailed = true;
    }
    return written;
}

FNSEEK(Seek) {
    HandleRecord* record = FindRecord(hf);
    if (record == nullptr) {
        return -1;
    }
    if (!record->IsFile()) {
        return record->cabinet->Seek(dist, seektype);
    }
    return static_cast<long>(::SetFilePointer(record->file.get(), dist, nullptr, seektype));
}

FNCLOSE(Close) {
    // Dropping the record closes a real file.
    const std::unique_ptr<HandleRecord> record = TakeRecord(hf);
    return record ? 0 : -1;
}

// The cabinet's DOS time stamp, taken as local time, becomes the creation
// time; the last-write time stays the time of extraction.
void SetCreationTime(INT_PTR handle, USHORT date, USHORT time) {
    HandleRecord* record = FindRecord(handle);
    if (record == nullptr || !record->IsFile()) {
        return;
    }
    FILETIME local{};
    FILETIME utc{};
    if (::DosDateTimeToFileTime(date, time, &local) && ::LocalFileTimeToFileTime(&local, &utc)) {
        ::SetFileTime(record->file.get(), &utc, nullptr, nullptr);
    }
}

} // namespace

CabinetExtractor::CabinetExtractor(const std::wstring& cabinetName,
                                   const std::wstring& resourceName,
                                   const std::wstring& destinationFolder)
    : cabinetName_(ToAnsiComposite(cabinetName)), resourceName_(resourceName),
      destination_(destinationFolder) {
    SharedState& state = Shared();
    state.diskFull = false;
    state.cabinet.reset();
    context_.reset(
        ::FDICreate(Allocate, Free, Open, Read, Write, Close, Seek, cpuUNKNOWN, &error_));

    HRSRC found =
        ::FindResourceW(nullptr, resourceName_.c_str(), MAKEINTRESOURCEW(kPackageResourceType));
    if (found == nullptr) {
        return;
    }
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    CabinetBytes cabinet;
    if (ParseCabinetResource(bytes, ::SizeofResource(nullptr, found), cabinet)) {
        state.cabinet = cabinet;
    }
}

CabinetExtractor::~CabinetExtractor() {
    // The decompressor goes first: it may still close its files.
    context_.reset();
    SharedState& state = Shared();
    state.sink = nullptr;
    state.cabinet.reset();
    // The decompressor closes what it opened, also after most failures; a
    // file left open by an aborted copy is closed here so that it can be
    // deleted or extracted again.
    TableLock lock;
    for (int handle = 0; handle < HandleSlots<HandleRecord>::kCapacity; ++handle) {
        state.handles.Remove(handle).reset();
    }
}

bool CabinetExtractor::HasCabinet() const {
    return Shared().cabinet.has_value();
}

bool CabinetExtractor::DiskFull() {
    return Shared().diskFull;
}

bool CabinetExtractor::Extract(ZEDECabinetProgressCallbacks* sink) {
    if (!context_) {
        return false;
    }
    SharedState& state = Shared();
    state.sink = sink;
    state.writeFailed = false;
    const BOOL copied = ::FDICopy(context_.get(), cabinetName_.data(), cabinetPath_.data(), 0,
                                  Notify, nullptr, this);
    state.sink = nullptr;
    // A decompressor that carries on after a failed write would report an
    // incomplete file as extracted; a failed write always fails the copy.
    return copied == TRUE && !state.writeFailed;
}

INT_PTR CabinetExtractor::CreateOutputFile(const FDINOTIFICATION& data) const {
    const bool utf8 = (data.attribs & _A_NAME_IS_UTF) != 0;
    const std::wstring path =
        ExtractionOutputPath(destination_, CabinetNameToWide(data.psz1, utf8));
    if (path.empty()) {
        return 0; // skipped, as a file that cannot be created
    }
    support::UniqueFile file(::CreateFileW(path.c_str(), FILE_GENERIC_WRITE, FILE_SHARE_WRITE,
                                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return 0;
    }
    return AddFile(std::move(file));
}

INT_PTR DIAMONDAPI CabinetExtractor::Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION data) {
    switch (type) {
    case fdintCOPY_FILE:
        return static_cast<const CabinetExtractor*>(data->pv)->CreateOutputFile(*data);
    case fdintCLOSE_FILE_INFO:
        SetCreationTime(data->hf, data->date, data->time);
        Close(data->hf);
        return TRUE;
    default:
        return 0;
    }
}

} // namespace extract
