// setup.exe end to end under Wine: what reaches the launcher from outside.
// Property values on the command line arrive at Windows Installer exactly
// as given and never start another property; /m <file>, which the installer
// interface cannot honour, is refused before anything changes; damaged
// package resources (too many packages, a package code that is not a GUID)
// end the run before a folder is named after them; and a quiet run
// interrupted by a quit message or by Cancel while a large package is being
// extracted ends with a failure and leaves nothing the next run would take
// for a package.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/common/quote_argument.h"
#include "tests/common/test_support.h"
#include "tests/e2e/quiet_run_support.h"

namespace {

using namespace testsupport;
using namespace quiet_e2e;
using namespace std::chrono_literals;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool HoldsPackageFile(const std::wstring& folder) {
    for (const std::wstring& name : ListFolder(folder)) {
        if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".msi") == 0) {
            return true;
        }
    }
    return false;
}

// Replaces the text of the type-40 string resource `name` in every language
// the launcher carries it in.
bool ReplacePackageString(const std::wstring& exe, const wchar_t* name, const std::wstring& text) {
    std::vector<LANGID> languages;
    for (const ResourceId& id : ListResources(exe, MAKEINTRESOURCEW(40))) {
        if (id.name == name) {
            languages.push_back(id.language);
        }
    }
    HANDLE update = ::BeginUpdateResourceW(exe.c_str(), FALSE);
    if (update == nullptr || languages.empty()) {
        return false;
    }
    std::wstring data = text;
    data += L'\0';
    for (const LANGID language : languages) {
        if (!::UpdateResourceW(update, MAKEINTRESOURCEW(40), name, language, data.data(),
                               static_cast<DWORD>(data.size() * sizeof(wchar_t)))) {
            ::EndUpdateResourceW(update, TRUE);
            return false;
        }
    }
    return ::EndUpdateResourceW(update, FALSE) != FALSE;
}

// A launcher process started here, so that its main thread can be reached.
class StartedLauncher {
public:
    StartedLauncher(const std::wstring& exe, const std::wstring& arguments) {
        std::wstring commandLine = QuoteArgument(exe) + L" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started_ = ::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                    nullptr, nullptr, &startup, &process_) != FALSE;
    }
    ~StartedLauncher() {
        if (started_) {
            if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(process_.hProcess, 1);
            }
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
    }
    StartedLauncher(const StartedLauncher&) = delete;
    StartedLauncher& operator=(const StartedLauncher&) = delete;

    [[nodiscard]] bool Started() const { return started_; }
    [[nodiscard]] DWORD MainThread() const { return process_.dwThreadId; }
    [[nodiscard]] bool Running() const {
        return ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
    }
    // The exit code, or WAIT_TIMEOUT when it still runs after `timeout`.
    [[nodiscard]] DWORD Wait(DWORD timeoutMs) const {
        if (::WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
            return WAIT_TIMEOUT;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }
    // The wizard: the dialog window of the main thread (hidden in a quiet
    // run); null when there is none.
    [[nodiscard]] HWND Wizard() const {
        HWND found = nullptr;
        ::EnumThreadWindows(process_.dwThreadId, &FindDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

private:
    static BOOL CALLBACK FindDialog(HWND window, LPARAM target) {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, ARRAYSIZE(name));
        if (std::wstring(name) == L"#32770") {
            *reinterpret_cast<HWND*>(target) = window;
            return FALSE;
        }
        return TRUE;
    }

    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Single-package launchers of recorder-a, built once for the suite: as it
// is, and with a large copy of its package.
class QuietInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_quiet_input");
        plain_ = new std::wstring(scratch_->File(L"setup_a.exe"));
        large_ = new std::wstring(scratch_->File(L"setup_large.exe"));
        LauncherSpec spec;
        spec.form = LauncherForm::SingleLanguage;
        spec.language = 1033;
        spec.packages = {PackageSpec::FromFixture("recorder-a")};
        std::string diagnostics;
        built_ = BuildLauncher(spec, *plain_, &diagnostics);
        spec.packages.front().msi = FixtureDir() + L"\\large-recorder-a.msi";
        built_ = built_ && BuildLauncher(spec, *large_, &diagnostics);
        diagnostics_ = diagnostics;
    }
    static void TearDownTestSuite() {
        delete plain_;
        delete large_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << diagnostics_;
        DeleteFolderTree(PackageFolder(A()));
    }
    void TearDown() override { DeleteFolderTree(PackageFolder(A())); }

    static ScratchFolder* scratch_;
    static std::wstring* plain_;
    static std::wstring* large_;
    static bool built_;
    static std::string diagnostics_;
};

ScratchFolder* QuietInput::scratch_ = nullptr;
std::wstring* QuietInput::plain_ = nullptr;
std::wstring* QuietInput::large_ = nullptr;
bool QuietInput::built_ = false;
std::string QuietInput::diagnostics_;

// Installs recorder-a once per group of up to three values, each given to
// one of the recorder's free properties, and checks what it recorded. BAR is
// never given, so a value that started another property would show there.
void ExpectValuesRecordedExactly(const std::wstring& exe, const std::vector<std::wstring>& values) {
    const wchar_t* const names[] = {L"FOO", L"TEST_EXTRA", L"TEST_EXTRA2"};
    for (std::size_t first = 0; first < values.size(); first += std::size(names)) {
        CleanProducts clean;
        std::wstring arguments = L"/qn";
        std::map<std::wstring, std::wstring> given;
        for (std::size_t k = 0; k < std::size(names) && first + k < values.size(); ++k) {
            given[names[k]] = values[first + k];
            arguments += L" " + QuoteArgument(std::wstring(names[k]) + L"=" + values[first + k]);
        }
        const SetupRun run = RunSetup(exe, arguments);
        ASSERT_EQ(run.process.exitCode, 0u) << Narrow(arguments) << run.LauncherLines();
        const std::map<std::wstring, std::wstring> recorded = RecordedProperties(A());
        for (const auto& [name, value] : given) {
            // The recorder keeps only values that are not empty.
            const auto found = recorded.find(name);
            if (value.empty()) {
                EXPECT_EQ(found, recorded.end()) << Narrow(name);
            } else {
                ASSERT_NE(found, recorded.end()) << Narrow(name) << " missing";
                EXPECT_EQ(found->second, value) << Narrow(name);
            }
        }
        EXPECT_EQ(recorded.count(L"BAR"), 0u) << "a value started another property";
        EXPECT_EQ(recorded.at(L"INSTALLEDFROMLAUNCHER"), L"Yes");
    }
}

TEST_F(QuietInput, PropertyValuesReachTheInstallerExactlyAsGiven) {
    ExpectValuesRecordedExactly(*plain_, {
                                             L"a\" BAR=\"1",
                                             L"tab\there",
                                             L"two blanks",
                                             L"",
                                             L"\x00e4\x00f6 \x65e5\x672c",
                                             L"x\" INSTALLEDFROMLAUNCHER=\"No",
                                         });
}

// A value that begins or ends with a double quote is sent as NAME="""..." or
// NAME="...""", and Windows Installer reads each "" inside the quotes as one
// quote; blanks inside the quotes are kept as they are.
TEST_F(QuietInput, QuotesAtTheEndsAndRunsOfBlanksReachTheInstallerExactly) {
    if (RunningUnderWine()) {
        GTEST_SKIP() << "Wine's msi.dll reads quoted values by counting quotes: NAME=\"\"\"x\" "
                        "runs on into the next property (seen: TEST_EXTRA took the text of "
                        "TEST_EXTRA2), and it drops the second of two blanks inside the quotes "
                        "(seen: \"two  blanks\" arrived as \"two blanks\"). Windows Installer "
                        "reads both exactly.";
    }
    ExpectValuesRecordedExactly(*plain_,
                                {L"\"unbalanced", L"ends with \"", L"\"\"", L"two  blanks"});
}

TEST_F(QuietInput, StatusFileOptionIsRefusedBeforeAnythingChanges) {
    CleanProducts clean;
    const ProcessResult run = RunLauncher(*plain_, L"/qn /m status.mif", L"");
    EXPECT_EQ(run.exitCode, 1639u) << run.diagnostics;
    EXPECT_TRUE(Contains(run.standardOutput, "The option /m is not supported"))
        << run.standardOutput;
    EXPECT_FALSE(IsProductInstalled(A().ProductCode()));
    EXPECT_FALSE(FolderExists(PackageFolder(A())));
}

// A launcher whose resources were changed after it was built: the run ends
// before any folder is named after the damaged value.
TEST_F(QuietInput, DamagedPackageResourcesEndTheRunBeforeAnyFolderIsUsed) {
    CleanProducts clean;
    const std::wstring victim = CommonAppDataFolder() + L"\\TarsynVictim";
    DeleteFolderTree(victim);
    ASSERT_TRUE(CreateDirectoryW(victim.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(victim + L"\\sentinel.txt", "keep"));
    struct Case {
        const char* what;
        const wchar_t* resource;
        std::wstring text;
        DWORD quietCode;
        DWORD validationCode;
    };
    const Case cases[] = {
        {"more packages than a launcher may carry", L"PACKAGE_COUNT", L"65", 1, 1},
        {"a count far beyond the bound", L"PACKAGE_COUNT", L"2147483647", 1, 1},
        {"a package code that leads out of the common data folder", L"PACKAGE_CODE_0",
         L"..\\TarsynVictim", 13, 0},
    };
    for (const Case& c : cases) {
        const std::wstring exe = scratch_->File(L"damaged.exe");
        ASSERT_TRUE(CopyFileW(plain_->c_str(), exe.c_str(), FALSE)) << c.what;
        ASSERT_TRUE(ReplacePackageString(exe, c.resource, c.text)) << c.what;
        const ProcessResult quiet = RunLauncher(exe, L"/qn", L"/L*v");
        EXPECT_EQ(quiet.exitCode, c.quietCode) << c.what << "\n" << Narrow(quiet.log);
        EXPECT_EQ(RunLauncher(exe, L"/v", L"").exitCode, c.validationCode) << c.what;
        EXPECT_FALSE(IsProductInstalled(A().ProductCode())) << c.what;
        EXPECT_EQ(ListFolder(victim), std::vector<std::wstring>{L"sentinel.txt"}) << c.what;
    }
    DeleteFolderTree(victim);
}

// A quit message (as a deployment tool or the system sends it) or Cancel
// while the package is being extracted: the worker is stopped and joined,
// the run ends as interrupted, the folder of the product that was not
// installed is removed, and the next run installs the genuine package.
TEST_F(QuietInput, InterruptedExtractionFailsAndTheNextRunInstalls) {
    enum class Interruption { Quit, Cancel };
    const std::pair<const char*, Interruption> cases[] = {
        {"quit message", Interruption::Quit},
        {"Cancel", Interruption::Cancel},
    };
    for (const auto& [what, interruption] : cases) {
        CleanProducts clean;
        DeleteFolderTree(PackageFolder(A()));
        StartedLauncher launcher(*large_, L"/qn");
        ASSERT_TRUE(launcher.Started()) << what;
        // The package file appears as soon as its extraction begins.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (launcher.Running() && !HoldsPackageFile(PackageFolder(A())) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(launcher.Running()) << what << ": the run ended before it could be stopped";
        if (interruption == Interruption::Quit) {
            ASSERT_TRUE(::PostThreadMessageW(launcher.MainThread(), WM_QUIT, 0, 0)) << what;
        } else {
            const HWND wizard = launcher.Wizard();
            ASSERT_NE(wizard, nullptr) << what;
            ASSERT_TRUE(::PostMessageW(wizard, WM_COMMAND, IDCANCEL, 0)) << what;
        }
        const DWORD code = launcher.Wait(120000);
        EXPECT_EQ(code, 3u) << what << ": user cancelled";
        EXPECT_FALSE(IsProductInstalled(A().ProductCode())) << what;
        EXPECT_FALSE(HoldsPackageFile(PackageFolder(A()))) << what << ": a package file was left";

        const SetupRun next = RunSetup(*large_, L"/qn");
        EXPECT_EQ(next.process.exitCode, 0u) << what << next.LauncherLines();
        EXPECT_TRUE(IsProductInstalled(A().ProductCode())) << what;
    }
}

} // namespace
