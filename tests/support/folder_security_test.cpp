// The package cache's folder protection against the real file system:
// what access list and owner a folder ends with, what happens to an entry
// at its place that a standard user could have put there, and that folder
// deletion never leaves the tree it was given.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "support/file_utilities.h"
#include "support/folder_security.h"
#include "tests/common/test_support.h"

namespace {

using namespace support;
using testsupport::Narrow;
using testsupport::OwnerSid;
using testsupport::UserWritableGrants;

constexpr wchar_t kAdministrators[] = L"S-1-5-32-544";

class FolderSecurityTest : public testing::Test {
protected:
    [[nodiscard]] std::wstring Path(const std::wstring& name) const { return scratch_.File(name); }

    // The state every protected folder and what it creates must have. The
    // owner only where the file system keeps owners (Wine does not).
    void ExpectProtected(const std::wstring& path) const {
        EXPECT_EQ(UserWritableGrants(path), "") << Narrow(path);
        if (ownersKept_) {
            EXPECT_EQ(OwnerSid(path), kAdministrators) << Narrow(path);
        }
    }

    testsupport::ScratchFolder scratch_{L"folder_security"};
    bool ownersKept_ = testsupport::FileSystemKeepsOwners(scratch_.path());
};

TEST_F(FolderSecurityTest, NewFolderAndWhatItHoldsOnlyAdministratorsCanChange) {
    const std::wstring folder = Path(L"Tarsyn");
    const ProtectedFolderResult result = PrepareProtectedFolder(folder);
    ASSERT_TRUE(result.ok()) << static_cast<int>(result.state) << " error " << result.error;
    EXPECT_TRUE(result.movedAsideTo.empty());
    ExpectProtected(folder);
    // Files and folders made inside inherit the protection.
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"\\package.msi", "msi"));
    ASSERT_TRUE(CreateFolder(folder + L"\\{A}"));
    EXPECT_EQ(UserWritableGrants(folder + L"\\package.msi"), "");
    EXPECT_EQ(UserWritableGrants(folder + L"\\{A}"), "");
    // Asking again keeps the folder and what it holds.
    EXPECT_TRUE(PrepareProtectedFolder(folder).ok());
    EXPECT_TRUE(FileExists(folder + L"\\package.msi"));
}

// Folders the earlier layout opened to everyone are repaired in place, with
// their contents, on the next run.
TEST_F(FolderSecurityTest, FolderOpenedToEveryoneIsRepairedInPlace) {
    const std::wstring folder = Path(L"legacy");
    ASSERT_TRUE(CreateFolder(folder));
    ASSERT_EQ(testsupport::SetOwnerSid(folder, kAdministrators), 0u);
    ASSERT_TRUE(GrantEveryoneFullAccess(folder));
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"\\kept.txt", "kept"));
    if (UserWritableGrants(folder).empty()) {
        GTEST_SKIP() << "this file system keeps no access lists (Wine derives them from the Unix "
                        "file mode): no folder can be opened to everyone here";
    }

    const ProtectedFolderResult result = PrepareProtectedFolder(folder);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_TRUE(result.movedAsideTo.empty());
    ExpectProtected(folder);
    EXPECT_TRUE(FileExists(folder + L"\\kept.txt"));
}

// Whatever a standard user could have placed where the folder belongs is
// not used: it is moved aside unchanged, and the folder is made afresh.
TEST_F(FolderSecurityTest, UntrustedEntriesAreMovedAsideAndTheFolderMadeAfresh) {
    struct Case {
        const char* what;
        void (*plant)(const std::wstring& path);
        bool needsOwners;
    };
    const Case cases[] = {
        {"folder of a standard user",
         [](const std::wstring& path) {
             ASSERT_TRUE(CreateFolder(path));
             ASSERT_TRUE(testsupport::WriteFileBytes(path + L"\\planted.msi", "planted"));
             ASSERT_EQ(testsupport::SetOwnerSid(path, testsupport::CurrentUserSid()), 0u);
             ASSERT_NE(OwnerSid(path), kAdministrators);
         },
         true},
        {"file",
         [](const std::wstring& path) {
             ASSERT_TRUE(testsupport::WriteFileBytes(path, "not a folder"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsOwners && !ownersKept_) {
            std::printf("skipped case \"%s\": this file system keeps no owners (Wine reports "
                        "every entry as the running account's), so no folder can be shown "
                        "to belong to someone else\n",
                        c.what);
            continue;
        }
        const std::wstring folder = Path(testsupport::Widen(c.what));
        c.plant(folder);
        if (HasFailure()) {
            return;
        }
        const ProtectedFolderResult result = PrepareProtectedFolder(folder);
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_FALSE(result.movedAsideTo.empty());
        EXPECT_EQ(result.movedAsideTo.rfind(folder + L".untrusted-", 0), 0u);
        ExpectProtected(folder);
        EXPECT_TRUE(testsupport::ListFolder(folder).empty()) << "made afresh";
        EXPECT_TRUE(FileExists(result.movedAsideTo)) << "moved, not deleted";
    }
}

// A folder link at the folder's place (a junction a standard user made) is
// moved aside as a link: the folder it points to keeps its files and its
// access list.
TEST_F(FolderSecurityTest, LinkAtTheFolderIsMovedAsideNotFollowed) {
    const std::wstring victim = Path(L"victim");
    ASSERT_TRUE(CreateFolder(victim));
    ASSERT_TRUE(testsupport::WriteFileBytes(victim + L"\\sentinel.txt", "sentinel"));
    const std::wstring victimOwner = OwnerSid(victim);
    const std::wstring link = Path(L"linked");
    const bool made =
        ::CreateSymbolicLinkW(link.c_str(), victim.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "this system makes no folder link it reports as one (Wine 8 answers "
                        "success to CreateSymbolicLinkW but makes nothing, and makes no junctions)";
    }
    const ProtectedFolderResult result = PrepareProtectedFolder(link);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(result.movedAsideTo.empty());
    ExpectProtected(link);
    EXPECT_TRUE(FileExists(victim + L"\\sentinel.txt"));
    EXPECT_EQ(OwnerSid(victim), victimOwner);

    // Deleting a tree whose root is a link removes the link alone.
    ASSERT_TRUE(::CreateSymbolicLinkW(link.c_str(), victim.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(DeleteFolderTree(result.movedAsideTo));
    EXPECT_TRUE(FileExists(victim + L"\\sentinel.txt"));
}

TEST_F(FolderSecurityTest, FilesAreProtectedOrDeleted) {
    const std::wstring folder = Path(L"package");
    ASSERT_TRUE(CreateFolder(folder));
    const std::wstring file = folder + L"\\setup.exe";
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "copy"));
    ASSERT_TRUE(GrantEveryoneFullAccess(file));
    EXPECT_TRUE(ProtectOrDeleteFile(file));
    ExpectProtected(file);

    // A folder where a file is expected goes, with its contents.
    const std::wstring notAFile = folder + L"\\other.msi";
    ASSERT_TRUE(CreateFolder(notAFile));
    ASSERT_TRUE(testsupport::WriteFileBytes(notAFile + L"\\x", "x"));
    EXPECT_FALSE(ProtectOrDeleteFile(notAFile));
    EXPECT_FALSE(FolderExists(notAFile));
}

// A tree nested deeper than the walk goes is refused and left in place,
// not followed down to a stack overflow.
TEST_F(FolderSecurityTest, DeleteFolderTreeStopsAtItsDepthLimit) {
    std::wstring deep = L"\\\\?\\" + Path(L"deep");
    const std::wstring top = deep;
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
    for (int level = 0; level < 140; ++level) {
        deep += L"\\d";
        ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << level;
    }
    EXPECT_FALSE(DeleteFolderTree(top));
    EXPECT_TRUE(FolderExists(top));
}

} // namespace
