// Host table tests of the OS check's pure logic.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "launcher/log_policy.h"
#include "launcher/os_names.h"

namespace launcher {
namespace {

// Service-pack parts and the build are narrowed to 16 bits, so values above 65535 wrap.
WindowsVersion V(unsigned major, unsigned minor, unsigned spMajor = 0, unsigned spMinor = 0,
                 unsigned build = 0) {
    WindowsVersion v;
    v.major = major;
    v.minor = minor;
    v.servicePackMajor = static_cast<std::uint16_t>(spMajor);
    v.servicePackMinor = static_cast<std::uint16_t>(spMinor);
    v.build = static_cast<std::uint16_t>(build);
    return v;
}

// A value-initialized SystemKind is the workstation case; Server sets only the server flag.
SystemKind Workstation() {
    return {};
}
SystemKind Server() {
    SystemKind k;
    k.server = true;
    return k;
}

struct NameCase {
    WindowsVersion version;
    SystemKind kind;
    const wchar_t* expected;
};

TEST(OsNames, DisplayNameTable) {
    SystemKind r2 = Server();
    r2.serverR2Metric = true;
    SystemKind storage = Server();
    storage.storageServerSuite = true;
    SystemKind home = Server();
    home.homeServerSuite = true;
    SystemKind x64Workstation;
    x64Workstation.nativeAmd64 = true;
    SystemKind x64Server = Server();
    x64Server.nativeAmd64 = true;
    SystemKind r2AndStorage = r2;
    r2AndStorage.storageServerSuite = true;
    SystemKind storageAndHome = storage;
    storageAndHome.homeServerSuite = true;

    // For 5.2, the R2 flag beats storage, storage beats home, an x64 workstation is named as XP
    // x64, and everything else is Server 2003. For 6.0 to 6.2, the server flag decides the name.
    // Unknown pairs fall back to "Windows major.minor". Only 10.0 adds the build, even when it is
    // 0. "ServicePack N" shows ".minor" only when N is nonzero.
    const std::vector<NameCase> cases = {
        {V(5, 0), Workstation(), L"Windows 2000"},
        {V(5, 0), Server(), L"Windows 2000"},
        {V(5, 1), Workstation(), L"Windows XP"},
        {V(5, 1, 3), Workstation(), L"Windows XP ServicePack 3"},
        {V(5, 1, 2, 1), Workstation(), L"Windows XP ServicePack 2.1"},
        {V(5, 1, 0, 1), Workstation(), L"Windows XP"}, // minor alone is not shown
        {V(5, 2), r2, L"Windows Server 2003 R2"},
        {V(5, 2), r2AndStorage, L"Windows Server 2003 R2"},
        {V(5, 2), storage, L"Windows Storage Server 2003"},
        {V(5, 2), storageAndHome, L"Windows Storage Server 2003"},
        {V(5, 2), home, L"Windows Home Server"},
        {V(5, 2), x64Workstation, L"Windows XP Professional x64 Edition"},
        {V(5, 2), x64Server, L"Windows Server 2003"},
        {V(5, 2), Server(), L"Windows Server 2003"},
        {V(5, 2), Workstation(), L"Windows Server 2003"},
        {V(6, 0), Workstation(), L"Windows Vista"},
        {V(6, 0), Server(), L"Windows Server 2008"},
        {V(6, 0, 2), Server(), L"Windows Server 2008 ServicePack 2"},
        {V(6, 1), Workstation(), L"Windows 7"},
        {V(6, 1, 1), Workstation(), L"Windows 7 ServicePack 1"},
        {V(6, 1), Server(), L"Windows Server 2008 R2"},
        {V(6, 2), Workstation(), L"Windows 8"},
        {V(6, 2), Server(), L"Windows Server 2012"},
        {V(6, 3), Workstation(), L"Windows 6.3"},
        {V(6, 3), Server(), L"Windows 6.3"},
        {V(10, 0, 0, 0, 19045), Workstation(), L"Windows 10.0.19045"},
        {V(10, 0, 0, 0, 17763), Server(), L"Windows 10.0.17763"},
        {V(10, 0), Workstation(), L"Windows 10.0.0"},
        {V(10, 1), Workstation(), L"Windows 10.1"},
        {V(4, 0), Workstation(), L"Windows 4.0"},
        {V(4, 0, 6), Workstation(), L"Windows 4.0 ServicePack 6"},
        {V(0, 0), Workstation(), L"Windows 0.0"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(WindowsDisplayName(c.version, c.kind), c.expected)
            << c.version.major << "." << c.version.minor << " sp" << c.version.servicePackMajor;
    }
}

TEST(OsNames, MinimumIsNamedAsWorkstationWithoutSuites) {
    SystemKind running = Server();
    running.storageServerSuite = true;
    running.homeServerSuite = true;
    running.nativeAmd64 = true;
    // MinimumKind clears the server flag and both suite flags but keeps nativeAmd64. On an x64
    // machine, a 5.2 minimum is therefore named as the XP x64 edition.
    const SystemKind minimum = MinimumKind(running);
    EXPECT_FALSE(minimum.server);
    EXPECT_FALSE(minimum.storageServerSuite);
    EXPECT_FALSE(minimum.homeServerSuite);
    EXPECT_TRUE(minimum.nativeAmd64);
    EXPECT_EQ(WindowsDisplayName(V(6, 1, 1), minimum), L"Windows 7 ServicePack 1");
    EXPECT_EQ(WindowsDisplayName(V(5, 2), minimum), L"Windows XP Professional x64 Edition");
}

struct MinimumCase {
    const wchar_t* text;
    WindowsVersion version;
    const wchar_t* restriction;
};

TEST(OsNames, MinimumSystemParse) {
    // The text is split at the first "/" into version and restriction. Version parts are separated
    // by ".", empty parts are skipped, and parts past the fourth are ignored. WinNT and WinXP
    // count only as the whole text and in exact case; anything unparsed gives 0.0.
    const std::vector<MinimumCase> cases = {
        {L"6.1.1", V(6, 1, 1), L""},
        {L"6.1.1/WSOnly", V(6, 1, 1), L"WSOnly"},
        {L"6.1.1/Server", V(6, 1, 1), L"Server"},
        {L"WinNT", V(4, 0), L""},
        {L"WinXP", V(5, 1, 2), L""},
        {L"winxp", V(0, 0), L""},              // symbols compare exactly
        {L"WinXP/WSOnly", V(0, 0), L"WSOnly"}, // only the whole text is a symbol
        {L"", V(0, 0), L""},
        {L"6", V(6, 0), L""},
        {L"6..1", V(6, 1), L""}, // empty parts are skipped
        {L"5.1.3.2", V(5, 1, 3, 2), L""},
        {L"5.1.3.2.9", V(5, 1, 3, 2), L""},
        {L"/WSOnly", V(0, 0), L"WSOnly"},
        {L"6.1/a/b", V(6, 1), L"a/b"}, // split at the first "/"
        {L"10.0", V(10, 0), L""},
    };
    // Only the four version fields and the restriction are compared; the build is not.
    for (const MinimumCase& c : cases) {
        const MinimumSystem m = ParseMinimumSystem(c.text);
        EXPECT_EQ(m.version.major, c.version.major) << c.text;
        EXPECT_EQ(m.version.minor, c.version.minor) << c.text;
        EXPECT_EQ(m.version.servicePackMajor, c.version.servicePackMajor) << c.text;
        EXPECT_EQ(m.version.servicePackMinor, c.version.servicePackMinor) << c.text;
        EXPECT_EQ(m.restriction, c.restriction) << c.text;
    }
}

TEST(OsNames, WelcomeTextIds) {
    // Exact matches give ids: 5.1 with SP 3 gives 1042, 6.0 with SP 0 or 2 gives 1043, 6.1 gives
    // 1044 with SP 0 and 1324 with SP 1, and every other case here gives 35.
    EXPECT_EQ(WelcomeTextIdFor(V(5, 1, 3)), 1042);
    EXPECT_EQ(WelcomeTextIdFor(V(5, 1, 2)), 35);
    EXPECT_EQ(WelcomeTextIdFor(V(6, 0)), 1043);
    EXPECT_EQ(WelcomeTextIdFor(V(6, 0, 2)), 1043);
    EXPECT_EQ(WelcomeTextIdFor(V(6, 1)), 1044);
    EXPECT_EQ(WelcomeTextIdFor(V(6, 1, 1)), 1324);
    EXPECT_EQ(WelcomeTextIdFor(V(6, 1, 2)), 35);
    EXPECT_EQ(WelcomeTextIdFor(V(6, 2)), 35);
    EXPECT_EQ(WelcomeTextIdFor(V(10, 0)), 35);
}

TEST(OsNames, VersionComparison) {
    // Major, then minor, then service-pack major decide the result, so 6.0.9 fails against 6.1.0
    // because the minor version decides first.
    EXPECT_FALSE(MeetsMinimum(V(6, 1, 0), V(6, 1, 1)));
    EXPECT_TRUE(MeetsMinimum(V(6, 1, 1), V(6, 1, 1)));
    EXPECT_TRUE(MeetsMinimum(V(6, 3, 0), V(6, 1, 1)));
    EXPECT_TRUE(MeetsMinimum(V(10, 0, 0), V(6, 1, 1)));
    EXPECT_FALSE(MeetsMinimum(V(5, 2, 9), V(6, 0, 0)));
    EXPECT_FALSE(MeetsMinimum(V(6, 0, 9), V(6, 1, 0)));
    // Service-pack minor and build are not compared.
    EXPECT_TRUE(MeetsMinimum(V(6, 1, 1, 0, 1), V(6, 1, 1, 5, 0)));
    EXPECT_TRUE(MeetsMinimum(V(6, 1, 2, 0), V(6, 1, 1, 9)));
}

using Lines = std::vector<std::pair<int, std::wstring>>;

// The sink records each (level, line) pair in call order, so the tests can compare the exact log.
OsCheckResult Check(const WindowsVersion& running, const std::wstring& osText, Lines& lines,
                    SystemKind kind = {}) {
    return EvaluateOsCheck(running, kind, osText, [&lines](int level, const std::wstring& line) {
        lines.emplace_back(level, line);
    });
}

TEST(OsCheck, Windows7WithoutServicePackFailsAgainst611) {
    Lines lines;
    // Build 7600 is 6.1 with SP 0, which is below 6.1.1. The welcome id still follows the minimum
    // (1324), and no success line is logged.
    const OsCheckResult r = Check(V(6, 1, 0, 0, 7600), L"6.1.1", lines);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.runningName, L"Windows 7");
    EXPECT_EQ(r.minimumName, L"Windows 7 ServicePack 1");
    EXPECT_EQ(r.welcomeTextId, 1324);
    // The "Expect at least" line ends with a space and the restriction, which is empty here, hence
    // the blank before "\r\n".
    const Lines expected = {
        {kLogDetail, L"KOV (c): Determining OS version\r\n"},
        {kLogDetail, L"KOV (c): found Windows 7\r\n"},
        {kLogDetail, L"KOV (c): Expect at least Windows 7 ServicePack 1 \r\n"},
        {kLogDetail, L"KOV (c): Checking OS version\r\n"},
    };
    EXPECT_EQ(lines, expected);
}

TEST(OsCheck, Version63PassesAndIsNamedByTheGenericRow) {
    Lines lines;
    const OsCheckResult r = Check(V(6, 3, 0, 0, 9600), L"6.1.1", lines);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.runningName, L"Windows 6.3");
    EXPECT_EQ(lines.back().second, L"KOV (c): OS version found to be correct.\r\n");
}

TEST(OsCheck, WinXpSelectsTheDefaultWelcomeText) {
    Lines lines;
    // WinXP parses to 5.1.2, which has no welcome text of its own. The default id is used, and
    // that choice is logged before the check.
    const OsCheckResult r = Check(V(6, 1, 1, 0, 7601), L"WinXP", lines);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.minimumName, L"Windows XP ServicePack 2");
    EXPECT_EQ(r.welcomeTextId, kDefaultWelcomeTextId);
    const Lines expected = {
        {kLogDetail, L"KOV (c): Determining OS version\r\n"},
        {kLogDetail, L"KOV (c): found Windows 7 ServicePack 1\r\n"},
        {kLogDetail, L"KOV (c): Expect at least Windows XP ServicePack 2 \r\n"},
        {kLogDetail, L"KOV (c): Default text for supported OSes used.\r\n"},
        {kLogDetail, L"KOV (c): Checking OS version\r\n"},
        {kLogDetail, L"KOV (c): OS version found to be correct.\r\n"},
    };
    EXPECT_EQ(lines, expected);
}

TEST(OsCheck, WsOnlyPassesSilentlyOtherRestrictionsAreLogged) {
    Lines wsOnly;
    // WSOnly passes on 10.0 without any "Unsupported" line, and the restriction is echoed in the
    // third line.
    const OsCheckResult a = Check(V(10, 0, 0, 0, 19045), L"6.1.1/WSOnly", wsOnly);
    EXPECT_TRUE(a.passed);
    EXPECT_EQ(a.restriction, L"WSOnly");
    EXPECT_EQ(wsOnly[2].second, L"KOV (c): Expect at least Windows 7 ServicePack 1 WSOnly\r\n");
    for (const auto& line : wsOnly) {
        EXPECT_EQ(line.second.find(L"Unsupported"), std::wstring::npos);
    }

    Lines server;
    const OsCheckResult b = Check(V(10, 0, 0, 0, 19045), L"6.1.1/Server", server);
    EXPECT_TRUE(b.passed);
    ASSERT_GE(server.size(), 2u);
    // Any other restriction still passes, and is logged at kLogSteps as the next-to-last line,
    // just before the success line.
    EXPECT_EQ(server[server.size() - 2],
              (std::pair<int, std::wstring>{
                  kLogSteps, L"KOV (c): Unsupported OS restriction selection!\r\n"}));
}

TEST(OsCheck, UnsupportedRestrictionIsNotLoggedOnFailure) {
    Lines lines;
    // 5.1.3 fails against 6.1.1, so the log ends at "Checking OS version" and the restriction is
    // never reported.
    const OsCheckResult r = Check(V(5, 1, 3), L"6.1.1/Server", lines);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(lines.back().second, L"KOV (c): Checking OS version\r\n");
}

TEST(OsCheck, NoMinimumPassesWithoutComparing) {
    Lines lines;
    // Empty text gives a 0.0 minimum, named "Windows 0.0". The fourth and last line, at kLogSteps,
    // says that no comparison is made.
    const OsCheckResult r = Check(V(4, 0), L"", lines);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.welcomeTextId, kDefaultWelcomeTextId);
    EXPECT_EQ(r.minimumName, L"Windows 0.0");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3],
              (std::pair<int, std::wstring>{
                  kLogSteps,
                  L"KOV (c): Not checking OS version since no minimum version specified.\r\n"}));
}

TEST(OsCheck, WelcomeTextFollowsTheMinimumEvenOnFailure) {
    Lines lines;
    // Running 5.1.2 fails all three checks, yet each welcome id depends only on the parsed
    // minimum.
    EXPECT_EQ(Check(V(5, 1, 2), L"5.1.3", lines).welcomeTextId, 1042);
    EXPECT_EQ(Check(V(5, 1, 2), L"6.0", lines).welcomeTextId, 1043);
    EXPECT_EQ(Check(V(5, 1, 2), L"6.1", lines).welcomeTextId, 1044);
}

TEST(OsCheck, RecordsRunningVersionAndMachineFlag) {
    Lines lines;
    SystemKind kind;
    kind.nativeAmd64 = true;
    // The result copies the running version and takes machineIs64Bit from the nativeAmd64 flag of
    // the kind passed in.
    const OsCheckResult r = Check(V(6, 1, 1, 0, 7601), L"6.1", lines, kind);
    EXPECT_TRUE(r.machineIs64Bit);
    EXPECT_EQ(r.running.major, 6u);
    EXPECT_EQ(r.running.minor, 1u);
    EXPECT_EQ(r.running.servicePackMajor, 1);
    EXPECT_EQ(r.running.build, 7601);
}

} // namespace
} // namespace launcher
