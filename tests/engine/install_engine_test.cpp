// The install sequence over a fake host that answers installer calls with
// scripted result codes, keeps the installed state of each product, and
// records every call in order: the platform refusal, the custom-setup rule,
// the roll-back of an install and of an uninstall, the modify and repair
// that keep going, extract-only and the registration updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/install_engine.h"

namespace engine {
namespace {

// Maps each registry action to the word the fake records in `calls`, so tests can compare plain
// strings such as "registry Perform 0"; a value outside the four cases gives "?".
const wchar_t* ActionName(InstallerRegistryAction action) {
    switch (action) {
    case InstallerRegistryAction::Perform:
        return L"Perform";
    case InstallerRegistryAction::RedoAfterModify:
        return L"RedoAfterModify";
    case InstallerRegistryAction::PrepareRemove:
        return L"PrepareRemove";
    case InstallerRegistryAction::RollBackPrepareRemove:
        return L"RollBackPrepareRemove";
    }
    return L"?";
}

// Implements InstallerHost in memory. Each call that matters is appended to `calls` as text, and
// log lines go to `log` with their level in front. Installer results come from per-package queues
// in `results`, and `onMachine` tracks which products a successful call left installed. Tests set
// the public fields, run an InstallSequence over the host, then inspect `calls`, `log` and
// `onMachine`.
class FakeHost : public InstallerHost {
public:
    // `count` packages named P0, P1, ..., all selected; `installed` marks
    // the products on the machine.
    explicit FakeHost(int count, bool installed = false) {
        // Package i gets the product code "{CODE-i}" and the file "C:\pkg\pi.msi". `onMachine`
        // starts equal to each package's `installed` flag and has the same length as `packages`,
        // so `at(index)` is valid for every package index.
        for (int i = 0; i < count; ++i) {
            PackageInfo p;
            p.productName = L"P" + std::to_wstring(i);
            p.productCode = L"{CODE-" + std::to_wstring(i) + L"}";
            p.packageFile = L"C:\\pkg\\p" + std::to_wstring(i) + L".msi";
            p.installed = installed;
            p.selected = true;
            packages.push_back(p);
            onMachine.push_back(installed);
        }
    }

    // The level comes first, then a space, giving lines like "3 KOV (c): ..." that the expected
    // logs below list verbatim.
    void WriteLog(int level, const std::wstring& line) override {
        log.push_back(std::to_wstring(level) + L" " + line);
    }
    int PackageCount() const override { return static_cast<int>(packages.size()); }
    // Returns a copy through `at`, so an index the sequence should never ask for throws instead of
    // reading past the vector.
    PackageInfo Package(int index) const override { return packages.at(index); }
    bool IsProductInstalled(int index) const override { return onMachine.at(index); }
    bool IsMachine64Bit() const override { return machine64Bit; }
    // Records which file was asked for and answers with `templateText` ("Intel;1033" unless a test
    // changes it); PlatformDecision varies it to drive the 32/64-bit choice.
    std::wstring ReadPackageTemplate(const std::wstring& packageFile) override {
        calls.push_back(L"template " + packageFile);
        return templateText;
    }
    // Only stores the flag, so PlatformDecision can check what the sequence concluded, even on a
    // refused run.
    void SetProduct64Bit(bool is64Bit) override { product64Bit = is64Bit; }
    std::wstring ReadInstallationType() override {
        calls.push_back(L"read type");
        return installationType;
    }
    // Clearing the value here is what lets the "left over" case see an empty type once the
    // sequence has deleted it at the start.
    void DeleteInstallationType() override {
        calls.push_back(L"delete type");
        installationType.clear();
    }
    void UpdateInstallerRegistry(InstallerRegistryAction action, int index) override {
        calls.push_back(std::wstring(L"registry ") + ActionName(action) + L" " +
                        std::to_wstring(index));
    }
    // Takes the next scripted result. On success the product counts as installed unless the
    // command line holds "REMOVE=ALL " with its trailing space; e.g. "install 1: REMOVE=ALL ..."
    // returning 0 sets onMachine[1] to false. A failure leaves `onMachine` as it was.
    std::uint32_t InstallPackage(int index, const std::wstring& commandLine) override {
        calls.push_back(L"install " + std::to_wstring(index) + L": " + commandLine);
        const std::uint32_t result = Next(index);
        if (result == 0) {
            onMachine.at(index) = commandLine.find(L"REMOVE=ALL ") == std::wstring::npos;
        }
        // The main package records a custom setup as it installs.
        if (result == 0 && index == 0 && masterLeavesCustom) {
            installationType = L"Custom";
        }
        return result;
    }
    // Shares the result queue with InstallPackage but never changes `onMachine`, since a repair
    // leaves a product installed either way.
    std::uint32_t ReinstallProduct(int index) override {
        calls.push_back(L"reinstall " + std::to_wstring(index));
        return Next(index);
    }
    // Returns the scripted failure for this index, or 0 when none is set.
    std::uint32_t ExtractPackageAgain(int index) override {
        calls.push_back(L"extract " + std::to_wstring(index));
        const auto failure = extractionFailures.find(index);
        return failure != extractionFailures.end() ? failure->second : 0;
    }
    void CopyPackageToWorkingDirectory(int index) override {
        calls.push_back(L"copy " + std::to_wstring(index));
    }
    void RecordOutcome(std::uint32_t installerResult) override {
        calls.push_back(L"outcome " + std::to_wstring(installerResult));
    }
    void MarkOutcomeReported() override { calls.push_back(L"reported"); }

    // Installer calls only, in order.
    [[nodiscard]] std::vector<std::wstring> InstallerCalls() const {
        std::vector<std::wstring> out;
        for (const std::wstring& c : calls) {
            if (c.starts_with(L"install ") || c.starts_with(L"reinstall ")) {
                out.push_back(c);
            }
        }
        return out;
    }
    [[nodiscard]] std::vector<std::wstring> CallsStartingWith(const std::wstring& prefix) const {
        std::vector<std::wstring> out;
        for (const std::wstring& c : calls) {
            if (c.starts_with(prefix)) {
                out.push_back(c);
            }
        }
        return out;
    }

    std::vector<PackageInfo> packages;
    std::vector<bool> onMachine;
    // Keyed by package index, and each installer call for that package consumes the front. An
    // absent or used-up queue means success, so {0, 1603} lets the first call succeed and fails
    // the second.
    std::map<int, std::deque<std::uint32_t>> results; // per package, next first
    std::map<int, std::uint32_t> extractionFailures;  // ExtractPackageAgain's codes
    std::wstring templateText = L"Intel;1033";
    std::wstring installationType;
    bool masterLeavesCustom = false;
    bool machine64Bit = false;
    bool product64Bit = false;
    std::vector<std::wstring> calls;
    std::vector<std::wstring> log;

private:
    // `results[index]` inserts an empty queue for an unscripted package, which then answers 0 like
    // an exhausted one.
    std::uint32_t Next(int index) {
        auto& queue = results[index];
        if (queue.empty()) {
            return 0;
        }
        const std::uint32_t r = queue.front();
        queue.pop_front();
        return r;
    }
};

// Only the modes differ between tests; the tests add command-line properties and page values on
// the returned copy where they need them.
InstallRunSettings Settings(OperationModes modes = {}) {
    InstallRunSettings s;
    s.modes = modes;
    return s;
}

// Expected command-line fragments. Each ends with a space, so concatenating them in the sequence's
// order reproduces a whole command line: marker, user properties, sub-package flag, then one UI
// flag.
const std::wstring kMarker = L"INSTALLEDFROMLAUNCHER=Yes ";
const std::wstring kSet = L"HAS_SUB_PACKAGES=\"Yes\" ";
const std::wstring kFinish = L"UI_HIDE_FINISH_DLG=\"Yes\" ";
const std::wstring kProgress = L"UI_HIDE_ALL_BUT_PROGRESS=\"Yes\" ";
const std::wstring kCustomize = L"UI_HIDE_ALL_BUT_CUSTOMIZE_AND_PROGRESS=\"Yes\" ";

// With one package there is no sub-package flag and no UI flag and no registry call, and the
// installation type is deleted both before and after the install.
TEST(InstallSequence, SinglePackageInstallSendsOnlyTheLauncherMarker) {
    FakeHost host(1);
    EXPECT_EQ(InstallSequence(host, Settings()).Run(), 0u);
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{
                              L"template C:\\pkg\\p0.msi",
                              L"delete type",
                              L"install 0: INSTALLEDFROMLAUNCHER=Yes ",
                              L"delete type",
                              L"outcome 0",
                          }));
    EXPECT_EQ(host.log, (std::vector<std::wstring>{
                            L"3 KOV (c): determine installer platform\r\n",
                            L"3 KOV (c): dedected 32-bit platform\r\n",
                            L"3 KOV (c): rest custom installer registry\r\n",
                            L"3 KOV (c): Starting the real work\r\n",
                            L"3 KOV (c): Determine install sequence\r\n",
                            L"2 KOV (c): Installing product P0\r\n",
                        }));
}

// Each case sets the template and machine width. An "x64" template on a 32-bit machine is refused
// with 1633 after only the template read and the outcome, and the product flag is still set to
// 64-bit. An empty template counts as 32-bit.
TEST(InstallSequence, PlatformDecision) {
    struct Case {
        const wchar_t* templateText;
        bool machine64Bit;
        bool product64Bit;
        bool refused;
    };
    const Case cases[] = {
        {L"x64;1033", false, true, true},
        {L"x64;1033", true, true, false},
        {L"Intel;1033", false, false, false},
        {L"", false, false, false},
    };
    for (const Case& c : cases) {
        FakeHost host(2);
        host.templateText = c.templateText;
        host.machine64Bit = c.machine64Bit;
        const std::uint32_t result = InstallSequence(host, Settings()).Run();
        EXPECT_EQ(host.product64Bit, c.product64Bit) << c.templateText;
        if (c.refused) {
            // Nothing beyond the Template read happens: no registry change,
            // no installer call.
            EXPECT_EQ(result, 1633u);
            EXPECT_EQ(host.calls,
                      (std::vector<std::wstring>{L"template C:\\pkg\\p0.msi", L"outcome 1633"}));
            EXPECT_EQ(host.log.back(), L"3 KOV (c): dedected 64-bit platform\r\n");
        } else {
            EXPECT_EQ(result, 0u) << c.templateText;
            EXPECT_EQ(host.InstallerCalls().size(), 2u) << c.templateText;
        }
    }
}

// Package 0 always gets the finish flag. Later packages get the progress flag unless the type read
// after the master install is "Custom", in which case they get the customize flag. The type is
// read only when package 1 is selected: in the last case the master writes "Custom" yet package 2
// still gets progress and no read happens.
TEST(InstallSequence, ThreePackagesCustomSetupRule) {
    struct Case {
        const char* name;
        bool masterLeavesCustom;
        std::wstring leftOver; // value present before the run
        bool package1Selected;
        std::wstring expectedSubPackageUi;
    };
    const std::vector<Case> cases = {
        {"typical setup", false, L"", true, kProgress},
        {"custom setup of the master", true, L"", true, kCustomize},
        {"a value left by an earlier run is deleted first", false, L"Custom", true, kProgress},
        {"package 1 not selected: no check", true, L"", false, kProgress},
    };
    for (const Case& c : cases) {
        FakeHost host(3);
        host.masterLeavesCustom = c.masterLeavesCustom;
        // A preset value stands for an earlier run's leftover. The sequence deletes it before the
        // master installs, so the typical UI is expected.
        host.installationType = c.leftOver;
        host.packages[1].selected = c.package1Selected;
        EXPECT_EQ(InstallSequence(host, Settings()).Run(), 0u) << c.name;
        std::vector<std::wstring> expected = {L"install 0: " + kMarker + kSet + kFinish};
        if (c.package1Selected) {
            expected.push_back(L"install 1: " + kMarker + kSet + c.expectedSubPackageUi);
        }
        expected.push_back(L"install 2: " + kMarker + kSet + c.expectedSubPackageUi);
        EXPECT_EQ(host.InstallerCalls(), expected) << c.name;
        EXPECT_EQ(host.CallsStartingWith(L"read type").size(), c.package1Selected ? 1u : 0u)
            << c.name;
        // Each successful three-package install registers exactly once, for package 0, whatever
        // the UI flags were.
        EXPECT_EQ(host.CallsStartingWith(L"registry"),
                  std::vector<std::wstring>{L"registry Perform 0"})
            << c.name;
    }
}

// The override answers lowercase "custom" to every read. Since package 1 still gets the progress
// flag, the comparison with "Custom" is case-sensitive.
TEST(InstallSequence, CustomInOtherLetterCaseDoesNotCount) {
    // Answered after the reset at the start, as the main package would.
    struct LowerCaseHost : FakeHost {
        using FakeHost::FakeHost;
        std::wstring ReadInstallationType() override { return L"custom"; }
    } lower(2);
    EXPECT_EQ(InstallSequence(lower, Settings()).Run(), 0u);
    EXPECT_EQ(lower.InstallerCalls().back(), L"install 1: " + kMarker + kSet + kProgress);
}

// Package 2 fails with 1603, so packages 1 then 0 are removed in reverse order. The removal lines
// put "REMOVE=ALL " before the marker, keep the user properties, drop the sub-package flag and use
// the progress flag.
TEST(InstallSequence, FailedInstallRemovesTheEarlierPackagesInReverseOrder) {
    FakeHost host(3);
    host.results[2] = {1603};
    InstallRunSettings settings = Settings();
    settings.commandLine.properties = {L"FOO=1"};
    InstallSequence sequence(host, settings);
    EXPECT_EQ(sequence.Run(), 1603u);
    EXPECT_EQ(host.InstallerCalls(),
              (std::vector<std::wstring>{
                  L"install 0: " + kMarker + L"FOO=\"1\" " + kSet + kFinish,
                  L"install 1: " + kMarker + L"FOO=\"1\" " + kSet + kProgress,
                  L"install 2: " + kMarker + L"FOO=\"1\" " + kSet + kProgress,
                  L"install 1: REMOVE=ALL " + kMarker + L"FOO=\"1\" " + kProgress,
                  L"install 0: REMOVE=ALL " + kMarker + L"FOO=\"1\" " + kProgress,
              }));
    // Package 2 never got installed because its failure leaves `onMachine` untouched, and packages
    // 0 and 1 were removed by the rollback.
    EXPECT_EQ(host.onMachine, (std::vector<bool>{false, false, false}));
    // No registration after a failed install; the outcome is reported by
    // Windows Installer itself.
    EXPECT_TRUE(host.CallsStartingWith(L"registry").empty());
    // The last two calls show a failed install ending with the outcome followed by "reported".
    EXPECT_EQ(std::vector<std::wstring>(host.calls.end() - 2, host.calls.end()),
              (std::vector<std::wstring>{L"outcome 1603", L"reported"}));
    const std::vector<std::wstring> tail(host.log.end() - 3, host.log.end());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L"2 KOV (c): Failure: return code = 1603\r\n",
                                               L"2 KOV (c): Rolling back product P1\r\n",
                                               L"2 KOV (c): Rolling back product P0\r\n"}));
    // The remove switch is back: a further run of a package installs it.
    EXPECT_EQ(sequence.RunPackage(0, L""), 0u);
    // After the rollback a single-package run with an empty second argument gets only the marker
    // and properties, which shows the removal switch no longer applies.
    EXPECT_EQ(host.calls.back(), L"install 0: " + kMarker + L"FOO=\"1\" ");
}

// Package 1 is unselected, so it is neither installed nor removed. Package 2's own removal fails
// with 1603, yet the rollback still goes on to package 0 and the run returns the install failure
// 1620.
TEST(InstallSequence, RollBackSkipsUnselectedPackagesAndResultsDoNotMatter) {
    FakeHost host(4);
    host.packages[1].selected = false;
    host.results[3] = {1620};
    host.results[2] = {0, 1603}; // its own removal fails
    EXPECT_EQ(InstallSequence(host, Settings()).Run(), 1620u);
    EXPECT_EQ(host.InstallerCalls(), (std::vector<std::wstring>{
                                         L"install 0: " + kMarker + kSet + kFinish,
                                         L"install 2: " + kMarker + kSet + kProgress,
                                         L"install 3: " + kMarker + kSet + kProgress,
                                         L"install 2: REMOVE=ALL " + kMarker + kProgress,
                                         L"install 0: REMOVE=ALL " + kMarker + kProgress,
                                     }));
    // 1620 is not one Windows Installer shows itself.
    EXPECT_EQ(host.calls.back(), L"outcome 1620");
}

// Among the codes tried, 1602, 1603 and 1604 end with "reported", while 1625 and 1638 end with the
// outcome alone.
TEST(InstallSequence, OutcomeIsMarkedReportedOnlyForWhatTheInstallerShowed) {
    for (std::uint32_t code : {1602u, 1603u, 1604u, 1625u, 1638u}) {
        FakeHost host(1);
        host.results[0] = {code};
        EXPECT_EQ(InstallSequence(host, Settings()).Run(), code);
        const bool reported = host.calls.back() == L"reported";
        EXPECT_EQ(reported, code <= 1604u) << code;
    }
}

// PrepareRemove for 0 comes before the type deletion. Then sub-packages go in reverse, 2 then 1,
// each right after its own PrepareRemove, and the master is removed last with no PrepareRemove of
// its own at that point.
TEST(InstallSequence, UninstallRemovesInReverseOrderWithTheRegistration) {
    FakeHost host(3, /*installed=*/true);
    InstallRunSettings settings = Settings({.uninstall = true});
    settings.commandLine.remove = true;
    EXPECT_EQ(InstallSequence(host, settings).Run(), 0u);
    const std::wstring p = L"REMOVE=ALL " + kMarker + kSet + kProgress;
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{
                              L"template C:\\pkg\\p0.msi",
                              L"registry PrepareRemove 0",
                              L"delete type",
                              L"registry PrepareRemove 2",
                              L"install 2: " + p,
                              L"registry PrepareRemove 1",
                              L"install 1: " + p,
                              L"install 0: " + p,
                              L"delete type",
                              L"outcome 0",
                          }));
}

// The master's removal fails after packages 2 and 1 are gone. Those two are extracted again and
// reinstalled in forward order with only the marker and progress flag, then the master's
// registration is rolled back, and 1603 is both the outcome and reported.
TEST(InstallSequence, FailedUninstallInstallsTheLaterPackagesAgain) {
    FakeHost host(3, /*installed=*/true);
    host.results[0] = {1603};
    InstallRunSettings settings = Settings({.uninstall = true});
    settings.commandLine.remove = true;
    EXPECT_EQ(InstallSequence(host, settings).Run(), 1603u);
    const std::wstring removal = L"REMOVE=ALL " + kMarker + kSet + kProgress;
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{
                              L"template C:\\pkg\\p0.msi",
                              L"registry PrepareRemove 0",
                              L"delete type",
                              L"registry PrepareRemove 2",
                              L"install 2: " + removal,
                              L"registry PrepareRemove 1",
                              L"install 1: " + removal,
                              L"install 0: " + removal,
                              L"extract 1",
                              L"install 1: " + kMarker + kProgress,
                              L"extract 2",
                              L"install 2: " + kMarker + kProgress,
                              L"delete type",
                              L"registry RollBackPrepareRemove 0",
                              L"outcome 1603",
                              L"reported",
                          }));
    // The master stayed because its removal failed, and packages 1 and 2 came back through the
    // reinstall, so all three are on the machine.
    EXPECT_EQ(host.onMachine, (std::vector<bool>{true, true, true}));
}

// A package that cannot be extracted again is still handed to the
// installer (which fails it), and the log says why.
TEST(InstallSequence, FailedReExtractionDuringRollBackIsLogged) {
    // Package 1 is removed (0), fails re-extraction with 11, and is then still handed to the
    // installer, which answers 1619. That gives five installer calls: three removals and two
    // reinstalls.
    FakeHost host(3, /*installed=*/true);
    host.results[0] = {1603};
    host.results[1] = {0, 1619}; // removed, then no package to install again
    host.extractionFailures[1] = 11;
    InstallRunSettings settings = Settings({.uninstall = true});
    settings.commandLine.remove = true;
    EXPECT_EQ(InstallSequence(host, settings).Run(), 1603u);
    EXPECT_EQ(host.CallsStartingWith(L"extract "),
              (std::vector<std::wstring>{L"extract 1", L"extract 2"}));
    EXPECT_EQ(host.InstallerCalls().size(), 5u);
    const auto rollBack =
        std::find(host.log.begin(), host.log.end(), L"2 KOV (c): Rolling back product P1\r\n");
    // The assertion stops the test before the three-line slice is taken if the rollback line is
    // missing or too close to the end of the log.
    ASSERT_LE(rollBack + 3, host.log.end());
    EXPECT_EQ(std::vector<std::wstring>(rollBack, rollBack + 3),
              (std::vector<std::wstring>{
                  L"2 KOV (c): Rolling back product P1\r\n",
                  L"2 KOV (c): Extracting product P1 again failed: return code = 11\r\n",
                  L"2 KOV (c): Rolling back product P2\r\n",
              }));
    // Only the failed extraction is reported.
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                            [](const std::wstring& line) {
                                return line.find(L" again failed") != std::wstring::npos;
                            }),
              1);
    // The package that came back is on the machine; the one that could not
    // be extracted is not.
    EXPECT_EQ(host.onMachine, (std::vector<bool>{true, false, true}));
}

// With the master not installed, uninstall returns 1603 without any installer call.
TEST(InstallSequence, UninstallSkipsWhatIsNotThere) {
    // The master is not installed: nothing runs at all.
    FakeHost notInstalled(2);
    InstallRunSettings settings = Settings({.uninstall = true});
    settings.commandLine.remove = true;
    EXPECT_EQ(InstallSequence(notInstalled, settings).Run(), 1603u);
    EXPECT_TRUE(notInstalled.InstallerCalls().empty());

    // A sub-package that is not installed is neither removed nor restored;
    // one that was not selected stays untouched.
    FakeHost host(4, /*installed=*/true);
    host.packages[3].installed = false;
    // Both the package info and the fake's machine state are marked, so the package counts as
    // absent whichever of the two the sequence consults.
    host.onMachine[3] = false;
    host.packages[2].selected = false;
    host.results[0] = {1603};
    EXPECT_EQ(InstallSequence(host, settings).Run(), 1603u);
    const std::wstring removal = L"REMOVE=ALL " + kMarker + kSet + kProgress;
    EXPECT_EQ(host.InstallerCalls(), (std::vector<std::wstring>{
                                         L"install 1: " + removal,
                                         L"install 0: " + removal,
                                         L"install 1: " + kMarker + kProgress,
                                     }));
}

// Modify goes through every package and returns the first failure. Returning 1602 stops the run at
// once: from package 0 after one call, while from package 2 it is already the last call but still
// overrides an earlier 1603.
TEST(InstallSequence, ModifyKeepsGoingExceptOnUserExit) {
    struct Case {
        const char* name;
        std::map<int, std::deque<std::uint32_t>> results;
        std::uint32_t expected;
        std::size_t calls;
    };
    const std::vector<Case> cases = {
        {"all succeed", {}, 0, 3},
        {"1603 then 1602 returns 1602", {{1, {1603}}, {2, {1602}}}, 1602, 3},
        {"1603 then success returns 1603", {{1, {1603}}}, 1603, 3},
        {"first failure is kept", {{0, {1625}}, {2, {1603}}}, 1625, 3},
        {"1602 stops at once", {{0, {1602}}}, 1602, 1},
    };
    for (const Case& c : cases) {
        FakeHost host(3, /*installed=*/true);
        host.results = c.results;
        EXPECT_EQ(InstallSequence(host, Settings({.maintenance = true})).Run(), c.expected)
            << c.name;
        EXPECT_EQ(host.InstallerCalls().size(), c.calls) << c.name;
        // Never rolled back; the registration is redone whatever happened.
        EXPECT_EQ(host.CallsStartingWith(L"registry"),
                  std::vector<std::wstring>{L"registry RedoAfterModify 0"})
            << c.name;
    }
}

// Package 2 is new, so every command line gets the license-agreement flag, and sub-package 1 gets
// the customize flag even though it is installed. The service value is appended to each command
// line, while the backup value shows up in none.
TEST(InstallSequence, ModifyOffersTheAgreementWhenASubPackageIsNew) {
    FakeHost host(3, /*installed=*/true);
    host.packages[2].installed = false;
    InstallRunSettings settings = Settings({.maintenance = true});
    settings.pages.backup = L"SKIP_BACKUP=1";
    settings.pages.service = L"SN_SERVICE_STARTTYPE=auto";
    EXPECT_EQ(InstallSequence(host, settings).Run(), 0u);
    const std::wstring agreement = L"UI_SHOW_LICENSE_AGREEMENT_DLG=\"Yes\" ";
    EXPECT_EQ(host.InstallerCalls(), (std::vector<std::wstring>{
                                         L"install 0: " + kMarker + kSet + kFinish + agreement +
                                             L"SN_SERVICE_STARTTYPE=auto ",
                                         L"install 1: " + kMarker + kSet + kCustomize + agreement +
                                             L"SN_SERVICE_STARTTYPE=auto ",
                                         L"install 2: " + kMarker + kSet + kCustomize + agreement +
                                             L"SN_SERVICE_STARTTYPE=auto ",
                                     }));
    // Index 5 is the line after the five level-3 lines, the same position the single-package test
    // shows for the install line.
    EXPECT_EQ(host.log[5], L"2 KOV (c): Modifying product P0\r\n");
}

// Package 1 has no product code, so it gets no reinstall call but counts as 1603. Package 2 fails
// with 1605 and the run keeps 1603, the first failure, while both failures are logged.
TEST(InstallSequence, RepairKeepsGoingAndKeepsTheFirstFailure) {
    FakeHost host(3, /*installed=*/true);
    host.packages[1].productCode.clear(); // cannot be repaired: 1603
    host.results[2] = {1605};
    EXPECT_EQ(InstallSequence(host, Settings({.repair = true, .maintenance = true})).Run(), 1603u);
    EXPECT_EQ(host.InstallerCalls(), (std::vector<std::wstring>{L"reinstall 0", L"reinstall 2"}));
    EXPECT_EQ(host.CallsStartingWith(L"registry"),
              std::vector<std::wstring>{L"registry RedoAfterModify 0"});
    std::vector<std::wstring> failures;
    for (const std::wstring& line : host.log) {
        if (line.find(L"Failure") != std::wstring::npos) {
            failures.push_back(line);
        }
    }
    EXPECT_EQ(failures, (std::vector<std::wstring>{L"2 KOV (c): Failure: return code = 1603\r\n",
                                                   L"2 KOV (c): Failure: return code = 1605\r\n"}));
}

// Although uninstall is also set, extract-only copies each selected package (0 and 2) and makes no
// installer or registry call, then records outcome 0.
TEST(InstallSequence, ExtractOnlyCopiesAndLeavesTheRecordAlone) {
    FakeHost host(3);
    host.packages[1].selected = false;
    EXPECT_EQ(InstallSequence(host, Settings({.extractOnly = true, .uninstall = true})).Run(), 0u);
    EXPECT_TRUE(host.InstallerCalls().empty());
    EXPECT_EQ(host.CallsStartingWith(L"copy"), (std::vector<std::wstring>{L"copy 0", L"copy 2"}));
    EXPECT_TRUE(host.CallsStartingWith(L"registry").empty());
    // RecordOutcome(0) leaves the record unchanged.
    EXPECT_EQ(host.calls.back(), L"outcome 0");
}

// One package: the failed removal's command line has neither the sub-package flag nor a UI flag,
// and no registry action is taken.
TEST(InstallSequence, SingleLanguageOrSinglePackageNeverTouchesTheRegistration) {
    FakeHost host(1, /*installed=*/true);
    InstallRunSettings settings = Settings({.uninstall = true});
    settings.commandLine.remove = true;
    host.results[0] = {1603};
    EXPECT_EQ(InstallSequence(host, settings).Run(), 1603u);
    EXPECT_TRUE(host.CallsStartingWith(L"registry").empty());
    EXPECT_EQ(host.InstallerCalls(),
              std::vector<std::wstring>{L"install 0: REMOVE=ALL " + kMarker});
}

} // namespace
} // namespace engine
