// The storage layout of transforms: stream names, the string pool and the
// table records, checked byte for byte against the layout msi.dll reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/transform/transform_format.h"

namespace transform {
namespace {

// Stream names ----------------------------------------------------------------

struct NameCase {
    const wchar_t* name;
    bool isTable;
    std::wstring stored;
};

class StreamNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(StreamNameTest, PacksAsTheStorageHoldsItAndReadsBack) {
    const NameCase& c = GetParam();
    EXPECT_EQ(EncodeStreamName(c.name, c.isTable), c.stored);
    const std::wstring decoded = DecodeStreamName(c.stored);
    EXPECT_EQ(c.isTable ? decoded.substr(1) : decoded, c.name);
}

// Stored names as they appear in package and transform files.
INSTANTIATE_TEST_SUITE_P(
    Names, StreamNameTest,
    testing::Values(
        NameCase{L"_Tables", true, {0x4840, 0x3f7f, 0x4164, 0x422f, 0x4836}},
        NameCase{L"_StringPool", true, {0x4840, 0x3f3f, 0x4577, 0x446c, 0x3e6a, 0x44b2, 0x482f}},
        // An odd length ends with a single packed character.
        NameCase{L"MOO", true, {0x4840, 0x3e16, 0x4818}},
        // A binary value's stream: no table marker; '.' packs.
        NameCase{L"BINARY.1", false, {0x3c8b, 0x3a97, 0x409b, 0x387e}},
        // Characters outside the 64 are kept, and break the pairs.
        NameCase{L"a-b", false, {0x4824, L'-', 0x4825}}));

// Column types --------------------------------------------------------------------

struct TypeCase {
    const wchar_t* text;
    bool key;
    std::uint16_t type;
    ColumnStorage storage;
};

class ColumnTypeTest : public testing::TestWithParam<TypeCase> {};

TEST_P(ColumnTypeTest, GivesTheStoredTypeBits) {
    const TypeCase& c = GetParam();
    std::uint16_t type = 0;
    ASSERT_TRUE(ColumnTypeFromText(c.text, c.key, type));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(StorageOf(type), c.storage);
}

INSTANTIATE_TEST_SUITE_P(Types, ColumnTypeTest,
                         testing::Values(TypeCase{L"s72", true, 0x2D48, ColumnStorage::String},
                                         TypeCase{L"S255", false, 0x1DFF, ColumnStorage::String},
                                         TypeCase{L"L0", false, 0x1F00, ColumnStorage::String},
                                         TypeCase{L"i2", false, 0x0502, ColumnStorage::Short},
                                         TypeCase{L"I2", false, 0x1502, ColumnStorage::Short},
                                         TypeCase{L"i4", true, 0x2104, ColumnStorage::Long},
                                         TypeCase{L"v0", false, 0x0900, ColumnStorage::Binary},
                                         TypeCase{L"V0", false, 0x1900, ColumnStorage::Binary}));

TEST(ColumnTypeTest, RefusesTemporaryAndMalformedTypes) {
    for (const wchar_t* text : {L"g72", L"j2", L"s", L"i3", L"s256", L"x2", L"s7a", L""}) {
        std::uint16_t type = 0;
        EXPECT_FALSE(ColumnTypeFromText(text, false, type));
    }
}

// String pool ---------------------------------------------------------------------------

Bytes Le16(std::initializer_list<unsigned> words) {
    Bytes bytes;
    for (const unsigned word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

TEST(StringPoolTest, StoresEachTextOnceWithItsReferences) {
    StringPool pool;
    EXPECT_EQ(pool.Reference("Property"), 1u);
    EXPECT_EQ(pool.Reference("Value"), 2u);
    EXPECT_EQ(pool.Reference("Property"), 1u);
    EXPECT_EQ(pool.Reference(""), 0u); // the empty text is null, never stored
    EXPECT_EQ(pool.BytesPerReference(), 2);
    // Header: the code page; then length and count per id.
    EXPECT_EQ(pool.PoolStream(932), Le16({932, 0, 8, 2, 5, 1}));
    const Bytes data = pool.DataStream();
    EXPECT_EQ(std::string(data.begin(), data.end()), "PropertyValue");
}

TEST(StringPoolTest, ALongTextTakesTwoEntries) {
    StringPool pool;
    const std::string big(0x12345, 'x');
    pool.Reference("a");
    EXPECT_EQ(pool.Reference(big), 2u);
    EXPECT_EQ(pool.Reference("b"), 3u); // ids stay consecutive
    EXPECT_EQ(pool.PoolStream(1252), Le16({1252, 0, 1, 1, 0, 1, 0x2345, 0x1, 1, 1}));
    EXPECT_EQ(pool.DataStream().size(), big.size() + 2);
}

TEST(StringPoolTest, ManyTextsNeedThreeByteReferences) {
    StringPool pool;
    for (int i = 0; i < 0x10000; ++i) {
        pool.Reference(std::to_string(i));
    }
    EXPECT_EQ(pool.BytesPerReference(), 3);
    const Bytes header = pool.PoolStream(1252);
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), Le16({1252, 0x8000}));
}

// Records -------------------------------------------------------------------------------

// A table like Registry's head: string key, short, string, nullable long.
const std::vector<std::uint16_t> kTypes = {0x2D48, 0x0502, 0x1DFF, 0x1104};

struct RecordCase {
    const char* name;
    Record record;
    int referenceBytes;
    Bytes expected;
};

class RecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, WritesTheMaskAndThePresentFields) {
    const RecordCase& c = GetParam();
    Bytes stream;
    ASSERT_TRUE(AppendRecord(kTypes, c.record, c.referenceBytes, stream));
    EXPECT_EQ(stream, c.expected);
}

const Field kKey{false, 7};
const Field kNull{};

INSTANTIATE_TEST_SUITE_P(
    Records, RecordTest,
    testing::Values(
        // Insert: column count << 8 | 1, every column; 2-byte integers
        // offset by 0x8000, 4-byte ones with bit 31 flipped, null as 0.
        RecordCase{"Insert",
                   {RecordKind::Insert, 0, {kKey, Field{false, 2}, Field{false, 9}, kNull}},
                   2,
                   Bytes{0x01, 0x04, 7, 0, 0x02, 0x80, 9, 0, 0, 0, 0, 0}},
        RecordCase{"InsertNegativeLong",
                   {RecordKind::Insert, 0, {kKey, Field{false, -1}, kNull, Field{false, -2}}},
                   2,
                   Bytes{0x01, 0x04, 7, 0, 0xFF, 0x7F, 0, 0, 0xFE, 0xFF, 0xFF, 0x7F}},
        // Update: the mask names the changed columns; the key is always there.
        RecordCase{"Update",
                   {RecordKind::Update, 0x0004, {kKey, kNull, Field{false, 3}, kNull}},
                   2,
                   Bytes{0x04, 0x00, 7, 0, 3, 0}},
        // Delete: mask 0 and the key only.
        RecordCase{"Delete",
                   {RecordKind::Delete, 0, {kKey, kNull, kNull, kNull}},
                   2,
                   Bytes{0x00, 0x00, 7, 0}},
        RecordCase{"DeleteWithLongReferences",
                   {RecordKind::Delete, 0, {Field{false, 0x10203}, kNull, kNull, kNull}},
                   3,
                   Bytes{0x00, 0x00, 0x03, 0x02, 0x01}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(RecordTest, RefusesRecordsThatDoNotFitTheTable) {
    const std::vector<Record> bad = {
        {RecordKind::Insert, 0, {kKey, kNull}},                    // too few fields
        {RecordKind::Update, 0, {kKey, kNull, kNull, kNull}},      // nothing changed
        {RecordKind::Update, 0x0001, {kKey, kNull, kNull, kNull}}, // a key cannot change
        {RecordKind::Update, 0x0010, {kKey, kNull, kNull, kNull}}, // no fifth column
    };
    for (const Record& record : bad) {
        Bytes stream;
        EXPECT_FALSE(AppendRecord(kTypes, record, 2, stream));
    }
}

} // namespace
} // namespace transform
