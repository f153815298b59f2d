// The self-deleting batch file run for real by cmd.exe: it waits while the
// launcher (here: the handle it leaves open) lives, then removes exactly the
// folder it was given, whatever characters cmd treats specially are in the
// path above it, and itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "launcher/self_delete_batch.h"
#include "tests/common/test_support.h"

namespace launcher {
namespace {

using testsupport::FileExists;
using testsupport::FolderExists;
using testsupport::Narrow;

bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (done()) {
            return true;
        }
        ::Sleep(100);
    }
    return done();
}

TEST(SelfDeleteBatch, WaitsForTheLauncherThenRemovesTheFolderAndItself) {
    // Folder names cmd would otherwise expand ("%PATH%"), split at ("&"),
    // escape with ("^") or expand late ("!").
    const wchar_t* const names[] = {L"plain", L"100% %PATH% x", L"a ^& b", L"bang!PATH!end"};
    testsupport::ScratchFolder scratch(L"self_delete_batch");
    for (const wchar_t* name : names) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring base = scratch.File(name);
        const std::wstring folder = base + L"\\{A}";
        const std::wstring sibling = base + L"\\{A} keep";
        ASSERT_TRUE(::CreateDirectoryW(base.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(sibling.c_str(), nullptr));
        ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"\\setup.exe", "copy"));
        ASSERT_TRUE(testsupport::WriteFileBytes(sibling + L"\\keep.txt", "keep"));

        SelfDeleteStart batch = StartSelfDeleteBatch(base, L"{A}");
        ASSERT_TRUE(batch.started);
        EXPECT_EQ(batch.batchPath.rfind(base + L"\\SelfDelete-", 0), 0u) << Narrow(batch.batchPath);
        ::Sleep(1000);
        EXPECT_TRUE(FileExists(folder + L"\\setup.exe")) << "deleted while the launcher lives";

        batch.gate.reset(); // the launcher ends
        EXPECT_TRUE(
            WaitUntil([&] { return !FolderExists(folder); }, testsupport::kSelfDeleteWaitMs));
        EXPECT_TRUE(WaitUntil([&] { return !FileExists(batch.batchPath); },
                              testsupport::kSelfDeleteWaitMs));
        EXPECT_TRUE(FileExists(sibling + L"\\keep.txt"));
        EXPECT_TRUE(FolderExists(base));
    }
}

} // namespace
} // namespace launcher
