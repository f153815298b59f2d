// The launcher's run sequence end to end (under Wine): packer-built
// launchers are run as processes, and what they print, log and return is
// checked. Quiet runs go on into the install sequence, so the fixture
// products are removed before and after every test.
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace testsupport;

const LPCWSTR kPayload = MAKEINTRESOURCEW(40);

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::uint8_t> Utf16WithNul(const std::wstring& text) {
    return testsupport::EncodeUtf16Le(text, true);
}

// Replaces one payload resource of `exe` (Wine's UpdateResourceW cannot
// remove one: launchers that lack a resource are built without it).
bool ReplacePayload(const std::wstring& exe, const wchar_t* name, LANGID language,
                    const std::vector<std::uint8_t>& bytes) {
    HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
    if (update == nullptr) {
        return false;
    }
    const BOOL changed =
        UpdateResourceW(update, kPayload, name, language, const_cast<std::uint8_t*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
    if (!EndUpdateResourceW(update, changed ? FALSE : TRUE) || !changed) {
        return false;
    }
    return ReadResource(exe, kPayload, name, language) == bytes;
}

// A copy of the plain launcher with only the given string resources, all in
// `language`: for launchers the packer would never make.
bool BuildLauncherWithStrings(const std::wstring& exe, LANGID language,
                              const std::vector<std::pair<std::wstring, std::wstring>>& strings) {
    if (!CopyFileW(LauncherExe().c_str(), exe.c_str(), FALSE)) {
        return false;
    }
    HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
    if (update == nullptr) {
        return false;
    }
    bool added = true;
    for (const auto& [name, text] : strings) {
        std::vector<std::uint8_t> bytes = Utf16WithNul(text);
        added = added && UpdateResourceW(update, kPayload, name.c_str(), language, bytes.data(),
                                         static_cast<DWORD>(bytes.size()));
    }
    return EndUpdateResourceW(update, added ? FALSE : TRUE) && added;
}

// The launcher's own lines of a setup log. Windows Installer writes its
// lines into the same file in a single-byte encoding, so the launcher's
// UTF-16LE text need not stay aligned to two bytes: a byte followed by a
// zero byte is taken as one character, any other byte is skipped.
std::wstring LauncherLines(const std::vector<std::uint8_t>& bytes) {
    std::wstring text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (i + 1 < bytes.size() && bytes[i] != 0 && bytes[i + 1] == 0) {
            text += static_cast<wchar_t>(bytes[i]);
            i += 2;
        } else {
            ++i;
        }
    }
    return text;
}

// RunLauncher, with the log reduced to the launcher's own lines.
ProcessResult RunSetup(const std::wstring& exe, const std::wstring& arguments,
                       const std::wstring& logOption = L"/L*v") {
    ProcessResult result = RunLauncher(exe, arguments, logOption);
    if (result.logFound) {
        if (const auto bytes = ReadFileBytes(exe + L".log")) {
            result.log = LauncherLines(*bytes);
        }
    }
    return result;
}

PackageSpec Package(std::string_view fixture) {
    return PackageSpec::FromFixture(fixture);
}

// One launcher per shape, built once for the whole suite.
class RunSequence : public ::testing::Test {
protected:
    CleanProducts clean_;

    // Runs that check the launcher's own start-up lines use /u: Wine's
    // installer rewrites the shared log from its start instead of
    // appending, so they stay clear of an installer call. /u copies the
    // packages into the working directory, which the launcher inherits:
    // the suite's scratch folder, removed with it.
    void SetUp() override {
        ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previousDirectory_), 0u);
        ASSERT_TRUE(SetCurrentDirectoryW(scratch_->path().c_str()));
    }

    void TearDown() override { SetCurrentDirectoryW(previousDirectory_); }

    wchar_t previousDirectory_[MAX_PATH] = {};
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"run_sequence");
        LauncherSpec multi;
        multi.packages = {Package("recorder-a"), Package("recorder-b"), Package("recorder-c")};
        Build(multi, L"multi.exe");

        LauncherSpec singleEnglish;
        singleEnglish.form = LauncherForm::SingleLanguage;
        singleEnglish.language = 1033;
        singleEnglish.packages = {Package("recorder-a"), Package("recorder-b")};
        Build(singleEnglish, L"single_en.exe");

        LauncherSpec singleGerman = singleEnglish;
        singleGerman.language = 1031;
        Build(singleGerman, L"single_de.exe");

        LauncherSpec server;
        server.packages = {Package("strandel")};
        Build(server, L"server.exe");
    }

    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }

    static void Build(const LauncherSpec& spec, const wchar_t* name) {
        std::string diagnostics;
        if (!BuildLauncher(spec, Path(name), &diagnostics)) {
            ADD_FAILURE() << "cannot build " << Narrow(name) << ": " << diagnostics;
        }
    }

    static std::wstring Path(const wchar_t* name) { return scratch_->File(name); }

    // A copy of a suite launcher that a test may change.
    static std::wstring CopyOf(const wchar_t* name, const wchar_t* copyName) {
        const std::wstring copy = Path(copyName);
        EXPECT_TRUE(CopyFileW(Path(name).c_str(), copy.c_str(), FALSE)) << Narrow(copyName);
        return copy;
    }

    static ScratchFolder* scratch_;
};

ScratchFolder* RunSequence::scratch_ = nullptr;

TEST_F(RunSequence, HelpPrintsToConsoleAndTouchesNoPackage) {
    for (const wchar_t* arguments : {L"/?", L"/h", L"/nonsense"}) {
        const ProcessResult run = RunSetup(Path(L"multi.exe"), arguments);
        ASSERT_TRUE(run.started) << run.diagnostics;
        EXPECT_EQ(run.exitCode, 0u) << Narrow(arguments);
        EXPECT_TRUE(Contains(run.standardOutput, "multi.exe - Command line options"))
            << Narrow(arguments) << ":\n"
            << run.standardOutput;
        EXPECT_TRUE(Contains(run.standardOutput, "multi.exe /x")) << Narrow(arguments);
        EXPECT_FALSE(Contains(run.log, L"Reading package information")) << Narrow(run.log);
        EXPECT_TRUE(Contains(run.log, L"=== SetupLauncher stopped: ")) << Narrow(run.log);
    }
}

TEST_F(RunSequence, ValidationNeedsSpanishButNotFrenchTransform) {
    // Without the French transform: complete.
    LauncherSpec noFrench;
    PackageSpec package = Package("recorder-a");
    for (const int language : {1031, 1034, 1041}) {
        package.transforms[language] = PlaceholderTransform(language);
    }
    noFrench.packages = {package};
    Build(noFrench, L"no_french.exe");
    const ProcessResult passed = RunSetup(Path(L"no_french.exe"), L"/v");
    ASSERT_TRUE(passed.started) << passed.diagnostics;
    EXPECT_EQ(passed.exitCode, 0u) << Narrow(passed.log);
    EXPECT_TRUE(Contains(passed.log, L"Validation if all necessary resources have been compiled "
                                     L"into setup."));
    EXPECT_FALSE(Contains(passed.log, L"Validation failed!"));

    // Without the Spanish one: incomplete, exit code 1, no installation run.
    LauncherSpec noSpanish;
    package.transforms.erase(1034);
    package.transforms[1036] = PlaceholderTransform(1036);
    noSpanish.packages = {package};
    Build(noSpanish, L"no_spanish.exe");
    const ProcessResult failed = RunSetup(Path(L"no_spanish.exe"), L"/v /qn");
    ASSERT_TRUE(failed.started) << failed.diagnostics;
    EXPECT_EQ(failed.exitCode, 1u) << Narrow(failed.log);
    EXPECT_TRUE(Contains(failed.log, L"Validation failed!")) << Narrow(failed.log);
    EXPECT_FALSE(Contains(failed.log, L"KOV (c): ERROR:")) << Narrow(failed.log);
    EXPECT_FALSE(Contains(failed.log, L"Reading package information")) << Narrow(failed.log);
}

TEST_F(RunSequence, LanguageFollowsLauncherKindAndArgument) {
    struct Case {
        const wchar_t* launcher;
        const wchar_t* arguments;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"single_en.exe", L"/u /qn lang=German", L"KOV (c): UI language English (1033).\r\n"},
        {L"single_de.exe", L"/u /qn", L"KOV (c): UI language German (1031).\r\n"},
        {L"single_de.exe", L"/u /qn lang=French", L"KOV (c): UI language German (1031).\r\n"},
        {L"multi.exe", L"/u /qn lang=German", L"KOV (c): UI language German (1031).\r\n"},
        {L"multi.exe", L"/u /qn lang=japanese", L"KOV (c): UI language Japanese (1041).\r\n"},
        {L"multi.exe", L"/u /qn lang=Klingon", L"KOV (c): UI language English (1033).\r\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = RunSetup(Path(c.launcher), c.arguments);
        ASSERT_TRUE(run.started) << run.diagnostics;
        EXPECT_TRUE(Contains(run.log, c.expected))
            << Narrow(c.launcher) << " " << Narrow(c.arguments) << ":\n"
            << Narrow(run.log);
    }
}

TEST_F(RunSequence, UnknownPropertyIsWarnedAboutAndRunGoesOn) {
    const ProcessResult run = RunSetup(Path(L"multi.exe"), L"/u /qn FOO=1");
    ASSERT_TRUE(run.started) << run.diagnostics;
    EXPECT_TRUE(Contains(run.standardOutput, "Warning: the property FOO is unknown to this setup."))
        << run.standardOutput;
    EXPECT_TRUE(Contains(run.log, L"Reading package information")) << Narrow(run.log);
    EXPECT_EQ(run.exitCode, 0u);
}

TEST_F(RunSequence, NonNumericPortIsAConsoleErrorWithExitCodeZero) {
    const ProcessResult bad = RunSetup(Path(L"server.exe"), L"/u /qn SN_WebServer_Port=80a");
    ASSERT_TRUE(bad.started) << bad.diagnostics;
    EXPECT_EQ(bad.exitCode, 0u);
    EXPECT_TRUE(
        Contains(bad.standardOutput, "\r\nError: Parameter SN_WebServer_Port must be numeric\n"))
        << bad.standardOutput;
    EXPECT_FALSE(Contains(bad.log, L"Reading package information")) << Narrow(bad.log);

    // A numeric port is a known property: no warning, the run goes on.
    const ProcessResult good = RunSetup(Path(L"server.exe"), L"/u /qn SN_WebServer_Port=8080");
    EXPECT_FALSE(Contains(good.standardOutput, "SN_WebServer_Port")) << good.standardOutput;
    EXPECT_TRUE(Contains(good.log, L"Reading package information")) << Narrow(good.log);
}

TEST_F(RunSequence, EmptyPackageCodeEndsWithThirteen) {
    const std::wstring exe = CopyOf(L"multi.exe", L"empty_code.exe");
    ASSERT_TRUE(ReplacePayload(exe, L"PACKAGE_CODE_1", 1033, Utf16WithNul(L"")));
    const ProcessResult run = RunSetup(exe, L"/qn");
    ASSERT_TRUE(run.started) << run.diagnostics;
    EXPECT_EQ(run.exitCode, 13u) << Narrow(run.log);
    // The other packages are still read, and the code is reported once.
    EXPECT_TRUE(Contains(run.log, L"Initialized state for package Tarsyn Recorder C 1.0."));
    EXPECT_TRUE(Contains(run.log, L"KOV (c): ERROR: \r\n")) << Narrow(run.log);
    EXPECT_FALSE(Contains(run.log, L"All information collected")) << Narrow(run.log);
}

TEST_F(RunSequence, LogLevelsAndHonestGaps) {
    const ProcessResult errorsOnly = RunSetup(Path(L"multi.exe"), L"/u /qn", L"/Le");
    ASSERT_TRUE(errorsOnly.logFound) << errorsOnly.diagnostics;
    EXPECT_TRUE(errorsOnly.log.starts_with(L"=== SetupLauncher started: "))
        << Narrow(errorsOnly.log);
    EXPECT_TRUE(Contains(errorsOnly.log, L" Build type: SHIP ANSI 1.0.0.1\r\n"));
    EXPECT_TRUE(Contains(errorsOnly.log, L"=== SetupLauncher stopped: "));
    EXPECT_FALSE(Contains(errorsOnly.log, L"KOV (c):")) << Narrow(errorsOnly.log);

    const ProcessResult verbose = RunSetup(Path(L"multi.exe"), L"/u /qn", L"/L*v");
    ASSERT_TRUE(verbose.logFound) << verbose.diagnostics;
    for (const wchar_t* line : {
             L"KOV (c): CommandLine: /u /qn /L*v ",
             L"KOV (c): Reading package information.\r\n",
             L"KOV (c): Installer contains 3 packages.\r\n",
             L"KOV (c): Initialized state for package Tarsyn Recorder B 1.0.\r\n",
             L"KOV (c): entering ExitInstance \r\n",
             L"KOV (c): OS version found to be correct.\r\n",
             // The wizard runs hidden and hands over to the install sequence.
             L"KOV (c): Starting the real work\r\n",
         }) {
        EXPECT_TRUE(Contains(verbose.log, line)) << Narrow(line) << "\n" << Narrow(verbose.log);
    }
    EXPECT_TRUE(Contains(verbose.log, L"KOV (c): All information collected. Start processing.\r\n"))
        << Narrow(verbose.log);
}

TEST_F(RunSequence, LogIsUtf16WithoutMarkAndAppendsWithPlus) {
    const std::wstring log = Path(L"append.log");
    const std::string earlier("e\0a\0r\0l\0i\0e\0r\0\r\0\n\0", 18);
    const std::wstring banner = L"=== SetupLauncher started: ";
    struct Case {
        const wchar_t* option;
        bool keepsEarlier;
        bool writesLines;
    };
    // "/L+" alone selects no log-mode letter, so it keeps the file but
    // writes nothing of its own; "/Li+" appends detail lines.
    const Case cases[] = {{L"/L+", true, false}, {L"/Li+", true, true}, {L"/L", false, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(log, earlier));
        const ProcessResult run = RunProgram(
            Path(L"multi.exe"), L"/u /qn " + std::wstring(c.option) + L" \"" + log + L"\"");
        ASSERT_TRUE(run.started) << run.diagnostics;
        const auto bytes = ReadFileBytes(log);
        ASSERT_TRUE(bytes.has_value());
        const std::wstring text = LauncherLines(*bytes);
        const std::wstring expectedStart =
            (c.keepsEarlier ? L"earlier\r\n" : L"") + (c.writesLines ? banner : L"");
        EXPECT_TRUE(text.starts_with(expectedStart)) << Narrow(c.option) << ":\n" << Narrow(text);
        EXPECT_EQ(Contains(text, L"KOV (c): Reading package information.\r\n"), c.writesLines)
            << Narrow(c.option);
        if (!c.keepsEarlier) {
            // No byte-order mark in front of the first line.
            ASSERT_GE(bytes->size(), 2u);
            EXPECT_EQ((*bytes)[0], '=');
            EXPECT_EQ((*bytes)[1], 0);
        }
    }
}

// Each run extracts into a working folder of its own: the package files
// that appear there are the selection the run made, the log says why.
TEST_F(RunSequence, SubPackagePatternsSelectAndSkip) {
    struct Case {
        const wchar_t* arguments;
        std::vector<std::wstring> extracted; // the package files, sorted
        std::vector<std::wstring> present;
        std::vector<std::wstring> absent;
    };
    const Case cases[] = {
        {L"/u /qn subPackages=none",
         {L"recorder-a.msi"},
         {L"skipped handling of package Tarsyn Recorder B 1.0 due to command line argument.",
          L"skipped handling of package Tarsyn Recorder C 1.0 due to command line argument."},
         {L"Recorder A 1.0 due to command line", L"set default handling"}},
        {L"/u /qn subPackages=all",
         {L"recorder-a.msi", L"recorder-b.msi", L"recorder-c.msi"},
         {},
         {L"due to command line argument", L"Avoid skipping"}},
        {L"/u /qn \"subPackages=Recorder C\"",
         {L"recorder-a.msi", L"recorder-c.msi"},
         {L"Avoid skipping of sub-package Tarsyn Recorder C 1.0 due to pattern 'Recorder C'.",
          L"set default handling of package Tarsyn Recorder C 1.0 due to command line argument.",
          L"skipped handling of package Tarsyn Recorder B 1.0 due to command line argument."},
         {L"Avoid skipping of sub-package Tarsyn Recorder B"}},
        // A pattern that names no sub-package selects none of them.
        {L"/u /qn \"subPackages=Recorder Z\"", {L"recorder-a.msi"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        const ScratchFolder work(L"run_sequence_subpackages");
        ASSERT_TRUE(SetCurrentDirectoryW(work.path().c_str()));
        const ProcessResult run = RunSetup(Path(L"multi.exe"), c.arguments);
        ASSERT_TRUE(SetCurrentDirectoryW(scratch_->path().c_str()));
        ASSERT_TRUE(run.started) << run.diagnostics;
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.log);
        EXPECT_EQ(ListFolder(work.path()), c.extracted) << Narrow(run.log);
        for (const std::wstring& line : c.present) {
            EXPECT_TRUE(Contains(run.log, line)) << Narrow(line) << "\n" << Narrow(run.log);
        }
        for (const std::wstring& line : c.absent) {
            EXPECT_FALSE(Contains(run.log, line)) << Narrow(line);
        }
    }
}

// ------------------------------------------------- a missing string resource

struct WindowTexts {
    DWORD processId = 0;
    HWND box = nullptr;
    std::wstring caption;
    std::wstring texts; // every child's text, one per line
};

BOOL CALLBACK CollectChildText(HWND child, LPARAM context) {
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    reinterpret_cast<WindowTexts*>(context)->texts += std::wstring(text) + L"\n";
    return TRUE;
}

BOOL CALLBACK FindDialogOfProcess(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<WindowTexts*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner != found->processId || std::wstring(className) != L"#32770" ||
        !IsWindowVisible(window)) {
        return TRUE;
    }
    found->box = window;
    return FALSE;
}

// Waits for a message box of `process`, reads it and presses OK.
std::optional<WindowTexts> AnswerMessageBox(const PROCESS_INFORMATION& process) {
    WindowTexts found;
    found.processId = process.dwProcessId;
    for (int attempt = 0; attempt < 300 && found.box == nullptr; ++attempt) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            return std::nullopt;
        }
        EnumWindows(FindDialogOfProcess, reinterpret_cast<LPARAM>(&found));
        if (found.box == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (found.box == nullptr) {
        return std::nullopt;
    }
    wchar_t caption[512] = {};
    GetWindowTextW(found.box, caption, 512);
    found.caption = caption;
    EnumChildWindows(found.box, CollectChildText, reinterpret_cast<LPARAM>(&found));
    PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    return found;
}

TEST_F(RunSequence, MissingStringResourceOfSingleLanguageLauncher) {
    const std::wstring exe = Path(L"missing_name.exe");
    ASSERT_TRUE(
        BuildLauncherWithStrings(exe, 1033,
                                 {{L"OS", L"5.1"},
                                  {L"MINIMUM_MSI", L"200"},
                                  {L"PACKAGE_COUNT", L"2"},
                                  {L"PRODUCT_NAME_0", L"Tarsyn Recorder A 1.0"},
                                  {L"PRODUCT_CODE_0", L"{0A000000-0000-0000-0000-00000000000A}"},
                                  {L"PACKAGE_CODE_0", L"{0A000000-0000-0000-0000-0000000000AA}"},
                                  {L"PRODUCT_CODE_1", L"{0B000000-0000-0000-0000-00000000000B}"},
                                  {L"PACKAGE_CODE_1", L"{0B000000-0000-0000-0000-0000000000BB}"}}));

    // Quiet: no box; the run goes on with an empty name and ends as a
    // failure, because a launcher that lacks a resource is corrupted.
    const ProcessResult quiet = RunSetup(exe, L"/qn");
    ASSERT_TRUE(quiet.started) << quiet.diagnostics;
    EXPECT_EQ(quiet.exitCode, 1u) << Narrow(quiet.log);
    EXPECT_TRUE(Contains(quiet.log, L"KOV (c): Required resource PRODUCT_NAME_1 is missing.\r\n"));
    EXPECT_TRUE(Contains(quiet.log, L"KOV (c): Initialized state for package .\r\n"))
        << Narrow(quiet.log);
    EXPECT_TRUE(Contains(quiet.log, L"=== SetupLauncher stopped: "));

    // With UI: string 2 in a box captioned with the application name.
    const std::wstring log = exe + L".ui.log";
    std::wstring commandLine = L"\"" + exe + L"\" /L*v \"" + log + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    const std::optional<WindowTexts> box = AnswerMessageBox(process);
    const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ASSERT_TRUE(box.has_value()) << "no message box appeared";
    EXPECT_TRUE(Contains(box->texts, L"The required resource PRODUCT_NAME_1 is missing."))
        << Narrow(box->texts);
    EXPECT_EQ(box->caption, L"Tarsyn Recorder A 1.0 - Installer Wizard");
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the launcher did not end after the box";
    EXPECT_EQ(exitCode, 1u);
}

} // namespace
