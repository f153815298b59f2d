// The packer's Windows layer: reads packages through msi.dll, compresses
// cabinets through cabinet.dll (FCI) and writes a launcher's resources with
// the resource-update functions. Windows build only.
#pragma once

#include "tools/packer/manifest.h"
#include "tools/packer/resource_plan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

// UTF-8 <-> UTF-16 for paths and messages; invalid input gives "".
[[nodiscard]] std::wstring Widen(const std::string& utf8);
[[nodiscard]] std::string Narrow(const std::wstring& wide);

// Reads a whole file. Returns false with a reason in `problem`.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                 std::string& problem);

// ProductName and ProductCode from the package's Property table and the
// package code (summary revision number). Returns false with a reason.
[[nodiscard]] bool ReadPackageFacts(const std::string& msiPath, PackageFacts& facts,
                                    std::string& problem);

// Compresses one file into an MSZIP cabinet that holds it under its own file
// name. The cabinet is built in a private temporary folder, which is removed
// again. Returns false with a reason.
[[nodiscard]] bool CompressToCabinet(const std::string& filePath,
                                     std::vector<std::uint8_t>& cabinet, std::string& problem);

// The cabinet (ready-made or compressed) of each package, in manifest order.
struct PackageCabinetSource {
    std::string msiPath;
    std::string cabinetPath; // empty: compress the .msi
};

// Writes `launcher` with the planned resources added to `output`. Everything
// happens on a temporary copy next to `output`, which is renamed over
// `output` only when every resource is in place; on failure the copy is
// deleted and `output` is left as it was. Returns false with a reason.
[[nodiscard]] bool WriteLauncher(const std::string& launcher, const std::string& output,
                                 const std::vector<PlannedResource>& plan,
                                 const std::vector<PackageCabinetSource>& cabinets,
                                 std::string& problem);

} // namespace packer
