// The packer's look at a launcher's PE headers: a signed launcher is
// refused, an unsigned one passes, and files that are not PE images, or
// whose headers are cut short, are neither read past their end nor taken
// for a launcher.
#include "tools/packer/launcher_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace packer {
namespace {

constexpr std::size_t kPeOffset = 0x80;

void Put16(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
    image[at] = static_cast<std::uint8_t>(value);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
    Put16(image, at, value & 0xffff);
    Put16(image, at + 2, value >> 16);
}

struct Headers {
    std::uint16_t magic = 0x10b; // PE32; 0x20b for PE32+
    std::uint32_t directoryCount = 16;
    std::uint32_t certificateOffset = 0;
    std::uint32_t certificateSize = 0;
};

// The headers of a PE image as a linker writes them, up to the end of the
// data directories (no sections: the check does not look at them).
std::vector<std::uint8_t> ImageWith(const Headers& h) {
    const std::size_t directories = h.magic == 0x10b ? 96 : 112;
    const std::size_t optionalSize = directories + 8 * h.directoryCount;
    std::vector<std::uint8_t> image(kPeOffset + 4 + 20 + optionalSize, 0);
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3c, kPeOffset);
    Put32(image, kPeOffset, 0x00004550);
    Put16(image, kPeOffset + 4 + 16, static_cast<std::uint32_t>(optionalSize));
    const std::size_t optional = kPeOffset + 24;
    Put16(image, optional, h.magic);
    Put32(image, optional + directories - 4, h.directoryCount);
    if (h.directoryCount > 4) {
        Put32(image, optional + directories + 4 * 8, h.certificateOffset);
        Put32(image, optional + directories + 4 * 8 + 4, h.certificateSize);
    }
    return image;
}

TEST(LauncherImage, SignedLaunchersAreRefusedAndUnsignedOnesPass) {
    struct Case {
        const char* what;
        Headers headers;
        LauncherImageCheck expected;
    };
    const Case cases[] = {
        {"PE32 without certificate table", {}, LauncherImageCheck::Usable},
        {"PE32 with a certificate table", {0x10b, 16, 0x5000, 0x1a8}, LauncherImageCheck::Signed},
        {"PE32+ with a certificate table", {0x20b, 16, 0x5000, 0x1a8}, LauncherImageCheck::Signed},
        {"PE32+ without certificate table", {0x20b, 16, 0, 0}, LauncherImageCheck::Usable},
        {"only a size in the entry still counts as signed",
         {0x10b, 16, 0, 8},
         LauncherImageCheck::Signed},
        {"too few directories to hold a certificate table",
         {0x10b, 4, 0, 0},
         LauncherImageCheck::Usable},
        {"unknown optional header magic", {0x107, 16, 0, 0}, LauncherImageCheck::NotAnImage},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckLauncherImage(ImageWith(c.headers)), c.expected) << c.what;
    }
}

TEST(LauncherImage, BrokenOrShortHeadersAreNotAnImage) {
    const std::vector<std::uint8_t> signedImage = ImageWith({0x10b, 16, 0x5000, 0x1a8});
    // Every cut of a signed image's headers: never read past the end, never
    // taken for a usable launcher.
    for (std::size_t size = 0; size < signedImage.size(); ++size) {
        const std::vector<std::uint8_t> cut(signedImage.begin(), signedImage.begin() + size);
        EXPECT_EQ(CheckLauncherImage(cut), LauncherImageCheck::NotAnImage) << size << " bytes";
    }

    std::vector<std::uint8_t> noMz = ImageWith({});
    noMz[0] = 'Z';
    std::vector<std::uint8_t> noPe = ImageWith({});
    noPe[kPeOffset + 1] = 'X';
    std::vector<std::uint8_t> peBeyondEnd = ImageWith({});
    Put32(peBeyondEnd, 0x3c, 0xfffffff0); // no wrap-around to the start
    // The optional header claims fewer bytes than the directories need.
    std::vector<std::uint8_t> shortOptional = ImageWith({0x10b, 16, 0x5000, 0x1a8});
    Put16(shortOptional, kPeOffset + 4 + 16, 96 + 8 * 4);
    for (const auto& image : {noMz, noPe, peBeyondEnd, shortOptional}) {
        EXPECT_EQ(CheckLauncherImage(image), LauncherImageCheck::NotAnImage);
    }
}

TEST(LauncherImage, ProblemTextSaysWhatToDo) {
    EXPECT_NE(LauncherImageProblem(LauncherImageCheck::Signed, "setup.exe").find("already signed"),
              std::string::npos);
    EXPECT_NE(LauncherImageProblem(LauncherImageCheck::Signed, "setup.exe").find("setup.exe"),
              std::string::npos);
    EXPECT_EQ(LauncherImageProblem(LauncherImageCheck::Usable, "setup.exe"), "");
}

} // namespace
} // namespace packer
