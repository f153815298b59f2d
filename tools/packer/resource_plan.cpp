/*
 * Turns a manifest and the facts read from each package into an ordered list of PlannedResource
 * entries, and turns an .ico file into icon and group-icon resources. PlanResources first
 * validates the facts in CheckFacts. It then emits the header strings, and for each package its
 * three strings, a cabinet entry and one file resource per transform, with NamesFor choosing the
 * names by launcher form. Text resources are stored as NUL-terminated UTF-16LE through
 * Utf16LeWithNul, and Read16/Read32 parse the little-endian icon headers.
 */
#include "tools/packer/resource_plan.h"

namespace packer {

namespace {

// Resource names of one package's three strings and of its cabinet.
struct StringNames {
    std::string productName;
    std::string productCode;
    std::string packageCode;
    std::string package;
};

// Legacy launchers carry one package under fixed names; the others number
// their packages from 0.
StringNames NamesFor(LauncherForm form, std::size_t index) {
    if (form == LauncherForm::Legacy) {
        return {"PRODUCTNAME", "PRODUCTCODE", "PACKAGECODE", "PACKAGE"};
    }
    // Example: index 2 gives PRODUCT_NAME_2, PRODUCT_CODE_2, PACKAGE_CODE_2 and PACKAGE_2;
    // transforms later append "_<language>" to the package name.
    const std::string n = std::to_string(index);
    return {"PRODUCT_NAME_" + n, "PRODUCT_CODE_" + n, "PACKAGE_CODE_" + n, "PACKAGE_" + n};
}

// A Bytes-kind resource of the default payload type holding the text as UTF-16LE with a
// terminating NUL, so "1" becomes the four bytes 31 00 00 00.
PlannedResource Text(const std::string& name, std::uint16_t language, const std::string& text) {
    PlannedResource resource;
    resource.name = name;
    resource.language = language;
    resource.bytes = Utf16LeWithNul(text);
    return resource;
}

// Appends the low 16 bits of unit, low byte first; every caller here passes a value below 0x10000.
void AppendUtf16(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Little-endian reads with no bounds check; each caller has already checked that the bytes read
// lie inside b.
std::uint32_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return Read16(b, at) | (Read16(b, at + 2) << 16);
}

bool CheckFacts(const Manifest& manifest, const std::vector<PackageFacts>& facts,
                const std::string& manifestFile, ManifestError& error) {
    // Stores the manifest file, the line to blame and the message in error and yields false, so
    // each check can end with return fail(...).
    auto fail = [&](int line, std::string message) {
        error = ManifestError{manifestFile, line, std::move(message)};
        return false;
    };
    if (facts.size() != manifest.packages.size()) {
        return fail(0, "internal error: facts do not match the packages");
    }
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const PackageEntry& package = manifest.packages[i];
        // A value the manifest overrides is blamed on its own line, a value
        // read from the .msi on the package's msi line.
        const int codeLine = package.productCode ? package.productCode->line : package.msi.line;
        const int packageLine = package.packageCode ? package.packageCode->line : package.msi.line;
        // Checks run in a fixed order per package (product code, package code, name, then
        // duplicates), and the first failure ends the whole check.
        if (!IsBracedGuid(facts[i].productCode, true)) {
            return fail(codeLine, "product code '" + facts[i].productCode +
                                      "' is not a braced upper-case GUID");
        }
        if (!IsBracedGuid(facts[i].packageCode, false)) {
            return fail(packageLine,
                        "package code '" + facts[i].packageCode + "' is not a braced GUID");
        }
        if (facts[i].productName.empty()) {
            return fail(package.productName ? package.productName->line : package.msi.line,
                        "empty product name");
        }
        for (std::size_t j = 0; j < i; ++j) {
            // Each product code is compared with every earlier package's, so a repeat is blamed on
            // the later package and names the earlier index, e.g. package 2 repeating package 0
            // reports "already package 0".
            if (facts[j].productCode == facts[i].productCode) {
                return fail(codeLine, "duplicate package: product code " + facts[i].productCode +
                                          " is already package " + std::to_string(j));
            }
        }
    }
    return true;
}

} // namespace

bool PlanResources(const Manifest& manifest, const std::vector<PackageFacts>& facts,
                   const std::string& manifestFile, std::vector<PlannedResource>& plan,
                   ManifestError& error) {
    // The plan is emptied even when the check fails, so a false return leaves no stale entries
    // behind.
    plan.clear();
    if (!CheckFacts(manifest, facts, manifestFile, error)) {
        return false;
    }
    const LauncherForm form = manifest.form;
    // Multi-language launchers keep their strings and cabinets under English (1033); the other
    // forms use the manifest's language.
    const std::uint16_t language =
        form == LauncherForm::MultiLanguage ? kEnglish : manifest.language;
    // A legacy launcher records a count of "0" and its package is found by the fixed names from
    // NamesFor.
    const std::string count =
        form == LauncherForm::Legacy ? "0" : std::to_string(manifest.packages.size());
    // Plan order: count, minimum MSI, OS and the optional properties, then per package its name,
    // product code, package code, cabinet and transforms.
    plan.push_back(Text("PACKAGE_COUNT", language, count));
    plan.push_back(Text("MINIMUM_MSI", language, manifest.minimumMsi));
    plan.push_back(Text("OS", language, manifest.os));
    if (manifest.properties) {
        plan.push_back(Text("PROPERTIES", language, *manifest.properties));
    }
    for (std::size_t i = 0; i < manifest.packages.size(); ++i) {
        const StringNames names = NamesFor(form, i);
        plan.push_back(Text(names.productName, language, facts[i].productName));
        plan.push_back(Text(names.productCode, language, facts[i].productCode));
        plan.push_back(Text(names.packageCode, language, facts[i].packageCode));
        // The cabinet entry holds no bytes; its kind and package index say that its content is the
        // length-prefixed cabinet of package i.
        PlannedResource cabinet;
        cabinet.name = names.package;
        cabinet.language = language;
        cabinet.kind = PayloadKind::PackageCabinet;
        cabinet.package = i;
        plan.push_back(std::move(cabinet));
        for (const TransformEntry& transform : manifest.packages[i].transforms) {
            PlannedResource resource;
            // Example: a 1031 transform of package 1 in a non-legacy launcher becomes
            // PACKAGE_1_1031 with language 1031, and its content is the file at its path.
            resource.name = names.package + "_" + std::to_string(transform.language);
            resource.language = transform.language;
            resource.kind = PayloadKind::File;
            resource.path = transform.path;
            plan.push_back(std::move(resource));
        }
    }
    return true;
}

bool PlanIcon(const std::vector<std::uint8_t>& ico, std::vector<PlannedResource>& plan,
              std::string& problem) {
    // An .ico file has a 6-byte header (reserved 0, type 1, image count), then one 16-byte entry
    // per image whose last 8 bytes are the image's size and file offset.
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kFileEntry = 16;
    constexpr std::size_t kGroupEntry = 14;
    if (ico.size() < kHeader || Read16(ico, 0) != 0 || Read16(ico, 2) != 1) {
        problem = "not an icon file";
        return false;
    }
    const std::size_t count = Read16(ico, 4);
    // This size check keeps every Read32 on a directory entry below inside the file.
    if (count == 0 || ico.size() < kHeader + count * kFileEntry) {
        problem = "icon file has no images or a cut-off directory";
        return false;
    }
    // The group resource has the file's header, then per image the file's
    // entry with the 4-byte file offset replaced by a 2-byte image id.
    PlannedResource group;
    group.name = "IDB_PRODUCT_IMAGE";
    group.type = kGroupIconType;
    group.bytes.assign(ico.begin(), ico.begin() + kHeader);
    std::vector<PlannedResource> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeader + i * kFileEntry;
        const std::uint32_t size = Read32(ico, entry + 8);
        const std::uint32_t offset = Read32(ico, entry + 12);
        // offset is checked first so ico.size() - offset cannot wrap; e.g. a 1000-byte file with
        // offset 900 accepts sizes up to 100.
        if (size == 0 || offset > ico.size() || size > ico.size() - offset) {
            problem = "icon image " + std::to_string(i) + " lies outside the file";
            return false;
        }
        // Image i gets id 0x6000 + i, and the same id goes into group entry i, which links the
        // two.
        const auto id = static_cast<std::uint16_t>(kFirstIconId + i);
        // The first 12 bytes of the file entry are kept, its 4-byte offset is dropped and the
        // 2-byte id is appended low byte first.
        group.bytes.insert(group.bytes.end(), ico.begin() + entry, ico.begin() + entry + 12);
        AppendUtf16(group.bytes, id);
        PlannedResource image;
        image.id = id;
        image.type = kIconType;
        image.bytes.assign(ico.begin() + offset, ico.begin() + offset + size);
        images.push_back(std::move(image));
    }
    static_assert(kGroupEntry == 12 + 2);
    // Images and the group reach plan only after every entry has passed, so on failure plan is
    // left as it was; plan is appended to, not cleared, and the images precede the group that
    // names them.
    for (auto& image : images) {
        plan.push_back(std::move(image));
    }
    plan.push_back(std::move(group));
    return true;
}

std::vector<std::uint8_t> Utf16LeWithNul(const std::string& utf8) {
    // Each input byte yields at most two output bytes, plus two for the NUL, so this reserve is an
    // upper bound.
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size() * 2 + 2);
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        // Keeps the payload bits of the lead byte (7, 5, 4 or 3); each continuation byte adds 6
        // more. Example: "é" = C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9, written as E9 00.
        std::uint32_t code = length == 1   ? lead
                             : length == 2 ? (lead & 0x1F)
                             : length == 3 ? (lead & 0x0F)
                                           : (lead & 0x07);
        // A sequence cut off by the end of the input is invalid.
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kMinimum[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        // A bad sequence costs one U+FFFD and advances a single byte, so its remaining bytes are
        // judged on their own: a truncated E2 82 at the end yields two U+FFFD.
        if (!valid) {
            AppendUtf16(out, 0xFFFD);
            ++i;
            continue;
        }
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the high unit 0xD800 + 0x3D = 0xD83D
        // and the low unit 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            AppendUtf16(out, 0xD800 + (code >> 10));
            AppendUtf16(out, 0xDC00 + (code & 0x3FF));
        } else {
            AppendUtf16(out, code);
        }
        i += length;
    }
    // Terminating NUL; empty input gives just 00 00.
    AppendUtf16(out, 0);
    return out;
}

std::vector<std::uint8_t> LengthPrefix(std::uint32_t length) {
    // Lowest byte first: 0x00012345 gives 45 23 01 00.
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

} // namespace packer
