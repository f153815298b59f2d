// Uninstall registration entries under Wine, against the entries
// Windows Installer made for a really installed fixture product; every value
// is read back from the registry after each action. The 64-bit cases run in
// the win64 prefix (machine.uninstall_registration_win64) and skip in the
// project's 32-bit prefix, which has no WOW64 views.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/registry_key.h"
#include "engine/uninstall_registration.h"
#include "tests/common/test_support.h"

namespace engine {
namespace {

using testsupport::CleanProducts;
using testsupport::Fixture;
using testsupport::FixturePackage;
using testsupport::ScratchFolder;
using Lines = std::vector<std::wstring>;

// Asks for the native architecture, not the process's, so a 32-bit test process in a 64-bit prefix
// still answers true; only AMD64 counts.
bool IsWin64Machine() {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

// The launcher copy is expected to hold this test program's own bytes; a path longer than MAX_PATH
// comes back cut short.
std::wstring OwnPath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Keeps the part after the last backslash or slash; with neither, npos + 1 wraps to 0 and the
// whole path is returned.
std::wstring OwnFileName() {
    const std::wstring path = OwnPath();
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// One value of a key below HKEY_LOCAL_MACHINE in the given view.
struct Value {
    // False both when the key cannot be opened and when the value is missing.
    bool exists = false;
    DWORD type = REG_NONE;
    // Filled only for REG_SZ; any other type leaves text and number at their defaults.
    std::wstring text;
    DWORD number = 0;
};

// A view of 0 reads the process's own registry view; KEY_WOW64_64KEY or KEY_WOW64_32KEY choose one
// explicitly.
Value ReadValue(const std::wstring& key, const std::wstring& name, REGSAM view = 0) {
    Value value;
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) !=
        ERROR_SUCCESS) {
        return value;
    }
    // The query may fill at most 4094 bytes of the zeroed buffer, so at least two zero bytes
    // follow the data and a REG_SZ stored without its terminator still reads as a terminated wide
    // string.
    BYTE data[4096] = {};
    DWORD size = sizeof(data) - 2;
    if (::RegQueryValueExW(handle, name.c_str(), nullptr, &value.type, data, &size) ==
        ERROR_SUCCESS) {
        value.exists = true;
        if (value.type == REG_DWORD) {
            value.number = *reinterpret_cast<DWORD*>(data);
        } else if (value.type == REG_SZ) {
            value.text = reinterpret_cast<const wchar_t*>(data);
        }
    }
    ::RegCloseKey(handle);
    return value;
}

// Opens for reading only and never creates, so a test can tell whether the code under test made a
// key.
bool KeyExists(const std::wstring& key, REGSAM view = 0) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) !=
        ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(handle);
    return true;
}

class UninstallRegistration : public ::testing::Test {
protected:
    // Installs `fixture` and prepares the inputs of a German multi-language
    // launcher on Windows 7 whose package folder is a scratch folder.
    void Install(const char* fixture, bool x64 = false) {
        // Points at the fixture's package object; the test class does not own it.
        package_ = &Fixture(fixture);
        // The install must succeed (0), because every later check reads the keys that Windows
        // Installer creates for it.
        ASSERT_EQ(testsupport::InstallPackage(package_->MsiPath()), 0u);
        inputs_.productCode = package_->ProductCode();
        inputs_.productName = package_->ProductName();
        inputs_.extractionFolder = folder_.path();
        inputs_.multiLanguage = true;
        inputs_.languageEnglishName = L"German";
        inputs_.product64Bit = x64;
        inputs_.windowsMajor = 6;
        inputs_.windowsMinor = 1;
        // Every line the code under test logs must be level 3; the lines are kept in order so a
        // test can compare the whole list.
        inputs_.log = [this](int level, const std::wstring& line) {
            EXPECT_EQ(level, 3);
            lines_.push_back(line);
        };
        uninstallKey_ = UninstallKeyPath(package_->ProductCode());
        productKey_ = ProductKeyPath(package_->ProductCode());
        // Selects the view that Uninstall() reads: the 64-bit view for a 64-bit product, otherwise
        // the process's own view.
        view_ = x64 ? KEY_WOW64_64KEY : 0;
    }

    // Clears earlier lines, so the returned list holds only the lines of this one action.
    Lines Act(InstallerRegistryAction action) {
        lines_.clear();
        UpdateInstallerRegistry(action, inputs_);
        return lines_;
    }

    Value Uninstall(const std::wstring& name) const {
        return ReadValue(uninstallKey_, name, view_);
    }
    // The product key is always read in the 64-bit view, whatever the product's bitness.
    Value Product(const std::wstring& name) const {
        return ReadValue(productKey_, name, KEY_WOW64_64KEY);
    }
    // Expected place of the launcher copy: the scratch folder plus this program's own file name.
    std::wstring Copy() const { return folder_.path() + L"\\" + OwnFileName(); }
    // The copy as Add/Remove Programs starts it: quoted, so that blanks in
    // the folder or the file name ("setup (1).exe") stay one path.
    std::wstring QuotedCopy() const { return L"\"" + Copy() + L"\""; }

    // The launcher-handled state of the entry.
    void ExpectLauncherHandled(const std::wstring& suffix, const std::wstring& icon) {
        // Launcher-handled means WindowsInstaller is DWORD 0 and both command lines start the
        // quoted copy, with " /x" before the suffix in UninstallString; for example, "
        // lang=German" gives "\"<folder>\\<exe>\" /x lang=German". DisplayIcon must exist even
        // when icon is empty.
        const Value windowsInstaller = Uninstall(L"WindowsInstaller");
        EXPECT_EQ(windowsInstaller.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(windowsInstaller.number, 0u);
        const Value modify = Uninstall(L"ModifyPath");
        EXPECT_EQ(modify.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(modify.text, QuotedCopy() + suffix);
        const Value uninstall = Uninstall(L"UninstallString");
        EXPECT_EQ(uninstall.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(uninstall.text, QuotedCopy() + L" /x" + suffix);
        const Value displayIcon = Uninstall(L"DisplayIcon");
        EXPECT_TRUE(displayIcon.exists);
        EXPECT_EQ(displayIcon.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(displayIcon.text, icon);
    }

    CleanProducts clean_;
    // The scratch folder is the extraction folder, where the launcher copy goes.
    ScratchFolder folder_{L"uninstall-registration"};
    const FixturePackage* package_ = nullptr;
    InstallerRegistryInputs inputs_;
    Lines lines_;
    std::wstring uninstallKey_;
    std::wstring productKey_;
    REGSAM view_ = 0;
};

// Each logged line ends in CRLF, and the tests compare whole lists, so the order of these lines
// within an action matters.
const std::wstring kPerform = L"KOV (c): perform custom installer registry\r\n";
const std::wstring kRedo =
    L"KOV (c): redo-after modify or re-install custom installer registry\r\n";
const std::wstring kPrepare = L"KOV (c): prepare-remove custom installer registry\r\n";
const std::wstring kBeforeDelete = L"KOV (c): before delete value - custom installer registry\r\n";
const std::wstring kAfterDelete = L"KOV (c): after delete value - custom installer registry\r\n";
const std::wstring kBeforeName =
    L"KOV (c): before write product name - custom installer registry\r\n";
const std::wstring kAfterName =
    L"KOV (c): after write product name - custom installer registry\r\n";
const std::wstring kRollBack = L"KOV (c): roll-back prepare-remove custom installer registry\r\n";

TEST_F(UninstallRegistration, ValuesAfterEachActionWithGerman) {
    Install("recorder-a");
    // Before any action the entry is Windows Installer's own: WindowsInstaller is 1.
    ASSERT_TRUE(KeyExists(uninstallKey_)) << "Windows Installer registered the product";
    EXPECT_EQ(Uninstall(L"WindowsInstaller").number, 1u) << "Windows Installer's own entry";

    // Perform logs its own line and then the redo line.
    EXPECT_EQ(Act(InstallerRegistryAction::Perform), (Lines{kPerform, kRedo}));
    ExpectLauncherHandled(L" lang=German", L"");
    EXPECT_EQ(Uninstall(L"ModifyPath").text, QuotedCopy() + L" lang=German");
    EXPECT_EQ(Uninstall(L"UninstallString").text, QuotedCopy() + L" /x lang=German");
    EXPECT_TRUE(testsupport::FileExists(Copy()));

    // PrepareRemove hands the entry back (WindowsInstaller 1) and deletes DisplayIcon, logging the
    // delete between its two markers.
    EXPECT_EQ(Act(InstallerRegistryAction::PrepareRemove),
              (Lines{kPrepare, kBeforeDelete, kAfterDelete}));
    EXPECT_EQ(Uninstall(L"WindowsInstaller").number, 1u);
    EXPECT_FALSE(Uninstall(L"DisplayIcon").exists);
    // ModifyPath and UninstallString stay as they were.
    EXPECT_EQ(Uninstall(L"ModifyPath").text, QuotedCopy() + L" lang=German");
    EXPECT_EQ(Uninstall(L"UninstallString").text, QuotedCopy() + L" /x lang=German");

    // Rollback restores the launcher-handled state exactly, including the empty DisplayIcon.
    EXPECT_EQ(Act(InstallerRegistryAction::RollBackPrepareRemove), (Lines{kRollBack}));
    ExpectLauncherHandled(L" lang=German", L"");

    EXPECT_EQ(Act(InstallerRegistryAction::RedoAfterModify), (Lines{kRedo}));
    ExpectLauncherHandled(L" lang=German", L"");

    // Back in Windows Installer's hands, the product really is removable.
    Act(InstallerRegistryAction::PrepareRemove);
    EXPECT_EQ(testsupport::UninstallProduct(package_->ProductCode()), 0u);
    EXPECT_FALSE(KeyExists(uninstallKey_));
}

TEST_F(UninstallRegistration, SingleLanguageLauncherHasNoSuffix) {
    Install("recorder-a");
    // Set after Install, which always sets multiLanguage to true.
    inputs_.multiLanguage = false;
    Act(InstallerRegistryAction::Perform);
    ExpectLauncherHandled(L"", L"");
    EXPECT_EQ(Uninstall(L"UninstallString").text, QuotedCopy() + L" /x");
    EXPECT_EQ(Uninstall(L"ModifyPath").text, QuotedCopy());
}

TEST_F(UninstallRegistration, LanguageNamesOfTheSuffix) {
    Install("recorder-a");
    // RedoAfterModify alone rewrites both command lines each round, so the suffix follows the
    // latest name, for example " lang=Japanese".
    for (const wchar_t* language : {L"English", L"Spanish", L"French", L"Japanese"}) {
        inputs_.languageEnglishName = language;
        Act(InstallerRegistryAction::RedoAfterModify);
        EXPECT_EQ(Uninstall(L"ModifyPath").text, QuotedCopy() + L" lang=" + language);
        EXPECT_EQ(Uninstall(L"UninstallString").text, QuotedCopy() + L" /x lang=" + language);
    }
}

// Whatever is in the copy's place and is not this launcher (an older copy,
// a planted program) is replaced by both actions before the entry names it;
// this launcher's own copy is kept. No temporary file is left beside it.
TEST_F(UninstallRegistration, ForeignFileInTheCopysPlaceIsReplaced) {
    Install("recorder-a");
    // The reference bytes that the copy must match after each action.
    const auto original = testsupport::ReadFileBytes(OwnPath());
    ASSERT_TRUE(original.has_value());
    for (const InstallerRegistryAction action :
         {InstallerRegistryAction::RedoAfterModify, InstallerRegistryAction::Perform}) {
        // Tags failures with the enum value of the action.
        SCOPED_TRACE(static_cast<int>(action));
        // The plant is repeated before the second action, which would otherwise find the genuine
        // copy from the first round in place.
        ASSERT_TRUE(testsupport::WriteFileBytes(Copy(), "planted program"));
        Act(action);
        EXPECT_EQ(testsupport::ReadFileBytes(Copy()), original);
        ExpectLauncherHandled(L" lang=German", L"");
        // The copy is the folder's only entry.
        EXPECT_EQ(testsupport::ListFolder(folder_.path()),
                  (std::vector<std::wstring>{OwnFileName()}));
    }
    // Redo copies the launcher when there is none.
    ASSERT_TRUE(::DeleteFileW(Copy().c_str()));
    // With no file in place, redo creates the copy.
    Act(InstallerRegistryAction::RedoAfterModify);
    EXPECT_EQ(testsupport::ReadFileBytes(Copy()), original);
}

// When the copy cannot be put in place, the entry is not pointed at it: it
// stays Windows Installer's.
TEST_F(UninstallRegistration, EntryStaysWithWindowsInstallerWhenTheCopyFails) {
    Install("recorder-a");
    // A directory at the copy's path makes the copy impossible.
    ASSERT_TRUE(::CreateDirectoryW(Copy().c_str(), nullptr)) << "a folder in the copy's place";
    const Lines lines = Act(InstallerRegistryAction::Perform);
    // Three lines: the perform and redo markers, then the line that reports the failed copy.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find(L"could not be copied"), std::wstring::npos);
    EXPECT_EQ(Uninstall(L"WindowsInstaller").number, 1u) << "nothing was written";
    // Neither command line may name the copy, so the entry still holds what Windows Installer
    // wrote.
    for (const wchar_t* name : {L"UninstallString", L"ModifyPath"}) {
        EXPECT_EQ(Uninstall(name).text.find(Copy()), std::wstring::npos)
            << testsupport::Narrow(Uninstall(name).text);
    }
    // The directory planted at the copy's path carries the launcher's file name, so it is the only
    // expected entry.
    EXPECT_EQ(testsupport::ListFolder(folder_.path()), (std::vector<std::wstring>{OwnFileName()}))
        << "no temporary file is left";
}

TEST_F(UninstallRegistration, IconOfTheProductIsRestored) {
    Install("recorder-a");
    // Windows Installer answers "ProductIcon" from the product registration;
    // the fixture has none, so the test gives it one there.
    const std::wstring icon = L"C:\\windows\\Installer\\{icon}\\product.ico";
    // Checks that the product registration exists in the 64-bit view before adding ProductIcon;
    // ProductInfo then confirms that Windows Installer reports the same path.
    ASSERT_TRUE(KeyExists(productKey_, KEY_WOW64_64KEY));
    ASSERT_TRUE(
        testsupport::WriteRegistryString(HKEY_LOCAL_MACHINE, productKey_, L"ProductIcon", icon));
    const auto answered = testsupport::ProductInfo(package_->ProductCode(), L"ProductIcon");
    ASSERT_TRUE(answered.has_value());
    ASSERT_EQ(*answered, icon);

    // Perform writes the reported icon into DisplayIcon, PrepareRemove deletes it, and rollback
    // writes it back.
    Act(InstallerRegistryAction::Perform);
    ExpectLauncherHandled(L" lang=German", icon);
    Act(InstallerRegistryAction::PrepareRemove);
    EXPECT_FALSE(Uninstall(L"DisplayIcon").exists);
    Act(InstallerRegistryAction::RollBackPrepareRemove);
    EXPECT_EQ(Uninstall(L"DisplayIcon").text, icon);
}

TEST_F(UninstallRegistration, OldWindowsBlanksTheProductName) {
    Install("recorder-a");
    // The product name is read from the product key in the 64-bit view, where Windows Installer
    // keeps the registration.
    const Value original = Product(L"ProductName");
    ASSERT_TRUE(original.exists) << "Windows Installer's product registration";
    EXPECT_EQ(original.text, package_->ProductName());

    // Windows 6.1 and later never touch the product key.
    Act(InstallerRegistryAction::Perform);
    EXPECT_EQ(Product(L"ProductName").text, package_->ProductName());
    Act(InstallerRegistryAction::PrepareRemove);
    EXPECT_EQ(Product(L"ProductName").text, package_->ProductName());

    // Windows 6.0 (and 5.x): blanked after install, restored before removal.
    for (const auto& [major, minor] : {std::pair{6u, 0u}, std::pair{5u, 1u}}) {
        inputs_.windowsMajor = major;
        inputs_.windowsMinor = minor;
        EXPECT_EQ(Act(InstallerRegistryAction::Perform), (Lines{kPerform, kRedo}));
        EXPECT_TRUE(Product(L"ProductName").exists);
        EXPECT_EQ(Product(L"ProductName").text, L"");
        EXPECT_EQ(Act(InstallerRegistryAction::PrepareRemove),
                  (Lines{kPrepare, kBeforeDelete, kAfterDelete, kBeforeName, kAfterName}));
        EXPECT_EQ(Product(L"ProductName").text, package_->ProductName());
        EXPECT_EQ(Act(InstallerRegistryAction::RollBackPrepareRemove), (Lines{kRollBack}));
        EXPECT_EQ(Product(L"ProductName").text, L"");
        Act(InstallerRegistryAction::RedoAfterModify);
        EXPECT_EQ(Product(L"ProductName").text, L"");
        Act(InstallerRegistryAction::PrepareRemove);
        EXPECT_EQ(Product(L"ProductName").text, package_->ProductName());
    }
    // Removal succeeds because the last PrepareRemove left the name restored.
    EXPECT_EQ(testsupport::UninstallProduct(package_->ProductCode()), 0u);
}

TEST_F(UninstallRegistration, UnregisteredProductIsSkippedSilently) {
    Install("recorder-a");
    // A product code with no registration; Windows 6.0 makes the actions reach for the product key
    // as well.
    inputs_.productCode = Fixture("recorder-b").ProductCode(); // not installed
    inputs_.windowsMajor = 6;
    inputs_.windowsMinor = 0;
    const std::wstring key = UninstallKeyPath(inputs_.productCode);
    // Missing keys are not reported: the lines match those of an installed product.
    EXPECT_EQ(Act(InstallerRegistryAction::Perform), (Lines{kPerform, kRedo}));
    EXPECT_FALSE(KeyExists(key)) << "keys are opened, never created";
    EXPECT_FALSE(KeyExists(ProductKeyPath(inputs_.productCode), KEY_WOW64_64KEY));
    EXPECT_TRUE(testsupport::FileExists(Copy())) << "the copy still happens";
    // Only the opening line, with no delete markers, because there is no key to delete from.
    EXPECT_EQ(Act(InstallerRegistryAction::PrepareRemove), (Lines{kPrepare}));
    EXPECT_EQ(Act(InstallerRegistryAction::RollBackPrepareRemove), (Lines{kRollBack}));
    EXPECT_FALSE(KeyExists(key));
}

TEST_F(UninstallRegistration, FailingLauncherPathStopsTheAction) {
    Install("recorder-a");
    // The test sets a launcherModule value for which the module path lookup fails. The action then
    // logs only the failure and stops before any copy or registry write.
    inputs_.launcherModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x10));
    EXPECT_EQ(Act(InstallerRegistryAction::Perform),
              (Lines{L"KOV (c): Failed to retrieve module file name\r\n"}));
    EXPECT_EQ(Uninstall(L"WindowsInstaller").number, 1u) << "nothing was written";
    EXPECT_FALSE(testsupport::FileExists(Copy()));
}

TEST_F(UninstallRegistration, SixtyFourBitProductInThe64BitView) {
    // Skipped unless the native architecture is AMD64.
    if (!IsWin64Machine()) {
        GTEST_SKIP() << "32-bit prefix: no 64-bit products and no WOW64 registry views; "
                        "machine.uninstall_registration_win64 runs this case in a win64 prefix";
    }
    // Passing x64 sets product64Bit and makes Uninstall() read the 64-bit view.
    Install("recorder-x64", true);
    ASSERT_TRUE(KeyExists(uninstallKey_, KEY_WOW64_64KEY))
        << "Windows Installer registered the 64-bit product in the 64-bit view";
    ASSERT_FALSE(KeyExists(uninstallKey_, KEY_WOW64_32KEY));
    Act(InstallerRegistryAction::Perform);
    ExpectLauncherHandled(L" lang=German", L"");
    EXPECT_FALSE(KeyExists(uninstallKey_, KEY_WOW64_32KEY)) << "nothing in the 32-bit view";
    Act(InstallerRegistryAction::PrepareRemove);
    EXPECT_EQ(Uninstall(L"WindowsInstaller").number, 1u);
    EXPECT_FALSE(Uninstall(L"DisplayIcon").exists);

    // Treated as a 32-bit product, the process's own view has no entry.
    inputs_.product64Bit = false;
    Act(InstallerRegistryAction::RollBackPrepareRemove);
    EXPECT_EQ(Uninstall(L"WindowsInstaller").number, 1u) << "the 64-bit entry is untouched";
    EXPECT_FALSE(KeyExists(uninstallKey_, KEY_WOW64_32KEY));
    EXPECT_EQ(testsupport::UninstallProduct(package_->ProductCode()), 0u);
}

TEST_F(UninstallRegistration, ThirtyTwoBitProductInTheProcessView) {
    if (!IsWin64Machine()) {
        GTEST_SKIP() << "32-bit prefix: one registry view only (covered by the other cases)";
    }
    Install("recorder-a");
    // The 32-bit fixture's entry is expected in the 32-bit view.
    ASSERT_TRUE(KeyExists(uninstallKey_, KEY_WOW64_32KEY));
    Act(InstallerRegistryAction::Perform);
    EXPECT_EQ(ReadValue(uninstallKey_, L"ModifyPath", KEY_WOW64_32KEY).text,
              QuotedCopy() + L" lang=German");
    // An empty text means the 64-bit view has no such value, or no value of type REG_SZ.
    EXPECT_EQ(ReadValue(uninstallKey_, L"ModifyPath", KEY_WOW64_64KEY).text, L"")
        << "the 64-bit view holds no launcher entry of a 32-bit product";
}

// An exception inside an action (here thrown by the log itself as the
// action starts) ends the action without leaving the function, and the log
// says the update failed.
TEST(UninstallRegistrationFailure, AnExceptionEndsTheActionAndIsLogged) {
    // The log throws on its first level-3 line after recording a (0, "thrown") marker. The
    // expected list therefore proves that each action caught the exception and then logged a
    // level-2 failure line carrying the exception's message.
    for (const InstallerRegistryAction action :
         {InstallerRegistryAction::Perform, InstallerRegistryAction::RedoAfterModify,
          InstallerRegistryAction::PrepareRemove, InstallerRegistryAction::RollBackPrepareRemove}) {
        std::vector<std::pair<int, std::wstring>> lines;
        InstallerRegistryInputs inputs;
        // Nothing is installed; the throw comes from the first log call, so no registry work is
        // reached.
        inputs.productCode = L"{00000000-0000-0000-0000-000000000017}";
        inputs.log = [&lines](int level, const std::wstring& line) {
            if (lines.empty() && level == 3) {
                lines.emplace_back(0, L"thrown");
                throw std::runtime_error("disk full");
            }
            lines.emplace_back(level, line);
        };
        EXPECT_NO_THROW(UpdateInstallerRegistry(action, inputs));
        const std::vector<std::pair<int, std::wstring>> expected = {
            {0, L"thrown"},
            {2, L"KOV (c): custom installer registry update failed: disk full\r\n"}};
        EXPECT_EQ(lines, expected) << static_cast<int>(action);
    }
}

} // namespace
} // namespace engine
