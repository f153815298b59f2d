// Server property vocabulary per product, the port check, and the check of
// the command line's properties against the help model.
#include "launcher/help_model.h"
#include "launcher/property_vocabulary.h"

#include "tests/common/text_helpers.h"
#include "tests/launcher/help_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace launcher {
namespace {

using testsupport::Narrow;

// Only names whose part after the first "_" equals WebServer_Port or SSLWebServer_Port, ignoring
// case, are checked; any other name passes whatever its value. A checked value may be empty, may
// have leading blanks or a leading +, and must fall within 1 to 65535. A trailing blank, quotes,
// or a number too large to read all fail. For example, X_Y_WebServer_Port is not checked, because
// its part after the first "_" starts with Y_.
TEST(CheckPortPropertyTest, ValidatesOnlyWebServerPorts) {
    struct {
        const wchar_t* name;
        const wchar_t* value;
        bool valid;
    } const cases[] = {
        {L"SN_WebServer_Port", L"12a", false},
        {L"SN_WebServer_Port", L"80 ", false},
        {L"SN_WebServer_Port", L"", true},
        {L"SN_WebServer_Port", L" 80", true},
        // A port is a number from 1 to 65535; the dialogs use the same range.
        {L"SN_WebServer_Port", L"-1", false},
        {L"SN_WebServer_Port", L"0", false},
        {L"SN_WebServer_Port", L"1", true},
        {L"SN_WebServer_Port", L"65535", true},
        {L"SN_WebServer_Port", L"65536", false},
        {L"SN_WebServer_Port", L"+8080", true},
        {L"SN_WebServer_Port", L"-", false},
        {L"SN_WebServer_Port", L"\"\"", false}, // what an empty command-line value becomes
        {L"SN_WebServer_Port", L"99999999999", false},
        {L"PCSAdmin_SSLWebServer_Port", L"x443", false},
        {L"sn_sslwebserver_port", L"port", false}, // the name ignores case
        {L"_WebServer_Port", L"abc", false},
        // Only the part after the first "_" counts.
        {L"X_Y_WebServer_Port", L"abc", true},
        {L"WebServer_Port", L"abc", true},
        {L"HV_WebServer_Host", L"abc", true},
        {L"HV_WebServer_Port2", L"abc", true},
    };
    for (const auto& c : cases) {
        // The error text is seeded so the expectation can show that a failure appends one line and
        // keeps earlier text, while a success leaves the text unchanged.
        std::wstring errors = L"before\n";
        const bool valid =
            servers::CheckPortProperty(c.name, c.value, errors, test::HelpStringLoader());
        EXPECT_EQ(valid, c.valid) << Narrow(c.name) << "=" << Narrow(c.value);
        const std::wstring expected =
            c.valid ? L"before\n"
                    : L"before\nError: Parameter " + std::wstring(c.name) + L" must be numeric\n";
        EXPECT_EQ(errors, expected) << Narrow(c.name) << "=" << Narrow(c.value);
    }
}

// Collects the heading ids of the groups, in the order PropertyGroupsForProduct returns them.
std::vector<unsigned> Headings(const wchar_t* productName) {
    std::vector<unsigned> headings;
    for (const auto& group : servers::PropertyGroupsForProduct(productName)) {
        headings.push_back(group.headingId);
    }
    return headings;
}

// Groups are chosen from the master product name by exact, case-sensitive prefix. A name that has
// no blank after the product word, has another case, has text in front, or names an unlisted
// product gets no groups.
TEST(PropertyVocabularyTest, GroupsFollowMasterProductName) {
    struct {
        const wchar_t* product;
        std::vector<unsigned> headings;
    } const cases[] = {
        {L"Tarsyn Strandel Server Advanced Edition 2019 rel. 3",
         {1263, 1264, 1265, 1266, 1276, 1267, 1268, 1269, 1270}},
        {L"Tarsyn Pellucor Server 7.2", {1267, 1268, 1273, 1274, 1275, 1278}},
        {L"Tarsyn Halvern 2019", {1267, 1268}},
        {L"Tarsyn Corvelle Server 2019 rel. 2", {1267, 1268, 1269, 1270}},
        {L"Tarsyn Corvelle+XBRL Server 2019", {1267, 1268, 1271, 1272}},
        {L"Tarsyn Mirrant Server 2020", {1267, 1268, 1325, 1326}},
        {L"Tarsyn Lumetra Server 3", {1267, 1268}},
        {L"Tarsyn Talvane Server 1", {1267, 1268}},
        // Prefix tests are exact: the trailing blank and the case matter.
        {L"Tarsyn Strandel Server", {}},
        {L"tarsyn halvern 2019", {}},
        {L"Setup for Tarsyn Halvern 2019", {}},
        {L"Tarsyn Orvent 2019", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Headings(c.product), c.headings) << Narrow(c.product);
    }
}

// The SSL host and port of the products listed with certificate and key take
// the plain web server's descriptions; the others have their own.
TEST(PropertyVocabularyTest, SslDescriptionsDifferByFamily) {
    // When the name is absent, this returns a default-constructed entry rather than failing, so a
    // missing property shows up as a mismatched id.
    const auto find = [](const wchar_t* product, const std::wstring& name) {
        for (const auto& group : servers::PropertyGroupsForProduct(product)) {
            for (const auto& property : group.properties) {
                if (property.name == name) {
                    return property;
                }
            }
        }
        return servers::ServerPropertyHelp{};
    };
    const wchar_t* strandel = L"Tarsyn Strandel Server 2019";
    EXPECT_EQ(find(strandel, L"CRVL_SSLWebServer_Host").descriptionId, 1243u);
    EXPECT_EQ(find(strandel, L"CRVL_SSLWebServer_Port").descriptionId, 1245u);
    EXPECT_EQ(find(strandel, L"SN_SSLWebServer_Host").descriptionId, 1247u);
    EXPECT_EQ(find(strandel, L"SNWeb_SSLWebServer_Port").descriptionId, 1249u);
    EXPECT_EQ(find(L"Tarsyn Mirrant Server 2020", L"MR_SSLWebServer_Port").placeholderId, 1248u);
    EXPECT_EQ(find(L"Tarsyn Mirrant Server 2020", L"MR_SSLWebServer_Port").descriptionId, 1245u);
    EXPECT_EQ(find(L"Tarsyn Pellucor Server 7", L"PCSClient_SSLWebServer_Host").descriptionId,
              1247u);
    EXPECT_EQ(find(L"Tarsyn Pellucor Server 7", L"PCS_Service_Password").placeholderId, 1260u);
}

// Unknown names are warned about in command-line order, each line ending with \r\n. Launcher
// keywords such as TRANSFORMS and LANG are skipped in any case, and known names match regardless
// of case. Port errors are collected as lines ending with \n, and a quoted value with a blank
// fails. The result is invalid because of the errors, not the warnings.
TEST(CommandLinePropertiesTest, WarnsAboutUnknownAndCollectsPortErrors) {
    const HelpModel strandel =
        BuildHelpModel({true, 3, L"Tarsyn Strandel Server 2019"}, test::HelpStringLoader());
    const std::vector<std::wstring> properties = {
        L"FOO=1",
        L"TRANSFORMS=b.mst", // launcher keyword
        L"Lang=German",      // launcher keyword, any case
        L"sn_webserver_port=12a",
        L"CRVL_WebServer_Port=8080",
        L"SNWeb_SSLWebServer_Port=\"4 43\"",
        L"HV_Service_Username=\"NT AUTHORITY\\LocalService\"",
        L"BAR=\"\"",
    };
    const PropertyCheckResult result =
        CheckCommandLineProperties(properties, strandel, test::HelpStringLoader());
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.warningText,
              L"Warning: unknown property FOO\r\nWarning: unknown property BAR\r\n");
    EXPECT_EQ(result.errorText, L"Error: Parameter sn_webserver_port must be numeric\n"
                                L"Error: Parameter SNWeb_SSLWebServer_Port must be numeric\n");
}

// Only the master product's groups count as known. An SN_ port is therefore just an unknown
// property here: it is warned about, not checked, and the result stays valid.
TEST(CommandLinePropertiesTest, PropertiesOfOtherProductsAreUnknown) {
    const HelpModel pellucor =
        BuildHelpModel({false, 1, L"Tarsyn Pellucor Server 7.2"}, test::HelpStringLoader());
    const PropertyCheckResult result =
        CheckCommandLineProperties({L"SN_WebServer_Port=abc", L"PCSAdmin_WebServer_Port=8085"},
                                   pellucor, test::HelpStringLoader());
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(result.warningText, L"Warning: unknown property SN_WebServer_Port\r\n");
    EXPECT_EQ(result.errorText, L"");
}

} // namespace
} // namespace launcher
