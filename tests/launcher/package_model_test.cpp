// The package records: preselection, subPackages= patterns, foreign installs,
// extraction folders, and the resources a complete launcher must carry.
#include <gtest/gtest.h>

#include <map>

#include "launcher/package_model.h"
#include "launcher/package_state.h"
#include "launcher/resource_layout.h"
#include "launcher/setup_error.h"
#include "support/text.h"

namespace launcher {
namespace {

// PackageNamesForIndex builds each resource name by appending the index to a fixed stem. The
// transform pattern keeps a printf-style %s, which is filled with a language number later, as
// PACKAGE_0_1031 in the required-resource list shows. The legacy names carry no index, and their
// transform pattern is empty.
TEST(PackageNames, FormatsIndexAndKeepsTransformPlaceholder) {
    const PackageResourceNames names = PackageNamesForIndex(12);
    EXPECT_EQ(names.productName, L"PRODUCT_NAME_12");
    EXPECT_EQ(names.productCode, L"PRODUCT_CODE_12");
    EXPECT_EQ(names.packageCode, L"PACKAGE_CODE_12");
    EXPECT_EQ(names.package, L"PACKAGE_12");
    EXPECT_EQ(names.transformPattern, L"PACKAGE_12_%s");
    EXPECT_EQ(LegacyPackageNames().productName, L"PRODUCTNAME");
    EXPECT_EQ(LegacyPackageNames().transformPattern, L"");
}

// Rows with a mode set decide by that mode alone. Extract always selects. Reinstall and uninstall
// select only packages that are installed. With no mode, a master is always selected. A
// sub-package follows the master's state: if the master is installed, the sub-package is selected
// only when it is installed too; if not, only when it is not. For example, none with isMaster
// false, masterInstalled true and installed false gives false.
TEST(DefaultSelection, FirstMatchingRuleDecides) {
    struct Case {
        SelectionModes modes;
        bool isMaster, masterInstalled, installed, expected;
    };
    // The SelectionModes fields are, in order, extract, reinstall and uninstall, and the failure
    // message prints them as three digits in that order.
    const SelectionModes none{}, extract{true, false, false}, repair{false, true, false},
        remove{false, false, true}, extractAndRemove{true, false, true};
    const Case cases[] = {
        {extract, false, false, true, true}, {extractAndRemove, false, true, false, true},
        {repair, true, true, false, false},  {repair, false, true, true, true},
        {remove, true, false, false, false}, {remove, false, false, true, true},
        {none, true, false, true, true},     {none, true, false, false, true},
        {none, false, true, true, true},     {none, false, true, false, false},
        {none, false, false, true, false},   {none, false, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultSelection(c.modes, c.isMaster, c.masterInstalled, c.installed), c.expected)
            << c.modes.extract << c.modes.reinstall << c.modes.uninstall << " master " << c.isMaster
            << " masterInstalled " << c.masterInstalled << " installed " << c.installed;
    }
}

// DecideSubPackage lists, in pattern order, each pattern that occurs in the name as a
// case-sensitive substring, and selects when any pattern matched. A lone "none" never selects,
// whether or not it occurs in the name.
TEST(SubPackagePatterns, MatchCaseSensitiveSubstringsAndNone) {
    struct Case {
        std::vector<std::wstring> patterns;
        std::vector<std::wstring> matched;
        bool selected;
    };
    const std::wstring name = L"Tarsyn Lumetra Client 2024";
    const Case cases[] = {
        {{L"Client"}, {L"Client"}, true},
        {{L"client"}, {}, false},
        {{L"Server", L"2024"}, {L"2024"}, true},
        {{L"none"}, {}, false},
        {{L"NONE"}, {}, false},
        // "none" among other patterns is an ordinary pattern.
        {{L"none", L"Lumetra"}, {L"Lumetra"}, true},
        {{L"Tarsyn", L"Client"}, {L"Tarsyn", L"Client"}, true},
    };
    // Every case has at least one pattern, so front() in the failure message is always defined.
    for (const Case& c : cases) {
        const SubPackageDecision decision = DecideSubPackage(name, c.patterns);
        EXPECT_EQ(decision.matchedPatterns, c.matched) << c.patterns.front();
        EXPECT_EQ(decision.selected, c.selected) << c.patterns.front();
    }
    // "none" still only deselects, even when the name contains it.
    const SubPackageDecision noneInName = DecideSubPackage(L"Tarsyn nonexistent", {L"none"});
    EXPECT_EQ(noneInName.matchedPatterns, std::vector<std::wstring>{L"none"});
    EXPECT_FALSE(noneInName.selected);
}

// A product counts as installed when its code is a key. An empty mapped package code makes
// InstalledPackageCode fail, so one map covers three states: absent, installed without an answer,
// and installed with a package code.
class FakeProducts : public InstalledProductQuery {
public:
    bool IsProductInstalled(const PackageState& package) const override {
        return installed.count(package.ProductCode()) != 0;
    }
    bool InstalledPackageCode(const PackageState& package,
                              std::wstring& packageCode) const override {
        const auto found = installed.find(package.ProductCode());
        if (found == installed.end() || found->second.empty()) {
            return false; // the installer does not answer
        }
        // packageCode is written only on success; on failure the caller's string is left as it
        // was.
        packageCode = found->second;
        return true;
    }
    std::map<std::wstring, std::wstring> installed; // product code -> package code
};

// Strings that are not in the map read as empty. CommonDataFolder counts its calls, so tests can
// tell whether and how often the folder was asked for. FindFiles fails the test on any pattern
// other than *.msi, and it answers only for the exact folder text used as a key.
class FakeSources : public PackageSources {
public:
    std::wstring ReadPackageString(const std::wstring& name) override {
        const auto found = strings.find(name);
        return found == strings.end() ? std::wstring{} : found->second;
    }
    const InstalledProductQuery& Products() const override { return products; }
    support::FolderPath CommonDataFolder() override {
        ++folderRequests;
        return support::FolderPath(L"C:\\ProgramData\\Tarsyn");
    }
    std::vector<std::wstring> FindFiles(const support::FolderPath& folder,
                                        const std::wstring& pattern) override {
        EXPECT_EQ(pattern, L"*.msi");
        const auto found = files.find(folder.Text());
        return found == files.end() ? std::vector<std::wstring>{} : found->second;
    }

    // Only package 0 has strings by default; every other index reads as empty unless a test adds
    // it.
    std::map<std::wstring, std::wstring> strings = {
        {L"PRODUCT_NAME_0", L"Tarsyn Halvern 2024"},
        {L"PRODUCT_CODE_0", L"{11111111-1111-1111-1111-111111111111}"},
        {L"PACKAGE_CODE_0", L"{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA}"},
    };
    // This is held by value, so copying a FakeSources also copies its installed products.
    FakeProducts products;
    std::map<std::wstring, std::vector<std::wstring>> files;
    int folderRequests = 0;
};

// The extraction folder is the common data folder, a backslash, and the package code exactly as
// read.
constexpr const wchar_t* kProduct = L"{11111111-1111-1111-1111-111111111111}";
constexpr const wchar_t* kFolder =
    L"C:\\ProgramData\\Tarsyn\\{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA}";

// A foreign install is an installed product whose installed package code differs from the
// record's. The comparison ignores case, and a query that gives no answer does not count as
// foreign. With no modes, the master stays selected in every row.
TEST(PackageStateConstruction, ForeignInstallNeedsADifferentPackageCode) {
    struct Case {
        const char* what;
        bool installed;
        std::wstring installedPackageCode; // empty: the query fails
        bool expectForeign;
    };
    const Case cases[] = {
        {"not installed", false, L"", false},
        {"same package code", true, L"{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA}", false},
        {"same code in lower case", true, L"{aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa}", false},
        {"other package code", true, L"{BBBBBBBB-BBBB-BBBB-BBBB-BBBBBBBBBBBB}", true},
        {"installer does not answer", true, L"", false},
    };
    for (const Case& c : cases) {
        FakeSources sources;
        if (c.installed) {
            sources.products.installed[kProduct] = c.installedPackageCode;
        }
        // The arguments are the sources, the names, the master flag, empty modes, and a last flag.
        // The sub-package test shows that the last flag acts as DefaultSelection's
        // master-installed input.
        const PackageState package(sources, PackageNamesForIndex(0), true, {}, false);
        EXPECT_EQ(package.IsInstalled(), c.installed) << c.what;
        EXPECT_EQ(package.IsForeignInstall(), c.expectForeign) << c.what;
        EXPECT_TRUE(package.IsSelected()) << c.what;
    }
}

// PackageFile is set only when the extraction folder holds exactly one .msi file; with none or
// with two, it stays empty.
TEST(PackageStateConstruction, FolderAndEarlierPackageFile) {
    FakeSources sources;
    const PackageState fresh(sources, PackageNamesForIndex(0), true, {}, false);
    EXPECT_EQ(fresh.ExtractionFolder().Text(), kFolder);
    EXPECT_EQ(fresh.PackageFile(), L"");
    EXPECT_EQ(fresh.ProductName(), L"Tarsyn Halvern 2024");
    EXPECT_EQ(fresh.PackageResourceName(), L"PACKAGE_0");
    EXPECT_EQ(fresh.TransformPattern(), L"PACKAGE_0_%s");

    // FindFiles is keyed by folder text, so the entry must use kFolder verbatim to be found.
    sources.files[kFolder] = {std::wstring(kFolder) + L"\\halvern.msi"};
    const PackageState extracted(sources, PackageNamesForIndex(0), true, {}, false);
    EXPECT_EQ(extracted.PackageFile(), std::wstring(kFolder) + L"\\halvern.msi");

    sources.files[kFolder].push_back(std::wstring(kFolder) + L"\\other.msi");
    const PackageState ambiguous(sources, PackageNamesForIndex(0), true, {}, false);
    EXPECT_EQ(ambiguous.PackageFile(), L"");
}

TEST(PackageStateConstruction, EmptyPackageCodeNeverNamesTheCommonFolder) {
    FakeSources sources;
    sources.strings.erase(L"PACKAGE_CODE_0");
    // This file sits directly in the common folder. If an empty code were appended to the folder,
    // the search would find it and PackageFile would no longer be empty.
    sources.files[L"C:\\ProgramData\\Tarsyn"] = {L"C:\\ProgramData\\Tarsyn\\stray.msi"};
    const PackageState package(sources, PackageNamesForIndex(0), true, {}, false);
    EXPECT_EQ(package.PackageCode(), L"");
    EXPECT_TRUE(package.ExtractionFolder().Empty());
    EXPECT_EQ(package.PackageFile(), L"");
    // The common data folder is still prepared with the first record.
    EXPECT_EQ(sources.folderRequests, 1);
}

// For a sub-package on a first install (master not installed), it is selected when not yet
// installed. In maintenance, it is selected when it is already installed.
TEST(PackageStateConstruction, SubPackageFollowsMasterInstalledState) {
    FakeSources sources;
    sources.strings[L"PRODUCT_CODE_1"] = L"{22222222-2222-2222-2222-222222222222}";
    sources.strings[L"PACKAGE_CODE_1"] = L"{CCCCCCCC-CCCC-CCCC-CCCC-CCCCCCCCCCCC}";
    for (const bool subInstalled : {false, true}) {
        // Each iteration works on a copy, so the installed product added for the second pass does
        // not leak into another run.
        FakeSources run = sources;
        if (subInstalled) {
            run.products.installed[L"{22222222-2222-2222-2222-222222222222}"] =
                L"{CCCCCCCC-CCCC-CCCC-CCCC-CCCCCCCCCCCC}";
        }
        const PackageState firstInstall(run, PackageNamesForIndex(1), false, {}, false);
        EXPECT_EQ(firstInstall.IsSelected(), !subInstalled);
        const PackageState maintenance(run, PackageNamesForIndex(1), false, {}, true);
        EXPECT_EQ(maintenance.IsSelected(), subInstalled);
        EXPECT_FALSE(maintenance.IsMaster());
    }
}

// A package code names a folder below the common data folder: only a braced
// GUID may, anything else stops the run with code 13 before a folder is
// named after it.
TEST(PackageModel, OnlyBracedGuidPackageCodesNameAFolder) {
    struct Case {
        const wchar_t* code;
        bool valid;
    };
    // Both upper- and lower-case braced GUIDs are accepted. The rejected values include an empty
    // code, dot segments, a GUID followed by more path, a device name, a drive path, and an
    // unbraced GUID.
    const Case cases[] = {
        {L"{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA}", true},
        {L"{aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa}", true},
        {L"", false},
        {L"..", false},
        {L"..\\..\\Windows", false},
        {L"{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA}\\..\\..", false},
        {L"CON", false},
        {L"C:\\Windows", false},
        {L"AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA", false},
    };
    for (const Case& c : cases) {
        FakeSources sources;
        sources.strings[L"PACKAGE_CODE_0"] = c.code;
        // The record is still built when its code is rejected, which is why exactly one package is
        // asserted. A null log callback is accepted.
        const PackageModel model = BuildPackageModel(sources, 1, {}, {}, nullptr);
        ASSERT_EQ(model.packages.size(), 1u);
        const PackageState& package = *model.packages.front();
        const std::wstring what = c.code;
        // Every rejected form, not only the empty string, ends with kCodeEmptyPackageCode.
        EXPECT_EQ(model.code, c.valid ? kCodeSuccess : kCodeEmptyPackageCode)
            << testing::PrintToString(what);
        EXPECT_EQ(package.ExtractionFolder().Text(),
                  c.valid ? L"C:\\ProgramData\\Tarsyn\\" + what : L"")
            << testing::PrintToString(what);
    }
}

// A count above kMaxPackageCount, including the int maximum, is refused with
// kCodeInstallerCorrupted and no records. Exactly the maximum is accepted. A count of zero or
// below falls back to one legacy record.
TEST(PackageModel, PackageCountIsBounded) {
    struct Case {
        int count;
        std::uint32_t code;
        std::size_t records;
        bool legacy;
    };
    const Case cases[] = {
        {kMaxPackageCount + 1, kCodeInstallerCorrupted, 0, false},
        {2147483647, kCodeInstallerCorrupted, 0, false},
        {kMaxPackageCount, kCodeSuccess, static_cast<std::size_t>(kMaxPackageCount), false},
        {0, kCodeSuccess, 1, true},
        {-5, kCodeSuccess, 1, true},
    };
    for (const Case& c : cases) {
        FakeSources sources;
        // This gives the legacy record a braced code, so the rows for zero and for negative counts
        // end in success rather than with the empty-code result.
        sources.strings[L"PACKAGECODE"] = L"{BBBBBBBB-BBBB-BBBB-BBBB-BBBBBBBBBBBB}";
        // Indexes 1 to max-1 get distinct braced codes with a zero-padded 12-digit tail; for n = 7
        // the tail is 000000000007. Index 0 keeps FakeSources' default code, so all max records
        // pass the GUID check.
        for (int n = 1; n < kMaxPackageCount; ++n) {
            sources.strings[PackageNamesForIndex(n).packageCode] =
                support::Format(L"{AAAAAAAA-AAAA-AAAA-AAAA-%012d}", n);
        }
        std::vector<std::wstring> lines;
        const PackageModel model =
            BuildPackageModel(sources, c.count, {}, {},
                              [&lines](int, const std::wstring& line) { lines.push_back(line); });
        EXPECT_EQ(model.code, c.code) << c.count;
        EXPECT_EQ(model.packages.size(), c.records) << c.count;
        EXPECT_EQ(model.legacy, c.legacy) << c.count;
        // On refusal, the single log line states the limit, and no folder request has yet been
        // made.
        if (c.code == kCodeInstallerCorrupted) {
            // Refused before any resource of a package is read.
            EXPECT_EQ(sources.folderRequests, 0) << c.count;
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines.front().find(L"at most 64"), std::wstring::npos);
        }
    }
}

// The master at index 0 is selected no matter what the patterns are. Of the packages above it,
// only the one whose name contains "Server" is selected.
TEST(PackageModel, SubPackagePatternsDecideThePackagesAboveTheMaster) {
    FakeSources sources;
    sources.strings[L"PRODUCT_NAME_1"] = L"Tarsyn Lumetra Client 2024";
    sources.strings[L"PACKAGE_CODE_1"] = L"{CCCCCCCC-CCCC-CCCC-CCCC-CCCCCCCCCCCC}";
    sources.strings[L"PRODUCT_NAME_2"] = L"Tarsyn Lumetra Server 2024";
    sources.strings[L"PACKAGE_CODE_2"] = L"{DDDDDDDD-DDDD-DDDD-DDDD-DDDDDDDDDDDD}";
    const PackageModel model = BuildPackageModel(sources, 3, {}, {L"Server"}, nullptr);
    ASSERT_EQ(model.packages.size(), 3u);
    EXPECT_TRUE(model.packages[0]->IsSelected());
    EXPECT_FALSE(model.packages[1]->IsSelected());
    EXPECT_TRUE(model.packages[2]->IsSelected());
    EXPECT_EQ(model.code, kCodeSuccess);
}

// With the second argument true, the list is three global strings, then each package's three
// strings in index order, then each package's package resource with an empty language followed by
// its 1031, 1034 and 1041 transforms. With false, there are no transforms and every language is
// empty: one package gives 3 + 3 + 1 = 7 entries, and zero packages gives just the 3 global
// strings.
TEST(RequiredResources, ListsStringsThenCabinetsAndTransformsWithoutFrench) {
    const std::vector<RequiredResource> multi = RequiredResources(2, true);
    std::vector<std::wstring> seen;
    for (const RequiredResource& r : multi) {
        seen.push_back(r.name + L"@" + r.languageText);
    }
    const std::vector<std::wstring> expected = {
        L"OS@1033",
        L"MINIMUM_MSI@1033",
        L"PACKAGE_COUNT@1033",
        L"PRODUCT_NAME_0@1033",
        L"PRODUCT_CODE_0@1033",
        L"PACKAGE_CODE_0@1033",
        L"PRODUCT_NAME_1@1033",
        L"PRODUCT_CODE_1@1033",
        L"PACKAGE_CODE_1@1033",
        L"PACKAGE_0@",
        L"PACKAGE_0_1031@1031",
        L"PACKAGE_0_1034@1034",
        L"PACKAGE_0_1041@1041",
        L"PACKAGE_1@",
        L"PACKAGE_1_1031@1031",
        L"PACKAGE_1_1034@1034",
        L"PACKAGE_1_1041@1041",
    };
    EXPECT_EQ(seen, expected);

    const std::vector<RequiredResource> single = RequiredResources(1, false);
    ASSERT_EQ(single.size(), 7u);
    for (const RequiredResource& r : single) {
        EXPECT_EQ(r.languageText, L"") << r.name;
    }
    EXPECT_EQ(RequiredResources(0, true).size(), 3u);
}

// Bytes are read as little-endian UTF-16 code units, two at a time. Reading stops at the first
// zero unit, or when fewer than two bytes remain. For example, E4 00 E5 65 gives the units 0x00E4
// and 0x65E5, and a null pointer gives empty text whatever the size.
TEST(StringResourceText, StopsAtTheFirstNulOrTheResourceEnd) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {{'3', 0, 0, 0}, L"3"},
        {{'1', 0, '2', 0}, L"12"},                   // stored without its NUL
        {{'1', 0, '2'}, L"1"},                       // odd last byte ignored
        {{'a', 0, 0, 0, 'b', 0}, L"a"},              // text after the NUL is not read
        {{0xE4, 0x00, 0xE5, 0x65}, L"\x00e4\x65e5"}, // little-endian code units
        {{}, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringResourceText(c.bytes.data(), c.bytes.size()), c.expected)
            << testing::PrintToString(c.expected);
    }
    EXPECT_EQ(StringResourceText(nullptr, 4), L"");
}

// An empty text means no language (0). 1034 and 1041 pass through, while an unlisted number or a
// non-number becomes 1033. ParsePackageCount reads leading digits, so "2 packages" gives 2, and
// empty text or a leading non-digit gives 0.
TEST(ResourceLanguages, TextsAndCounts) {
    EXPECT_EQ(ResourceLanguageFromText(L""), 0);
    EXPECT_EQ(ResourceLanguageFromText(L"1034"), 1034);
    EXPECT_EQ(ResourceLanguageFromText(L"1041"), 1041);
    EXPECT_EQ(ResourceLanguageFromText(L"2055"), 1033);
    EXPECT_EQ(ResourceLanguageFromText(L"de"), 1033);
    EXPECT_EQ(ParsePackageCount(L"3"), 3);
    EXPECT_EQ(ParsePackageCount(L"2 packages"), 2);
    EXPECT_EQ(ParsePackageCount(L""), 0);
    EXPECT_EQ(ParsePackageCount(L"x"), 0);
}

} // namespace
} // namespace launcher
