// The parameter format of package database statements.
#include <gtest/gtest.h>

#include <vector>

#include "engine/msi_parameter_format.h"

namespace engine {
namespace {

using Kinds = std::vector<ParameterKind>;
// These short names keep each expected list in the table as compact as the format text it is
// compared with.
constexpr auto S = ParameterKind::String;
constexpr auto D = ParameterKind::Integer;
constexpr auto X = ParameterKind::Unknown;

struct FormatCase {
    const wchar_t* format;
    Kinds expected;
};

// Names each parameter by its format text so a failing case shows which format broke; a null
// format is printed as null because building a std::wstring from a null pointer is undefined.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << (c.format == nullptr ? "null" : testing::PrintToString(std::wstring(c.format)));
}

class ParameterFormatTest : public testing::TestWithParam<FormatCase> {};

// From the cases, the format is read two characters at a time from the start: "%s" and "%d" give
// String and Integer, any other pair gives Unknown in its place, so "s%d%" reads as "s%" and "d%",
// giving {X, X}.
TEST_P(ParameterFormatTest, OneItemPerPairOfCharacters) {
    EXPECT_EQ(ParseParameterFormat(GetParam().format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterFormatTest,
                         testing::Values(FormatCase{nullptr, {}}, FormatCase{L"", {}},
                                         FormatCase{L"%", {}}, FormatCase{L"%s", {S}},
                                         FormatCase{L"%d", {D}}, FormatCase{L"%s%d%s", {S, D, S}},
                                         // An odd last character is no item.
                                         FormatCase{L"%d%", {D}},
                                         // Unknown pairs keep their place.
                                         FormatCase{L"%x%s", {X, S}}, FormatCase{L"s%d%", {X, X}}));

} // namespace
} // namespace engine
