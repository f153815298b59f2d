// Host table test of the product-name parse: the product names the
// launcher meets and the rules' corners.
#include <gtest/gtest.h>

#include <vector>

#include "launcher/product_name.h"

namespace launcher {
namespace {

struct Case {
    const wchar_t* name;
    const wchar_t* baseName;
    const wchar_t* majorVersion;
    const wchar_t* versionText;
    const wchar_t* edition;
};

TEST(ProductName, ParseTable) {
    const std::vector<Case> cases = {
        // Product names as packages carry them.
        {L"Tarsyn Product Server 2019 rel. 3", L"Product Server", L"2019", L"2019 rel. 3", L""},
        {L"Tarsyn Product 2020.1", L"Product", L"2020", L"2020.1", L""},
        {L"Tarsyn Product Server", L"", L"", L"", L""},
        // Server / Desktop ignore case; "Server" as third of three words stops.
        {L"Tarsyn Product server", L"", L"", L"", L""},
        {L"Tarsyn Product SERVER 7.2", L"Product SERVER", L"7", L"7.2", L""},
        {L"Tarsyn Client Desktop 2021.2", L"Client Desktop", L"2021", L"2021.2", L""},
        {L"Tarsyn Client Desktop", L"Client Desktop", L"", L"", L""},
        // Fewer than three words.
        {L"Tarsyn Product", L"", L"", L"", L""},
        {L"Tarsyn", L"", L"", L"", L""},
        {L"", L"", L"", L"", L""},
        // Empty words are dropped.
        {L"  Tarsyn   Product    2020.1  ", L"Product", L"2020", L"2020.1", L""},
        // "rel" is case-sensitive and needs a following word.
        {L"Tarsyn Product 2019 Rel. 3", L"Product", L"2019", L"2019", L""},
        {L"Tarsyn Product 2019 rel.", L"Product", L"2019", L"2019", L""},
        {L"Tarsyn Product 2019 release 4", L"Product", L"2019", L"2019 release 4", L""},
        // A "." in first position leaves the major version whole.
        {L"Tarsyn Product .5", L"Product", L".5", L".5", L""},
        {L"Tarsyn Product 10.2.3", L"Product", L"10", L"10.2.3", L""},
        // Edition: the word in front of "Edition", from the fifth word on.
        {L"Tarsyn Workflow Server 2019 Advanced Edition", L"Workflow Server", L"2019", L"2019",
         L"Advanced"},
        {L"Tarsyn Workflow Server 2019 rel. 2 Advanced edition", L"Workflow Server", L"2019",
         L"2019 rel. 2", L"Advanced"},
        {L"Tarsyn Workflow 2019 Standard Edition Edition", L"Workflow", L"2019", L"2019",
         L"Standard"},
        {L"Tarsyn Workflow Edition 2019", L"Workflow", L"Edition", L"Edition", L""},
        {L"Tarsyn Workflow 2019 Edition X", L"Workflow", L"2019", L"2019", L""},
    };
    for (const Case& c : cases) {
        const ProductNameParts parts = ParseProductName(c.name);
        EXPECT_EQ(parts.baseName, c.baseName) << c.name;
        EXPECT_EQ(parts.majorVersion, c.majorVersion) << c.name;
        EXPECT_EQ(parts.versionText, c.versionText) << c.name;
        EXPECT_EQ(parts.edition, c.edition) << c.name;
    }
}

} // namespace
} // namespace launcher
