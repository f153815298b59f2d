/*
 * Checks a launcher's raw bytes as a PE image and reports whether it can take resources, and turns
 * that result into error text. CheckLauncherImage follows the DOS header to the PE signature, then
 * the file header, then the optional header, and reads the certificate table entry from the data
 * directories. Each read goes through the bounds-checked little-endian helpers, so a file that is
 * too short ends as NotAnImage and is never read past its end. LauncherImageProblem maps each
 * result to the packer's message.
 */
#include "tools/packer/launcher_image.h"

#include <cstddef>

namespace packer {
namespace {

// Offsets in the PE file format.
constexpr std::size_t kDosPeOffset = 0x3c;      // e_lfanew
constexpr std::size_t kFileHeaderSize = 20;     // after the "PE\0\0" signature
constexpr std::size_t kOptionalSizeOffset = 16; // SizeOfOptionalHeader in the file header
constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::size_t kPe32DirectoryCount = 92; // NumberOfRvaAndSizes, PE32
constexpr std::size_t kPe32PlusDirectoryCount = 108;
constexpr std::size_t kSecurityDirectory = 4; // the certificate table
constexpr std::size_t kDirectoryEntrySize = 8;

// The `offset > size` test comes first, so the subtraction after it cannot wrap. Bytes are read
// little-endian.
bool Read16(const std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t& value) {
    if (offset > image.size() || image.size() - offset < 2) {
        return false;
    }
    value = image[offset] | (image[offset + 1] << 8);
    return true;
}

bool Read32(const std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t& value) {
    if (offset > image.size() || image.size() - offset < 4) {
        return false;
    }
    value = static_cast<std::uint32_t>(image[offset]) |
            static_cast<std::uint32_t>(image[offset + 1]) << 8 |
            static_cast<std::uint32_t>(image[offset + 2]) << 16 |
            static_cast<std::uint32_t>(image[offset + 3]) << 24;
    return true;
}

} // namespace

LauncherImageCheck CheckLauncherImage(const std::vector<std::uint8_t>& image) {
    std::uint32_t peOffset = 0;
    if (image.size() < 2 || image[0] != 'M' || image[1] != 'Z' ||
        !Read32(image, kDosPeOffset, peOffset)) {
        return LauncherImageCheck::NotAnImage;
    }
    std::uint32_t signature = 0;
    if (!Read32(image, peOffset, signature) || signature != 0x00004550) { // "PE\0\0"
        return LauncherImageCheck::NotAnImage;
    }
    // The file header starts after the 4-byte signature at e_lfanew.
    const std::size_t fileHeader = std::size_t{peOffset} + 4;
    const std::size_t optional = fileHeader + kFileHeaderSize;
    std::uint32_t optionalSize = 0;
    std::uint32_t magic = 0;
    if (!Read16(image, fileHeader + kOptionalSizeOffset, optionalSize) ||
        !Read16(image, optional, magic) || image.size() - optional < optionalSize) {
        return LauncherImageCheck::NotAnImage;
    }
    std::size_t countOffset = 0;
    if (magic == kPe32Magic) {
        countOffset = kPe32DirectoryCount;
    } else if (magic == kPe32PlusMagic) {
        countOffset = kPe32PlusDirectoryCount;
    } else {
        return LauncherImageCheck::NotAnImage;
    }
    std::uint32_t directoryCount = 0;
    if (!Read32(image, optional + countOffset, directoryCount)) {
        return LauncherImageCheck::NotAnImage;
    }
    // An image with too few directories has no certificate table.
    if (directoryCount <= kSecurityDirectory) {
        return LauncherImageCheck::Usable;
    }
    // The directories start 4 bytes after the count. For PE32 the certificate entry is at
    // optional+92+4+32, that is optional+128. For PE32+ it is at optional+144.
    const std::size_t entry = optional + countOffset + 4 + kSecurityDirectory * kDirectoryEntrySize;
    std::uint32_t tableOffset = 0;
    std::uint32_t tableSize = 0;
    // The entry must also fit inside the size the header declares, not only inside the file.
    if (entry + kDirectoryEntrySize > optional + optionalSize ||
        !Read32(image, entry, tableOffset) || !Read32(image, entry + 4, tableSize)) {
        return LauncherImageCheck::NotAnImage;
    }
    // A nonzero offset or a nonzero size is enough to count the image as signed.
    return tableOffset != 0 || tableSize != 0 ? LauncherImageCheck::Signed
                                              : LauncherImageCheck::Usable;
}

// Gives an empty string for Usable.
std::string LauncherImageProblem(LauncherImageCheck check, const std::string& launcher) {
    switch (check) {
    case LauncherImageCheck::Signed:
        return "the launcher " + launcher +
               " is already signed; adding packages would break its signature. Pack the "
               "unsigned launcher and sign the finished setup";
    case LauncherImageCheck::NotAnImage:
        return "the launcher " + launcher + " is not a Windows program";
    case LauncherImageCheck::Usable:
        break;
    }
    return {};
}

} // namespace packer
