// The environment checks under Wine. Each check that depends on
// what its process sees runs in machine_env_probe as a child process:
// Wine's reported Windows version is changed for that program only
// (HKCU\Software\Wine\AppDefaults\machine_env_probe.exe, "Version"; the
// prefix-wide value is left alone so that other tests are not disturbed),
// Direct2D is disabled by the same key's DllOverrides (and, in ctest's
// machine.d2d_disabled, by WINEDLLOVERRIDES="d2d1="), the mutex is held by a
// second probe, and the rights check runs with a restricted token whose
// Administrators group is deny-only. Wine cannot give a token membership in
// Power Users, so that path is tested through the membership seam.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "child_process.h"
#include "engine/registry_key.h"
#include "launcher/environment_checks.h"

namespace launcher {
namespace {

using machine_test::ChildResult;
using machine_test::RunChild;
using machine_test::ValueOf;

const wchar_t* const kAppDefaults = L"Software\\Wine\\AppDefaults\\machine_env_probe.exe";

std::wstring Probe(const std::wstring& arguments) {
    return L"\"" + machine_test::OwnFolder() + L"machine_env_probe.exe\" " + arguments;
}

// Sets Wine's reported version for the probe program while it lives.
class WineVersionFor {
public:
    explicit WineVersionFor(const std::wstring& version) {
        engine::RegistryKey key(engine::RegistryKey::CurrentUser(), kAppDefaults, false, true);
        EXPECT_TRUE(key.SetStringValue(L"Version", version));
    }
    ~WineVersionFor() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kAppDefaults); }
    WineVersionFor(const WineVersionFor&) = delete;
    WineVersionFor& operator=(const WineVersionFor&) = delete;
};

struct VersionCase {
    const wchar_t* wineVersion;
    const char* running;
    const char* version;
};

TEST(EnvironmentChecks, OsCheckPassesOnThePrefixDefault) {
    const ChildResult r = RunChild(Probe(L"os 6.1.1"));
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_EQ(ValueOf(r.output, "running"), "Windows 7 ServicePack 1");
    EXPECT_EQ(ValueOf(r.output, "minimum"), "Windows 7 ServicePack 1");
    EXPECT_EQ(ValueOf(r.output, "welcome"), "1324");
    EXPECT_EQ(ValueOf(r.output, "version"), "6.1.1.0.7601");
    EXPECT_EQ(ValueOf(r.output, "machine64"), "0") << "a 32-bit prefix";
    EXPECT_EQ(ValueOf(r.output, "log1"), "3:KOV (c): found Windows 7 ServicePack 1\\r\\n");
    EXPECT_EQ(ValueOf(r.output, "log4"), "3:KOV (c): OS version found to be correct.\\r\\n");
}

TEST(EnvironmentChecks, OsCheckFailsOnAnOlderReportedWindows) {
    WineVersionFor xp(L"winxp");
    const ChildResult r = RunChild(Probe(L"os 6.1.1"));
    EXPECT_EQ(r.exitCode, 4u) << r.output;
    EXPECT_EQ(ValueOf(r.output, "passed"), "0");
    EXPECT_EQ(ValueOf(r.output, "running"), "Windows XP ServicePack 3");
    EXPECT_EQ(ValueOf(r.output, "minimum"), "Windows 7 ServicePack 1");
    EXPECT_EQ(ValueOf(r.output, "version"), "5.1.3.0.2600");
    EXPECT_EQ(ValueOf(r.output, "log3"), "3:KOV (c): Checking OS version\\r\\n");
    EXPECT_EQ(ValueOf(r.output, "log4"), "") << "a failure adds no line of its own";

    // The same Windows XP meets "WinXP" (5.1.2) with the default welcome text.
    const ChildResult winXp = RunChild(Probe(L"os WinXP"));
    EXPECT_EQ(winXp.exitCode, 0u) << winXp.output;
    EXPECT_EQ(ValueOf(winXp.output, "minimum"), "Windows XP ServicePack 2");
    EXPECT_EQ(ValueOf(winXp.output, "welcome"), "35");
    EXPECT_EQ(ValueOf(winXp.output, "log3"),
              "3:KOV (c): Default text for supported OSes used.\\r\\n");

    // "5.1.3/Server": passes with the unsupported-restriction line.
    const ChildResult restricted = RunChild(Probe(L"os 5.1.3/Server"));
    EXPECT_EQ(restricted.exitCode, 0u) << restricted.output;
    EXPECT_EQ(ValueOf(restricted.output, "welcome"), "1042");
    EXPECT_EQ(ValueOf(restricted.output, "log4"),
              "2:KOV (c): Unsupported OS restriction selection!\\r\\n");
}

TEST(EnvironmentChecks, OsNamesOfTheWindowsVersionsWineReports) {
    // Wine 8 answers "win81" and "win10" with 6.2 for a program without a
    // supportedOS manifest, as Windows does.
    const VersionCase cases[] = {
        {L"nt40", "Windows 4.0 ServicePack 6", "4.0.6.0.1381"},
        {L"win2k", "Windows 2000 ServicePack 4", "5.0.4.0.2195"},
        {L"winxp", "Windows XP ServicePack 3", "5.1.3.0.2600"},
        {L"win2003", "Windows Server 2003 ServicePack 2", "5.2.2.0.3790"},
        {L"vista", "Windows Vista ServicePack 2", "6.0.2.0.6002"},
        {L"win2008", "Windows Server 2008 ServicePack 2", "6.0.2.0.6002"},
        {L"win8", "Windows 8", "6.2.0.0.9200"},
        {L"win10", "Windows 8", "6.2.0.0.9200"},
    };
    for (const VersionCase& c : cases) {
        WineVersionFor version(c.wineVersion);
        const ChildResult r = RunChild(Probe(L"os 5.0"));
        const std::string label(c.wineVersion, c.wineVersion + wcslen(c.wineVersion));
        EXPECT_EQ(ValueOf(r.output, "running"), c.running) << label;
        EXPECT_EQ(ValueOf(r.output, "version"), c.version) << label;
        EXPECT_EQ(r.exitCode, std::string(c.version)[0] == '4' ? 4u : 0u) << label;
    }
}

TEST(EnvironmentChecks, Direct2DMissingWithTheDllDisabled) {
    const ChildResult present = RunChild(Probe(L"d2d"));
    EXPECT_EQ(present.exitCode, 0u) << present.output;
    EXPECT_EQ(ValueOf(present.output, "d2d"), "1");

    // A Windows child does not take WINEDLLOVERRIDES from its Windows
    // environment; the per-program override of the registry disables the
    // DLL the same way (ctest's machine.d2d_disabled covers the variable).
    const std::wstring overrides = std::wstring(kAppDefaults) + L"\\DllOverrides";
    {
        engine::RegistryKey key(engine::RegistryKey::CurrentUser(), overrides, false, true);
        ASSERT_TRUE(key.SetStringValue(L"d2d1", L""));
    }
    const ChildResult missing = RunChild(Probe(L"d2d"));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kAppDefaults);
    EXPECT_EQ(missing.exitCode, 5u) << missing.output;
    EXPECT_EQ(ValueOf(missing.output, "d2d"), "0");
}

TEST(EnvironmentChecks, SecondInstanceSeesTheMutex) {
    machine_test::Child first(Probe(L"mutex 6 hold"));
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.ReadUntil("holding=1"));

    const ChildResult second = RunChild(Probe(L"mutex 6"));
    EXPECT_EQ(second.exitCode, 6u) << second.output;
    EXPECT_EQ(ValueOf(second.output, "running"), "1");
    // The first holds the "Global\\" name.
    HANDLE opened = ::OpenMutexW(SYNCHRONIZE, FALSE, kGlobalMutexName);
    EXPECT_NE(opened, nullptr);
    if (opened != nullptr) {
        ::CloseHandle(opened);
    }
    // The name without "Global\\" (major version 4, no terminal server) is
    // another object, as on Windows: such a launcher does not see this one.
    const ChildResult oldWindows = RunChild(Probe(L"mutex 4"));
    EXPECT_EQ(oldWindows.exitCode, 0u) << oldWindows.output;

    const ChildResult firstResult = first.Finish();
    EXPECT_EQ(firstResult.exitCode, 0u) << firstResult.output;
    EXPECT_EQ(ValueOf(firstResult.output, "running"), "0");

    // Once the first launcher ended, the mutex is gone.
    const ChildResult later = RunChild(Probe(L"mutex 6"));
    EXPECT_EQ(later.exitCode, 0u) << later.output;
}

TEST(EnvironmentChecks, TerminalServerFromProductSuite) {
    const wchar_t* const options = L"System\\CurrentControlSet\\Control\\ProductOptions";
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, options, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Whatever the prefix has is put back at the end.
    DWORD type = 0;
    DWORD size = 0;
    const bool had =
        ::RegQueryValueExW(key, L"ProductSuite", nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    std::wstring saved(size / sizeof(wchar_t) + 1, L'\0');
    if (had) {
        ::RegQueryValueExW(key, L"ProductSuite", nullptr, &type,
                           reinterpret_cast<BYTE*>(saved.data()), &size);
    }
    const auto setSuite = [&](const wchar_t* data, std::size_t chars, DWORD valueType) {
        ASSERT_EQ(::RegSetValueExW(key, L"ProductSuite", 0, valueType,
                                   reinterpret_cast<const BYTE*>(data),
                                   static_cast<DWORD>(chars * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    };
    const wchar_t terminal[] = L"Small Business\0Terminal Server\0\0";
    const wchar_t lower[] = L"terminal server\0\0";
    const wchar_t other[] = L"Enterprise\0\0";
    setSuite(terminal, sizeof(terminal) / sizeof(wchar_t), REG_MULTI_SZ);
    EXPECT_TRUE(IsTerminalServer());
    EXPECT_EQ(SingleInstanceMutexName(4, IsTerminalServer()), std::wstring(kGlobalMutexName));
    setSuite(lower, sizeof(lower) / sizeof(wchar_t), REG_MULTI_SZ);
    EXPECT_FALSE(IsTerminalServer());
    setSuite(other, sizeof(other) / sizeof(wchar_t), REG_MULTI_SZ);
    EXPECT_FALSE(IsTerminalServer());
    EXPECT_EQ(SingleInstanceMutexName(4, IsTerminalServer()), std::wstring(kLocalMutexName));
    setSuite(L"Terminal Server", 16, REG_SZ); // not a multi-string
    EXPECT_FALSE(IsTerminalServer());
    if (had) {
        ::RegSetValueExW(key, L"ProductSuite", 0, type, reinterpret_cast<const BYTE*>(saved.data()),
                         size);
    } else {
        ::RegDeleteValueW(key, L"ProductSuite");
        EXPECT_FALSE(IsTerminalServer());
    }
    ::RegCloseKey(key);
}

// A primary token like the caller's with Administrators as deny-only.
HANDLE TokenWithoutAdministrators() {
    HANDLE own = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, &own)) {
        return nullptr;
    }
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    ::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                               0, 0, 0, 0, &administrators);
    SID_AND_ATTRIBUTES disabled{administrators, 0};
    HANDLE restricted = nullptr;
    if (!::CreateRestrictedToken(own, 0, 1, &disabled, 0, nullptr, 0, nullptr, &restricted)) {
        restricted = nullptr;
    }
    ::FreeSid(administrators);
    ::CloseHandle(own);
    return restricted;
}

TEST(EnvironmentChecks, RightsOfAnAdministratorAndOfARestrictedProcess) {
    // Wine runs every process as a member of Administrators.
    const ChildResult admin = RunChild(Probe(L"rights"));
    EXPECT_EQ(admin.exitCode, 0u) << admin.output;
    EXPECT_EQ(ValueOf(admin.output, "administrators"), "1/1");
    EXPECT_EQ(ValueOf(admin.output, "powerusers"), "1/0");

    // A process whose Administrators group is deny-only is neither member:
    // code 7.
    HANDLE token = TokenWithoutAdministrators();
    ASSERT_NE(token, nullptr) << "CreateRestrictedToken failed";
    const ChildResult restricted = RunChild(Probe(L"rights"), {}, token);
    ::CloseHandle(token);
    ASSERT_TRUE(restricted.started) << "CreateProcessAsUserW failed";
    EXPECT_EQ(restricted.exitCode, 7u) << restricted.output;
    EXPECT_EQ(ValueOf(restricted.output, "administrators"), "1/0");
    EXPECT_EQ(ValueOf(restricted.output, "powerusers"), "1/0");
    EXPECT_EQ(ValueOf(restricted.output, "allowed"), "0");
}

TEST(EnvironmentChecks, RightsWhileImpersonatingARestrictedToken) {
    EXPECT_TRUE(HasInstallRights());
    HANDLE token = TokenWithoutAdministrators();
    ASSERT_NE(token, nullptr);
    ASSERT_TRUE(::ImpersonateLoggedOnUser(token));
    const bool allowed = HasInstallRights();
    const MembershipAnswer admin = TestCurrentTokenMembership(BuiltinGroup::Administrators);
    ::RevertToSelf();
    ::CloseHandle(token);
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(admin.succeeded);
    EXPECT_FALSE(admin.member);
}

TEST(EnvironmentChecks, PowerUserPassesThroughTheMembershipSeam) {
    // Wine cannot make a token a member of Power Users: the answers come
    // through the seam, the library lookups and SIDs stay real.
    int questions = 0;
    EXPECT_TRUE(HasInstallRights([&](BuiltinGroup group) {
        ++questions;
        return group == BuiltinGroup::Administrators ? MembershipAnswer{true, false}
                                                     : MembershipAnswer{true, true};
    }));
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(HasInstallRights([](BuiltinGroup group) {
        return group == BuiltinGroup::Administrators ? MembershipAnswer{false, false}
                                                     : MembershipAnswer{true, true};
    }));
    EXPECT_FALSE(HasInstallRights([](BuiltinGroup) { return MembershipAnswer{true, false}; }));
}

TEST(EnvironmentChecks, InProcessOsFactsAndDirect2D) {
    const RunningSystemFacts facts = ReadRunningSystem();
    EXPECT_GE(facts.version.major, 4u);
    std::vector<std::pair<int, std::wstring>> lines;
    const OsCheckResult result = CheckOperatingSystem(
        L"", [&](int level, const std::wstring& line) { lines.emplace_back(level, line); });
    EXPECT_TRUE(result.passed);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].second,
              L"KOV (c): Not checking OS version since no minimum version specified.\r\n");
    EXPECT_TRUE(IsDirect2D11Available());
}

// machine.environment_win64 runs this case in the win64 prefix with
// MACHINE_PREFIX_ARCH=win64; in the project's 32-bit prefix the machine is
// 32-bit.
TEST(EnvironmentChecks, MachineIs64BitFromTheNativeArchitecture) {
    wchar_t arch[16] = {};
    const bool win64 = ::GetEnvironmentVariableW(L"MACHINE_PREFIX_ARCH", arch, 16) > 0 &&
                       std::wstring(arch) == L"win64";
    const OsCheckResult result = CheckOperatingSystem(L"6.1", nullptr);
    EXPECT_EQ(result.machineIs64Bit, win64);
    SYSTEM_INFO own{};
    ::GetSystemInfo(&own);
    EXPECT_EQ(own.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL)
        << "the launcher itself is a 32-bit process";
}

// The launcher keeps its own mutex for as long as it runs: a second check in
// the same process finds it, and so does another launcher. A probe of its
// own plays the launcher, so this test process never holds the mutex that
// the other cases rely on.
TEST(EnvironmentChecks, MutexIsKeptForTheProcess) {
    machine_test::Child launcher(Probe(L"mutex 6 again hold"));
    ASSERT_TRUE(launcher.Started());
    ASSERT_TRUE(launcher.ReadUntil("holding=1"));
    const ChildResult other = RunChild(Probe(L"mutex 6"));
    EXPECT_EQ(other.exitCode, 6u) << other.output;
    const ChildResult own = launcher.Finish();
    EXPECT_EQ(own.exitCode, 0u) << own.output;
    EXPECT_EQ(ValueOf(own.output, "running"), "0");
    EXPECT_EQ(ValueOf(own.output, "again"), "1") << "the first handle stays open";
}

} // namespace
} // namespace launcher
