// Plain logic of cabinet extraction: progress positions and their throttle,
// the in-memory cabinet reader, the handle table and output file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "extract/cabinet_progress.h"
#include "extract/cabinet_stream.h"
#include "tests/extract/recording_target.h"

namespace extract {
namespace {

// Progress positions ----------------------------------------------------------

struct PositionCase {
    // Bytes of the packages already extracted; the position counts them before the bytes read from
    // the current package.
    std::uint32_t before;
    // Bytes read so far from the current package.
    std::uint32_t read;
    // Bytes of all packages together. Zero means there is no total.
    std::uint32_t total;
    // Position on a bar that runs from 0 to 30, the range every call in this suite passes.
    int expected;
};

class ProgressPositionTest : public testing::TestWithParam<PositionCase> {};

// The result is (before + read) * 30 / total, truncated. For example, 0 + 50 of 100 gives 1500 /
// 100 = 15, and 3000000000 + 500000000 of 4000000000 gives 26.25, which becomes 26.
TEST_P(ProgressPositionTest, MapsBytesOntoTheRange) {
    const PositionCase& c = GetParam();
    EXPECT_EQ(ProgressPosition(c.before, c.read, c.total, 30), c.expected);
}

// The first four cases show that a package boundary changes nothing. 100 of 200 bytes gives 15
// whether they were read in this package or counted as before. The later cases cover truncation, a
// sum past 32 bits, clamping to 30 and a zero total.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressPositionTest,
                         testing::Values(PositionCase{0, 0, 100, 0}, PositionCase{0, 50, 100, 15},
                                         // End of the first of two equal packages: half way.
                                         PositionCase{0, 100, 200, 15},
                                         PositionCase{100, 0, 200, 15},
                                         PositionCase{100, 100, 200, 30},
                                         // Truncated, not rounded: 29.99 stays 29.
                                         PositionCase{0, 9999, 10000, 29},
                                         // The sum of before and read exceeds 32 bits.
                                         PositionCase{3000000000u, 1000000000u, 4000000000u, 30},
                                         PositionCase{3000000000u, 500000000u, 4000000000u, 26},
                                         // More read than the total claims: held at the end.
                                         PositionCase{0, 300, 200, 30},
                                         // No total: no division by zero.
                                         PositionCase{0, 5, 0, 0}));

// One call to ShouldPostPosition: the new position, the last one posted, the current tick and the
// tick of the last post, all in milliseconds.
struct PostCase {
    int position;
    int lastPosted;
    std::uint32_t now;
    std::uint32_t lastTick;
    bool expected;
};

class ShouldPostTest : public testing::TestWithParam<PostCase> {};

TEST_P(ShouldPostTest, ThrottlesAllButTheFinalStep) {
    const PostCase& c = GetParam();
    // Range 30 and interval 500 ms. A position is posted only if it is above the last one and more
    // than 500 ms have passed. Position 30 is posted at once, even when it equals the last post.
    EXPECT_EQ(ShouldPostPosition(c.position, c.lastPosted, c.now, c.lastTick, 30, 500), c.expected);
}

// The elapsed time is now minus lastTick in unsigned arithmetic, so a wrapped counter still
// measures it. 100 - 0xFFFFFF00 is 356 ms, which is held back; 300 gives 556 ms, which is posted.
INSTANTIATE_TEST_SUITE_P(Cases, ShouldPostTest,
                         testing::Values(PostCase{5, 4, 1501, 1000, true},
                                         // Exactly 500 ms is not more than 500 ms.
                                         PostCase{5, 4, 1500, 1000, false},
                                         PostCase{4, 4, 9000, 1000, false},
                                         PostCase{30, 29, 1001, 1000, true},
                                         PostCase{30, 30, 1000, 1000, true},
                                         // The tick counter wrapped around.
                                         PostCase{6, 5, 100, 0xFFFFFF00u, false},
                                         PostCase{6, 5, 300, 0xFFFFFF00u, true}));

// The target's clock starts at 10000 ms with step 0, so it moves only when a test adds to
// target.now.
class ProgressHandlerTest : public testing::Test {
protected:
    // A clock the test moves.
    test::RecordingTarget target{10000};
    // The handler posts its positions to this target and reads its clock from it.
    ExtractionProgressHandler handler{&target};
};

// Ten reads, 600 ms apart, cover the first 1000 of 2000 bytes. Each one clears the 500 ms
// throttle, and the last gives 1000 * 30 / 2000 = 15. The second package then counts its 1000
// bytes as before.
TEST_F(ProgressHandlerTest, TwoEqualPackagesPostHalfWayThenTheFinalStep) {
    handler.SetTotalBytes(2000);
    handler.SetBytesBefore(0);
    for (std::uint32_t read = 100; read <= 1000; read += 100) {
        target.now += 600;
        handler.OnBytesRead(read);
    }
    EXPECT_EQ(target.posted.back(), 15);
    handler.SetBytesBefore(1000);
    handler.OnBytesRead(500); // 22, but too soon after the last post
    // This gives 2000 of 2000 bytes, which is position 30. It is the final step, so it is posted
    // even though the clock has not moved.
    handler.OnBytesRead(1000);
    EXPECT_EQ(target.posted.back(), 30);
    EXPECT_EQ(handler.LastPosition(), 30);
    EXPECT_EQ(std::count(target.posted.begin(), target.posted.end(), 22), 0);
}

// There are 429 reads, 13 ms apart, about 5.6 s in all, so the throttle allows at most 5577 / 500
// + 1 = 12 posts. The last read, 2997, maps to 29, below the final step.
TEST_F(ProgressHandlerTest, PostsAtMostOncePerHalfSecondAndNeverTheSamePositionTwice) {
    handler.SetTotalBytes(3000);
    for (std::uint32_t read = 1; read < 3000; read += 7) {
        target.now += 13; // many reads in quick succession
        handler.OnBytesRead(read);
    }
    ASSERT_FALSE(target.posted.empty());
    for (std::size_t i = 1; i < target.posted.size(); ++i) {
        EXPECT_GT(target.posted[i], target.posted[i - 1]);
    }
    // One post per more than 500 ms of reading, plus the final step.
    EXPECT_LE(target.posted.size(), (target.now - 10000) / 500 + 1);
}

// Percent notifications post nothing. Only byte counts move the bar, and the handler reports its
// range as 30.
TEST_F(ProgressHandlerTest, PercentNotificationsPostNothingAndRangeIsThirty) {
    handler.SetTotalBytes(100);
    handler.OnProgressPercent(100);
    EXPECT_TRUE(target.posted.empty());
    EXPECT_EQ(handler.GetProgressRange(), 30);
}

// With no target, reads post nothing and the last position stays 0.
TEST(ProgressHandlerWithoutBar, IgnoresProgress) {
    ExtractionProgressHandler handler(nullptr);
    handler.SetTotalBytes(10);
    handler.OnBytesRead(10);
    EXPECT_EQ(handler.LastPosition(), 0);
}

// Package resources and the in-memory cabinet ----------------------------------

std::vector<unsigned char> Resource(std::uint32_t prefix, std::size_t cabinetBytes) {
    // The resource is a 4-byte length prefix followed by cabinetBytes bytes of body.
    std::vector<unsigned char> bytes(4 + cabinetBytes);
    for (int i = 0; i < 4; ++i) {
        // The prefix is written least significant byte first.
        bytes[i] = static_cast<unsigned char>(prefix >> (8 * i));
    }
    for (std::size_t i = 0; i < cabinetBytes; ++i) {
        // Each body byte is its offset modulo 256, so copied data shows where it came from. For
        // example, offset 199 reads back as 199.
        bytes[4 + i] = static_cast<unsigned char>(i);
    }
    return bytes;
}

struct ResourceCase {
    const char* name;
    std::uint32_t prefix;
    std::size_t cabinetBytes;
    bool valid;
};

class CabinetResourceTest : public testing::TestWithParam<ResourceCase> {};

// A resource is accepted only if it holds the 4-byte prefix and the prefix is neither zero nor
// larger than the bytes after it. The cabinet then takes the prefix as its length.
TEST_P(CabinetResourceTest, AcceptsOnlyPrefixesThatFitTheResource) {
    const ResourceCase& c = GetParam();
    const auto bytes = Resource(c.prefix, c.cabinetBytes);
    CabinetBytes cabinet;
    ASSERT_EQ(ParseCabinetResource(bytes.data(), bytes.size(), cabinet), c.valid) << c.name;
    if (c.valid) {
        EXPECT_EQ(cabinet.length, c.prefix);
        // The parsed data points into the resource itself, so the resource's bytes must outlive
        // the cabinet.
        EXPECT_EQ(cabinet.data, bytes.data() + 4);
    }
}

// Against a 300-byte body, a prefix from 1 to 300 is accepted. A prefix of 0, of 301 or near 2^32
// is refused.
INSTANTIATE_TEST_SUITE_P(Cases, CabinetResourceTest,
                         testing::Values(ResourceCase{"exact", 300, 300, true},
                                         ResourceCase{"prefix smaller", 200, 300, true},
                                         ResourceCase{"prefix larger", 301, 300, false},
                                         ResourceCase{"prefix huge", 0xFFFFFFFFu, 300, false},
                                         ResourceCase{"prefix zero", 0, 300, false}));

// Three bytes cannot hold the prefix, and a null pointer is refused whatever size is given.
TEST(CabinetResource, RejectsResourcesShorterThanThePrefix) {
    const unsigned char three[3] = {1, 0, 0};
    CabinetBytes cabinet;
    EXPECT_FALSE(ParseCabinetResource(three, sizeof three, cabinet));
    EXPECT_FALSE(ParseCabinetResource(nullptr, 100, cabinet));
}

// Records each progress call the reader makes, in order.
class CountingSink final : public ZEDECabinetProgressCallbacks {
public:
    void OnProgressPercent(unsigned percent) override { percents.push_back(percent); }
    void OnBytesRead(std::uint32_t bytes) override { reads.push_back(bytes); }
    int GetProgressRange() override { return 30; }
    std::vector<unsigned> percents;
    std::vector<std::uint32_t> reads;
};

class MemoryCabinetTest : public testing::Test {
protected:
    // 300 bytes follow the prefix, but the prefix states 200.
    std::vector<unsigned char> resource = Resource(200, 300);
    // The cabinet has 200 bytes, as the prefix says, so the 100 extra bytes of the resource are
    // never readable.
    CabinetBytes cabinet{resource.data() + 4, 200};
    CountingSink sink;
    MemoryCabinetReader reader{cabinet, &sink};
};

// Reading 150 and then 150 again yields 150 and then only the remaining 50 (offsets 150 to 199).
// The next read yields 0.
TEST_F(MemoryCabinetTest, ReadsStopAtThePrefixLength) {
    unsigned char buffer[512];
    EXPECT_EQ(reader.Read(buffer, 150), 150u);
    EXPECT_EQ(reader.Read(buffer, 150), 50u);
    EXPECT_EQ(buffer[49], 199);
    EXPECT_EQ(reader.Read(buffer, 150), 0u);
    // Each read reports the cumulative position, not the bytes of that read, and does so even when
    // it copies nothing. The percent is position * 100 / 200.
    EXPECT_EQ(sink.reads, (std::vector<std::uint32_t>{150, 200, 200}));
    EXPECT_EQ(sink.percents, (std::vector<unsigned>{75, 100, 100}));
}

// Seek(0, 0) puts the reader at the start. 1 of 200 bytes is 0.5 %, which becomes 0, and 3 of 200
// bytes is 1.5 %, which becomes 1.
TEST_F(MemoryCabinetTest, PercentIsTruncated) {
    unsigned char buffer[8];
    ASSERT_EQ(reader.Seek(0, 0), 0);
    (void)reader.Read(buffer, 1); // 0.5 %
    (void)reader.Read(buffer, 2); // 1.5 %
    EXPECT_EQ(sink.percents, (std::vector<unsigned>{0, 1}));
}

// Origin 0 seeks from the start, 1 from the current position and 2 from the end. Any other origin
// is refused.
struct SeekCase {
    long start;
    long distance;
    int origin;
    long expected; // -1: refused, position stays at start
};

class MemoryCabinetSeekTest : public MemoryCabinetTest,
                              public testing::WithParamInterface<SeekCase> {};

TEST_P(MemoryCabinetSeekTest, MovesWithinTheCabinetOnly) {
    const SeekCase& c = GetParam();
    // Each case first moves to its start with a seek from the start, which returns the new
    // position.
    ASSERT_EQ(reader.Seek(c.start, 0), c.start);
    EXPECT_EQ(reader.Seek(c.distance, c.origin), c.expected);
    // A refused seek must leave the position where it was.
    EXPECT_EQ(static_cast<long>(reader.Position()), c.expected < 0 ? c.start : c.expected);
}

// Targets from 0 to 200 inclusive are accepted. From 10, -11 relative gives -1 and is refused, 201
// from the start and +1 from the end pass the end, and origin 7 is unknown.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryCabinetSeekTest,
                         testing::Values(SeekCase{10, 36, 0, 36}, SeekCase{10, 5, 1, 15},
                                         SeekCase{10, -10, 1, 0}, SeekCase{10, 0, 2, 200},
                                         SeekCase{10, -20, 2, 180}, SeekCase{10, -11, 1, -1},
                                         SeekCase{10, 201, 0, -1}, SeekCase{10, 1, 2, -1},
                                         SeekCase{10, 0, 7, -1}));

// After a seek to the end a read returns 0 and leaves the buffer untouched, so the 0xAA fill
// survives.
TEST_F(MemoryCabinetTest, ReadAfterSeekToTheEndCopiesNothing) {
    unsigned char buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_EQ(reader.Seek(0, 2), 200);
    EXPECT_EQ(reader.Read(buffer, 4), 0u);
    EXPECT_EQ(buffer[0], 0xAA);
}

// Handle table ------------------------------------------------------------------

TEST(HandleSlots, HandsOutTheSmallestFreeHandleUpToTwoHundred) {
    // Filling every slot hands out handles 0 to kCapacity - 1 in order. A further insert returns
    // -1.
    HandleSlots<int> slots;
    for (int i = 0; i < HandleSlots<int>::kCapacity; ++i) {
        ASSERT_EQ(slots.Insert(std::make_unique<int>(i)), i);
    }
    EXPECT_EQ(slots.Insert(std::make_unique<int>(-1)), -1);
    // Remove hands back the stored object, so it is non-null for a live handle.
    ASSERT_NE(slots.Remove(57), nullptr);
    ASSERT_NE(slots.Remove(3), nullptr);
    // Inserts reuse the freed handles, the lowest first: 3 before 57.
    EXPECT_EQ(slots.Insert(std::make_unique<int>(1003)), 3);
    EXPECT_EQ(slots.Insert(std::make_unique<int>(1057)), 57);
    EXPECT_EQ(*slots.Find(57), 1057);
    // The table is full again with 200 entries.
    EXPECT_EQ(slots.Count(), 200);
}

// An empty slot, a negative handle and a handle at or past the capacity all yield null from both
// Find and Remove.
TEST(HandleSlots, UnknownHandlesFindNothing) {
    HandleSlots<int> slots;
    EXPECT_EQ(slots.Find(0), nullptr);
    EXPECT_EQ(slots.Find(-1), nullptr);
    EXPECT_EQ(slots.Find(200), nullptr);
    EXPECT_EQ(slots.Remove(-1), nullptr);
    EXPECT_EQ(slots.Remove(12345), nullptr);
}

// Output names ------------------------------------------------------------------

struct NameCase {
    // The extraction folder, with or without a trailing backslash.
    const wchar_t* folder;
    // The file name as stored in the cabinet.
    const wchar_t* name;
    // The path to write, or empty when the name is refused.
    const wchar_t* expected;
};

class OutputPathTest : public testing::TestWithParam<NameCase> {};

// Only the part after the last backslash or forward slash is kept, along with any drive prefix
// such as "C:". It is then joined to the folder with a single backslash, so a ".." part cannot
// leave the folder.
TEST_P(OutputPathTest, KeepsOnlyTheLastComponentInsideTheFolder) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ExtractionOutputPath(c.folder, c.name), std::wstring(c.expected));
}

// An empty last component is refused, whether it comes from "", "sub\\" or "..". A trailing dot or
// space, a control character or a wildcard refuses the name too.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPathTest,
    testing::Values(NameCase{L"C:\\D", L"a.msi", L"C:\\D\\a.msi"},
                    NameCase{L"C:\\D", L"sub\\a.msi", L"C:\\D\\a.msi"},
                    NameCase{L"C:\\D", L"sub/deeper\\a.msi", L"C:\\D\\a.msi"},
                    NameCase{L"C:\\D\\", L"a.msi", L"C:\\D\\a.msi"},
                    NameCase{L"C:\\D", L"..\\..\\Windows\\a.dll", L"C:\\D\\a.dll"},
                    NameCase{L"C:\\D", L"C:a.msi", L"C:\\D\\a.msi"}, NameCase{L"C:\\D", L"..", L""},
                    NameCase{L"C:\\D", L"sub\\", L""}, NameCase{L"C:\\D", L"", L""},
                    // Names that would open a device or write another file
                    // than the one named are refused, not written.
                    NameCase{L"C:\\D", L"CON", L""}, NameCase{L"C:\\D", L"sub\\nul.msi", L""},
                    NameCase{L"C:\\D", L"a.msi.", L""}, NameCase{L"C:\\D", L"a.msi ", L""},
                    NameCase{L"C:\\D", L"a\tb", L""}, NameCase{L"C:\\D", L"a?.msi", L""}));

// Device names are found in every letter case and with any extension; names
// that merely begin like one are plain files.
TEST(OutputPath, DeviceNamesAndTheirLookAlikes) {
    // A name is a device name when its part before the first dot, with trailing spaces ignored, is
    // one of the reserved names in any letter case. "NUL .msi" qualifies, while "COM10", "NULL"
    // and "xCON" do not.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"CON", true},          {L"con", true},        {L"Prn.txt", true},
        {L"AUX", true},          {L"nul.tar.gz", true}, {L"NUL .msi", true},
        {L"COM1", true},         {L"lpt9.msi", true},   {L"COM0", true},
        {L"COM\x00B9", true},    {L"CONIN$", true},     {L"conout$.log", true},
        {L"CONSOLE", false},     {L"NULL.msi", false},  {L"COM10", false},
        {L"LPT", false},         {L"xCON", false},      {L"a.con", false},
        {L"Package.msi", false}, {L"COMA", false},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(IsDeviceName(name), device) << testing::PrintToString(std::wstring(name));
        // IsSafeFileName is checked to refuse exactly the device names in this list.
        EXPECT_EQ(IsSafeFileName(name), !device) << testing::PrintToString(std::wstring(name));
    }
}

TEST(OutputPath, TooLongPathsAreRefusedNotShortened) {
    // "C:\\" plus 247 characters makes a 250-character folder.
    const std::wstring folder = L"C:\\" + std::wstring(247, L'f');                // 250 characters
    EXPECT_EQ(ExtractionOutputPath(folder, L"12345.ms"), folder + L"\\12345.ms"); // 259
    // 250 + 1 + 9 = 260 characters, so the path is refused rather than shortened. One character
    // fewer is accepted.
    EXPECT_EQ(ExtractionOutputPath(folder, L"12345.msi"), L"");                   // 260
}

} // namespace
} // namespace extract
