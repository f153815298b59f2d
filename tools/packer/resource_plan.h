// What the packer writes into a launcher: the list of resources with their
// names, types, languages and content, decided from the manifest and from
// what the packages say about themselves. Plain data, no Win32.
#pragma once

#include "tools/packer/manifest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

// Resource type of every payload resource of the launcher.
constexpr std::uint16_t kPayloadType = 40;
// Standard resource types of icons (RT_ICON, RT_GROUP_ICON).
constexpr std::uint16_t kIconType = 3;
constexpr std::uint16_t kGroupIconType = 14;
constexpr std::uint16_t kEnglish = 1033;
// Icon images of the product image get the ids from this one upwards, well
// clear of the ids the launcher's own icons use.
constexpr std::uint16_t kFirstIconId = 0x6000;

// What a package says about itself, after the manifest's overrides.
struct PackageFacts {
    std::string productName; // UTF-8
    std::string productCode;
    std::string packageCode;
};

enum class PayloadKind {
    Bytes,          // `bytes` as given
    PackageCabinet, // 4-byte little-endian length, then the cabinet of package `package`
    File,           // the whole content of `path` (a transform)
};

struct PlannedResource {
    std::string name; // resource name; empty for icon images, which use `id`
    std::uint16_t id = 0;
    std::uint16_t type = kPayloadType;
    std::uint16_t language = kEnglish;
    PayloadKind kind = PayloadKind::Bytes;
    std::vector<std::uint8_t> bytes;
    std::size_t package = 0;
    std::string path;
};

// Checks the packages' facts (product codes braced upper-case GUIDs, package
// codes braced GUIDs, no product twice) and, when they pass, lists every
// resource the finished launcher carries. `facts` holds one entry per
// manifest package, in order. Icon resources are not part of the plan; see
// PlanIcon. Returns false with `error` naming the manifest line to blame.
[[nodiscard]] bool PlanResources(const Manifest& manifest, const std::vector<PackageFacts>& facts,
                                 const std::string& manifestFile,
                                 std::vector<PlannedResource>& plan, ManifestError& error);

// The group icon "IDB_PRODUCT_IMAGE" and its images (language 1033) from the
// bytes of an .ico file. Returns false with a reason in `problem` when the
// file is not a well-formed icon file.
[[nodiscard]] bool PlanIcon(const std::vector<std::uint8_t>& icoFile,
                            std::vector<PlannedResource>& plan, std::string& problem);

// UTF-8 text as UTF-16LE bytes with a terminating NUL character. Invalid
// UTF-8 sequences become U+FFFD.
[[nodiscard]] std::vector<std::uint8_t> Utf16LeWithNul(const std::string& utf8);

// The 4-byte little-endian length that precedes a package's cabinet.
[[nodiscard]] std::vector<std::uint8_t> LengthPrefix(std::uint32_t length);

} // namespace packer
