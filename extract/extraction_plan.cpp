/*
 * Turns per-package facts into an ordered list of extraction items and runs that list through a
 * caller-supplied extractor while feeding a progress handler byte counts. BuildExtractionList
 * comes first: its byte counts become the progress total and the running offset that
 * RunExtractionList reports before each item.
 */
#include "extract/extraction_plan.h"

#include "support/text.h"

namespace extract {

std::vector<ExtractionItem> BuildExtractionList(const std::vector<PackageCandidate>& packages,
                                                bool repair) {
    std::vector<ExtractionItem> items;
    if (repair) {
        return items;
    }
    // Each item keeps the package's index in the input vector, so the extractor callback receives
    // the same index as the caller's package list.
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const PackageCandidate& package = packages[i];
        if (!package.selected) {
            continue;
        }
        if (package.hasPackageFile) {
            // A folder left by an earlier run (a product removed without the
            // launcher) holds the .msi, but no transform in this language:
            // without one the product would install in English.
            if (package.newInstallNeedsTransform) {
                items.push_back(ExtractionItem{static_cast<int>(i), 0});
            }
            continue;
        }
        // A resource too small for its prefix counts as no bytes, not as a
        // wrapped-around size.
        const std::uint32_t bytes =
            package.resourceFound && package.resourceSize >= 4 ? package.resourceSize - 4 : 0;
        // Example: a 1004-byte resource gives 1000 cabinet bytes, while a 3-byte or missing
        // resource gives 0, so the package still gets an item but adds nothing to the progress
        // total.
        items.push_back(ExtractionItem{static_cast<int>(i), bytes});
    }
    return items;
}

std::uint32_t RunExtractionList(const std::vector<ExtractionItem>& items,
                                ExtractionProgressHandler& progress,
                                const std::atomic<bool>& cancel, const ExtractOne& extractOne,
                                const ExtractionLog& log) {
    // Summed in 64 bits. Example: items of 100 and 300 bytes give a total of 400 and
    // before-offsets of 0, then 100.
    std::uint64_t total = 0;
    for (const ExtractionItem& item : items) {
        total += item.bytes;
    }
    progress.SetTotalBytes(static_cast<std::uint32_t>(total));
    std::uint64_t done = 0;
    for (const ExtractionItem& item : items) {
        progress.SetBytesBefore(static_cast<std::uint32_t>(done));
        if (cancel.load()) {
            return kExtractCancelled;
        }
        const std::uint32_t code = extractOne(item.package);
        // A failure reported while cancel is set is not treated as an error: the loop goes on, and
        // the next cancel check or the final one answers 3.
        if (code != kExtractSuccess && !cancel.load()) {
            if (log) {
                log(1, support::Format(L"KOV (c): Error extracting cabinet file - %d.\r\n",
                                       static_cast<int>(code)));
            }
            return code;
        }
        done += item.bytes;
    }
    return cancel.load() ? kExtractCancelled : kExtractSuccess;
}

bool WritesLanguageTransform(bool multiLanguage, bool newInstallOrMaintenance, int languageId) {
    return multiLanguage && newInstallOrMaintenance && languageId != 1033;
}

std::wstring LanguageTransformFileName(const std::wstring& languageSuffix) {
    return L"Transform" + languageSuffix + L".mst";
}

std::optional<std::wstring> SinglePackageFile(const std::vector<std::wstring>& msiFiles) {
    if (msiFiles.size() != 1) {
        return std::nullopt;
    }
    return msiFiles.front();
}

} // namespace extract
