// The entries of a TRANSFORMS= list: which file each asks for.
#include <gtest/gtest.h>

#include "engine/transform_names.h"

namespace engine {
namespace {

// One row of the table: the raw list entry, and the kind and file name that ReadTransformName must
// return for it.
struct NameCase {
    const wchar_t* entry;
    TransformNameKind kind;
    const wchar_t* file;
};

class TransformNameTest : public testing::TestWithParam<NameCase> {};

// Both fields are compared, so an Empty or Embedded entry must also come back with an empty file.
TEST_P(TransformNameTest, ReadsTheMarkers) {
    const NameCase& c = GetParam();
    const TransformName name = ReadTransformName(c.entry);
    EXPECT_EQ(name.kind, c.kind);
    EXPECT_EQ(name.file, c.file);
}

// The rows show that a leading "@" or "|" is dropped from the file, a leading ":" gives Embedded
// with no file, and a lone "@" counts as Empty; a colon later in the entry stays part of the name.
INSTANTIATE_TEST_SUITE_P(
    Entries, TransformNameTest,
    testing::Values(NameCase{L"custom.mst", TransformNameKind::File, L"custom.mst"},
                    NameCase{L"@custom.mst", TransformNameKind::File, L"custom.mst"},
                    NameCase{L"|C:\\t\\custom.mst", TransformNameKind::File, L"C:\\t\\custom.mst"},
                    // Only the first character is a marker.
                    NameCase{L"@@x.mst", TransformNameKind::File, L"@x.mst"},
                    NameCase{L"a:b.mst", TransformNameKind::File, L"a:b.mst"},
                    NameCase{L":embedded", TransformNameKind::Embedded, L""},
                    NameCase{L"", TransformNameKind::Empty, L""},
                    NameCase{L"@", TransformNameKind::Empty, L""}));

} // namespace
} // namespace engine
