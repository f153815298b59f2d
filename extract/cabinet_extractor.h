// Decodes a package cabinet straight from a resource of the running module
// into a folder, through the File Decompression Interface of the Windows
// cabinet library (cabinet.dll). Windows build only.
//
// The decompressor's file callbacks carry no context, so the locked resource,
// the progress sink and the disk-full flag are process-wide: only one
// extractor may exist at a time in the process.
#pragma once

#include <windows.h>

#include <fdi.h>

#include <string>

#include "extract/cabinet_progress.h"
#include "support/win_handle.h"

namespace extract {

// Resource type of package cabinets and transforms.
inline constexpr WORD kPackageResourceType = 40;

class CabinetExtractor {
public:
    // Clears the disk-full flag, creates the decompression context and finds
    // the resource `resourceName` of type 40 in the running module. The
    // cabinet name is handed to the decompressor only; it never names a file
    // on disk. A missing resource, or one whose length prefix states more
    // bytes than the resource holds, leaves the extractor without a cabinet:
    // Extract then fails and nothing on disk is opened in its place.
    CabinetExtractor(const std::wstring& cabinetName, const std::wstring& resourceName,
                     const std::wstring& destinationFolder);
    ~CabinetExtractor();
    CabinetExtractor(const CabinetExtractor&) = delete;
    CabinetExtractor& operator=(const CabinetExtractor&) = delete;

    // Writes every file of the cabinet into the destination folder under its
    // name without folder part; an existing file is replaced. Each file gets
    // the cabinet's time stamp as its creation time. `sink` (may be null, not
    // owned) hears the bytes read. True exactly when the whole cabinet was
    // decoded and every write completed; a file that could not be created is
    // skipped and does not make it fail. After a failure, DiskFull() tells a full disk apart.
    [[nodiscard]] bool Extract(ZEDECabinetProgressCallbacks* sink);

    // The resource was found and its length prefix is sound.
    [[nodiscard]] bool HasCabinet() const;
    // The decompressor's error record of the last Extract.
    [[nodiscard]] const ERF& Error() const { return error_; }

    // A write of the current or last extraction failed with ERROR_DISK_FULL
    // or ERROR_HANDLE_DISK_FULL. Cleared when an extractor is constructed.
    [[nodiscard]] static bool DiskFull();

private:
    static INT_PTR DIAMONDAPI Notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION data);
    INT_PTR CreateOutputFile(const FDINOTIFICATION& data) const;

    std::string cabinetPath_; // always empty: the cabinet is in memory
    std::string cabinetName_;
    std::wstring resourceName_;
    std::wstring destination_;
    struct FdiContextTraits {
        static HFDI Invalid() { return nullptr; }
        static void Close(HFDI context) { ::FDIDestroy(context); }
    };
    support::UniqueHandle<HFDI, FdiContextTraits> context_;
    ERF error_{};
};

} // namespace extract
