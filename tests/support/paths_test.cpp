// Folder and file path parsing and composition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/paths.h"

namespace {

using support::FilePath;
using support::FolderPath;
using Components = std::vector<std::wstring>;

// One parsing expectation: the input text, what Assign must return, and the root, absoluteness,
// components and normalized text it must leave behind.
struct FolderCase {
    const wchar_t* text;
    // A false result still parses: the table expects Assign to fail for "C:" and "C:rel" and for
    // ".." steps that climb past the start, yet fills in every other field.
    bool valid;
    // The drive letter with its colon, or two backslashes and the server name; for a share, the
    // share name is the first component, not part of the root.
    const wchar_t* root;
    bool absolute;
    // ".." steps are resolved: each cancels the component before it and survives only where there
    // is nothing to cancel, as in "..\\x" or "C:\\..".
    Components components;
    // Normalized form: forward slashes become backslashes, repeated separators collapse, and a
    // trailing separator is kept only when nothing follows the root, as in "C:\\" and "\\\\srv\\".
    const wchar_t* asText;
};

TEST(FolderPathTest, ParsesRootsComponentsAndParentSteps) {
    const FolderCase cases[] = {
        {L"C:\\a\\..\\b", true, L"C:", true, {L"b"}, L"C:\\b"},
        {L"a\\..\\..\\b", false, L"", false, {L"b"}, L"b"},
        {L"\\\\srv\\share\\dir",
         true,
         L"\\\\srv",
         true,
         {L"share", L"dir"},
         L"\\\\srv\\share\\dir"},
        {L"//srv/share", true, L"\\\\srv", true, {L"share"}, L"\\\\srv\\share"},
        {L"\\\\srv", true, L"\\\\srv", true, {}, L"\\\\srv\\"},
        {L"C:\\", true, L"C:", true, {}, L"C:\\"},
        {L"c:/x//y/", true, L"c:", true, {L"x", L"y"}, L"c:\\x\\y"},
        {L"C:", false, L"C:", false, {}, L"C:"},
        {L"C:rel", false, L"C:", false, {L"rel"}, L"C:rel"},
        {L"\\a\\b", true, L"", true, {L"a", L"b"}, L"\\a\\b"},
        {L"a/b\\c", true, L"", false, {L"a", L"b", L"c"}, L"a\\b\\c"},
        {L"..\\x", true, L"", false, {L"..", L"x"}, L"..\\x"},
        {L"..\\..\\x", true, L"", false, {L"..", L"..", L"x"}, L"..\\..\\x"},
        {L"..\\a\\..\\x", true, L"", false, {L"..", L"x"}, L"..\\x"},
        {L"C:\\a\\b\\..\\..", true, L"C:", true, {}, L"C:\\"},
        {L"C:\\..", true, L"C:", true, {L".."}, L"C:\\.."},
        {L"", true, L"", false, {}, L""},
    };
    // Each row gets a fresh FolderPath, so no state carries over between cases; every failure
    // message shows the quoted input.
    for (const auto& c : cases) {
        FolderPath path;
        EXPECT_EQ(path.Assign(c.text), c.valid) << testing::PrintToString(c.text);
        EXPECT_EQ(path.Root(), c.root) << testing::PrintToString(c.text);
        EXPECT_EQ(path.IsAbsolute(), c.absolute) << testing::PrintToString(c.text);
        EXPECT_EQ(path.Components(), c.components) << testing::PrintToString(c.text);
        EXPECT_EQ(path.Text(), c.asText) << testing::PrintToString(c.text);
        // OriginalText must return the input exactly as given, whatever the normalization or
        // validity.
        EXPECT_EQ(path.OriginalText(), c.text);
    }
}

TEST(FolderPathTest, ReassigningForgetsThePreviousPath) {
    // A share path comes first, so a stale root or absolute flag would show after the relative
    // text is assigned.
    FolderPath path(L"\\\\srv\\share\\a");
    EXPECT_TRUE(path.Assign(L"rel"));
    EXPECT_EQ(path.Root(), L"");
    EXPECT_FALSE(path.IsAbsolute());
    EXPECT_EQ(path.Components(), Components{L"rel"});
}

// Text(true) appends a backslash unless the text already ends in one or is empty.
TEST(FolderPathTest, TrailingSeparatorOnlyWhenMissingAndNotEmpty) {
    EXPECT_EQ(FolderPath(L"C:\\a").Text(true), L"C:\\a\\");
    EXPECT_EQ(FolderPath(L"C:\\").Text(true), L"C:\\");
    EXPECT_EQ(FolderPath(L"").Text(true), L"");
    EXPECT_EQ(FolderPath(L"a").Text(true), L"a\\");
}

TEST(FolderPathTest, ParentDropsTheLastComponentOnly) {
    EXPECT_EQ(FolderPath(L"C:\\a\\b").Parent().Text(), L"C:\\a");
    EXPECT_EQ(FolderPath(L"C:\\a").Parent().Text(), L"C:\\");
    // The parent of a root-only path is that root itself.
    EXPECT_EQ(FolderPath(L"C:\\").Parent().Text(), L"C:\\");
    // The share is a component, so the parent of "\\\\srv\\share" is the server root "\\\\srv\\".
    EXPECT_EQ(FolderPath(L"\\\\srv\\share").Parent().Text(), L"\\\\srv\\");
}

// One Append expectation: base folder, appended text, return value and the text afterwards.
// Wherever the result is false the expected text equals the base, so a failed Append must leave
// the path untouched.
struct AppendCase {
    const wchar_t* base;
    const wchar_t* appended;
    bool result;
    const wchar_t* expected;
};

TEST(FolderPathTest, AppendAcceptsOnlyRelativePathsOnTheSameRoot) {
    const AppendCase cases[] = {
        {L"C:\\a", L"b\\c", true, L"C:\\a\\b\\c"},
        {L"C:\\a", L"b/c/", true, L"C:\\a\\b\\c"},
        {L"C:\\a", L"", true, L"C:\\a"},
        {L"C:\\a", L"\\b", false, L"C:\\a"},
        {L"C:\\a", L"D:\\b", false, L"C:\\a"},
        {L"C:\\a", L"D:b", false, L"C:\\a"},
        {L"C:\\a", L"c:b", true, L"C:\\a\\b"},
        {L"C:\\a", L"\\\\srv\\share", false, L"C:\\a"},
        {L"\\\\srv\\share", L"x", true, L"\\\\srv\\share\\x"},
        {L"rel", L"x", true, L"rel\\x"},
        // ".." climbs out of the folder instead of staying in the text.
        {L"C:\\a\\b", L"..\\c", true, L"C:\\a\\c"},
        {L"C:\\a", L"..\\..\\c", false, L"C:\\a"},
        {L"", L"..\\c", true, L"..\\c"},
        {L"..", L"..\\c", true, L"..\\..\\c"},
        // An appended text that is itself invalid changes nothing.
        {L"C:\\a", L"x\\..\\..\\y", false, L"C:\\a"},
    };
    // Append succeeds only for relative text on the same drive, with drive letters compared
    // regardless of case ("c:b" onto "C:\\a"). Rooted, other-drive and share texts are refused, as
    // is climbing above the root, while a relative base keeps leading ".." steps.
    for (const auto& c : cases) {
        FolderPath path(c.base);
        EXPECT_EQ(path.Append(c.appended), c.result)
            << testing::PrintToString(c.base) << " + " << testing::PrintToString(c.appended);
        EXPECT_EQ(path.Text(), c.expected)
            << testing::PrintToString(c.base) << " + " << testing::PrintToString(c.appended);
    }
}

// One split expectation: the folder is everything before the last separator and the file name
// everything after it. The base name and extension are split at the last dot of the file name, and
// the dot itself belongs to neither.
struct FileCase {
    const wchar_t* text;
    const wchar_t* folder;
    const wchar_t* fileName;
    // Empty for ".profile": with a leading dot, everything after it is the extension.
    const wchar_t* baseName;
    const wchar_t* extension;
    // Unlike FolderPath, the text keeps a trailing separator, as "C:\\dir\\" shows, and the file
    // name is then empty.
    const wchar_t* asText;
};

TEST(FilePathTest, SplitsFolderNameAndExtension) {
    const FileCase cases[] = {
        {L"C:\\dir\\x.tar.gz", L"C:\\dir", L"x.tar.gz", L"x.tar", L"gz", L"C:\\dir\\x.tar.gz"},
        {L"C:\\dir\\README", L"C:\\dir", L"README", L"README", L"", L"C:\\dir\\README"},
        {L"setup.msi", L"", L"setup.msi", L"setup", L"msi", L"setup.msi"},
        {L"a/b/c.txt", L"a\\b", L"c.txt", L"c", L"txt", L"a\\b\\c.txt"},
        {L"C:\\x.txt", L"C:\\", L"x.txt", L"x", L"txt", L"C:\\x.txt"},
        {L"\\x.txt", L"\\", L"x.txt", L"x", L"txt", L"\\x.txt"},
        {L"\\\\srv\\share\\f.msi", L"\\\\srv\\share", L"f.msi", L"f", L"msi",
         L"\\\\srv\\share\\f.msi"},
        {L"C:\\dir\\", L"C:\\dir", L"", L"", L"", L"C:\\dir\\"},
        {L"C:\\d.x\\name", L"C:\\d.x", L"name", L"name", L"", L"C:\\d.x\\name"},
        {L"C:\\dir\\.profile", L"C:\\dir", L".profile", L"", L"profile", L"C:\\dir\\.profile"},
        {L"", L"", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        const FilePath file(c.text);
        EXPECT_EQ(file.Folder().Text(), c.folder) << testing::PrintToString(c.text);
        EXPECT_EQ(file.FileName(), c.fileName) << testing::PrintToString(c.text);
        EXPECT_EQ(file.BaseName(), c.baseName) << testing::PrintToString(c.text);
        EXPECT_EQ(file.Extension(), c.extension) << testing::PrintToString(c.text);
        EXPECT_EQ(file.Text(), c.asText) << testing::PrintToString(c.text);
        EXPECT_EQ(file.OriginalText(), c.text);
    }
}

// One Combine expectation: the folder, name and extension passed in, then the full text, base name
// and extension read back from the result.
struct CombineCase {
    const wchar_t* folder;
    // The name may hold subfolders with either slash. A name with its own drive or root keeps only
    // its file name, so "D:\\other\\x.txt" lands at "C:\\pkg\\x.txt".
    const wchar_t* name;
    // Joined to the name with a dot when non-empty; when empty, any extension already in the name
    // is used, so "setup.msi" splits into "setup" and "msi".
    const wchar_t* extension;
    const wchar_t* text;
    const wchar_t* baseName;
    const wchar_t* extensionOut;
};

TEST(FilePathTest, CombineJoinsFolderNameAndExtension) {
    const CombineCase cases[] = {
        {L"C:\\pkg", L"setup", L"msi", L"C:\\pkg\\setup.msi", L"setup", L"msi"},
        {L"C:\\pkg", L"setup.msi", L"", L"C:\\pkg\\setup.msi", L"setup", L"msi"},
        {L"C:\\pkg", L"a.b", L"mst", L"C:\\pkg\\a.b.mst", L"a.b", L"mst"},
        {L"C:\\pkg", L"sub\\x.txt", L"", L"C:\\pkg\\sub\\x.txt", L"x", L"txt"},
        {L"C:\\pkg", L"sub/deeper/x", L"log", L"C:\\pkg\\sub\\deeper\\x.log", L"x", L"log"},
        {L"C:\\pkg", L"D:\\other\\x.txt", L"", L"C:\\pkg\\x.txt", L"x", L"txt"},
        {L"C:\\pkg", L"\\abs\\x.txt", L"", L"C:\\pkg\\x.txt", L"x", L"txt"},
        {L"C:\\", L"x.txt", L"", L"C:\\x.txt", L"x", L"txt"},
        {L"", L"x.txt", L"", L"x.txt", L"x", L"txt"},
        {L"\\\\srv\\share", L"f", L"msi", L"\\\\srv\\share\\f.msi", L"f", L"msi"},
    };
    for (const auto& c : cases) {
        const FilePath file = FilePath::Combine(FolderPath(c.folder), c.name, c.extension);
        EXPECT_EQ(file.Text(), c.text) << testing::PrintToString(c.name);
        // A combined path has no earlier text, so its OriginalText must already be the normalized
        // form.
        EXPECT_EQ(file.OriginalText(), c.text) << testing::PrintToString(c.name);
        EXPECT_EQ(file.BaseName(), c.baseName) << testing::PrintToString(c.name);
        EXPECT_EQ(file.Extension(), c.extensionOut) << testing::PrintToString(c.name);
        // The combined text parses back to the same parts.
        const FilePath reparsed(file.Text());
        // Parsing the combined text again must split it at the same place.
        EXPECT_EQ(reparsed.FileName(), file.FileName());
        EXPECT_EQ(reparsed.Folder().Text(), file.Folder().Text());
    }
}

} // namespace

namespace {

// Fully qualified drive paths get the "\\\\?\\" prefix, and share paths get "\\\\?\\UNC\\" in
// place of their two leading backslashes, with slashes normalized. Already-prefixed text comes
// back unchanged. Relative, drive-relative, rooted-without-drive, three-backslash and empty inputs
// all give an empty string.
TEST(ExtendedLengthFormTest, PrefixesDriveAndSharePathsOnly) {
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
        {L"C:/a/b.txt", L"\\\\?\\C:\\a\\b.txt"},
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"\\\\srv\\share\\x", L"\\\\?\\UNC\\srv\\share\\x"},
        {L"//srv/share/x", L"\\\\?\\UNC\\srv\\share\\x"},
        {L"\\\\?\\C:\\already", L"\\\\?\\C:\\already"},
        {L"\\\\?\\UNC\\srv\\s", L"\\\\?\\UNC\\srv\\s"},
        {L"relative\\x", L""},
        {L"C:drive-relative", L""},
        {L"\\rooted", L""},
        {L"\\\\\\x", L""},
        {L"", L""},
    };
    // An empty expected string is how each case states that no extended form exists.
    for (const auto& c : cases) {
        EXPECT_EQ(support::ExtendedLengthForm(c.path), c.expected)
            << testing::PrintToString(c.path);
    }
}

} // namespace
