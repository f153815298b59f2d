/*
 * Tests the line-by-line reader of an XML configuration file. ParseXmlConfigLine turns one raw
 * line into a record with element, comment and parse-error flags plus section, key and value; a
 * dotted element name splits at its first dot into section and key. ICBSXMLIniFile holds one such
 * record per line, built from bytes or from a file path. It answers lookups by a "section.key"
 * address or by section and key, skipping commented-out elements, and rewrites values inside their
 * lines. Pending changes are written back with CR LF line ends when the object goes out of scope,
 * and they move with the object.
 */
#include "support/xml_ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "tests/support/config_test_files.h"

namespace {

using support::ICBSXMLIniFile;
using support::ParseXmlConfigLine;

// Line parser --------------------------------------------------------------------

struct LineCase {
    // The name becomes the instance name through the lambda given to INSTANTIATE_TEST_SUITE_P, so
    // each name must be a unique identifier.
    const char* name;
    const wchar_t* raw;
    bool element;
    bool comment;
    bool parseError;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
};

class XmlLine : public ::testing::TestWithParam<LineCase> {};

// Whatever its kind, a parsed line keeps its raw text and starts unmodified.
TEST_P(XmlLine, SetsFlagsAndNames) {
    const auto& c = GetParam();
    const auto line = ParseXmlConfigLine(c.raw);
    EXPECT_EQ(line.raw, c.raw);
    EXPECT_EQ(line.element, c.element);
    EXPECT_EQ(line.comment, c.comment);
    EXPECT_EQ(line.parseError, c.parseError);
    EXPECT_FALSE(line.modified);
    EXPECT_EQ(line.section, c.section);
    EXPECT_EQ(line.key, c.key);
    EXPECT_EQ(line.value, c.value);
}

// Element is set only for a complete <name>value</name> on one line or for <name/>. An opening tag
// alone still fills section and key. A comment around exactly one element keeps element set, but
// text beside that element inside the comment clears it. Text after a closing tag or comment
// closer sets parseError and keeps the element. In <name/> the whole name becomes the key, with no
// split at the dot.
const LineCase kLines[] = {
    // name, raw, element, comment, parseError, section, key, value
    {"IndentedElement", L"    <http.socket-port>8080</http.socket-port>", true, false, false,
     L"http", L"socket-port", L"8080"},
    {"NameWithoutDot", L"<port>1</port>", true, false, false, L"", L"port", L"1"},
    {"SplitAtFirstDot", L"<a.b.c>1</a.b.c>", true, false, false, L"a", L"b.c", L"1"},
    {"ValueUnchanged", L"<https.certificate> C:\\a&amp;b </https.certificate>", true, false, false,
     L"https", L"certificate", L" C:\\a&amp;b "},
    {"EmptyContent", L"<http.enable></http.enable>", true, false, false, L"http", L"enable", L""},
    {"AttributesSkipped", L"<https.enable mode=\"x\">1</https.enable>", true, false, false,
     L"https", L"enable", L"1"},
    {"TabEndsName", L"<http.port\t>80</http.port>", true, false, false, L"http", L"port", L"80"},
    {"NoBreakSpaceIsWhiteSpace", L"\x00a0<a\x00a0x=\"1\">v</a>", true, false, false, L"", L"a",
     L"v"},
    {"ElementInComment", L"<!-- <http.socket-port>8080</http.socket-port> -->", true, true, false,
     L"http", L"socket-port", L"8080"},
    {"ElementInCommentNoBlanks", L"<!--<a>1</a>-->", true, true, false, L"", L"a", L"1"},
    {"PlainComment", L"  <!-- plain comment -->", false, true, false, L"", L"", L""},
    {"UnclosedComment", L"<!-- starts here", false, true, true, L"", L"", L""},
    {"CommentOpenerOnly", L"<!--", false, true, true, L"", L"", L""},
    {"TextAfterElementInComment", L"<!-- <a>1</a> x -->", false, true, false, L"", L"a", L"1"},
    {"TextAfterCommentCloser", L"<!-- <a>1</a> --> x", true, true, true, L"", L"a", L"1"},
    {"ElementWithoutCommentCloser", L"<!-- <a>1</a>", false, true, true, L"", L"a", L"1"},
    {"EmptyElement", L"<foo/>", true, false, false, L"", L"foo", L""},
    {"EmptyElementKeepsWholeName", L"<https.enable/>", true, false, false, L"", L"https.enable",
     L""},
    {"SlashNotFollowedByClose", L"<a/ >", false, false, true, L"", L"", L""},
    {"BlankBeforeEmptyElementClose", L"<foo />", false, false, false, L"", L"foo", L""},
    {"TextAfterClosingTag", L"<http.x>1</http.x> trailing", true, false, true, L"http", L"x", L"1"},
    {"BlanksAfterClosingTag", L"<http.x>1</http.x> \t", true, false, false, L"http", L"x", L"1"},
    {"SpansLines", L"    <https.private-key>", false, false, false, L"https", L"private-key", L""},
    {"OtherClosingTag", L"<a>1</b>", false, false, false, L"", L"a", L""},
    {"TagNotClosed", L"<b attr", false, false, true, L"", L"b", L""},
    {"NameToEndOfLine", L"<c", false, false, true, L"", L"", L""},
    {"PlainText", L"text", false, false, true, L"", L"", L""},
    // The name ends at the "/" right after "<", which no ">" follows.
    {"ClosingTagLine", L"</https.private-key>", false, false, true, L"", L"", L""},
    {"ByteOrderMark", L"\x00ef\x00bb\x00bf<?xml version=\"1.0\"?>", false, false, true, L"", L"",
     L""},
    {"Declaration", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false, false, false, L"", L"",
     L""},
    {"RootStartTag", L"  <config xmlns=\"urn:x\">", false, false, false, L"", L"", L""},
    {"RootEndTag", L"</config>", false, false, false, L"", L"", L""},
    // Only the first characters of the root tags are compared.
    {"RootPrefixHidesElement", L"<config.port>1</config.port>", false, false, false, L"", L"", L""},
    {"Blank", L" \t ", false, false, false, L"", L"", L""},
    {"Empty", L"", false, false, false, L"", L"", L""},
};

INSTANTIATE_TEST_SUITE_P(Rules, XmlLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// Lookups over a file ------------------------------------------------------------

const char kServerConfig[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<config xmlns=\"urn:server-config\">\r\n"
                             "    <http.socket-port>8087</http.socket-port>\r\n"
                             "    <!-- <https.socket-port>9443</https.socket-port> -->\r\n"
                             "    <https.socket-port>463</https.socket-port>\r\n"
                             "    <http.enable>1</http.enable>\r\n"
                             "    <http.enable>0</http.enable>\r\n"
                             "    <!-- <https.certificate>C:\\old</https.certificate> -->\r\n"
                             "    <https.private-key>\r\n"
                             "        C:\\key\r\n"
                             "    </https.private-key>\r\n"
                             "    <foo/>\r\n"
                             "    <https.enable/>\r\n"
                             "</config>\r\n";

struct LookupCase {
    const wchar_t* address;
    bool present;
    const wchar_t* value;
};

class XmlLookup : public ::testing::TestWithParam<LookupCase> {};

// Every case reads the same sample. Lookups ignore case, take the first live occurrence and skip
// elements found only inside comments. <https.enable/> is stored with an empty section, so its
// dotted address misses it.
TEST_P(XmlLookup, FindsElementsOutsideComments) {
    const auto& c = GetParam();
    const auto file = ICBSXMLIniFile::FromBytes(kServerConfig);
    EXPECT_EQ(file.HasKey(c.address), c.present) << c.address;
    EXPECT_EQ(file.GetValue(c.address), c.value) << c.address;
}

const LookupCase kLookups[] = {
    {L"http.socket-port", true, L"8087"},
    {L"HTTP.Socket-Port", true, L"8087"},
    {L"https.socket-port", true, L"463"}, // not the commented-out one
    {L"http.enable", true, L"1"},         // first of two
    {L"https.certificate", false, L""},   // only in a comment
    {L"https.private-key", false, L""},   // content on other lines
    {L"foo", true, L""},                  // empty element, nameless section
    {L"https.enable", false, L""},        // "<https.enable/>" has no section
    {L"socket-port", false, L""},         // no "." means the empty section
    {L"http.socket-port.x", false, L""},
};

INSTANTIATE_TEST_SUITE_P(Addresses, XmlLookup, ::testing::ValuesIn(kLookups));

// Section and key are matched without regard to case. The empty section reaches the empty element
// whose whole name is https.enable.
TEST(XmlFile, SectionAndKeyForm) {
    const auto file = ICBSXMLIniFile::FromBytes(kServerConfig);
    EXPECT_TRUE(file.HasKey(L"Http", L"SOCKET-port"));
    EXPECT_EQ(file.GetValue(L"", L"https.enable"), L"");
    EXPECT_TRUE(file.HasKey(L"", L"https.enable"));
    // The lines inside the element that spans lines are plain text.
    EXPECT_TRUE(file.HasParseErrors());
    // Reading alone never marks the file modified.
    EXPECT_FALSE(file.IsModified());
}

// Lines split at LF, with an optional CR removed before it. A blank line still gets a record, and
// the last line needs no line break. The trailing " x" sets a parse error, but the value stays
// readable.
TEST(XmlFile, OneRecordPerLineWithRawText) {
    const auto file = ICBSXMLIniFile::FromBytes("<a>1</a>\r\n\n<b>2</b> x");
    ASSERT_EQ(file.Lines().size(), 3u);
    EXPECT_EQ(file.Lines()[0].raw, L"<a>1</a>");
    EXPECT_EQ(file.Lines()[1].raw, L"");
    EXPECT_TRUE(file.HasParseErrors());
    EXPECT_EQ(file.GetValue(L"b"), L"2") << "an element with text after it is still found";
}

// The byte-order mark is read as three separate characters, so only the declaration line fails to
// parse.
TEST(XmlFile, ByteOrderMarkSpoilsOnlyTheFirstLine) {
    const auto file = ICBSXMLIniFile::FromBytes(
        "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<http.enable>1</http.enable>\n");
    ASSERT_EQ(file.Lines().size(), 2u);
    EXPECT_TRUE(file.Lines()[0].parseError);
    EXPECT_EQ(file.GetValue(L"http.enable"), L"1");
}

// Bytes map one to one onto characters with no UTF-8 decoding, so the two bytes of one UTF-8
// character come back as U+00C3 and U+00A9.
TEST(XmlFile, BytesBecomeCharacters) {
    const auto file =
        ICBSXMLIniFile::FromBytes("<https.certificate>C:\\\xc3\xa9</https.certificate>");
    EXPECT_EQ(file.GetValue(L"https.certificate"), L"C:\\\x00c3\x00a9");
}

// SetValue returns true only when it changes a line. An equal value, an empty element with no
// content and a key found only in a comment all give false and leave the file unmodified. The new
// value goes inside the raw line, keeping its indentation and tags.
TEST(XmlFile, SetValueReplacesContentInItsLine) {
    auto file = ICBSXMLIniFile::FromBytes(kServerConfig);
    EXPECT_FALSE(file.SetValue(L"http.socket-port", L"8087")) << "same value";
    EXPECT_FALSE(file.SetValue(L"foo", L"x")) << "an empty element has no content to replace";
    EXPECT_FALSE(file.SetValue(L"https.certificate", L"x")) << "only in a comment";
    EXPECT_FALSE(file.IsModified());
    EXPECT_TRUE(file.SetValue(L"http.socket-port", L"9000"));
    EXPECT_TRUE(file.IsModified());
    EXPECT_EQ(file.Lines()[2].raw, L"    <http.socket-port>9000</http.socket-port>");
    EXPECT_EQ(file.GetValue(L"http.socket-port"), L"9000");
}

// Files on disk -------------------------------------------------------------------

class XmlFileOnDisk : public config_test::ScratchFolder {};

// An absent file, an empty file and a folder each load as a three-line default document: the
// declaration, a root start tag with namespace attributes, and the root end tag. None of these
// lines is an element, a comment, an error or a change.
TEST_F(XmlFileOnDisk, MissingOrEmptyFileGivesDefaultLines) {
    Write(L"empty.xml", "");
    for (const auto& path : {PathOf(L"absent.xml"), PathOf(L"empty.xml"), folder_.wstring()}) {
        const ICBSXMLIniFile file(path);
        EXPECT_TRUE(file.IsLoaded());
        EXPECT_FALSE(file.HasKey(L"http.socket-port"));
        EXPECT_EQ(file.GetValue(L"http.socket-port"), L"");
        EXPECT_FALSE(file.HasParseErrors());
        ASSERT_EQ(file.Lines().size(), 3u);
        EXPECT_EQ(file.Lines()[0].raw, L"<?xml version=\"1.0\" encoding=\"utf - 8\"?>");
        const auto& root = file.Lines()[1].raw;
        EXPECT_EQ(root.rfind(L"<config xmlns=\"", 0), 0u);
        EXPECT_NE(root.find(L" xsi:schemaLocation=\""), std::wstring::npos);
        EXPECT_NE(root.find(L" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""),
                  std::wstring::npos);
        EXPECT_NE(root.find(L" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"),
                  std::wstring::npos);
        EXPECT_EQ(file.Lines()[2].raw, L"</config>");
        for (const auto& line : file.Lines()) {
            EXPECT_FALSE(line.element || line.comment || line.parseError || line.modified);
        }
    }
}

// Any content suppresses the defaults; a single "\n" gives one empty line.
TEST_F(XmlFileOnDisk, FileOfOneEmptyLineHasNoDefaults) {
    const ICBSXMLIniFile file(Write(L"blank.xml", "\n"));
    ASSERT_EQ(file.Lines().size(), 1u);
    EXPECT_EQ(file.Lines()[0].raw, L"");
}

// Unmodified, the file stays byte for byte as it was, LF endings included. Once changed, it is
// rewritten when the object goes out of scope, with each line ending in CR LF.
TEST_F(XmlFileOnDisk, ReadsAndWritesBackOnlyWhenModified) {
    const std::string content =
        "<config>\n  <http.socket-port>8087</http.socket-port>\n</config>\n";
    const auto path = Write(L"server_config.xml", content);
    {
        const ICBSXMLIniFile file(path);
        EXPECT_EQ(file.GetValue(L"http.socket-port"), L"8087");
    }
    EXPECT_EQ(Read(L"server_config.xml"), content);
    {
        ICBSXMLIniFile file(path);
        EXPECT_TRUE(file.SetValue(L"http.socket-port", L"80"));
    }
    EXPECT_EQ(Read(L"server_config.xml"),
              "<config>\r\n  <http.socket-port>80</http.socket-port>\r\n</config>\r\n");
}

// A file object owns its pending changes: they are written once, by whoever
// holds them last, and an object that is overwritten by another one saves
// its own changes first.
static_assert(!std::is_copy_constructible_v<ICBSXMLIniFile> &&
              !std::is_copy_assignable_v<ICBSXMLIniFile>);

// The move carries the pending change and leaves the source unmodified. The assignment first saves
// second's own value 81 to second.xml. Second then takes over first's path and change, which reach
// first.xml only when second goes out of scope.
TEST_F(XmlFileOnDisk, MovedChangesAreSavedOnceByTheirLastOwner) {
    const std::string original = "<config>\r\n<http.socket-port>8087</http.socket-port>\r\n";
    const auto firstPath = Write(L"first.xml", original);
    const auto secondPath = Write(L"second.xml", original);
    {
        ICBSXMLIniFile first(firstPath);
        EXPECT_TRUE(first.SetValue(L"http.socket-port", L"80"));
        ICBSXMLIniFile moved(std::move(first));
        EXPECT_FALSE(first.IsModified()); // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(moved.IsModified());

        ICBSXMLIniFile second(secondPath);
        EXPECT_TRUE(second.SetValue(L"http.socket-port", L"81"));
        second = std::move(moved);
        EXPECT_EQ(Read(L"second.xml"), "<config>\r\n<http.socket-port>81</http.socket-port>\r\n");
        EXPECT_EQ(Read(L"first.xml"), original);
        // After the assignment, the object reports the path it took over.
        EXPECT_EQ(second.Path().OriginalText(), firstPath);
    }
    EXPECT_EQ(Read(L"first.xml"), "<config>\r\n<http.socket-port>80</http.socket-port>\r\n");
    EXPECT_EQ(Read(L"second.xml"), "<config>\r\n<http.socket-port>81</http.socket-port>\r\n");
}

} // namespace
