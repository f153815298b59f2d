// The package records of a launcher as its resources describe them: the
// legacy single package or PACKAGE_COUNT packages, each with its
// preselection and the subPackages= decision applied, and what makes the
// resources unusable. Pure logic over PackageSources (package_state.h): the
// application object reads the real resources, host tests and the fuzz
// target a resource set of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/log_sink.h"
#include "launcher/package_state.h"

namespace launcher {

// The most packages one launcher may carry. A larger PACKAGE_COUNT is a
// damaged resource: the launcher refuses it rather than reading and
// building that many records.
inline constexpr int kMaxPackageCount = 64;

struct PackageModel {
    PackageRecords packages;
    bool legacy = false;
    // 0 when the records are usable. kCodeInstallerCorrupted when the count
    // is above kMaxPackageCount (no record is built then);
    // kCodeEmptyPackageCode when a package code is empty or not a braced
    // GUID (every record is still built, without an extraction folder for
    // such a code).
    std::uint32_t code = 0;
};

// Builds the records for `packageCount` (the PACKAGE_COUNT value; 0 or less
// means a legacy launcher with one package under the legacy names).
// `subPackagePatterns` is the split subPackages= list: when not empty it
// decides the selection of every package above 0 (DecideSubPackage). The
// progress lines go to `log` as the setup log has them.
[[nodiscard]] PackageModel BuildPackageModel(PackageSources& sources, int packageCount,
                                             const SelectionModes& modes,
                                             const std::vector<std::wstring>& subPackagePatterns,
                                             const LogSink& log);

} // namespace launcher
