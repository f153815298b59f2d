// The application object in process (under Wine): the steps other subsystems
// provide are replaced by recorders, so the order of the sequence, the
// message boxes it would show, the error report and the quit hand-over can
// be observed. The module is a packer-built launcher loaded as data.
#include "launcher/log_policy.h"
#include "launcher/setup_app.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace launcher {
namespace {

using testsupport::Narrow;

// One message box as RecordingMessages saw it. `type` keeps the MB_ flags so a test can tell the
// check's own error box from the error report's box.
struct ShownBox {
    std::wstring text;
    std::wstring caption;
    UINT type;
};

// Stands in for the message presenter. Each box is appended to the caller's vector, which is held
// by reference and must outlive this object. Every box is answered with IDOK, so nothing waits for
// a user and a test reads afterwards exactly what would have been shown.
class RecordingMessages : public MessagePresenter {
public:
    explicit RecordingMessages(std::vector<ShownBox>& shown) : shown_(shown) {}
    int Show(const std::wstring& text, const std::wstring& caption, UINT type) override {
        shown_.push_back({text, caption, type});
        return IDOK;
    }

private:
    std::vector<ShownBox>& shown_;
};

// Which check fails; the others pass. Records the checks that ran.
class ScriptedChecks : public EnvironmentChecks {
public:
    // `failing` names the single check that fails; "none", or any name that matches no check, lets
    // every check pass. `ran` is held by reference.
    ScriptedChecks(std::string failing, std::vector<std::string>& ran)
        : failing_(std::move(failing)), ran_(ran) {}
    // Always reports Windows XP as running and Windows 7 as the minimum, so the log lines and box
    // texts that name these versions can be matched. It passes unless `failing` is "os".
    OsCheckResult CheckOperatingSystem(const std::wstring&) override {
        OsCheckResult result;
        result.runningName = L"Windows XP";
        result.minimumName = L"Windows 7";
        result.passed = Pass("os");
        return result;
    }
    bool IsDirect2DAvailable() override { return Pass("d2d"); }
    // The instance check fails by answering true, that another instance is running, so the result
    // of Pass is inverted here.
    bool IsAnotherInstanceRunning(std::uint32_t) override { return !Pass("instance"); }
    bool HasInstallRights() override { return Pass("rights"); }

private:
    // The name is recorded before the verdict, so `ran` lists every check that was reached,
    // including the failing one. The first case in FirstFailingCheckEndsTheSequence, for example,
    // ends with `ran` equal to {"os"}.
    bool Pass(const char* check) {
        ran_.push_back(check);
        return failing_ != check;
    }
    std::string failing_;
    std::vector<std::string>& ran_;
};

// Serves as factory and session at once. Create hands out a new Session that shares the step list
// and copies the window failure in force at that moment, so FailNextWindow must be called before
// the application creates its wizard.
class RecordingWizard : public WizardFactory, public WizardSession {
public:
    explicit RecordingWizard(std::vector<std::string>& steps) : steps_(steps) {}
    // Records the title and the application's package count, so a test can check which title was
    // chosen and that both packages were read before the wizard was made.
    std::unique_ptr<WizardSession> Create(CSetupApp& app, const std::wstring& title) override {
        steps_.push_back("wizard created: " + Narrow(title) + " packages " +
                         std::to_string(app.PackageCount()));
        return std::make_unique<Session>(steps_, windowFailure_);
    }
    bool RunModal() override { return true; }
    // The next session's window cannot be created, for this Windows reason.
    void FailNextWindow(DWORD reason) { windowFailure_ = reason; }

private:
    // RunModal sets the thread's last error to the stored reason, 0 on success, so the application
    // can read the Windows reason for a failed window through GetLastError.
    struct Session : WizardSession {
        Session(std::vector<std::string>& steps, DWORD failure) : steps(steps), failure(failure) {}
        bool RunModal() override {
            steps.push_back(failure == 0 ? "wizard ran" : "wizard window failed");
            ::SetLastError(failure);
            return failure == 0;
        }
        std::vector<std::string>& steps;
        DWORD failure;
    };
    // 0 means the next window can be created.
    DWORD windowFailure_ = 0;
    std::vector<std::string>& steps_;
};

// Records the two foreign-installation steps into the shared list. When told to decline, Decide
// sets the removal-declined error on the application, which the main-path test expects to end the
// run with exit code 8 before any wizard exists.
class RecordingForeign : public ForeignInstallations {
public:
    RecordingForeign(std::vector<std::string>& steps, bool decline)
        : steps_(steps), decline_(decline) {}
    void Decide(CSetupApp& app) override {
        steps_.push_back("foreign decided");
        if (decline_) {
            app.SetSetupError(kCodeRemovalDeclined, 0, true);
        }
    }
    void Remove(CSetupApp&) override { steps_.push_back("foreign removed"); }

private:
    std::vector<std::string>& steps_;
    bool decline_;
};

// One launcher, built from the two recorder fixtures, is shared by every test in the suite through
// the static module_ and scratch_. `boxes` and `log` belong to each test and are filled by Run.
class SetupAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new testsupport::ScratchFolder(L"setup_app");
        testsupport::LauncherSpec spec;
        spec.packages = {testsupport::PackageSpec::FromFixture("recorder-a"),
                         testsupport::PackageSpec::FromFixture("recorder-b")};
        std::string diagnostics;
        const std::wstring exe = scratch_->File(L"two.exe");
        // When the build fails, the failure is recorded and module_ stays null.
        if (!testsupport::BuildLauncher(spec, exe, &diagnostics)) {
            ADD_FAILURE() << diagnostics;
            return;
        }
        // LOAD_LIBRARY_AS_DATAFILE maps the launcher only for its resources and runs none of its
        // code.
        module_ = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }

    // The mapped launcher is freed before the scratch folder object is destroyed.
    static void TearDownTestSuite() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
            module_ = nullptr;
        }
        delete scratch_;
        scratch_ = nullptr;
    }

    // Runs the application object with `arguments` plus a verbose log;
    // returns its exit code.
    int Run(const std::wstring& arguments, SetupComponents components) {
        // The presenter is always replaced by a recorder, whatever the caller put there, so every
        // box of the run lands in `boxes`.
        components.messages = std::make_unique<RecordingMessages>(boxes);
        const std::wstring logFile = scratch_->File(L"app.log");
        // The log of an earlier run is deleted, so Logged only sees lines from this run.
        DeleteFileW(logFile.c_str());
        int code = -1;
        {
            CSetupApp app(module_, arguments + L" /L*v \"" + logFile + L"\"",
                          std::move(components));
            code = app.Run();
        }
        const auto bytes = testsupport::ReadFileBytes(logFile);
        // A missing log file leaves `log` empty, and Logged is then false for any non-empty part.
        log = bytes ? testsupport::DecodeUtf16Le(*bytes) : L"";
        return code;
    }

    bool Logged(const std::wstring& part) const { return log.find(part) != std::wstring::npos; }

    static HMODULE module_;
    static testsupport::ScratchFolder* scratch_;
    std::vector<ShownBox> boxes;
    std::wstring log;
};

HMODULE SetupAppTest::module_ = nullptr;
testsupport::ScratchFolder* SetupAppTest::scratch_ = nullptr;

TEST_F(SetupAppTest, FirstFailingCheckEndsTheSequence) {
    // `code` is the expected exit code, `ran` the checks expected in order, and `boxes` the keys
    // into `texts` for the boxes expected in order.
    struct Case {
        std::string failing;
        const wchar_t* arguments;
        int code;
        std::vector<std::string> ran;
        const wchar_t* logLine;
        std::vector<unsigned> boxes; // 10/25...: which texts appear, by meaning
    };
    // For example, "d2d" with no switches runs "os" then "d2d", exits with 5 and shows boxes 66
    // then 67. With /qb or /qn the same failures show no box at all.
    const Case cases[] = {
        {"os", L"", 4, {"os"}, L"KOV (c): Setup not allowed to run on Windows XP\r\n", {10, 25}},
        {"os", L"/qb", 4, {"os"}, L"KOV (c): ERROR: Incompatible Windows Version\r\n", {}},
        {"d2d", L"", 5, {"os", "d2d"}, L"No Direct2D found on this machine.", {66, 67}},
        {"instance",
         L"",
         6,
         {"os", "d2d", "instance"},
         L"KOV (c): Setup already in progress.\r\n",
         {27}},
        {"rights",
         L"/qn",
         7,
         {"os", "d2d", "instance", "rights"},
         L"KOV (c): User has no sufficient rights to run setup.\r\n",
         {}},
    };
    // Box texts are compared as prefixes with starts_with, so a box may carry more text after the
    // part listed here.
    const std::map<unsigned, std::wstring> texts = {
        {10, L"Setup cannot run on Windows XP. This product requires Windows 7 or later."},
        {25, L"This version of Windows is not supported."},
        {66, L"This product requires Direct2D 1.1, which is not available on this computer. "
             L"Please install the latest updates for Windows and run setup again."},
        {67, L"Direct2D was not found. Setup will now end."},
        {27, L"Another installation is already in progress. Please complete that installation "
             L"before running setup again."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ran;
        SetupComponents components;
        components.environment = std::make_unique<ScriptedChecks>(c.failing, ran);
        boxes.clear();
        EXPECT_EQ(Run(c.arguments, std::move(components)), c.code) << c.failing;
        EXPECT_EQ(ran, c.ran) << c.failing;
        EXPECT_TRUE(Logged(c.logLine)) << c.failing << "\n" << Narrow(log);
        // The absence of this line shows the sequence stopped before any package information was
        // read.
        EXPECT_FALSE(Logged(L"Reading package information")) << c.failing;
        ASSERT_EQ(boxes.size(), c.boxes.size()) << c.failing;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FALSE(boxes[i].text.empty()) << c.failing;
            EXPECT_TRUE(boxes[i].text.starts_with(texts.at(c.boxes[i])))
                << c.failing << ": " << Narrow(boxes[i].text);
        }
        // Only the interactive "os" case shows two boxes, so the icon check applies to that case
        // alone.
        if (c.failing == "os" && boxes.size() == 2) {
            // The check's own box, then the one of the error report.
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
            EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        }
    }
}

TEST_F(SetupAppTest, MainPathRunsForeignStepsAroundTheWizard) {
    // Each pass builds fresh recorders, because the components are moved into the application by
    // Run.
    for (const bool decline : {false, true}) {
        std::vector<std::string> ran;
        std::vector<std::string> steps;
        SetupComponents components;
        components.environment = std::make_unique<ScriptedChecks>("none", ran);
        components.foreign = std::make_unique<RecordingForeign>(steps, decline);
        components.wizard = std::make_unique<RecordingWizard>(steps);
        boxes.clear();
        // /qb is a quiet mode, so neither pass may show any box.
        const int code = Run(L"/qb", std::move(components));
        // A declined removal ends with code 8 after "foreign decided" alone: no wizard is created,
        // and no "ERROR:" line is written to the log.
        if (decline) {
            EXPECT_EQ(code, 8);
            EXPECT_EQ(steps, std::vector<std::string>{"foreign decided"});
            EXPECT_FALSE(Logged(L"KOV (c): ERROR:")) << Narrow(log);
        } else {
            EXPECT_EQ(code, 0);
            // Foreign products are decided before the wizard is created and removed after that but
            // before it runs. The title is the recorder-a fixture's name followed by " - Installer
            // Wizard", and both packages have been counted.
            EXPECT_EQ(steps,
                      (std::vector<std::string>{
                          "foreign decided",
                          "wizard created: Tarsyn Recorder A 1.0 - Installer Wizard packages 2",
                          "foreign removed", "wizard ran"}));
            EXPECT_TRUE(Logged(L"KOV (c): All information collected. Start processing.\r\n"));
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(Logged(L"not part of this build: no package")) << Narrow(log);
    }
}

// A wizard whose window cannot be created has done nothing: the run ends
// as a failure with the Windows reason, never as a success.
TEST_F(SetupAppTest, WizardWindowThatCannotBeCreatedFailsTheRun) {
    std::vector<std::string> ran;
    std::vector<std::string> steps;
    SetupComponents components;
    // "none" matches no check, so every environment check passes and the run reaches the wizard.
    components.environment = std::make_unique<ScriptedChecks>("none", ran);
    auto wizard = std::make_unique<RecordingWizard>(steps);
    wizard->FailNextWindow(ERROR_NOT_ENOUGH_MEMORY);
    components.wizard = std::move(wizard);
    boxes.clear();
    // The run is not quiet, yet no box is expected, because exit code 2 has none of its own.
    EXPECT_EQ(Run(L"", std::move(components)), 2);
    EXPECT_EQ(steps.back(), "wizard window failed");
    EXPECT_TRUE(Logged(L"KOV (c): The wizard window could not be created.\r\n")) << Narrow(log);
    // 8 is the value of ERROR_NOT_ENOUGH_MEMORY: the report carries the Windows reason that the
    // session left in GetLastError.
    EXPECT_TRUE(Logged(L"KOV (c): ERROR: Installation failed. (8 - ")) << Narrow(log);
    EXPECT_TRUE(boxes.empty()); // code 2 has no message box of its own
}

TEST_F(SetupAppTest, ErrorReportCarriesSystemTextOnce) {
    // `code` and `detail` go to SetSetupError. `logStart` is how the error line must begin, and
    // `boxes` is how many boxes the report shows.
    struct Case {
        std::uint32_t code, detail;
        bool quiet;
        std::wstring logStart;
        std::size_t boxes;
    };
    // For example, code 8 with detail 1638 writes "ERROR:" with an empty message before "(1638 - "
    // and shows one box unless /qn is given. Code 11 with detail 0 has a message of its own and no
    // parenthesis at all.
    const Case cases[] = {
        {2, 1603, false, L"KOV (c): ERROR: Installation failed. (1603 - ", 0},
        {8, 1638, false, L"KOV (c): ERROR:  (1638 - ", 1},
        {8, 1638, true, L"KOV (c): ERROR:  (1638 - ", 0},
        {11, 0, false, L"KOV (c): ERROR: Your disk is full.\r\n", 1},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const std::wstring logFile = scratch_->File(L"report.log");
        DeleteFileW(logFile.c_str());
        SetupComponents components;
        components.messages = std::make_unique<RecordingMessages>(boxes);
        {
            CSetupApp app(module_,
                          std::wstring(c.quiet ? L"/qn " : L"") + L"/L*v \"" + logFile + L"\"",
                          std::move(components));
            // The third argument is false here, while RecordingForeign passes true.
            app.SetSetupError(c.code, c.detail, false);
            app.ReportSetupError();
            // The second call must write no second error line and show no second box.
            app.ReportSetupError(); // once only
            EXPECT_TRUE(app.Error().reported);
        }
        const auto bytes = testsupport::ReadFileBytes(logFile);
        ASSERT_TRUE(bytes.has_value());
        const std::wstring text = testsupport::DecodeUtf16Le(*bytes);
        const std::size_t at = text.find(c.logStart);
        ASSERT_NE(at, std::wstring::npos) << c.code << "\n" << Narrow(text);
        // The search starts one character past the first report, so any later "ERROR:" line counts
        // as a second report.
        EXPECT_EQ(text.find(L"KOV (c): ERROR:", at + 1), std::wstring::npos) << "reported twice";
        if (c.detail != 0) {
            // The system's text, on the same line, closed by ")".
            const std::size_t end = text.find(L"\r\n", at);
            ASSERT_NE(end, std::wstring::npos);
            // The line end has to lie at least two characters past the prefix: at least one
            // character of system text, then the closing ")".
            EXPECT_GT(end, at + c.logStart.size() + 1) << "no system text";
            EXPECT_EQ(text[end - 1], L')') << Narrow(text.substr(at, end - at));
        }
        EXPECT_EQ(boxes.size(), c.boxes) << c.code;
    }
}

TEST_F(SetupAppTest, EveryLanguageLoadsItsOwnTitle) {
    // Japanese is stored with the neutral sublanguage (17) and found for
    // 1041; every language has its own title and its own name for German.
    CSetupApp app(module_, L"/qn", SetupComponents{});
    // The language table belongs to the application; selecting a language changes which strings
    // LoadSetupString returns afterwards.
    LanguageTable& languages = app.Languages();
    std::vector<std::wstring> titles;
    for (const wchar_t* name : {L"English", L"German", L"Spanish", L"French", L"Japanese"}) {
        ASSERT_TRUE(languages.SelectByName(name)) << Narrow(name);
        // String 1 is the title pattern with "P" as the product name, so every language's title
        // must begin with "P - ".
        const std::wstring title = app.LoadSetupString(1, L"P");
        EXPECT_TRUE(title.starts_with(L"P - ")) << Narrow(name) << ": " << Narrow(title);
        // A title that matched an earlier language would show that language's strings had not
        // really been switched.
        EXPECT_EQ(std::count(titles.begin(), titles.end(), title), 0) << Narrow(title);
        titles.push_back(title);
    }
    EXPECT_EQ(titles.front(), L"P - Installer Wizard");
    // Index 1 holds German. After Japanese was selected it must no longer read "German", which
    // shows the names were reloaded in the selected language.
    EXPECT_NE(languages.LocalizedNames()[1], L"German"); // reloaded in Japanese
}

// Stands in for the package folders. It hands out the scratch base folder with nothing in the
// second member and only records which package the clean-up started from, so the real folders stay
// on disk.
class ScratchFolders : public PackageFolders {
public:
    ScratchFolders(std::wstring base, std::vector<std::string>& steps)
        : base_(std::move(base)), steps_(steps) {}
    PreparedBaseFolder PrepareBaseFolder() override {
        steps_.push_back("base folder prepared");
        return {support::FolderPath(base_), std::nullopt};
    }
    void DeletePackageFolders(const PackageRecords&, int firstPackage,
                              const InstalledProductQuery&) override {
        steps_.push_back("package folders deleted from " + std::to_string(firstPackage));
    }

private:
    std::wstring base_;
    std::vector<std::string>& steps_;
};

// The self-deleting batch files in `folder`: "SelfDelete-" and 32
// lower-case hexadecimal digits, a name nobody can prepare in advance.
std::vector<std::wstring> SelfDeleteBatches(const std::wstring& folder) {
    // Every name beginning with "SelfDelete" is collected, even a malformed one, so
    // IsUnguessableBatchName can reject it later.
    std::vector<std::wstring> batches;
    for (const std::wstring& name : testsupport::ListFolder(folder)) {
        if (name.starts_with(L"SelfDelete")) {
            batches.push_back(name);
        }
    }
    return batches;
}

// The name must be 47 characters long: 11 for "SelfDelete-", 32 digits and 4 for ".bat". Any
// upper-case or other non-hex character in the middle fails the check.
bool IsUnguessableBatchName(const std::wstring& name) {
    const std::wstring prefix = L"SelfDelete-";
    const std::wstring suffix = L".bat";
    if (name.size() != prefix.size() + 32 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    return std::all_of(name.begin() + prefix.size(), name.end() - suffix.size(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
    });
}

TEST_F(SetupAppTest, PackageFoldersAtExitAndSelfDeleteAfterRemoval) {
    const std::wstring base = scratch_->File(L"data folder");
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    // The master package's folder inside the base folder is named by the package code of
    // recorder-a.
    const std::wstring master = base + L"\\" + testsupport::Fixture("recorder-a").PackageCode();
    struct Case {
        const wchar_t* arguments;
        const char* cleanUp; // the clean-up step at exit, nullptr for none
        bool selfDelete;
    };
    const Case cases[] = {
        {L"/qn", "package folders deleted from 0", false},
        // The set was removed: the sub-packages' folders go at exit, the
        // master's with the batch, once the launcher has ended.
        {L"/qn /x", "package folders deleted from 1", true},
        // Repair wins over removal: the products stay, with their folders.
        {L"/qn /x /fa", nullptr, false},
    };
    // The test process is itself the launcher the batches wait for, so batches from earlier cases
    // stay on disk until it ends and must not be counted again.
    std::set<std::wstring> earlier; // batches of earlier cases, still waiting
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        // The folder may still exist from an earlier case, so ERROR_ALREADY_EXISTS counts as
        // success.
        ASSERT_TRUE(CreateDirectoryW(master.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(testsupport::WriteFileBytes(master + L"\\left.txt", "x"));
        std::vector<std::string> ran;
        std::vector<std::string> steps;
        SetupComponents components;
        components.environment = std::make_unique<ScriptedChecks>("none", ran);
        components.folders = std::make_unique<ScratchFolders>(base, steps);
        components.wizard = std::make_unique<RecordingWizard>(steps);
        // All three cases succeed; they differ only in the clean-up at exit and in the batch.
        EXPECT_EQ(Run(c.arguments, std::move(components)), 0);
        EXPECT_EQ(steps.front(), "base folder prepared");
        const auto cleanUps =
            std::count_if(steps.begin(), steps.end(), [](const std::string& step) {
                return step.starts_with("package folders deleted");
            });
        // A case expects exactly one clean-up step or none at all.
        EXPECT_EQ(cleanUps, c.cleanUp != nullptr ? 1 : 0);
        if (c.cleanUp != nullptr) {
            EXPECT_EQ(steps.back(), c.cleanUp);
        }
        std::vector<std::wstring> batches = SelfDeleteBatches(base);
        // Only the batches new to this case remain; they are remembered for the cases that follow.
        std::erase_if(batches, [&](const std::wstring& name) { return earlier.contains(name); });
        earlier.insert(batches.begin(), batches.end());
        // Without self-deletion the master folder stays and no new batch appears.
        if (!c.selfDelete) {
            EXPECT_TRUE(testsupport::FolderExists(master));
            EXPECT_TRUE(batches.empty());
            continue;
        }
        // Removal leaves exactly one new batch.
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_TRUE(IsUnguessableBatchName(batches[0])) << Narrow(batches[0]);
        // The launcher is this test process, still running: the batch
        // waits, and the folder stays. (The batch itself is run to its end
        // in launcher.self_delete_batch.)
        Sleep(1000);
        // Once the wait is over, the master folder and its file must both still be there.
        EXPECT_TRUE(testsupport::FolderExists(master) &&
                    testsupport::FileExists(master + L"\\left.txt"));
    }
}

// Runs on after QuitSetup: a worker is never ended from under its own stack.
DWORD WINAPI QuitFromWorker(void* returned) {
    // QuitSetup is called from a thread that is not the application thread. The lines after it
    // must still run, and the thread must end with 7, for the test to pass.
    QuitSetup(1603);
    *static_cast<bool*>(returned) = true;
    return 7;
}

TEST_F(SetupAppTest, QuitFromWorkerPostsCodeAndLetsTheWorkerReturn) {
    // The application is created on the test thread; that is where the quit message is looked for
    // afterwards.
    CSetupApp app(module_, L"/qn", SetupComponents{});
    bool returned = false;
    HANDLE worker = CreateThread(nullptr, 0, QuitFromWorker, &returned, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    // The wait is bounded at ten seconds, so a worker that never returns fails the test instead of
    // hanging it.
    ASSERT_EQ(WaitForSingleObject(worker, 10000), WAIT_OBJECT_0);
    DWORD workerCode = 0;
    GetExitCodeThread(worker, &workerCode);
    CloseHandle(worker);
    EXPECT_TRUE(returned);
    EXPECT_EQ(workerCode, 7u);
    MSG message{};
    // WM_QUIT reaches the test thread's queue, the application thread's, with the code given to
    // QuitSetup as wParam.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 1603u);
}

TEST_F(SetupAppTest, LogSuspendLetsAnotherWriterAppendAndResumeContinues) {
    const std::wstring file = scratch_->File(L"suspend.log");
    DeleteFileW(file.c_str());
    SetupLog log;
    // The log is opened at detail level, so verbose lines are dropped.
    log.Open(file, kLogDetail, 0, 0);
    log.Write(kLogDetail, L"before\r\n");
    // While suspended the launcher holds no handle, so another writer can open the file.
    log.Suspend();
    EXPECT_FALSE(log.IsOpen());
    // Windows Installer appends while the launcher's handle is closed.
    HANDLE other = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // UTF-16LE "IN\r\n": 8 bytes, as WriteFile is told.
    const char installer[] = "I\0N\0\r\0\n\0";
    DWORD written = 0;
    WriteFile(other, installer, 8, &written, nullptr);
    CloseHandle(other);
    log.Resume();
    log.Write(kLogDetail, L"after\r\n");
    log.Write(kLogVerbose, L"too detailed\r\n");
    const auto bytes = testsupport::ReadFileBytes(file);
    ASSERT_TRUE(bytes.has_value());
    // The lone "\r\n" after "before" is the line end written at the hand-over. The installer's
    // line follows, then "after"; the verbose line is missing.
    EXPECT_EQ(testsupport::DecodeUtf16Le(*bytes), L"before\r\n\r\nIN\r\nafter\r\n");
}

// The extraction worker logs while the application thread logs and hands
// the file to Windows Installer: every line lands whole, none twice, and no
// write meets a handle being closed.
TEST_F(SetupAppTest, LogTakesLinesFromTwoThreadsWhileSuspendingAndResuming) {
    const std::wstring file = scratch_->File(L"threads.log");
    DeleteFileW(file.c_str());
    SetupLog log;
    log.Open(file, kLogDetail, 0, 0);
    // Tells both writers to stop once the main thread has finished its hand-overs.
    std::atomic<bool> stop{false};
    // Each writer numbers its lines and writes until the hand-overs are done.
    const auto writer = [&log, &stop](wchar_t tag) {
        // The cap of 99999 keeps every number within five digits, so every line is exactly 33
        // characters long.
        for (int i = 0; !stop && i < 99999; ++i) {
            log.WriteFormat(kLogDetail, L"%c%05d line written by one thread\r\n", tag, i);
        }
    };
    std::thread a(writer, L'A');
    std::thread b(writer, L'B');
    // Forty suspend-and-resume cycles run while both writers keep writing, so the handle is closed
    // and reopened under them many times.
    for (int i = 0; i < 40; ++i) {
        log.Suspend();
        log.Resume();
    }
    stop = true;
    a.join();
    b.join();
    // Written after both writers have joined, this line must be the last one in the file.
    log.Write(kLogDetail, L"END\r\n");

    const auto bytes = testsupport::ReadFileBytes(file);
    ASSERT_TRUE(bytes.has_value());
    const std::wstring text = testsupport::DecodeUtf16Le(*bytes);
    std::set<std::wstring> seen;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(L"\r\n", start);
        ASSERT_NE(end, std::wstring::npos) << "a line without its end";
        const std::wstring line = text.substr(start, end - start);
        start = end + 2;
        if (line.empty() || line == L"END") {
            continue; // the lone line ends written before each hand-over
        }
        // 33 is the tag, five digits and the 27 characters of " line written by one thread". A
        // torn or mixed line has another length or another tail.
        ASSERT_EQ(line.size(), 33u) << testsupport::Narrow(line);
        ASSERT_TRUE(line[0] == L'A' || line[0] == L'B') << testsupport::Narrow(line);
        EXPECT_EQ(line.substr(6), L" line written by one thread") << testsupport::Narrow(line);
        // The set rejects a line written twice, since each tag and number is unique.
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << testsupport::Narrow(line);
    }
    // Lines written while the file is handed over are dropped; the file is
    // open again afterwards.
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(text.ends_with(L"END\r\n"));
}

} // namespace
} // namespace launcher
