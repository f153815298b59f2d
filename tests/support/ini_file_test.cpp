#include "support/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/config_files.h"
#include "tests/support/config_test_files.h"

namespace {

using support::ZEDEIniFile;

// Lookups --------------------------------------------------------------------------

struct LookupCase {
    const char* name;
    const char* content;
    const wchar_t* address;
    bool present;
    const wchar_t* value;
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsTheValueAtTheAddress) {
    const auto& c = GetParam();
    const auto file = ZEDEIniFile::FromBytes(c.content);
    EXPECT_EQ(file.HasKey(c.address), c.present);
    EXPECT_EQ(file.GetValue(c.address), c.value);
}

const LookupCase kLookups[] = {
    {"LeadingBlankStaysInValue", "[Listen]\nport = 8080\n", L"Listen::port", true, L" 8080"},
    {"SectionAndKeyIgnoreAsciiCase", "[Listen]\nport = 8080\n", L"listen::PORT", true, L" 8080"},
    {"CrLfLineEnds", "[ListenSSL]\r\nport=8443\r\nactive=1\r\n", L"ListenSSL::active", true, L"1"},
    {"EntryBeforeFirstHeaderIsNameless", "a=1\n[S]\nb=2\n", L"a", true, L"1"},
    {"EntryAfterHeader", "a=1\n[S]\nb=2\n", L"S::b", true, L"2"},
    {"NamelessKeyIsNotInNamedSection", "a=1\n[S]\nb=2\n", L"S::a", false, L""},
    {"ContinuationLine", "[S]\nk=1\n\tcontinued\n", L"S::k", true, L"1\r\n\tcontinued"},
    {"TwoContinuationLines", "[S]\nk=1\n two \nthree\n", L"S::k", true, L"1\r\n\ttwo\r\n\tthree"},
    {"ContinuationCrossesHeaderIntoNewSection", "[A]\nk=1\n[B]\nmore\n", L"B::k", true,
     L"1\r\n\tmore"},
    {"ContinuationLeavesOldSection", "[A]\nk=1\n[B]\nmore\n", L"A::k", true, L"1"},
    {"RepeatedSectionFeedsFirst", "[S]\nk=1\n[S]\nk=2\n", L"S::k", true, L"2"},
    {"RepeatedSectionOtherCase", "[Listen]\na=1\n[LISTEN]\nb=2\n", L"listen::b", true, L"2"},
    {"EmptyValueRemovesKey", "[S]\nk=1\nk=\n", L"S::k", false, L""},
    {"EmptyValueWithBlanksRemovesKey", "[S]\nk=1\nk = \t\n", L"S::k", false, L""},
    {"CommentOnlyAtLineStart", "[Listen]\nport=8080 ; main\n", L"Listen::port", true,
     L"8080 ; main"},
    {"SemicolonComment", "[S]\n  ;k=1\n", L"S::k", false, L""},
    {"SlashComment", "[S]\n//k=1\n", L"S::k", false, L""},
    {"SingleSlashIsNoComment", "[S]\n/k=1\n", L"S::/k", true, L"1"},
    {"ValueMayStartWithSlashes", "[S]\nk=//1\n", L"S::k", true, L"//1"},
    {"BracketsStrippedFromBothEnds", "[[A]]\nk=1\n", L"A::k", true, L"1"},
    {"OpenBracketOnly", "[A\nk=1\n", L"A::k", true, L"1"},
    {"InnerBracketsStay", "[a]b]\nk=1\n", L"a]b::k", true, L"1"},
    {"BlanksInsideHeaderStay", "[ A ]\nk=1\n", L" A ::k", true, L"1"},
    {"KeyTrimmedValueKeepsInnerBlanks", "\t key \t=\tv x \n", L"key", true, L"\tv x"},
    {"ValueSplitAtFirstEquals", "k=a=b\n", L"k", true, L"a=b"},
    {"AddressSplitsAtFirstSeparator", "[S]\na::b=1\n", L"S::a::b", true, L"1"},
    {"LoneCarriageReturnStaysInLine", "k=a\rb\n", L"k", true, L"a\rb"},
    {"LastLineWithoutLineEnd", "[S]\nk=1", L"S::k", true, L"1"},
    {"BytesBecomeCharacters", "[S]\nk=\xe4\xc3\xa4\n", L"S::k", true, L"\x00e4\x00c3\x00a4"},
    // A byte-order mark hides the first header: that line continues the
    // (empty) previous entry and what follows lands in the nameless section.
    {"ByteOrderMarkLosesFirstHeader", "\xef\xbb\xbf[Listen]\nport=8080\n", L"Listen::port", false,
     L""},
    {"ByteOrderMarkEntriesGoNameless", "\xef\xbb\xbf[Listen]\nport=8080\n", L"port", true, L"8080"},
};

INSTANTIATE_TEST_SUITE_P(Rules, IniLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, NulByteKeepsTheRestOfTheLine) {
    const auto file = ZEDEIniFile::FromBytes(std::string_view("k=a\0b\n", 6));
    EXPECT_EQ(file.GetValue(L"k"), std::wstring(L"a\0b", 3));
}

// Structure ------------------------------------------------------------------------

struct StructureCase {
    const char* name;
    const char* content;
    bool loaded;
    std::vector<std::wstring> sectionNames;
};

class IniStructure : public ::testing::TestWithParam<StructureCase> {};

TEST_P(IniStructure, BuildsTheSections) {
    const auto& c = GetParam();
    const auto file = ZEDEIniFile::FromBytes(c.content);
    EXPECT_EQ(file.IsLoaded(), c.loaded);
    EXPECT_FALSE(file.IsModified());
    EXPECT_FALSE(file.HasParseErrors());
    std::vector<std::wstring> names;
    for (const auto& section : file.Sections()) {
        names.push_back(section.name);
    }
    EXPECT_EQ(names, c.sectionNames);
}

const StructureCase kStructures[] = {
    {"Empty", "", false, {}},
    {"HeaderAndCommentsOnly", "; settings\n[Listen]\n// none yet\n\n", false, {}},
    {"RemovedKeyLeavesItsSection", "[S]\nk=1\nk=\n", true, {L"S"}},
    {"EmptyValueCreatesNothing", "[S]\nk=\n", false, {}},
    {"EmptyKeyCreatesOnlyTheSection", "[S]\n=v\n", true, {L"S"}},
    {"NamelessSectionFirst", "a=1\n[S]\nb=2\n", true, {L"", L"S"}},
    {"NamelessSectionMovesToFront", "[S]\nb=2\n[]\na=1\n", true, {L"", L"S"}},
    {"SectionsInFirstAppearanceOrder", "[B]\nk=1\n[A]\nk=1\n[b]\nj=2\n", true, {L"B", L"A"}},
    {"ByteOrderMarkMakesNamelessSection", "\xef\xbb\xbf[Listen]\n", true, {L""}},
};

INSTANTIATE_TEST_SUITE_P(Rules, IniStructure, ::testing::ValuesIn(kStructures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, RepeatedKeyKeepsFirstPositionAndTakesLastValue) {
    const auto file = ZEDEIniFile::FromBytes("[S]\na=1\nb=2\nA=3\n");
    ASSERT_EQ(file.Sections().size(), 1u);
    const auto& entries = file.Sections()[0].entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, L"a");
    EXPECT_EQ(entries[0].value, L"3");
    EXPECT_EQ(entries[1].key, L"b");
}

// A value continued over `lines` lines, with the entry after it.
std::string ContinuedValue(int lines) {
    std::string content = "[S]\nk=0\n";
    for (int i = 0; i < lines; ++i) {
        content += "x\n";
    }
    content += "next=1\n";
    return content;
}

// The time the loads are measured in: the process's CPU time where the C
// library counts it (POSIX), so that waiting for a busy machine's processor
// does not count; elsewhere (the Windows C library's clock() counts wall
// time) the steady clock.
std::chrono::steady_clock::duration Now() {
#ifdef _WIN32
    return std::chrono::steady_clock::now().time_since_epoch();
#else
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(std::clock()) / CLOCKS_PER_SEC));
#endif
}

// How long one load of `content` takes; checks what it loaded.
std::chrono::steady_clock::duration TimedLoad(const std::string& content, int lines) {
    const auto start = Now();
    const auto file = ZEDEIniFile::FromBytes(content);
    const auto elapsed = Now() - start;
    EXPECT_EQ(file.GetValue(L"S::k").size(), 1u + static_cast<std::size_t>(lines) * 4u);
    EXPECT_EQ(file.GetValue(L"S::next"), L"1");
    return elapsed;
}

TEST(IniFile, LongContinuedValueLoadsInLinearTime) {
    // Copying the growing value for every continuation line would make the
    // load quadratic: four times the lines, sixteen times the time. The
    // reader builds the value once, so four times the lines stays well below
    // eight times the time. A ratio holds under sanitizers and on a slow
    // machine, where a fixed limit does not. The two sizes take turns and
    // each keeps its shortest load, so that a busy moment of the machine
    // slows neither alone. Below some 50000 lines the allocator's warm-up
    // distorts the ratio (seen under Wine), so the smaller size is large.
    // A quadratic reader needs tens of seconds for one round: the rounds
    // stop after 10 s, so that it fails by its ratio, not by a timeout.
    constexpr int kSmall = 50000;
    constexpr int kLarge = 4 * kSmall;
    const std::string smallContent = ContinuedValue(kSmall);
    const std::string largeContent = ContinuedValue(kLarge);
    auto small = std::chrono::steady_clock::duration::max();
    auto large = std::chrono::steady_clock::duration::max();
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int round = 0; round < 5 && (round == 0 || std::chrono::steady_clock::now() < stop);
         ++round) {
        small = std::min(small, TimedLoad(smallContent, kSmall));
        large = std::min(large, TimedLoad(largeContent, kLarge));
    }
    const auto floor = std::chrono::microseconds(200); // below that, timer noise
    EXPECT_LT(large, 8 * std::max<std::chrono::steady_clock::duration>(small, floor))
        << kSmall
        << " lines: " << std::chrono::duration_cast<std::chrono::microseconds>(small).count()
        << " us, " << kLarge
        << " lines: " << std::chrono::duration_cast<std::chrono::microseconds>(large).count()
        << " us";
}

// In-memory update -------------------------------------------------------------------

TEST(IniFileSetValue, ReportsWhetherTheContentChanged) {
    auto file = ZEDEIniFile::FromBytes("[S]\nk=1\n");
    EXPECT_FALSE(file.SetValue(L"s", L"K", L"1")) << "same value";
    EXPECT_FALSE(file.IsModified());
    EXPECT_FALSE(file.SetValue(L"S", L"new", L"")) << "empty value creates nothing";
    EXPECT_FALSE(file.IsModified());

    EXPECT_TRUE(file.SetValue(L"S::k", L"2"));
    EXPECT_TRUE(file.IsModified());
    EXPECT_EQ(file.GetValue(L"S::k"), L"2");

    EXPECT_TRUE(file.SetValue(L"S", L"k", L""));
    EXPECT_FALSE(file.HasKey(L"S", L"k"));

    EXPECT_TRUE(file.SetValue(L"top", L"v")) << "no '::': the nameless section";
    ASSERT_EQ(file.Sections().size(), 2u);
    EXPECT_EQ(file.Sections()[0].name, L"");
    EXPECT_EQ(file.GetValue(L"", L"top"), L"v");
}

// Files on disk ------------------------------------------------------------------------

class IniFileOnDisk : public config_test::ScratchFolder {};

TEST_F(IniFileOnDisk, LoadsByPath) {
    const auto path = Write(L"server.cfg", "[Listen]\r\nport=8088\r\n[SSL]\r\n"
                                           "private_key=C:\\path_to\\PrivateKey\r\n");
    const ZEDEIniFile file(path);
    EXPECT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetValue(L"Listen::port"), L"8088");
    EXPECT_EQ(file.GetValue(L"SSL::private_key"), L"C:\\path_to\\PrivateKey");
    EXPECT_EQ(file.Path().OriginalText(), path);
}

TEST_F(IniFileOnDisk, MissingFileOrFolderGivesEmptyObject) {
    for (const auto& path : {PathOf(L"absent.cfg"), folder_.wstring()}) {
        const ZEDEIniFile file(path);
        EXPECT_FALSE(file.IsLoaded());
        EXPECT_FALSE(file.HasKey(L"Listen::port"));
        EXPECT_EQ(file.GetValue(L"Listen::port"), L"");
    }
}

TEST_F(IniFileOnDisk, UnmodifiedFileIsNotRewritten) {
    const std::string content = "; kept\n[Listen]\nport = 8080\n";
    const auto path = Write(L"server.cfg", content);
    {
        const ZEDEIniFile file(path);
        EXPECT_TRUE(file.IsLoaded());
    }
    EXPECT_EQ(Read(L"server.cfg"), content);
}

TEST_F(IniFileOnDisk, ModifiedFileIsWrittenBackAndReadsTheSame) {
    const auto path = Write(L"server.cfg", "a=1\n[Listen]\nport=8080\nnote=x\n\ty\n");
    {
        ZEDEIniFile file(path);
        EXPECT_TRUE(file.SetValue(L"Listen::port", L"9090"));
        EXPECT_TRUE(file.Save());
        EXPECT_FALSE(file.IsModified());
    }
    EXPECT_EQ(Read(L"server.cfg"), "a=1\r\n[Listen]\r\nport=9090\r\nnote=x\r\n\ty\r\n");
    const ZEDEIniFile reread(path);
    EXPECT_EQ(reread.GetValue(L"Listen::port"), L"9090");
    EXPECT_EQ(reread.GetValue(L"Listen::note"), L"x\r\n\ty");
}

// A file object owns its pending changes: they are written once, by whoever
// holds them last, and an object that is overwritten by another one saves
// its own changes first.
static_assert(!std::is_copy_constructible_v<ZEDEIniFile> &&
              !std::is_copy_assignable_v<ZEDEIniFile>);

TEST_F(IniFileOnDisk, MovedChangesAreSavedOnceByTheirLastOwner) {
    const std::string original = "[Listen]\r\nport=8080\r\n";
    const auto firstPath = Write(L"first.cfg", original);
    const auto secondPath = Write(L"second.cfg", original);
    {
        ZEDEIniFile first(firstPath);
        EXPECT_TRUE(first.SetValue(L"Listen::port", L"9090"));
        ZEDEIniFile moved(std::move(first));
        EXPECT_FALSE(first.IsModified()); // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(moved.IsModified());

        ZEDEIniFile second(secondPath);
        EXPECT_TRUE(second.SetValue(L"Listen::port", L"7070"));
        second = std::move(moved);
        EXPECT_EQ(Read(L"second.cfg"), "[Listen]\r\nport=7070\r\n");
        EXPECT_EQ(Read(L"first.cfg"), original);
        EXPECT_EQ(second.Path().OriginalText(), firstPath);
    }
    EXPECT_EQ(Read(L"first.cfg"), "[Listen]\r\nport=9090\r\n");
    EXPECT_EQ(Read(L"second.cfg"), "[Listen]\r\nport=7070\r\n");
}

TEST_F(IniFileOnDisk, DiskSourceOpensTheReaderOfTheFormat) {
    Write(L"server.cfg", "[Listen]\nport=8088\n");
    Write(L"server_config.xml", "<http.socket-port>8087</http.socket-port>\n");
    support::DiskConfigFileSource source;
    const auto ini = source.Open(PathOf(L"server.cfg"), support::ConfigFileFormat::Ini);
    const auto xml = source.Open(PathOf(L"server_config.xml"), support::ConfigFileFormat::Xml);
    EXPECT_EQ(ini->GetValue(L"Listen::port"), L"8088");
    EXPECT_EQ(xml->GetValue(L"http.socket-port"), L"8087");
    const auto missing = source.Open(PathOf(L"absent.xml"), support::ConfigFileFormat::Xml);
    EXPECT_TRUE(missing->IsLoaded());
    EXPECT_FALSE(missing->HasKey(L"http.socket-port"));
}

} // namespace
