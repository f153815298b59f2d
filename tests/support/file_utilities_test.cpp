// File, folder, security and process functions, run against the real file
// system in a private folder below the temporary folder. A helper program
// (file_holder.exe, beside this test) plays the second process that holds a
// file open, and carries a version resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/file_utilities.h"
#include "support/text.h"
#include "support/win_handle.h"

namespace {

using namespace support;

// Extended-length prefix, which lets the Win32 file calls accept paths longer than MAX_PATH.
constexpr wchar_t kLongPathPrefix[] = L"\\\\?\\";

std::wstring HolderExe() {
    // Text(true) ends with a separator, so the helper's file name, taken from the build's
    // FILE_HOLDER_EXE macro, can be appended directly.
    return ModuleFilePath().Folder().Text(true) + TEXT(FILE_HOLDER_EXE);
}

std::wstring Quoted(const std::wstring& text) {
    // Quotes keep a path that contains spaces as one argument on a CreateProcess command line.
    return L"\"" + text + L"\"";
}

// Direct file access for arranging and checking, independent of the
// functions under test; long paths go through the extended-length form.
std::wstring Direct(const std::wstring& path) {
    // Only paths of MAX_PATH characters or more get the prefix; the prefixed form needs an
    // absolute, backslash-separated path, which every path built from root_ is.
    return path.size() < MAX_PATH ? path : kLongPathPrefix + path;
}

void WriteText(const std::wstring& path, const std::string& content) {
    // CREATE_ALWAYS truncates a file that is already there; no sharing is granted while it is
    // being written.
    const UniqueFile file(::CreateFileW(Direct(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // An ASSERT inside a void helper returns only from the helper; the calling test carries on
    // with its next step.
    ASSERT_TRUE(file.valid()) << "cannot create " << testing::PrintToString(path);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()),
                            &written, nullptr));
}

std::string ReadText(const std::wstring& path) {
    const UniqueFile file(::CreateFileW(Direct(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The marker text takes part in the content comparisons, so a missing file fails them with a
    // readable value.
    if (!file) {
        return "<missing>";
    }
    // One read of at most 64 KiB; anything past that is not read, which the short contents written
    // here never reach.
    std::string content(1 << 16, '\0');
    DWORD read = 0;
    ::ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    content.resize(read);
    return content;
}

DWORD AttributesOf(const std::wstring& path) {
    // INVALID_FILE_ATTRIBUTES when nothing exists at the path.
    return ::GetFileAttributesW(Direct(path).c_str());
}

// A folder of its own for each test, removed afterwards.
class FileUtilitiesTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::wstring name;
        for (const char c : std::string(info->name())) {
            // Every character that is not a letter or digit becomes '_', including the '/' in the
            // names of parameterized tests.
            name += static_cast<wchar_t>(isalnum(static_cast<unsigned char>(c)) ? c : '_');
        }
        // TempDirectory ends with a separator. The process id keeps concurrent runs of the same
        // test from sharing a folder.
        root_ = TempDirectory() + L"support_files_" + std::to_wstring(::GetCurrentProcessId()) +
                L"_" + name;
        // If the root cannot be made, the test body does not run.
        ASSERT_TRUE(CreateFolder(root_));
    }
    // The result is ignored, so a failed cleanup never fails the test.
    void TearDown() override { (void)DeleteFolderTree(root_); }

    [[nodiscard]] std::wstring Path(const std::wstring& relative) const {
        // The relative part is appended unchanged, forward slashes included, as one test relies
        // on.
        return root_ + L'\\' + relative;
    }
    // A folder chain below the root whose full text is about `length` long.
    [[nodiscard]] std::wstring LongFolder(std::size_t length) const {
        // Each part is a backslash plus 40 copies of one letter, a, b, c and so on. With a root of
        // 100 characters and length 300, parts are added until the text reaches 305, then it is
        // cut to 300, so the fifth part keeps 35 letters 'e'. The first part is always 40 'a's,
        // which the deep deletion test uses to name the top folder.
        std::wstring path = root_;
        for (int part = 0; path.size() < length; ++part) {
            path += L'\\' + std::wstring(40, static_cast<wchar_t>(L'a' + part));
        }
        return path.substr(0, length);
    }

    std::wstring root_;
};

// Parents ---------------------------------------------------------------------

TEST_F(FileUtilitiesTest, CreateParentFoldersMakesTheWholeChain) {
    // CreateParentFolders makes every folder of the path except its last component and never
    // creates the file.
    const std::wstring file = Path(L"one\\two\\three\\file.txt");
    EXPECT_TRUE(CreateParentFolders(file));
    EXPECT_TRUE(FolderExists(Path(L"one\\two\\three")));
    EXPECT_FALSE(FileExists(file));
    // A chain that already exists still counts as success.
    EXPECT_TRUE(CreateParentFolders(file)); // already there
    // Forward slashes separate folders as well.
    EXPECT_TRUE(CreateParentFolders(Path(L"one/two/four/file.txt")));
    EXPECT_TRUE(FolderExists(Path(L"one\\two\\four")));
    // A file directly in a drive root needs no folder, and that counts as success.
    EXPECT_TRUE(CreateParentFolders(L"C:\\file-in-the-root.txt"));
}

TEST_F(FileUtilitiesTest, CreateParentFoldersFailsWithoutAFolderOrBehindAFile) {
    // A file named like a folder, to block a chain running through it.
    WriteText(Path(L"blocker"), "a file, not a folder");
    // A bare name or an empty path has no folder part, and that is reported as failure.
    EXPECT_FALSE(CreateParentFolders(L"file.txt"));
    EXPECT_FALSE(CreateParentFolders(L""));
    EXPECT_FALSE(CreateParentFolders(Path(L"blocker\\sub\\file.txt")));
    // CreateFolder fails where a file has the name, succeeds on a folder that already exists, and
    // accepts a drive root.
    EXPECT_FALSE(CreateFolder(Path(L"blocker")));
    EXPECT_TRUE(CreateFolder(Path(L"fresh")));
    EXPECT_TRUE(CreateFolder(Path(L"fresh")));
    EXPECT_TRUE(CreateFolder(L"C:\\"));
}

TEST_F(FileUtilitiesTest, CreateParentFoldersBeyondTheFolderLengthLimit) {
    // The folder chain passes MAX_PATH, so only long-path handling can create it; the check reads
    // it through the prefixed form.
    const std::wstring file = LongFolder(300) + L"\\file.txt";
    EXPECT_TRUE(CreateParentFolders(file));
    EXPECT_NE(AttributesOf(LongFolder(300)), INVALID_FILE_ATTRIBUTES);
}

// Copying ---------------------------------------------------------------------

struct CopyCase {
    const char* name;
    bool destinationExists;
    bool destinationReadOnly;
    bool failIfExists;
    bool expectCopied;
};

// Every parameter combination gets the same per-test root folder.
class CopyFileLongTest : public FileUtilitiesTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyFileLongTest, CopiesCreatesFoldersAndOverwritesReadOnly) {
    const CopyCase& c = GetParam();
    const std::wstring source = Path(L"source.bin");
    // The destination's folders are not made in the cases without an existing destination, so the
    // copy itself must create them.
    const std::wstring destination = Path(L"x\\y\\z\\copy.bin");
    WriteText(source, "new content");
    if (c.destinationExists) {
        ASSERT_TRUE(CreateParentFolders(destination));
        WriteText(destination, "old content");
        if (c.destinationReadOnly) {
            // The path is short, so the plain form can set the attribute.
            ASSERT_TRUE(::SetFileAttributesW(destination.c_str(), FILE_ATTRIBUTE_READONLY));
        }
    }
    EXPECT_EQ(CopyFileLong(source, destination, c.failIfExists), c.expectCopied);
    // "old content" is expected only in a case where the destination was written first.
    EXPECT_EQ(ReadText(destination), c.expectCopied ? "new content" : "old content");
}

// MissingFolderChainFailIfExists shows that failIfExists blocks only an existing destination.
INSTANTIATE_TEST_SUITE_P(
    Destinations, CopyFileLongTest,
    testing::Values(CopyCase{"MissingFolderChain", false, false, false, true},
                    CopyCase{"MissingFolderChainFailIfExists", false, false, true, true},
                    CopyCase{"OverwritesExisting", true, false, false, true},
                    CopyCase{"OverwritesReadOnly", true, true, false, true},
                    CopyCase{"KeepsExistingWhenAsked", true, false, true, false}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// Windows refuses plain paths beyond MAX_PATH; Wine 8 accepts them, so here
// this shows the copy arrives complete, and the extended-length form itself
// is checked by the path tests.
TEST_F(FileUtilitiesTest, CopyFileLongThroughTheLongPathForm) {
    const std::wstring shortFile = Path(L"short.bin");
    // The long path's folders are not created beforehand; CopyFileLong makes them.
    const std::wstring longFile = LongFolder(300) + L"\\long.bin";
    ASSERT_GT(longFile.size(), 300u);
    WriteText(shortFile, "travels far");

    EXPECT_TRUE(CopyFileLong(shortFile, longFile, false));
    EXPECT_EQ(ReadText(longFile), "travels far");

    const std::wstring back = Path(L"back\\again.bin");
    // failIfExists is true, but back\again.bin does not exist yet, so the copy goes through.
    EXPECT_TRUE(CopyFileLong(longFile, back, true));
    EXPECT_EQ(ReadText(back), "travels far");

    // Read-only at the far end of a long path is cleared as well.
    ASSERT_TRUE(::SetFileAttributesW(Direct(longFile).c_str(), FILE_ATTRIBUTE_READONLY));
    // The source gets new content, so the overwrite below is visible.
    WriteText(shortFile, "second trip");
    EXPECT_TRUE(CopyFileLong(shortFile, longFile, false));
    EXPECT_EQ(ReadText(longFile), "second trip");
}

TEST_F(FileUtilitiesTest, CopyFileLongReportsAMissingSource) {
    // No copy may be left behind when the source is missing.
    EXPECT_FALSE(CopyFileLong(Path(L"missing.bin"), Path(L"copy.bin"), false));
    EXPECT_FALSE(FileExists(Path(L"copy.bin")));
}

// Deleting and counting ------------------------------------------------------------

TEST_F(FileUtilitiesTest, DeleteFolderTreeRemovesEverythingIncludingReadOnlyFiles) {
    const std::wstring tree = Path(L"tree");
    for (const wchar_t* file : {L"a.txt", L"sub\\b.txt", L"sub\\deeper\\c.txt", L"sub2\\d.txt"}) {
        const std::wstring path = tree + L'\\' + file;
        ASSERT_TRUE(CreateParentFolders(path));
        WriteText(path, "x");
    }
    ASSERT_TRUE(CreateFolder(tree + L"\\empty"));
    // Read-only files, one of them also hidden, must not stop the deletion.
    ASSERT_TRUE(::SetFileAttributesW((tree + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::SetFileAttributesW((tree + L"\\sub\\deeper\\c.txt").c_str(),
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    EXPECT_TRUE(DeleteFolderTree(tree + L"\\")); // a trailing separator is fine
    EXPECT_FALSE(FolderExists(tree));
    // Deleting a tree that is gone is reported as failure, not success.
    EXPECT_FALSE(DeleteFolderTree(tree)); // gone already: false
    // Only the named tree goes; its parent remains.
    EXPECT_TRUE(FolderExists(root_));
}

TEST_F(FileUtilitiesTest, DeleteFolderTreeReachesBeyondThePathLimit) {
    const std::wstring deep = LongFolder(320);
    ASSERT_TRUE(CreateParentFolders(deep + L"\\file.txt"));
    // The folder already exists, and CreateFolder accepts that.
    ASSERT_TRUE(CreateFolder(deep));
    WriteText(deep + L"\\file.txt", "deep");
    // The first part of every LongFolder chain, so deleting it removes the whole deep chain.
    const std::wstring top = Path(std::wstring(40, L'a'));
    EXPECT_TRUE(DeleteFolderTree(top));
    // Checked through the prefixed form, since plain paths fail beyond MAX_PATH.
    EXPECT_EQ(AttributesOf(top), INVALID_FILE_ATTRIBUTES);
}

// A folder link inside the tree is removed as a link: the folder it points
// to, outside the tree, keeps its files.
TEST_F(FileUtilitiesTest, DeleteFolderTreeDoesNotFollowFolderLinks) {
    const std::wstring outside = Path(L"outside");
    ASSERT_TRUE(CreateFolder(outside));
    WriteText(outside + L"\\keep.txt", "keep me");
    const std::wstring tree = Path(L"tree");
    ASSERT_TRUE(CreateFolder(tree));
    const std::wstring link = tree + L"\\link";
    if (!::CreateSymbolicLinkW(link.c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        GTEST_SKIP() << "this system cannot create folder links here (error " << ::GetLastError()
                     << ")";
    }
    const DWORD linkAttributes = AttributesOf(link);
    if (linkAttributes == INVALID_FILE_ATTRIBUTES ||
        (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "this system made a folder link it does not report as one (attributes "
                     << std::hex << linkAttributes << "; Wine 8 neither lists nor opens it)";
    }
    // The link counts as one folder of the tree beside the tree itself.
    EXPECT_EQ(CountFolders(tree), 2);
    EXPECT_TRUE(DeleteFolderTree(tree));
    EXPECT_FALSE(FolderExists(tree));
    // The file behind the link must be untouched after the tree is gone.
    EXPECT_EQ(ReadText(outside + L"\\keep.txt"), "keep me");
}

// Starts the helper holding `file` open without delete sharing for
// `milliseconds`; returns once the file is open.
UniqueObject HoldFileOpen(const std::wstring& file, DWORD milliseconds) {
    // The serial makes a new event name for each call within this process.
    static int serial = 0;
    const std::wstring eventName = L"support_files_ready_" +
                                   std::to_wstring(::GetCurrentProcessId()) + L"_" +
                                   std::to_wstring(++serial);
    // A manual-reset event that starts unsignaled; the helper opens it by name and sets it once
    // the file is open.
    const UniqueObject ready(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    std::wstring command = Quoted(HolderExe()) + L" hold " + Quoted(file) + L" " +
                           std::to_wstring(milliseconds) + L" " + eventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify its command buffer, so it receives the string's writable data;
    // handles are not inherited.
    if (!ready || !::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start the file holder: " << ::GetLastError();
        return UniqueObject();
    }
    ::CloseHandle(process.hThread);
    UniqueObject holder(process.hProcess);
    const HANDLE waits[] = {ready.get(), holder.get()};
    // Waits up to 10 s for the event or for the helper's exit. An exit first, for instance when it
    // cannot open the file, gives WAIT_OBJECT_0 + 1 and counts as a failure.
    if (::WaitForMultipleObjects(2, waits, FALSE, 10000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the file holder did not open the file";
    }
    return holder;
}

struct HoldCase {
    const char* name;
    DWORD holdMilliseconds;
    // Whether DeleteFolderTree, retrying after its pause, succeeds against a hold of that length.
    bool expectDeleted;
};

class SharingRetryTest : public FileUtilitiesTest, public testing::WithParamInterface<HoldCase> {};

// A file held by another process is tried once more after a second: a short
// hold is outlasted, a long one makes the deletion fail and keeps the folder.
TEST_P(SharingRetryTest, FileHeldByAnotherProcess) {
    const HoldCase& c = GetParam();
    const std::wstring tree = Path(L"tree");
    const std::wstring held = tree + L"\\held.txt";
    ASSERT_TRUE(CreateFolder(tree));
    WriteText(held, "in use");
    const UniqueObject holder = HoldFileOpen(held, c.holdMilliseconds);
    // Without a running holder the sharing checks below would mean nothing.
    ASSERT_TRUE(holder.valid());

    // Without the retry a held file cannot be deleted: make sure the holder
    // really blocks deletion here, or the test would prove nothing.
    const BOOL deletedAtOnce = ::DeleteFileW(held.c_str());
    // Read at once, before any other call can overwrite the last error.
    const DWORD error = ::GetLastError();
    ASSERT_FALSE(deletedAtOnce) << "a file held without delete sharing was deleted";
    ASSERT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    // A 300 ms hold ends before the retry; a 3000 ms hold outlasts it.
    EXPECT_EQ(DeleteFolderTree(tree), c.expectDeleted);
    EXPECT_EQ(FolderExists(tree), !c.expectDeleted);
    EXPECT_EQ(FileExists(held), !c.expectDeleted);
    // The helper must have exited and released the file before TearDown deletes the root.
    EXPECT_EQ(::WaitForSingleObject(holder.get(), 15000), WAIT_OBJECT_0);
}

INSTANTIATE_TEST_SUITE_P(Holds, SharingRetryTest,
                         testing::Values(HoldCase{"ShorterThanTheRetryPause", 300, true},
                                         HoldCase{"LongerThanTheRetryPause", 3000, false}),
                         [](const testing::TestParamInfo<HoldCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FileUtilitiesTest, CountFoldersCountsTheFolderAndAllItsSubFolders) {
    // The count includes the folder itself and folders at every depth; files are never counted.
    const struct {
        std::vector<const wchar_t*> folders;
        std::vector<const wchar_t*> files;
        int expected;
    } cases[] = {
        {{}, {}, 1},
        {{}, {L"f1.txt", L"f2.txt"}, 1},
        {{L"a", L"b", L"b\\c"}, {}, 4},
        {{L"a", L"b", L"b\\c"}, {L"a\\x.txt", L"b\\c\\y.txt", L"z.txt"}, 4},
        {{L"a", L"a\\b", L"a\\b\\c", L"a\\b\\c\\d", L"e"}, {}, 6},
    };
    int serial = 0;
    for (const auto& c : cases) {
        // A fresh base folder for each case, so the cases do not add up.
        const std::wstring base = Path(L"count" + std::to_wstring(++serial));
        ASSERT_TRUE(CreateFolder(base));
        for (const wchar_t* folder : c.folders) {
            ASSERT_TRUE(CreateFolder(base + L'\\' + folder));
        }
        for (const wchar_t* file : c.files) {
            WriteText(base + L'\\' + file, "");
        }
        EXPECT_EQ(CountFolders(base), c.expected) << serial;
        // A trailing separator gives the same count.
        EXPECT_EQ(CountFolders(base + L"\\"), c.expected) << serial;
    }
}

// Existence and enumeration ------------------------------------------------------------

TEST_F(FileUtilitiesTest, ExistenceTellsFilesFromFolders) {
    WriteText(Path(L"file.txt"), "x");
    ASSERT_TRUE(CreateFolder(Path(L"folder")));
    const struct {
        std::wstring path;
        bool file;
        // FileExists is true for a folder as well; FolderExists only for folders.
        bool folder;
    } cases[] = {
        {Path(L"file.txt"), true, false},
        {Path(L"folder"), true, true},
        {Path(L"missing"), false, false},
        {Path(L"missing\\deeper.txt"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << testing::PrintToString(c.path);
        EXPECT_EQ(FolderExists(c.path), c.folder) << testing::PrintToString(c.path);
        // The typed Exists overloads give the same answers as FileExists and FolderExists.
        EXPECT_EQ(Exists(FilePath(c.path)), c.file) << testing::PrintToString(c.path);
        EXPECT_EQ(Exists(FolderPath(c.path)), c.folder) << testing::PrintToString(c.path);
    }
}

TEST_F(FileUtilitiesTest, FolderPathCreateFindAndDelete) {
    // The braces are part of the folder name; nothing expands them.
    const FolderPath folder(Path(L"pkg\\{GUID}"));
    EXPECT_FALSE(Exists(folder));
    // Creating also makes the missing "pkg" parent.
    EXPECT_TRUE(Create(folder));
    EXPECT_TRUE(Exists(folder));
    for (const wchar_t* name : {L"a.msi", L"b.msi", L"c.mst", L"d.msi.txt"}) {
        WriteText(folder.Text(true) + name, "x");
    }
    // A folder whose name matches the pattern, which FindFiles must leave out.
    ASSERT_TRUE(CreateFolder(folder.Text(true) + L"sub.msi"));

    // FindFiles returns full paths of files only, in no set order, so they are sorted before
    // comparing; "d.msi.txt" does not match.
    std::vector<std::wstring> found = FindFiles(folder, L"*.msi");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::wstring>{folder.Text(true) + L"a.msi",
                                                folder.Text(true) + L"b.msi"}));
    EXPECT_TRUE(FindFiles(folder, L"*.cab").empty());
    // A missing folder gives an empty list rather than a failure.
    EXPECT_TRUE(FindFiles(FolderPath(Path(L"missing")), L"*.msi").empty());

    // The folder goes with its contents; its parent stays.
    EXPECT_TRUE(Delete(folder));
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(Exists(folder.Parent()));
}

// Small reads and writes ----------------------------------------------------------------

TEST_F(FileUtilitiesTest, CreateAppendReadAndSize) {
    const std::wstring file = Path(L"logs\\setup.log");
    // AppendToFile does not create the file.
    EXPECT_FALSE(AppendToFile(file, "x", 1)); // does not exist yet
    EXPECT_FALSE(FileExists(file));
    // A missing file reports size 0, the same as an empty one.
    EXPECT_EQ(FileSizeOf(file), 0u);

    ASSERT_TRUE(CreateEmptyFile(file, FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(AttributesOf(file) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(FileSizeOf(file), 0u);
    EXPECT_TRUE(AppendToFile(file, "first ", 6));
    EXPECT_TRUE(AppendToFile(file, "second", 6));
    EXPECT_EQ(FileSizeOf(file), 12u);

    const struct {
        DWORD asked;
        const char* expected;
    } reads[] = {{5, "first"}, {12, "first second"}, {100, "first second"}, {0, ""}};
    for (const auto& r : reads) {
        char buffer[128] = {};
        // count goes in as the number of bytes wanted and comes back as the number read.
        DWORD count = r.asked;
        EXPECT_TRUE(ReadFileBytes(file, buffer, count));
        EXPECT_EQ(std::string(buffer, count), r.expected) << r.asked;
    }

    // Creating again truncates.
    ASSERT_TRUE(CreateEmptyFile(file, FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(FileSizeOf(file), 0u);

    char buffer[8];
    DWORD count = sizeof(buffer);
    EXPECT_FALSE(ReadFileBytes(Path(L"missing.bin"), buffer, count));
    // On failure the count is set to 0.
    EXPECT_EQ(count, 0u);
}

// Version, module and directories ---------------------------------------------------------

TEST_F(FileUtilitiesTest, FileVersionTextReadsTheFixedFileVersion) {
    WriteText(Path(L"plain.txt"), "no version here");
    // The four parts of the helper's fixed file version, major.minor.build.revision, joined by
    // dots.
    EXPECT_EQ(FileVersionText(HolderExe()), L"10.2.3000.40001");
    // Folder().Text(true) plus FileName() rebuilds the full path exactly.
    EXPECT_EQ(FilePath(HolderExe()).Folder().Text(true) + FilePath(HolderExe()).FileName(),
              HolderExe());
    // A file without a version resource, or no file at all, gives empty text.
    EXPECT_EQ(FileVersionText(Path(L"plain.txt")), L"");
    EXPECT_EQ(FileVersionText(Path(L"missing.exe")), L"");
}

TEST_F(FileUtilitiesTest, ModuleFilePathIsThisProgram) {
    const FilePath self = ModuleFilePath();
    // The third argument false makes the comparison ignore case; the extension is compared without
    // its dot.
    EXPECT_TRUE(EqualsText(self.Extension(), L"exe", false)) << testing::PrintToString(self.Text());
    EXPECT_TRUE(Exists(self));
    EXPECT_TRUE(self.Folder().IsAbsolute());
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
        // 32768 characters is the largest size an environment variable can have.
        wchar_t previous[32768];
        const DWORD length = ::GetEnvironmentVariableW(name, previous, 32768);
        // A result of 0 means unset or empty, and either is restored as unset; a result of 32768
        // or more would mean the buffer was too small.
        had_ = length > 0 && length < 32768;
        if (had_) {
            previous_ = previous;
        }
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    // A null value deletes the variable, so a variable that was unset before is removed again.
    ~ScopedEnvironment() { ::SetEnvironmentVariableW(name_, had_ ? previous_.c_str() : nullptr); }
    // Copying would restore the variable twice.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals are passed
    // here.
    const wchar_t* name_;
    bool had_ = false;
    std::wstring previous_;
};

TEST_F(FileUtilitiesTest, TempDirectoryEndsWithASeparatorAndIsComplete) {
    const std::wstring normal = TempDirectory();
    ASSERT_FALSE(normal.empty());
    EXPECT_EQ(normal.back(), L'\\');

    std::vector<std::size_t> refused;
    // Lengths on both sides of MAX_PATH; GetTempPathW consults TMP and then TEMP, so both are set.
    for (const std::size_t length : {100u, 258u, 259u, 260u, 300u, 600u}) {
        const std::wstring folder = LongFolder(length);
        ASSERT_TRUE(CreateParentFolders(folder + L"\\x"));
        const ScopedEnvironment tmp(L"TMP", folder);
        const ScopedEnvironment temp(L"TEMP", folder);
        const std::wstring result = TempDirectory();
        // A refusal is accepted only where the folder plus its separator reaches MAX_PATH - 1 and
        // the system reports ERROR_FILENAME_EXCED_RANGE; a refusal at a shorter length fails the
        // check below.
        if (result.empty() && length + 1 >= MAX_PATH - 1 &&
            ::GetLastError() == ERROR_FILENAME_EXCED_RANGE) {
            refused.push_back(length); // the system itself gives no answer
            continue;
        }
        EXPECT_EQ(result, folder + L'\\') << length;
    }
    // Both variables are restored at the end of each loop pass, so the original answer returns.
    EXPECT_EQ(TempDirectory(), normal);
    // The skip comes after every length was tried, so the shorter lengths are still checked.
    if (!refused.empty()) {
        GTEST_SKIP() << "GetTempPathW of this system refuses temporary folders from "
                     << refused.front()
                     << " characters on (Wine 8 caps them at MAX_PATH - 2); the longer "
                        "cases cannot be checked here";
    }
}

TEST_F(FileUtilitiesTest, CurrentDirectoryIsCompleteHoweverLong) {
    const std::wstring original = CurrentDirectory();
    ASSERT_FALSE(original.empty());
    // CurrentFolder and CurrentDirectory must name the same folder.
    EXPECT_EQ(CurrentFolder().Text(), FolderPath(original).Text());

    for (const std::size_t length : {100u, 259u, 260u, 261u, 400u}) {
        const std::wstring folder = LongFolder(length);
        ASSERT_TRUE(CreateParentFolders(folder + L"\\x"));
        if (!::SetCurrentDirectoryW(folder.c_str())) {
            ::SetCurrentDirectoryW(original.c_str());
            // A refusal below the limit is a real failure; at or beyond it the test is skipped,
            // and longer lengths go unchecked.
            if (length < MAX_PATH - 1) {
                FAIL() << "cannot enter " << testing::PrintToString(folder);
            }
            GTEST_SKIP() << "this system refuses a current directory of " << length
                         << " characters";
        }
        // Read before the original directory is restored.
        const std::wstring current = CurrentDirectory();
        ::SetCurrentDirectoryW(original.c_str());
        // The directory is expected without a trailing separator.
        EXPECT_EQ(current, folder) << length;
    }
    EXPECT_EQ(CurrentDirectory(), original);
}

// Processes -----------------------------------------------------------------------

bool WaitForFile(const std::wstring& path) {
    // Polls every 50 ms for up to 200 tries, about 10 s.
    for (int i = 0; i < 200; ++i) {
        if (FileExists(path)) {
            return true;
        }
        ::Sleep(50);
    }
    return false;
}

TEST_F(FileUtilitiesTest, RunProcessStartsAndReturnsAtOnce) {
    for (const bool showWindow : {false, true}) {
        const std::wstring marker = Path(showWindow ? L"shown.txt" : L"hidden.txt");
        // RunProcess returns 0 once the program has started, without waiting, so the marker file
        // is awaited separately.
        EXPECT_EQ(RunProcess(Quoted(HolderExe()) + L" touch " + Quoted(marker), showWindow), 0);
        EXPECT_TRUE(WaitForFile(marker)) << "showWindow=" << showWindow;
    }
    // -1 when the program cannot be started, including an empty command line.
    EXPECT_EQ(RunProcess(Quoted(Path(L"no-such-program.exe")), false), -1);
    EXPECT_EQ(RunProcess(L"", false), -1);
}

// Access lists ------------------------------------------------------------------------

// The access mask of the first explicit grant to the world group (S-1-1-0)
// on `path`, read directly; 0 when there is none.
DWORD WorldGrantMask(const std::wstring& path) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The descriptor is allocated by the call and holds the list acl points into.
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return 0;
    }
    // Owning the descriptor releases it on every return below.
    const UniqueLocal descriptorOwner(descriptor);
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID world = nullptr;
    // A null list means the object has no access list at all, which counts here as no grant.
    if (acl == nullptr || !::AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0,
                                                      0, 0, 0, 0, 0, &world)) {
        return 0;
    }
    DWORD mask = 0;
    // The loop stops at the first match; inherited entries and entries other than plain grants are
    // skipped.
    for (DWORD i = 0; i < acl->AceCount && mask == 0; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (::GetAce(acl, i, reinterpret_cast<void**>(&ace)) &&
            ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            (ace->Header.AceFlags & INHERITED_ACE) == 0 && ::EqualSid(&ace->SidStart, world)) {
            mask = ace->Mask;
        }
    }
    ::FreeSid(world);
    return mask;
}

// Whether the file system under `folder` keeps an access list at all: a
// one-entry list is written with the plain access-list calls (not the
// function under test) and must come back with its grant. 0 when it does,
// else the Windows error or ERROR_INVALID_ACL for a list not kept.
DWORD AccessListProbe(const std::wstring& folder) {
    // The folder must be new; an existing one returns its error, so the probe needs a name of its
    // own.
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
        return ::GetLastError();
    }
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID world = nullptr;
    if (!::AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                    &world)) {
        return ::GetLastError();
    }
    // Header, one grant entry and the SID; the entry structure already counts the first DWORD of
    // the SID, so the buffer has a few bytes to spare.
    std::vector<BYTE> buffer(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(world));
    PACL acl = reinterpret_cast<PACL>(buffer.data());
    DWORD error = ERROR_SUCCESS;
    if (!::InitializeAcl(acl, static_cast<DWORD>(buffer.size()), ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, world)) {
        error = ::GetLastError();
    } else {
        // SetNamedSecurityInfoW takes a non-const string, hence the copy.
        std::wstring target = folder;
        error = ::SetNamedSecurityInfoW(target.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, acl, nullptr);
    }
    ::FreeSid(world);
    // The call can succeed on a file system that does not keep the list, so the grant is read back
    // to decide.
    if (error == ERROR_SUCCESS && WorldGrantMask(folder) == 0) {
        error = ERROR_INVALID_ACL;
    }
    return error;
}

TEST_F(FileUtilitiesTest, GrantEveryoneFullAccessIsFoundAfterwards) {
    const std::wstring folder = Path(L"common");
    ASSERT_TRUE(CreateFolder(folder));
    // A missing path has no grant to find.
    EXPECT_FALSE(HasExplicitGrant(Path(L"missing"), GENERIC_ALL, L"EVERYONE"));
    // A fresh folder carries no explicit grant to the world group; inherited entries do not count.
    EXPECT_FALSE(HasExplicitGrant(folder, GENERIC_ALL, L"EVERYONE"));
    // Only a file system that keeps no access lists excuses a failed grant;
    // a probe on a folder of its own decides that, not the call under test.
    if (const DWORD probe = AccessListProbe(Path(L"acl-probe")); probe != ERROR_SUCCESS) {
        GTEST_SKIP() << "this system cannot store access lists on this file system (error " << probe
                     << ")";
    }
    ASSERT_TRUE(GrantEveryoneFullAccess(folder)) << "error " << ::GetLastError();
    // What the system stored for the world group: Windows keeps GENERIC_ALL
    // (on the inheritable part of the grant); others may store it mapped to
    // the file rights it stands for.
    const DWORD stored = WorldGrantMask(folder);
    // The mask stored here is the one that later lookups expect.
    ASSERT_NE(stored, 0u) << "no grant to the world group after granting";
    // Account names are matched regardless of case.
    for (const wchar_t* name : {L"EVERYONE", L"everyone", L"Everyone"}) {
        EXPECT_TRUE(HasExplicitGrant(folder, stored, name)) << testing::PrintToString(name);
    }
    // A lookup with a different mask from the stored one finds nothing.
    EXPECT_FALSE(HasExplicitGrant(folder, GENERIC_READ, L"EVERYONE"));
    // Another account, or an unknown one, has no matching grant.
    EXPECT_FALSE(HasExplicitGrant(folder, stored, L"Administrators"));
    EXPECT_FALSE(HasExplicitGrant(folder, stored, L"NoSuchAccount"));
    // Granting twice keeps one grant, still found.
    EXPECT_TRUE(GrantEveryoneFullAccess(folder));
    // A second grant leaves the stored mask as it was.
    EXPECT_EQ(WorldGrantMask(folder), stored);
    // A lookup of GENERIC_ALL can only succeed where the system stored that exact mask.
    if (stored != GENERIC_ALL) {
        GTEST_SKIP() << "this system stores the GENERIC_ALL grant as access mask 0x" << std::hex
                     << stored << " (Wine 8 maps generic rights and keeps no inheritable "
                     << "GENERIC_ALL part), so a lookup of GENERIC_ALL cannot succeed here";
    }
    EXPECT_TRUE(HasExplicitGrant(folder, GENERIC_ALL, L"EVERYONE"));
}

} // namespace
