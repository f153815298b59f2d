// Extraction of one package into its folder: the .msi from the package's
// cabinet resource and, when asked, the language transform from its
// resource. Windows build only; the caller (the extraction worker or the
// roll-back of an uninstall) updates the package record from the result and
// stores the code in the error record.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "extract/cabinet_progress.h"

namespace extract {

struct TransformRequest {
    bool write = false;
    std::wstring resourceName; // e.g. "PACKAGE_0_1041", type 40
    WORD language = 0;         // resource language, e.g. 1041
    std::wstring fileName;     // e.g. "Transform_ja.mst"
};

struct PackageFilesResult {
    // 0; 3 cancelled before the cabinet was opened; 11 disk full; 1620 the
    // cabinet failed.
    std::uint32_t code = 0;
    // Full path of the folder's only .msi; empty with none or several.
    std::wstring packageFile;
    // File name (without folder) of the transform written; empty when none.
    std::wstring transformFile;
};

// Creates `folder` with missing parents, extracts the cabinet resource
// `resourceName` into it (unless `extractCabinet` is false, for a package
// extracted earlier) and writes the requested transform. A missing
// transform resource or a transform file that cannot be created is not an
// error.
[[nodiscard]] PackageFilesResult
ExtractPackageFiles(const std::wstring& resourceName, const std::wstring& folder,
                    bool extractCabinet, ZEDECabinetProgressCallbacks* sink,
                    const std::atomic<bool>& cancel, const TransformRequest& transform);

} // namespace extract
