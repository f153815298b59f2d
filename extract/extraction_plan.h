// The decisions of package extraction, free of Win32: which packages the
// Unpack page extracts, the worker's loop over them with progress and
// cancellation, the result codes, and the names of the files it leaves in a
// package folder. The Windows layer supplies the extraction of one package.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "extract/cabinet_progress.h"

namespace extract {

inline constexpr std::uint32_t kExtractSuccess = 0;
inline constexpr std::uint32_t kExtractCancelled = 3; // "User cancelled installation."
inline constexpr std::uint32_t kExtractDiskFull = 11; // "Your disk is full."
inline constexpr std::uint32_t kExtractBadCabinet = 1620;

// What the list needs to know of one package, in package order.
struct PackageCandidate {
    bool selected = false;
    bool hasPackageFile = false; // extracted already (this or an earlier run)
    bool resourceFound = false;
    std::uint32_t resourceSize = 0; // bytes of the cabinet resource
    // The run writes a language transform, and the package's product is not
    // installed yet: it is about to be installed in the chosen language.
    bool newInstallNeedsTransform = false;
};

struct ExtractionItem {
    int package = 0;
    // Cabinet bytes: the resource size less its 4-byte length prefix; 0 for a
    // missing resource.
    std::uint32_t bytes = 0;
};

// Nothing in a repair; otherwise, in order, every selected package without
// a package file, and every selected package with one (0 bytes: only its
// transform is written) whose new installation needs the language
// transform.
[[nodiscard]] std::vector<ExtractionItem>
BuildExtractionList(const std::vector<PackageCandidate>& packages, bool repair);

// The code of a cabinet that failed to extract.
[[nodiscard]] constexpr std::uint32_t CabinetFailureCode(bool diskFull) {
    return diskFull ? kExtractDiskFull : kExtractBadCabinet;
}

// Extracts one package; returns 0, 3, 11 or 1620.
using ExtractOne = std::function<std::uint32_t(int package)>;
// Receives a complete log line and its level.
using ExtractionLog = std::function<void(int level, const std::wstring& line)>;

// The worker's loop: sets the progress total, then for each item the bytes
// done before it; stops with 3 when `cancel` is set before an item (or
// after the last one), with the item's code when it fails without a
// cancel (logged as "Error extracting cabinet file"), and answers 0 when
// every item was extracted. A cabinet already being decoded is finished.
[[nodiscard]] std::uint32_t RunExtractionList(const std::vector<ExtractionItem>& items,
                                              ExtractionProgressHandler& progress,
                                              const std::atomic<bool>& cancel,
                                              const ExtractOne& extractOne,
                                              const ExtractionLog& log);

// A language transform is written for a multi-language launcher in a new
// installation or a maintenance run when the language is not English (1033).
[[nodiscard]] bool WritesLanguageTransform(bool multiLanguage, bool newInstallOrMaintenance,
                                           int languageId);
// "Transform" + suffix ("_de", "_es", "_fr", "_ja") + ".mst".
[[nodiscard]] std::wstring LanguageTransformFileName(const std::wstring& languageSuffix);

// The package file of a folder: its only ".msi"; none with zero or several.
[[nodiscard]] std::optional<std::wstring>
SinglePackageFile(const std::vector<std::wstring>& msiFiles);

} // namespace extract
