// RegistryKey over the real registry of the Wine prefix. Every
// test works below its own key and removes it afterwards. The 64-bit view
// needs a win64 prefix: the same executable runs there as a second ctest
// entry (machine.registry_win64); in the 32-bit prefix that case skips.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/registry_key.h"

namespace engine {
namespace {

// Every test key lies below this subkey, under both roots, so one Remove call clears a test's keys
// from both.
const wchar_t* const kTestRoot = L"Software\\TarsynMachineTests";

class RegistryKeyTest : public ::testing::Test {
protected:
    // Each test gets its own subkey named after the test; the key is removed first so keys left by
    // an earlier run cannot change the results.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // Each char is widened to a wchar_t unchanged, which gives the right text for the ASCII
        // test names used here.
        sub_ = std::wstring(kTestRoot) + L"\\" + std::wstring(name.begin(), name.end());
        Remove();
    }
    void TearDown() override { Remove(); }

    // Deletes the test subkey below both roots; the result is ignored, so a key that does not
    // exist is not an error.
    void Remove() {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ::RegDeleteTreeW(root, sub_.c_str());
        }
    }

    // Writes raw bytes of `type` with RegSetValueExW, bypassing RegistryKey.
    void WriteRaw(HKEY root, const std::wstring& value, DWORD type, const void* data, DWORD size) {
        // A failing ASSERT here only returns from this helper; the calling test goes on with the
        // value unwritten.
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(root, sub_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(
            ::RegSetValueExW(key, value.c_str(), 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
        ::RegCloseKey(key);
    }

    // RRF_RT_ANY lets the read accept any stored type, so the caller can check the type as well as
    // the data; data stays 0 when the read fails.
    DWORD ReadDword(HKEY root, const std::wstring& value, DWORD& type) {
        DWORD data = 0;
        DWORD size = sizeof(data);
        EXPECT_EQ(
            ::RegGetValueW(root, sub_.c_str(), value.c_str(), RRF_RT_ANY, &type, &data, &size),
            ERROR_SUCCESS);
        return data;
    }

    std::wstring sub_;
};

// The predefined roots count as open without any call that opens them, and they report their root
// names.
TEST_F(RegistryKeyTest, RootsAreNamedAndOpen) {
    EXPECT_EQ(RegistryKey::ClassesRoot().Name(), L"HKEY_CLASSES_ROOT");
    EXPECT_EQ(RegistryKey::CurrentUser().FullPath(), L"HKEY_CURRENT_USER");
    EXPECT_EQ(RegistryKey::LocalMachine().Handle(), HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(RegistryKey::ClassesRoot().IsOpen());
    EXPECT_TRUE(RegistryKey::CurrentUser().IsOpen());
    EXPECT_TRUE(RegistryKey::LocalMachine().IsOpen());
}

TEST_F(RegistryKeyTest, CreateWriteReadDeleteBelowEachRoot) {
    // The same steps run below both roots; the Remove at the end of each pass clears the subkey
    // before the next root uses the same name.
    for (const RegistryKey* root : {&RegistryKey::CurrentUser(), &RegistryKey::LocalMachine()}) {
        {
            // The third argument opens the key read-only; without the create argument a missing
            // key stays closed.
            RegistryKey missing(*root, sub_, true);
            EXPECT_FALSE(missing.IsOpen()) << "opened without the create flag";
        }
        // Not read-only and with create set, the key is made if it is missing and opened for
        // writing.
        RegistryKey key(*root, sub_, false, true);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_EQ(key.FullPath(), root->Name() + L"\\" + sub_);
        EXPECT_EQ(key.Name(), L"CreateWriteReadDeleteBelowEachRoot");
        EXPECT_TRUE(key.SetStringValue(L"Text", L"Gr\u00FC\u00DFe aus Wine"));
        EXPECT_TRUE(key.SetDwordValue(L"Number", 0x12345678));
        // The empty value name addresses the key's default value.
        EXPECT_TRUE(key.SetStringValue(L"", L"default value"));
        EXPECT_EQ(key.GetStringValue(L"Text"), L"Gr\u00FC\u00DFe aus Wine");
        EXPECT_EQ(key.GetStringValue(L""), L"default value");
        // A non-string value and a missing value both read as empty text, so an empty result
        // cannot tell them apart from an empty string.
        EXPECT_EQ(key.GetStringValue(L"Number"), L"") << "a number is no text";
        EXPECT_EQ(key.GetStringValue(L"Missing"), L"");
        DWORD type = 0;
        // Reads through the raw API to prove that SetDwordValue stored a REG_DWORD and not text.
        EXPECT_EQ(ReadDword(root->Handle(), L"Number", type), 0x12345678u);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));

        EXPECT_TRUE(key.DeleteValue(L"Text"));
        // Deleting a value that is already gone reports failure.
        EXPECT_FALSE(key.DeleteValue(L"Text"));
        EXPECT_EQ(key.GetStringValue(L"Text"), L"");
        // Close clears the name and the full path as well as the handle.
        key.Close();
        EXPECT_FALSE(key.IsOpen());
        EXPECT_EQ(key.Name(), L"");
        EXPECT_EQ(key.FullPath(), L"");
        // A closed key fails without touching the registry.
        EXPECT_FALSE(key.SetStringValue(L"After", L"x"));
        EXPECT_FALSE(key.SetDwordValue(L"After", 1));
        EXPECT_FALSE(key.DeleteValue(L"Number"));
        EXPECT_EQ(key.GetStringValue(L"Number"), L"");
        // Reopening shows that the write attempted after Close left nothing in the registry.
        RegistryKey again(*root, sub_, true);
        ASSERT_TRUE(again.IsOpen());
        EXPECT_EQ(again.GetStringValue(L"After"), L"");
        Remove();
    }
}

// The classes key lies outside the test subkey, so this test deletes it itself before and after;
// the value is written under the machine's Software\Classes and read back through
// HKEY_CLASSES_ROOT.
TEST_F(RegistryKeyTest, ClassesRootOpensAndReads) {
    // HKEY_CLASSES_ROOT merges Software\Classes of the machine and the user.
    const std::wstring classes = L"Software\\Classes\\TarsynMachineTests.Class";
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, classes.c_str());
    {
        // The inner scope closes the writing key before the reads below.
        RegistryKey machine(RegistryKey::LocalMachine(), classes, false, true);
        ASSERT_TRUE(machine.IsOpen());
        ASSERT_TRUE(machine.SetStringValue(L"", L"Tarsyn class"));
    }
    RegistryKey byRoot(RegistryKey::ClassesRoot(), L"TarsynMachineTests.Class", true);
    EXPECT_TRUE(byRoot.IsOpen());
    EXPECT_EQ(byRoot.GetStringValue(L""), L"Tarsyn class");
    // The path-text constructor takes the whole path with its root name, followed by the read-only
    // flag.
    RegistryKey byPath(L"HKEY_CLASSES_ROOT\\TarsynMachineTests.Class", true);
    EXPECT_TRUE(byPath.IsOpen());
    EXPECT_EQ(byPath.FullPath(), L"HKEY_CLASSES_ROOT\\TarsynMachineTests.Class");
    EXPECT_EQ(byPath.GetStringValue(L""), L"Tarsyn class");
    byRoot.Close();
    byPath.Close();
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, classes.c_str());
}

TEST_F(RegistryKeyTest, PathTextWithCaseSensitiveRootNames) {
    // sizeof of the literal counts its NUL, so the stored data is terminated.
    WriteRaw(HKEY_LOCAL_MACHINE, L"CurrentInstallationType", REG_SZ, L"Server", sizeof(L"Server"));
    const std::wstring path = L"HKEY_LOCAL_MACHINE\\" + sub_;
    {
        RegistryKey key(path, true);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_EQ(key.FullPath(), path);
        EXPECT_EQ(key.Name(), L"PathTextWithCaseSensitiveRootNames");
        EXPECT_EQ(key.GetStringValue(L"CurrentInstallationType"), L"Server");
        // Read-only: writes are refused by the system.
        EXPECT_FALSE(key.SetStringValue(L"CurrentInstallationType", L"Client"));
        EXPECT_EQ(key.GetStringValue(L"CurrentInstallationType"), L"Server");
    }
    // The spellings SplitRegistryPath rejects in the host test are refused here both for opening
    // and for creating.
    for (const std::wstring& wrong :
         {L"hkey_local_machine\\" + sub_, L"HKEY_Local_Machine\\" + sub_, L"HKLM\\" + sub_,
          std::wstring(L"HKEY_USERS\\.DEFAULT"), L"\\HKEY_LOCAL_MACHINE\\" + sub_,
          std::wstring()}) {
        RegistryKey key(wrong, true);
        EXPECT_FALSE(key.IsOpen()) << std::string(wrong.begin(), wrong.end());
        // Even with create set, an unrecognised root leaves the key closed and nothing is created.
        RegistryKey created(wrong, false, true);
        EXPECT_FALSE(created.IsOpen());
    }
    // A number or a missing value reads as the empty text.
    DWORD number = 3;
    // The same value is overwritten as a REG_DWORD, so the stored type, not the value name,
    // decides that the read gives empty text.
    WriteRaw(HKEY_LOCAL_MACHINE, L"CurrentInstallationType", REG_DWORD, &number, sizeof(number));
    RegistryKey key(path, true);
    EXPECT_EQ(key.GetStringValue(L"CurrentInstallationType"), L"");
    EXPECT_EQ(key.GetStringValue(L"NoSuchValue"), L"");
}

TEST_F(RegistryKeyTest, PathTextCreatesBelowCurrentUser) {
    // Neither the test subkey nor Deeper exists yet; the reopen of the parent below shows that
    // create makes the whole chain.
    const std::wstring path = L"HKEY_CURRENT_USER\\" + sub_ + L"\\Deeper";
    {
        RegistryKey key(path, false, true);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_EQ(key.Name(), L"Deeper");
        EXPECT_TRUE(key.SetStringValue(L"v", L"1"));
    }
    RegistryKey parent(RegistryKey::CurrentUser(), sub_, true);
    ASSERT_TRUE(parent.IsOpen());
    // A key can be opened relative to another RegistryKey, and its full path joins the parent's
    // path and the subkey.
    RegistryKey child(parent, L"Deeper", true);
    ASSERT_TRUE(child.IsOpen());
    EXPECT_EQ(child.FullPath(), L"HKEY_CURRENT_USER\\" + sub_ + L"\\Deeper");
    EXPECT_EQ(child.GetStringValue(L"v"), L"1");
}

TEST_F(RegistryKeyTest, RawStringDataWithoutNulAndOddLength) {
    const wchar_t text[] = L"Terminal Server";
    // The byte length of the text alone: 15 characters, 30 bytes, with no room for the NUL.
    const DWORD withoutNul = static_cast<DWORD>(wcslen(text) * sizeof(wchar_t));
    WriteRaw(HKEY_CURRENT_USER, L"NoNul", REG_SZ, text, withoutNul);
    // The text and one byte of its NUL: odd length.
    WriteRaw(HKEY_CURRENT_USER, L"HalfNul", REG_SZ, text, withoutNul + 1);
    // The text without the high byte of its last character: odd length.
    WriteRaw(HKEY_CURRENT_USER, L"HalfChar", REG_SZ, text, withoutNul - 1);
    // One byte cannot hold a UTF-16 character, so this value reads as empty.
    WriteRaw(HKEY_CURRENT_USER, L"OneByte", REG_SZ, "A", 1);
    WriteRaw(HKEY_CURRENT_USER, L"Empty", REG_SZ, L"", 0);
    const wchar_t expand[] = L"%SystemRoot%\\system32";
    WriteRaw(HKEY_CURRENT_USER, L"Expand", REG_EXPAND_SZ, expand, sizeof(expand));
    const wchar_t multi[] = L"a\0b\0";
    WriteRaw(HKEY_CURRENT_USER, L"Multi", REG_MULTI_SZ, multi, sizeof(multi));
    WriteRaw(HKEY_CURRENT_USER, L"Binary", REG_BINARY, L"bin", sizeof(L"bin"));
    const wchar_t embedded[] = L"ab\0cd";
    WriteRaw(HKEY_CURRENT_USER, L"Embedded", REG_SZ, embedded, sizeof(embedded));

    RegistryKey key(L"HKEY_CURRENT_USER\\" + sub_, true);
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.GetStringValue(L"NoNul"), L"Terminal Server");
    EXPECT_EQ(key.GetStringValue(L"HalfNul"), L"Terminal Server");
    // HalfChar is 29 bytes: 14 whole characters and the low byte of the final 'r', which is
    // dropped.
    EXPECT_EQ(key.GetStringValue(L"HalfChar"), L"Terminal Serve");
    EXPECT_EQ(key.GetStringValue(L"OneByte"), L"");
    EXPECT_EQ(key.GetStringValue(L"Empty"), L"");
    EXPECT_EQ(key.GetStringValue(L"Expand"), L"%SystemRoot%\\system32") << "not expanded";
    // The multi-string and binary values read as empty even though their bytes hold UTF-16 text.
    EXPECT_EQ(key.GetStringValue(L"Multi"), L"");
    EXPECT_EQ(key.GetStringValue(L"Binary"), L"");
    // The stored data runs on past the first NUL, but the text ends there.
    EXPECT_EQ(key.GetStringValue(L"Embedded"), L"ab");
}

// Checks the stored byte count through the raw API: "abc" with its NUL is 4 UTF-16 units, 8 bytes,
// and the empty text still stores its 2-byte NUL.
TEST_F(RegistryKeyTest, SetStringValueWritesTheTerminatingNul) {
    {
        RegistryKey key(RegistryKey::CurrentUser(), sub_, false, true);
        ASSERT_TRUE(key.IsOpen());
        ASSERT_TRUE(key.SetStringValue(L"v", L"abc"));
        ASSERT_TRUE(key.SetStringValue(L"empty", L""));
    }
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, sub_.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE data[64] = {};
    DWORD size = sizeof(data);
    DWORD type = 0;
    ASSERT_EQ(::RegQueryValueExW(key, L"v", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 8u);
    // The first query overwrote size with that value's length, so size is reset to the buffer size
    // before the second query.
    size = sizeof(data);
    ASSERT_EQ(::RegQueryValueExW(key, L"empty", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    ::RegCloseKey(key);
}

// Reports the machine's architecture, not the process's, so a 32-bit test process in a win64
// prefix still sees AMD64.
bool IsWin64Machine() {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

TEST_F(RegistryKeyTest, Wow64KeyReachesThe64BitView) {
    if (!IsWin64Machine()) {
        GTEST_SKIP() << "32-bit prefix: no WOW64 registry views; machine.registry_win64 runs "
                        "this case in a win64 prefix";
    }
    {
        // The fifth argument adds KEY_WOW64_64KEY to the access mask, and ExtraAccess reports it
        // back.
        RegistryKey key(RegistryKey::LocalMachine(), sub_, false, true, KEY_WOW64_64KEY);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_EQ(key.ExtraAccess(), static_cast<REGSAM>(KEY_WOW64_64KEY));
        ASSERT_TRUE(key.SetStringValue(L"View", L"64"));
    }
    {
        // Without the extra flag the key opens in the process's own view, which this test expects
        // to be the 32-bit one, so this write does not touch the 64-bit value.
        RegistryKey ownView(RegistryKey::LocalMachine(), sub_, false, true);
        ASSERT_TRUE(ownView.IsOpen());
        ASSERT_TRUE(ownView.SetStringValue(L"View", L"32"));
    }
    RegistryKey view64(L"HKEY_LOCAL_MACHINE\\" + sub_, true, false, KEY_WOW64_64KEY);
    RegistryKey view32(L"HKEY_LOCAL_MACHINE\\" + sub_, true, false, KEY_WOW64_32KEY);
    RegistryKey process(L"HKEY_LOCAL_MACHINE\\" + sub_, true);
    EXPECT_EQ(view64.GetStringValue(L"View"), L"64");
    EXPECT_EQ(view32.GetStringValue(L"View"), L"32");
    EXPECT_EQ(process.GetStringValue(L"View"), L"32");
    // The 32-bit process's own view lives below Wow6432Node of the 64-bit one.
    RegistryKey redirected(L"HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\TarsynMachineTests\\"
                           L"Wow64KeyReachesThe64BitView",
                           true, false, KEY_WOW64_64KEY);
    EXPECT_EQ(redirected.GetStringValue(L"View"), L"32");
    view64.Close();
    view32.Close();
    process.Close();
    redirected.Close();
    // Remove works in the process's own view and cannot reach the 64-bit key, so the test opens
    // the parent in the 64-bit view and deletes its subkey there.
    HKEY key64 = nullptr;
    ASSERT_EQ(
        ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTestRoot, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key64),
        ERROR_SUCCESS);
    ::RegDeleteTreeW(key64, L"Wow64KeyReachesThe64BitView");
    ::RegCloseKey(key64);
}

} // namespace
} // namespace engine
