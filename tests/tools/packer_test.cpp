// The packer end to end (under Wine): setups it makes are read back with the
// resource functions; bad manifests give their error and leave no setup.
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <setupapi.h>

#include <set>

namespace {

using namespace testsupport;

// The resource type shared by all payload resources, integer id 40.
const LPCWSTR kPayload = MAKEINTRESOURCEW(40);

// Returns a payload string resource as text, or "<missing>" if it is absent, checking its encoding
// on the way.
std::wstring ResourceText(const std::wstring& exe, const wchar_t* name, LANGID language) {
    const auto bytes = ReadResource(exe, kPayload, name, language);
    if (!bytes) {
        return L"<missing>";
    }
    // Every string resource is UTF-16LE that ends in exactly one NUL.
    EXPECT_EQ(bytes->size() % 2, 0u) << Narrow(name);
    EXPECT_GE(bytes->size(), 2u) << Narrow(name);
    if (bytes->size() >= 2) {
        EXPECT_EQ((*bytes)[bytes->size() - 1], 0) << Narrow(name);
        EXPECT_EQ((*bytes)[bytes->size() - 2], 0) << Narrow(name);
    }
    const std::wstring text = DecodeUtf16Le(*bytes);
    // The decoded text plus one terminator must account for every byte, e.g. "2" takes 4 bytes; a
    // NUL inside would break this count.
    EXPECT_EQ((text.size() + 1) * 2, bytes->size()) << Narrow(name) << " has a NUL inside";
    return text;
}

// A set makes the comparison independent of order, and a resource listed twice collapses into one
// entry.
std::set<ResourceId> Ids(std::initializer_list<std::pair<const wchar_t*, LANGID>> list) {
    std::set<ResourceId> ids;
    for (const auto& [name, language] : list) {
        ids.insert({name, language});
    }
    return ids;
}

std::set<ResourceId> PayloadIds(const std::wstring& exe) {
    const auto list = ListResources(exe, kPayload);
    return {list.begin(), list.end()};
}

struct CabinetContext {
    std::wstring folder;
    std::vector<std::wstring> names;
};

// SetupIterateCabinetW callback. For each file in the cabinet it records the name, points the
// target into the context folder and returns FILEOP_DOIT so the file is extracted; any other
// notification is answered with NO_ERROR. lstrcpynW cuts the target path to MAX_PATH characters.
UINT CALLBACK OnCabinetFile(PVOID data, UINT notification, UINT_PTR param1, UINT_PTR) {
    auto* context = static_cast<CabinetContext*>(data);
    if (notification == SPFILENOTIFY_FILEINCABINET) {
        auto* info = reinterpret_cast<FILE_IN_CABINET_INFO_W*>(param1);
        context->names.emplace_back(info->NameInCabinet);
        lstrcpynW(info->FullTargetName, (context->folder + L"\\" + info->NameInCabinet).c_str(),
                  MAX_PATH);
        return FILEOP_DOIT;
    }
    return NO_ERROR;
}

// Extracts the files of a cabinet into `folder` through the system's
// cabinet support and returns their names.
std::vector<std::wstring> ExtractCabinet(const std::wstring& cabinet, const std::wstring& folder) {
    CabinetContext context{folder, {}};
    // A failure is reported without stopping, and the names gathered so far are still returned, so
    // the caller's comparison also shows what went wrong.
    if (!SetupIterateCabinetW(cabinet.c_str(), 0, OnCabinetFile, &context)) {
        ADD_FAILURE() << "cannot read cabinet " << Narrow(cabinet) << " error " << GetLastError();
    }
    return context.names;
}

// Checks "PACKAGE..." of `exe`: length prefix S - 4, a cabinet that holds
// exactly the package's .msi, byte for byte. Returns the cabinet bytes.
std::vector<std::uint8_t> CheckPackageResource(const std::wstring& exe, const wchar_t* name,
                                               LANGID language, const FixturePackage& package,
                                               const ScratchFolder& scratch) {
    const auto bytes = ReadResource(exe, kPayload, name, language);
    if (!bytes) {
        ADD_FAILURE() << Narrow(name) << " missing";
        return {};
    }
    const std::size_t size = bytes->size();
    EXPECT_GT(size, 4u);
    // The first four bytes are a length, low byte first, that must equal the resource size minus
    // 4; e.g. a 1000-byte resource carries 996.
    const std::uint32_t length = (*bytes)[0] | ((*bytes)[1] << 8) | ((*bytes)[2] << 16) |
                                 (static_cast<std::uint32_t>((*bytes)[3]) << 24);
    EXPECT_EQ(length, size - 4);
    std::vector<std::uint8_t> cabinet(bytes->begin() + 4, bytes->end());
    // The cabinet goes to a scratch file because the cabinet support reads from a path; it is
    // named after the resource, so several packages can be checked side by side.
    const std::wstring cabinetFile = scratch.File(std::wstring(name) + L".cab");
    EXPECT_TRUE(WriteFileBytes(cabinetFile,
                               {reinterpret_cast<const char*>(cabinet.data()), cabinet.size()}));
    const std::wstring folder = scratch.File(std::wstring(name) + L"-files");
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring msiName = Widen(package.file) + L".msi";
    // The cabinet must hold exactly one file, named after the fixture plus ".msi".
    EXPECT_EQ(ExtractCabinet(cabinetFile, folder), std::vector<std::wstring>{msiName});
    EXPECT_EQ(ReadFileBytes(folder + L"\\" + msiName), ReadFileBytes(package.MsiPath()))
        << Narrow(name) << " does not hold " << package.file << ".msi byte for byte";
    return cabinet;
}

class PackerTest : public ::testing::Test {
protected:
    // Each test gets its own scratch folder, named "packer", for the setups and extracted files it
    // writes.
    ScratchFolder scratch_{L"packer"};
};

TEST_F(PackerTest, MultiLanguageSetupCarriesExactlyTheResourcesOfItsForm) {
    const FixturePackage& first = Fixture("strandel");
    const FixturePackage& second = Fixture("recorder-b");
    LauncherSpec spec;
    spec.os = "6.1/server";
    spec.minimumMsi = "300";
    spec.properties = L"FOO=from-resource BAR=\"two words\"";
    spec.icon = SourceDir() + L"\\samples\\sample.ico";
    spec.packages = {PackageSpec::FromFixture("strandel"), PackageSpec::FromFixture("recorder-b")};
    // Only package 1 is given ready transforms; package 0 is given none, yet its setup must carry
    // all four languages, which the packer builds from the package's translations.
    spec.packages[1].transforms = {{1031, PlaceholderTransform(1031)},
                                   {1041, PlaceholderTransform(1041)}};
    const std::wstring setup = scratch_.File(L"setup.exe");
    std::string diagnostics;
    ASSERT_TRUE(BuildLauncher(spec, setup, &diagnostics)) << diagnostics;

    // 18 resources, no more: the header strings, three facts and a payload per package, plus the
    // transforms.
    EXPECT_EQ(PayloadIds(setup), Ids({{L"MINIMUM_MSI", 1033},
                                      {L"OS", 1033},
                                      {L"PACKAGE_0", 1033},
                                      {L"PACKAGE_0_1031", 1031},
                                      {L"PACKAGE_0_1034", 1034},
                                      {L"PACKAGE_0_1036", 1036},
                                      {L"PACKAGE_0_1041", 1041},
                                      {L"PACKAGE_1", 1033},
                                      {L"PACKAGE_1_1031", 1031},
                                      {L"PACKAGE_1_1041", 1041},
                                      {L"PACKAGE_CODE_0", 1033},
                                      {L"PACKAGE_CODE_1", 1033},
                                      {L"PACKAGE_COUNT", 1033},
                                      {L"PRODUCT_CODE_0", 1033},
                                      {L"PRODUCT_CODE_1", 1033},
                                      {L"PRODUCT_NAME_0", 1033},
                                      {L"PRODUCT_NAME_1", 1033},
                                      {L"PROPERTIES", 1033}}));

    EXPECT_EQ(ResourceText(setup, L"PACKAGE_COUNT", 1033), L"2");
    EXPECT_EQ(ResourceText(setup, L"OS", 1033), L"6.1/server");
    EXPECT_EQ(ResourceText(setup, L"MINIMUM_MSI", 1033), L"300");
    EXPECT_EQ(ResourceText(setup, L"PROPERTIES", 1033), *spec.properties);
    EXPECT_EQ(ResourceText(setup, L"PRODUCT_NAME_0", 1033), first.ProductName());
    EXPECT_EQ(ResourceText(setup, L"PRODUCT_CODE_0", 1033), first.ProductCode());
    EXPECT_EQ(ResourceText(setup, L"PACKAGE_CODE_0", 1033), first.PackageCode());
    EXPECT_EQ(ResourceText(setup, L"PRODUCT_NAME_1", 1033), second.ProductName());
    EXPECT_EQ(ResourceText(setup, L"PRODUCT_CODE_1", 1033), second.ProductCode());
    EXPECT_EQ(ResourceText(setup, L"PACKAGE_CODE_1", 1033), second.PackageCode());

    CheckPackageResource(setup, L"PACKAGE_0", 1033, first, scratch_);
    CheckPackageResource(setup, L"PACKAGE_1", 1033, second, scratch_);
    // Package 0 names its translations: the packer made each language's
    // transform, which turns the package into that translation.
    for (const int language : {1031, 1034, 1036, 1041}) {
        const std::wstring name = L"PACKAGE_0_" + std::to_wstring(language);
        const auto transform =
            ReadResource(setup, kPayload, name.c_str(), static_cast<LANGID>(language));
        ASSERT_TRUE(transform) << Narrow(name);
        const std::wstring mst = scratch_.File(name + L".mst");
        ASSERT_TRUE(
            WriteFileBytes(mst, std::string_view(reinterpret_cast<const char*>(transform->data()),
                                                 transform->size())));
        EXPECT_EQ(PropertyWithTransform(first.MsiPath(), mst, L"GREETING"),
                  TranslatedGreeting(language))
            << Narrow(name);
    }
    // Package 1 names ready transforms, which it carries as they are.
    for (const int language : {1031, 1041}) {
        const std::wstring name = L"PACKAGE_1_" + std::to_wstring(language);
        EXPECT_EQ(ReadResource(setup, kPayload, name.c_str(), static_cast<LANGID>(language)),
                  ReadFileBytes(PlaceholderTransform(language)))
            << Narrow(name);
    }

    // The product image: a group icon in 1033 whose images all exist.
    const auto group = ReadResource(setup, RT_GROUP_ICON, L"IDB_PRODUCT_IMAGE", 1033);
    ASSERT_TRUE(group);
    ASSERT_GE(group->size(), 6u);
    // The group header holds the image count at bytes 4–5, and every 14-byte entry keeps its icon
    // id at bytes 12–13; each id must exist as an RT_ICON resource in 1033.
    const std::size_t count = (*group)[4] | ((*group)[5] << 8);
    ASSERT_EQ(group->size(), 6 + 14 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const WORD id = (*group)[6 + 14 * i + 12] | ((*group)[6 + 14 * i + 13] << 8);
        EXPECT_TRUE(ReadResource(setup, RT_ICON, MAKEINTRESOURCEW(id), 1033)) << id;
    }
    // The launcher's own resources are kept.
    EXPECT_FALSE(ListResources(setup, RT_VERSION).empty());
}

TEST_F(PackerTest, SingleLanguageAndLegacySetupsUseTheirLanguageAndNames) {
    struct Case {
        LauncherForm form;
        int language;
        std::set<ResourceId> expected;
        const wchar_t* productNameResource;
        const wchar_t* count;
        const wchar_t* packageName;
    };
    const Case cases[] = {
        {LauncherForm::SingleLanguage, 1031,
         Ids({{L"MINIMUM_MSI", 1031},
              {L"OS", 1031},
              {L"PACKAGE_0", 1031},
              {L"PACKAGE_CODE_0", 1031},
              {L"PACKAGE_COUNT", 1031},
              {L"PRODUCT_CODE_0", 1031},
              {L"PRODUCT_NAME_0", 1031}}),
         L"PRODUCT_NAME_0", L"1", L"PACKAGE_0"},
        {LauncherForm::Legacy, 1033,
         Ids({{L"MINIMUM_MSI", 1033},
              {L"OS", 1033},
              {L"PACKAGE", 1033},
              {L"PACKAGECODE", 1033},
              {L"PACKAGE_COUNT", 1033},
              {L"PRODUCTCODE", 1033},
              {L"PRODUCTNAME", 1033}}),
         L"PRODUCTNAME", L"0", L"PACKAGE"},
    };
    const FixturePackage& package = Fixture("pellucor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LauncherSpec spec;
        spec.form = c.form;
        spec.language = c.language;
        spec.packages = {PackageSpec::FromFixture("pellucor")};
        // Each case writes its own file, so a failure cannot be hidden by reading the other case's
        // setup.
        const std::wstring setup = scratch_.File(L"setup-" + std::to_wstring(c.language) + L".exe");
        std::string diagnostics;
        ASSERT_TRUE(BuildLauncher(spec, setup, &diagnostics)) << diagnostics;
        EXPECT_EQ(PayloadIds(setup), c.expected);
        const auto language = static_cast<LANGID>(c.language);
        EXPECT_EQ(ResourceText(setup, L"PACKAGE_COUNT", language), c.count);
        // In legacy form the product name lives under PRODUCTNAME, so each case names its own
        // resource.
        EXPECT_EQ(ResourceText(setup, c.productNameResource, language), package.ProductName());
        CheckPackageResource(setup, c.packageName, language, package, scratch_);
    }
}

TEST_F(PackerTest, ManifestOverridesAndReadyMadeCabinetAreTakenAsGiven) {
    // A cabinet made by an earlier packing serves as the ready-made one.
    LauncherSpec first;
    first.form = LauncherForm::SingleLanguage;
    first.packages = {PackageSpec::FromFixture("recorder-c")};
    const std::wstring firstSetup = scratch_.File(L"first.exe");
    std::string diagnostics;
    ASSERT_TRUE(BuildLauncher(first, firstSetup, &diagnostics)) << diagnostics;
    // The first build's PACKAGE_0 without its 4-byte length prefix is a cabinet the packer itself
    // made, so it is reused as the ready-made one.
    const auto firstPackage = ReadResource(firstSetup, kPayload, L"PACKAGE_0", 1033);
    ASSERT_TRUE(firstPackage);
    const std::string cabinet(firstPackage->begin() + 4, firstPackage->end());
    const std::wstring cabinetFile = scratch_.File(L"ready.cab");
    ASSERT_TRUE(WriteFileBytes(cabinetFile, cabinet));

    LauncherSpec spec = first;
    spec.packages[0].cabinet = cabinetFile;
    // The product name has a non-ASCII character to exercise the UTF-16 encoding, and the package
    // code has lower-case hex, which package codes may have; all three overrides must come back
    // exactly as given.
    spec.packages[0].productName = L"Tarsyn Halvern Server 2020 \u00e9dition";
    spec.packages[0].productCode = L"{01234567-89AB-CDEF-0123-456789ABCDEF}";
    spec.packages[0].packageCode = L"{fedcba98-7654-3210-fedc-ba9876543210}";
    const std::wstring setup = scratch_.File(L"setup.exe");
    ASSERT_TRUE(BuildLauncher(spec, setup, &diagnostics)) << diagnostics;
    EXPECT_EQ(ResourceText(setup, L"PRODUCT_NAME_0", 1033), spec.packages[0].productName);
    EXPECT_EQ(ResourceText(setup, L"PRODUCT_CODE_0", 1033), spec.packages[0].productCode);
    EXPECT_EQ(ResourceText(setup, L"PACKAGE_CODE_0", 1033), spec.packages[0].packageCode);
    const auto package = ReadResource(setup, kPayload, L"PACKAGE_0", 1033);
    ASSERT_TRUE(package);
    // The ready-made cabinet must be carried byte for byte, not rebuilt from the msi.
    EXPECT_EQ(std::string(package->begin() + 4, package->end()), cabinet);
}

struct BadCase {
    const char* what;
    std::string manifest; // "$FIX" stands for the fixture folder
    int line;             // 0: the message names no line
    const char* message;
};

// Replaces every occurrence of from. The search resumes after the inserted text, so a replacement
// that itself contains from is not replaced again.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(PackerTest, EachBadManifestGivesItsErrorAndLeavesNoSetup) {
    const std::wstring notAPackage = scratch_.File(L"not-a-package.msi");
    ASSERT_TRUE(WriteFileBytes(notAPackage, "this is text, not a package"));
    const std::string head = "form = single-language\nlanguage = 1033\nos = 6.1\n";
    const BadCase cases[] = {
        {"missing package", head + "[package]\nmsi = $FIX\\no-such-package.msi\n", 5,
         "cannot read package"},
        {"unreadable package", head + "[package]\nmsi = " + Narrow(notAPackage) + "\n", 5,
         "cannot open package"},
        {"lower-case product code",
         head + "[package]\nmsi = $FIX\\recorder-a.msi\n"
                "product-code = {d8b12d2e-cd27-5a64-b20b-694f7a04c646}\n",
         6, "not a braced upper-case GUID"},
        {"same package twice",
         head + "[package]\nmsi = $FIX\\recorder-a.msi\n[package]\nmsi = $FIX\\recorder-a.msi\n", 7,
         "duplicate package"},
        {"two builds of one product",
         head + "[package]\nmsi = $FIX\\recorder-a.msi\n[package]\n"
                "msi = $FIX\\recorder-a-rebuild.msi\n",
         7, "duplicate package"},
        {"transform in an unknown language",
         "form = multi-language\nos = 6.1\n[package]\nmsi = $FIX\\recorder-a.msi\n"
         "transform 1031 = $FIX\\transforms\\placeholder_1031.mst\n"
         "transform 2052 = $FIX\\transforms\\placeholder_1031.mst\n",
         6, "is not one of 1031, 1034, 1036, 1041"},
        {"cabinet that is not a cabinet",
         head + "[package]\nmsi = $FIX\\recorder-a.msi\ncabinet = $FIX\\recorder-b.msi\n", 6,
         "is not a cabinet file"},
        {"missing transform",
         "form = multi-language\nos = 6.1\n[package]\nmsi = $FIX\\recorder-a.msi\n"
         "transform 1031 = $FIX\\transforms\\none.mst\n",
         5, "cannot read transform"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring manifest = scratch_.File(L"bad.manifest");
        const std::wstring output = scratch_.File(L"bad-setup.exe");
        // $FIX becomes the fixture folder, so the manifests name real fixture files.
        ASSERT_TRUE(WriteFileBytes(manifest, Replace(c.manifest, "$FIX", Narrow(FixtureDir()))));
        const ProcessResult result = RunPacker(manifest, output);
        ASSERT_TRUE(result.started) << result.diagnostics;
        // Exit code 1 marks a rejected manifest, as distinct from the 2 for a usage error.
        EXPECT_EQ(result.exitCode, 1u);
        // The expected position is "path:line:", or just "path:" when the case names no line.
        const std::string where =
            Narrow(manifest) + (c.line > 0 ? ":" + std::to_string(c.line) + ":" : ":");
        EXPECT_NE(result.standardError.find(where), std::string::npos) << result.standardError;
        EXPECT_NE(result.standardError.find(c.message), std::string::npos) << result.standardError;
        EXPECT_FALSE(FileExists(output));
        // A failed packing must leave no temporary ".packing-" file behind in the scratch folder.
        for (const std::wstring& name : ListFolder(scratch_.path())) {
            EXPECT_EQ(name.find(L".packing-"), std::wstring::npos) << Narrow(name);
        }
    }
}

TEST_F(PackerTest, FailureLeavesAnEarlierSetupUntouchedAndSuccessReplacesIt) {
    const std::wstring output = scratch_.File(L"setup.exe");
    ASSERT_TRUE(WriteFileBytes(output, "earlier setup"));
    LauncherSpec spec;
    spec.form = LauncherForm::SingleLanguage;
    spec.packages = {PackageSpec::FromFixture("recorder-a")};
    // An invalid product code makes the build fail after the output path already exists.
    spec.packages[0].productCode = L"{not-a-guid}";
    EXPECT_FALSE(BuildLauncher(spec, output));
    // The earlier file must keep its exact bytes, so a failed build does not touch the output.
    EXPECT_EQ(ReadFileBytes(output), (std::vector<std::uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r',
                                                                ' ', 's', 'e', 't', 'u', 'p'}));
    // With the bad code cleared, the same spec must build and replace the earlier file with a real
    // setup.
    spec.packages[0].productCode.clear();
    std::string diagnostics;
    ASSERT_TRUE(BuildLauncher(spec, output, &diagnostics)) << diagnostics;
    EXPECT_EQ(ResourceText(output, L"PACKAGE_COUNT", 1033), L"1");
}

TEST_F(PackerTest, UsageErrorWithoutArguments) {
    const ProcessResult result = RunProgram(PackerExe(), L"");
    ASSERT_TRUE(result.started) << result.diagnostics;
    // A missing argument gives exit code 2 and a usage line, as distinct from exit code 1 for
    // manifest errors.
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_NE(result.standardError.find("usage: packer"), std::string::npos);
}

} // namespace
