/*
 * Prepares a package folder, unpacks the package's cabinet resource into it through
 * CabinetExtractor, picks out the single .msi left there, and then copies a transform resource
 * into the same folder. Nothing is written unless the folder step succeeds, and a cabinet failure
 * returns at once. The transform step runs last, and its code replaces the result's.
 */
#include "extract/package_files.h"

#include "extract/cabinet_extractor.h"
#include "extract/extraction_plan.h"
#include "support/file_utilities.h"
#include "support/folder_security.h"
#include "support/win_handle.h"

namespace extract {

namespace {

// The package folder, created or repaired as a protected folder: the
// launcher hands what it extracts there to Windows Installer elevated.
bool EnsureFolder(const std::wstring& folder) {
    // Missing parents are created only when the parent folder is absent; the result is ignored
    // because the ok() of PrepareProtectedFolder below decides whether the folder can be used.
    if (!support::FolderExists(support::FilePath(folder).Folder().Text())) {
        (void)support::CreateParentFolders(folder);
    }
    return support::PrepareProtectedFolder(folder).ok();
}

// Writes the transform resource unchanged. 11 when the disk is full;
// otherwise 0, with `written` telling whether the file could be created.
std::uint32_t WriteTransform(const std::wstring& folder, const TransformRequest& request,
                             bool& written) {
    written = false;
    // Looked up in the running module by type, name and language; without the resource there is
    // nothing to write, and that is not an error.
    HRSRC found = ::FindResourceExW(nullptr, MAKEINTRESOURCEW(kPackageResourceType),
                                    request.resourceName.c_str(), request.language);
    if (found == nullptr) {
        return kExtractSuccess;
    }
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    const DWORD size = ::SizeofResource(nullptr, found);
    if (bytes == nullptr) {
        return kExtractSuccess;
    }
    const std::wstring path = folder + L"\\" + request.fileName;
    // CREATE_ALWAYS replaces a transform left in the folder by an earlier run.
    support::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return kExtractSuccess;
    }
    DWORD done = 0;
    // A short write counts as a failed one; only the two disk-full errors turn it into code 11.
    if (!::WriteFile(file.get(), bytes, size, &done, nullptr) || done != size) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
            return kExtractDiskFull;
        }
    }
    written = true;
    return kExtractSuccess;
}

} // namespace

PackageFilesResult ExtractPackageFiles(const std::wstring& resourceName, const std::wstring& folder,
                                       bool extractCabinet, ZEDECabinetProgressCallbacks* sink,
                                       const std::atomic<bool>& cancel,
                                       const TransformRequest& transform) {
    PackageFilesResult result;
    // Nothing is written into a folder that cannot be created or protected:
    // the package counts as one whose cabinet failed (1620).
    if (!EnsureFolder(folder)) {
        result.code = kExtractBadCabinet;
        return result;
    }
    if (extractCabinet) {
        if (cancel.load()) {
            result.code = kExtractCancelled;
            return result;
        }
        bool extracted = false;
        bool diskFull = false;
        {
            // The block ends the extractor's lifetime before the folder is listed for .msi files;
            // DiskFull is read inside it, right after Extract.
            CabinetExtractor extractor(L"Package.cab", resourceName, folder);
            extracted = extractor.Extract(sink);
            diskFull = CabinetExtractor::DiskFull();
        }
        // When cancel is set, a failed extraction is not reported: the code stays 0, and the .msi
        // search and the transform step still run.
        if (!extracted && !cancel.load()) {
            result.code = CabinetFailureCode(diskFull);
            return result;
        }
        if (const auto single =
                SinglePackageFile(support::FindFiles(support::FolderPath(folder), L"*.msi"))) {
            result.packageFile = *single;
        }
    }
    if (transform.write) {
        bool written = false;
        result.code = WriteTransform(folder, transform, written);
        if (result.code == kExtractSuccess && written) {
            result.transformFile = transform.fileName;
        }
    }
    return result;
}

} // namespace extract
