// Host tests of the packer's deciding half: manifest parsing and checking,
// the resource plan, the UTF-16 encoding and the icon conversion.
#include "tools/packer/manifest.h"
#include "tools/packer/resource_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace packer {
namespace {

// Two valid braced upper-case codes that differ only in their first group, used as two distinct
// product codes.
constexpr const char* kCodeA = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* kCodeB = "{AAAAAAAA-2222-3333-4444-555555555555}";

// Uses a fixed file name and folder, so errors name "setup.manifest" and relative paths resolve
// against C:\vendor.
bool Parse(const std::string& text, Manifest& manifest, ManifestError& error) {
    return ParseManifest(text, "setup.manifest", "C:\\vendor", manifest, error);
}

TEST(PackerManifest, ReadsEverySettingAndResolvesPathsAgainstTheManifestFolder) {
    const std::string text = "\xEF\xBB\xBF# sample\r\n"
                             "form = multi-language\r\n"
                             "os = 6.1/server\n"
                             "minimum-msi = 300\n"
                             "properties = A=1 B=\"x y\"\n"
                             "icon = art\\product.ico\n"
                             "\n"
                             "[package]\n"
                             "msi = main.msi\n"
                             "cabinet = D:\\cabs\\main.cab\n"
                             "product-name = Tarsyn Pellucor Server 7.2\n"
                             "product-code = " +
                             std::string(kCodeA) +
                             "\n"
                             "transform 1031 = de.mst\n"
                             "transform 1041 = /abs/ja.mst\n"
                             "transform 1036 = fr.MSI\n"
                             "[package]\n"
                             "msi = sub.msi\n";
    Manifest manifest;
    ManifestError error;
    ASSERT_TRUE(Parse(text, manifest, error)) << error.Format();
    EXPECT_EQ(manifest.form, LauncherForm::MultiLanguage);
    EXPECT_EQ(manifest.os, "6.1/server");
    EXPECT_EQ(manifest.minimumMsi, "300");
    EXPECT_EQ(manifest.properties, "A=1 B=\"x y\"");
    ASSERT_TRUE(manifest.icon);
    // Relative paths are joined to the manifest folder with a backslash. Absolute paths, whether
    // starting with a drive letter or with a slash (the cabinet and ja.mst), are kept as given.
    EXPECT_EQ(manifest.icon->text, "C:\\vendor\\art\\product.ico");
    ASSERT_EQ(manifest.packages.size(), 2u);
    const PackageEntry& first = manifest.packages[0];
    EXPECT_EQ(first.line, 8);
    EXPECT_EQ(first.msi.text, "C:\\vendor\\main.msi");
    EXPECT_EQ(first.msi.line, 9);
    EXPECT_EQ(first.cabinet->text, "D:\\cabs\\main.cab");
    EXPECT_EQ(first.productName->text, "Tarsyn Pellucor Server 7.2");
    EXPECT_EQ(first.productCode->text, kCodeA);
    // package-code is optional and stays unset when the manifest does not give it.
    EXPECT_FALSE(first.packageCode);
    ASSERT_EQ(first.transforms.size(), 3u);
    EXPECT_EQ(first.transforms[0].language, 1031);
    EXPECT_EQ(first.transforms[0].path, "C:\\vendor\\de.mst");
    EXPECT_EQ(first.transforms[1].path, "/abs/ja.mst");
    // A translated package, named by its extension, is made into a transform.
    EXPECT_FALSE(first.transforms[1].translatedPackage);
    EXPECT_EQ(first.transforms[2].path, "C:\\vendor\\fr.MSI");
    // fr.MSI is flagged despite its upper-case extension, so the extension check ignores case.
    EXPECT_TRUE(first.transforms[2].translatedPackage);
    EXPECT_EQ(manifest.packages[1].msi.text, "C:\\vendor\\sub.msi");
}

TEST(PackerManifest, MinimumMsiDefaultsTo200AndSingleLanguageKeepsItsLanguage) {
    Manifest manifest;
    ManifestError error;
    ASSERT_TRUE(Parse("form = single-language\nlanguage = 1036\nos = 5.1\n[package]\nmsi = a.msi\n",
                      manifest, error))
        << error.Format();
    // Without minimum-msi the value defaults to "200"; properties stays unset rather than becoming
    // empty.
    EXPECT_EQ(manifest.minimumMsi, "200");
    EXPECT_EQ(manifest.language, 1036);
    EXPECT_FALSE(manifest.properties);
}

// One rejected manifest: its text, the line the error must name (0 when the error concerns the
// whole file), and a phrase the message must contain.
struct BadManifest {
    const char* what;
    const char* text;
    int line;
    const char* message;
};

// An error names the line that shows the problem, which is not always the last line read.
// Duplicates point at the second package's msi line (7) or product-code line (9), and a.msi and
// A.MSI count as the same package. A multi-language package without transform 1031 points at its
// [package] line (3), and a single-language form without a language points at the form line (1).
const BadManifest kBadManifests[] = {
    {"lower-case product code",
     "form = legacy\nos = 6.1\n[package]\nmsi = a.msi\n"
     "product-code = {aaaaaaaa-2222-3333-4444-555555555555}\n",
     5, "not a braced upper-case GUID"},
    {"unbraced product code",
     "form = legacy\nos = 6.1\n[package]\nmsi = a.msi\n"
     "product-code = AAAAAAAA-2222-3333-4444-555555555555\n",
     5, "not a braced upper-case GUID"},
    {"same msi twice",
     "form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = a.msi\n"
     "[package]\nmsi = A.MSI\n",
     7, "duplicate package"},
    {"same product code twice",
     "form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = a.msi\n"
     "product-code = {AAAAAAAA-2222-3333-4444-555555555555}\n[package]\nmsi = b.msi\n"
     "product-code = {AAAAAAAA-2222-3333-4444-555555555555}\n",
     9, "duplicate package"},
    {"transform in English",
     "form = multi-language\nos = 6.1\n[package]\nmsi = a.msi\ntransform 1033 = en.mst\n", 5,
     "is not one of 1031, 1034, 1036, 1041"},
    {"transform with a word for language",
     "form = multi-language\nos = 6.1\n[package]\nmsi = a.msi\ntransform german = de.mst\n", 5,
     "is not one of 1031, 1034, 1036, 1041"},
    {"same transform twice",
     "form = multi-language\nos = 6.1\n[package]\nmsi = a.msi\ntransform 1031 = a.mst\n"
     "transform 1031 = b.mst\n",
     6, "given twice"},
    {"multi-language without German transform",
     "form = multi-language\nos = 6.1\n[package]\nmsi = a.msi\ntransform 1034 = es.mst\n", 3,
     "needs 'transform 1031'"},
    {"transform in a single-language setup",
     "form = single-language\nlanguage = 1031\nos = 6.1\n[package]\nmsi = a.msi\n"
     "transform 1031 = de.mst\n",
     6, "belong to multi-language"},
    {"legacy with two packages",
     "form = legacy\nos = 6.1\n[package]\nmsi = a.msi\n[package]\nmsi = b.msi\n", 5,
     "exactly one package"},
    {"single-language without language", "form = single-language\nos = 6.1\n[package]\nmsi = a\n",
     1, "needs 'language'"},
    {"language in a multi-language setup",
     "form = multi-language\nlanguage = 1031\nos = 6.1\n[package]\nmsi = a.msi\n"
     "transform 1031 = de.mst\n",
     2, "keeps its strings in 1033"},
    {"unknown language", "form = legacy\nlanguage = 2052\nos = 6.1\n[package]\nmsi = a.msi\n", 2,
     "language must be one of"},
    {"unknown form", "form = both\n", 1, "form must be"},
    {"bad os", "form = legacy\nos = six\n[package]\nmsi = a.msi\n", 2, "os must be"},
    {"os with five numbers", "form = legacy\nos = 6.1.0.0.1\n[package]\nmsi = a.msi\n", 2,
     "os must be"},
    {"missing os", "form = legacy\n[package]\nmsi = a.msi\n", 0, "no 'os'"},
    {"no package", "form = legacy\nos = 6.1\n", 0, "no [package]"},
    {"package without msi", "form = legacy\nos = 6.1\n[package]\nproduct-name = X\n", 3,
     "has no 'msi'"},
    {"package key before any package", "form = legacy\nos = 6.1\nmsi = a.msi\n", 3,
     "before the first [package]"},
    {"unknown package key", "form = legacy\nos = 6.1\n[package]\nmsi = a.msi\ncolour = red\n", 5,
     "unknown package setting"},
    {"setting twice", "form = legacy\nform = legacy\n", 2, "given twice"},
    {"line without equals", "form = legacy\nos 6.1\n", 2, "expected 'name = value'"},
    {"empty value", "form = legacy\nos =\n", 2, "has no value"},
    {"unknown section", "[packages]\n", 1, "unknown section"},
    {"package code not a GUID",
     "form = legacy\nos = 6.1\n[package]\nmsi = a.msi\npackage-code = 12\n", 5,
     "not a braced GUID"},
    {"non-numeric minimum-msi", "form = legacy\nos = 6.1\nminimum-msi = 2.0\n", 3,
     "minimum-msi must be"},
};

TEST(PackerManifest, EachBadManifestIsRejectedWithItsLine) {
    for (const BadManifest& bad : kBadManifests) {
        SCOPED_TRACE(bad.what);
        Manifest manifest;
        ManifestError error;
        // Every case must fail, name the manifest file, report exactly the expected line and
        // contain the expected phrase.
        ASSERT_FALSE(Parse(bad.text, manifest, error));
        EXPECT_EQ(error.file, "setup.manifest");
        EXPECT_EQ(error.line, bad.line);
        EXPECT_NE(error.message.find(bad.message), std::string::npos) << error.message;
    }
}

TEST(PackerManifest, ErrorTextNamesFileAndLine) {
    EXPECT_EQ((ManifestError{"a.txt", 7, "bad"}).Format(), "a.txt:7: bad");
    // A line of 0 drops the line part, giving "file: message".
    EXPECT_EQ((ManifestError{"a.txt", 0, "bad"}).Format(), "a.txt: bad");
}

TEST(PackerManifest, BracedGuid) {
    // With the second argument true, hex digits must be upper case; lower case passes only when it
    // is false. A short last group, a wrong separator, parentheses and a non-hex digit fail either
    // way.
    EXPECT_TRUE(IsBracedGuid(kCodeA, true));
    EXPECT_TRUE(IsBracedGuid("{abcdef00-2222-3333-4444-555555555555}", false));
    EXPECT_FALSE(IsBracedGuid("{abcdef00-2222-3333-4444-555555555555}", true));
    EXPECT_FALSE(IsBracedGuid("{AAAAAAAA-2222-3333-4444-55555555555}", false));
    EXPECT_FALSE(IsBracedGuid("{AAAAAAAA+2222-3333-4444-555555555555}", false));
    EXPECT_FALSE(IsBracedGuid("(AAAAAAAA-2222-3333-4444-555555555555)", false));
    EXPECT_FALSE(IsBracedGuid("{GAAAAAAA-2222-3333-4444-555555555555}", false));
}

// ---- resource plan

struct Expected {
    // Only name and language are compared, which keeps the expected tables short; the other fields
    // are checked one by one.
    std::string name;
    std::uint16_t language;
};

std::vector<Expected> NamesAndLanguages(const std::vector<PlannedResource>& plan) {
    std::vector<Expected> out;
    for (const PlannedResource& resource : plan) {
        out.push_back({resource.name, resource.language});
    }
    return out;
}

// Google Test needs operator== and PrintTo to compare Expected vectors and print them when they
// differ.
bool operator==(const Expected& a, const Expected& b) {
    return a.name == b.name && a.language == b.language;
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.name << "/" << e.language;
}

// Uses EXPECT because ASSERT works only in functions returning void; on a failed parse the test
// goes on with whatever the manifest holds.
Manifest ParseOrDie(const std::string& text) {
    Manifest manifest;
    ManifestError error;
    EXPECT_TRUE(Parse(text, manifest, error)) << error.Format();
    return manifest;
}

// Facts as read from a package: product name, product code and package code. kFactsA's package
// code has lower-case hex, and the plan still accepts it because package codes only need to be
// braced GUIDs.
const PackageFacts kFactsA{"Tarsyn Strandel Server Advanced Edition 2019 rel. 3", kCodeA,
                           "{01234567-89ab-cdef-0123-456789ABCDEF}"};
const PackageFacts kFactsB{"Tarsyn Pellucor Server 7.2", kCodeB,
                           "{FEDCBA98-7654-3210-FEDC-BA9876543210}"};

TEST(PackerPlan, MultiLanguageKeepsStringsInEnglishAndTransformsInTheirOwnLanguage) {
    const Manifest manifest = ParseOrDie("form = multi-language\nos = 6.1\nproperties = X=1\n"
                                         "[package]\nmsi = a.msi\ntransform 1031 = de.mst\n"
                                         "transform 1034 = es.mst\n[package]\nmsi = b.msi\n"
                                         "transform 1041 = ja.mst\n");
    std::vector<PlannedResource> plan;
    ManifestError error;
    ASSERT_TRUE(PlanResources(manifest, {kFactsA, kFactsB}, "m", plan, error)) << error.Format();
    // The order is the header strings, then for each package its name, product code, package code
    // and package payload, then its transforms in manifest order. Every resource is in 1033 except
    // the transforms, which carry their own language. PACKAGE_COUNT is "2".
    const std::vector<Expected> expected = {
        {"PACKAGE_COUNT", 1033},  {"MINIMUM_MSI", 1033},    {"OS", 1033},
        {"PROPERTIES", 1033},     {"PRODUCT_NAME_0", 1033}, {"PRODUCT_CODE_0", 1033},
        {"PACKAGE_CODE_0", 1033}, {"PACKAGE_0", 1033},      {"PACKAGE_0_1031", 1031},
        {"PACKAGE_0_1034", 1034}, {"PRODUCT_NAME_1", 1033}, {"PRODUCT_CODE_1", 1033},
        {"PACKAGE_CODE_1", 1033}, {"PACKAGE_1", 1033},      {"PACKAGE_1_1041", 1041},
    };
    EXPECT_EQ(NamesAndLanguages(plan), expected);
    EXPECT_EQ(plan[0].bytes, Utf16LeWithNul("2"));
    // plan[7] is PACKAGE_0, which is built as a cabinet from the msi; plan[13] is PACKAGE_1 and
    // records package index 1.
    EXPECT_EQ(plan[7].kind, PayloadKind::PackageCabinet);
    EXPECT_EQ(plan[13].package, 1u);
    // plan[8] is PACKAGE_0_1031, a transform taken from its file at the resolved path.
    EXPECT_EQ(plan[8].kind, PayloadKind::File);
    EXPECT_EQ(plan[8].path, "C:\\vendor\\de.mst");
    for (const PlannedResource& resource : plan) {
        EXPECT_EQ(resource.type, kPayloadType);
    }
}

TEST(PackerPlan, SingleLanguageAndLegacyForms) {
    struct Case {
        const char* manifest;
        std::vector<Expected> expected;
        const char* count;
    };
    // Single-language puts everything in the manifest's language and uses indexed names with a
    // count of "1". Legacy uses 1033, unindexed names and a count of "0". Neither form has
    // PROPERTIES, because neither manifest sets it.
    const Case cases[] = {
        {"form = single-language\nlanguage = 1041\nos = 6.1\n[package]\nmsi = a.msi\n",
         {{"PACKAGE_COUNT", 1041},
          {"MINIMUM_MSI", 1041},
          {"OS", 1041},
          {"PRODUCT_NAME_0", 1041},
          {"PRODUCT_CODE_0", 1041},
          {"PACKAGE_CODE_0", 1041},
          {"PACKAGE_0", 1041}},
         "1"},
        {"form = legacy\nos = 6.1\n[package]\nmsi = a.msi\n",
         {{"PACKAGE_COUNT", 1033},
          {"MINIMUM_MSI", 1033},
          {"OS", 1033},
          {"PRODUCTNAME", 1033},
          {"PRODUCTCODE", 1033},
          {"PACKAGECODE", 1033},
          {"PACKAGE", 1033}},
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        std::vector<PlannedResource> plan;
        ManifestError error;
        ASSERT_TRUE(PlanResources(ParseOrDie(c.manifest), {kFactsA}, "m", plan, error));
        EXPECT_EQ(NamesAndLanguages(plan), c.expected);
        EXPECT_EQ(plan[0].bytes, Utf16LeWithNul(c.count));
        // Without PROPERTIES, index 3 holds the product name in both forms.
        EXPECT_EQ(plan[3].bytes, Utf16LeWithNul(kFactsA.productName));
    }
}

TEST(PackerPlan, RejectsBadFactsReadFromPackagesOnTheirMsiLine) {
    const Manifest manifest =
        ParseOrDie("form = single-language\nlanguage = 1033\nos = 6.1\n[package]\nmsi = a.msi\n"
                   "[package]\nmsi = b.msi\n");
    struct Case {
        const char* what;
        std::vector<PackageFacts> facts;
        int line;
        const char* message;
    };
    PackageFacts lowerCase = kFactsB;
    lowerCase.productCode = "{aaaaaaaa-2222-3333-4444-555555555555}";
    PackageFacts badPackageCode = kFactsB;
    badPackageCode.packageCode = "none";
    PackageFacts noName = kFactsB;
    noName.productName.clear();
    const Case cases[] = {
        {"same product twice", {kFactsA, kFactsA}, 7, "duplicate package"},
        {"lower-case product code", {kFactsA, lowerCase}, 7, "braced upper-case GUID"},
        {"package code not a GUID", {kFactsA, badPackageCode}, 7, "not a braced GUID"},
        {"empty product name", {kFactsA, noName}, 7, "empty product name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlannedResource> plan;
        ManifestError error;
        ASSERT_FALSE(PlanResources(manifest, c.facts, "m", plan, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(PackerPlan, Utf16LeEndsInNulAndReplacesBrokenUtf8) {
    // Each code unit is written low byte first and the text ends in a two-byte NUL, e.g. "OS"
    // becomes six bytes.
    const std::vector<std::uint8_t> ascii = {'O', 0, 'S', 0, 0, 0};
    EXPECT_EQ(Utf16LeWithNul("OS"), ascii);
    const std::vector<std::uint8_t> umlaut = {0xFC, 0x00, 0, 0};
    EXPECT_EQ(Utf16LeWithNul("\xC3\xBC"), umlaut);
    // A code point above U+FFFF becomes a surrogate pair, high unit first.
    const std::vector<std::uint8_t> surrogates = {0x3D, 0xD8, 0x00, 0xDE, 0, 0}; // U+1F600
    EXPECT_EQ(Utf16LeWithNul("\xF0\x9F\x98\x80"), surrogates);
    // A lead byte with its continuation missing becomes one U+FFFD, and decoding resumes at the
    // next byte, so 'a' survives.
    const std::vector<std::uint8_t> broken = {0xFD, 0xFF, 'a', 0, 0, 0};
    EXPECT_EQ(Utf16LeWithNul("\xC3"
                             "a"),
              broken);
    // In an overlong form each byte becomes its own U+FFFD: two bytes in, two replacement units
    // out.
    const std::vector<std::uint8_t> overlong = {0xFD, 0xFF, 0xFD, 0xFF, 0, 0};
    EXPECT_EQ(Utf16LeWithNul("\xC0\xAF"), overlong);
    // LengthPrefix writes a 32-bit value low byte first.
    EXPECT_EQ(LengthPrefix(0x01020304), (std::vector<std::uint8_t>{4, 3, 2, 1}));
}

std::vector<std::uint8_t> TwoImageIcon() {
    // An icon file: a 6-byte header (reserved 0, type 1, image count 2), then two 16-byte
    // directory entries, then the image data.
    std::vector<std::uint8_t> ico = {0, 0, 1, 0, 2, 0};
    auto entry = [&](std::uint8_t size, std::uint32_t bytes, std::uint32_t offset) {
        // Entry fields: width, height, colour count, reserved, planes 1, bit count 32, byte size
        // and file offset. Only the low byte of size and offset is set, which is enough for these
        // small numbers.
        const std::uint8_t e[16] = {size,
                                    size,
                                    0,
                                    0,
                                    1,
                                    0,
                                    32,
                                    0,
                                    static_cast<std::uint8_t>(bytes),
                                    0,
                                    0,
                                    0,
                                    static_cast<std::uint8_t>(offset),
                                    0,
                                    0,
                                    0};
        ico.insert(ico.end(), e, e + 16);
    };
    // The first image is 3 bytes at offset 38, which is 6 + 2 * 16; the second is 2 bytes at 41,
    // which is 38 + 3.
    entry(16, 3, 38);
    entry(32, 2, 41);
    for (std::uint8_t b : {0xA1, 0xA2, 0xA3, 0xB1, 0xB2}) {
        ico.push_back(b);
    }
    return ico;
}

TEST(PackerPlan, IconBecomesGroupAndImagesInEnglish) {
    std::vector<PlannedResource> plan;
    std::string problem;
    // Each image becomes an icon resource numbered from kFirstIconId, and the group comes last.
    // Its entries are 14 bytes, not 16, because the 4-byte file offset is replaced by a 2-byte
    // resource id; byte 8 of an entry is the size and bytes 12–13 are the id.
    ASSERT_TRUE(PlanIcon(TwoImageIcon(), plan, problem)) << problem;
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].type, kIconType);
    EXPECT_EQ(plan[0].id, kFirstIconId);
    EXPECT_EQ(plan[0].bytes, (std::vector<std::uint8_t>{0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(plan[1].id, kFirstIconId + 1);
    EXPECT_EQ(plan[1].bytes, (std::vector<std::uint8_t>{0xB1, 0xB2}));
    const PlannedResource& group = plan[2];
    EXPECT_EQ(group.name, "IDB_PRODUCT_IMAGE");
    EXPECT_EQ(group.type, kGroupIconType);
    EXPECT_EQ(group.language, kEnglish);
    ASSERT_EQ(group.bytes.size(), 6u + 2 * 14);
    // Second entry: width 32, 2 bytes, image id kFirstIconId + 1.
    EXPECT_EQ(group.bytes[6 + 14], 32);
    EXPECT_EQ(group.bytes[6 + 14 + 8], 2);
    EXPECT_EQ(group.bytes[6 + 14 + 12] | (group.bytes[6 + 14 + 13] << 8), kFirstIconId + 1);
}

TEST(PackerPlan, MalformedIconsAreRejected) {
    std::vector<std::uint8_t> outside = TwoImageIcon();
    // Offset 6 + 16 + 8 is the second entry's byte-size field; 200 bytes starting at 41 run far
    // past the file's end.
    outside[6 + 16 + 8] = 200; // second image runs past the end
    std::vector<std::uint8_t> cursor = TwoImageIcon();
    // Type 2 in the header marks a cursor file, not an icon.
    cursor[2] = 2;
    const std::vector<std::vector<std::uint8_t>> cases = {
        {}, {0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 3, 0}, outside, cursor};
    for (const auto& ico : cases) {
        std::vector<PlannedResource> plan;
        std::string problem;
        EXPECT_FALSE(PlanIcon(ico, plan, problem));
        EXPECT_FALSE(problem.empty());
    }
}

} // namespace
} // namespace packer
