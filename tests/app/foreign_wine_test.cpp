// Products installed by another installer, under Wine with real Windows
// Installer installations of the fixture packages:
// - the application object in process (module: a packer-built launcher
//   loaded as data) with the real foreign-install step: the already-installed
//   dialog and the message box on the screen, read and answered through the
//   window API from a second thread, and the removals that follow;
// - the dialog template in the five UI languages, with screenshots into
//   foreign-screenshots/ of the build tree;
// - a packer-built launcher run quietly against a foreign installation.
// Every installing test starts and ends with no fixture product installed.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/foreign_installations.h"
#include "launcher/setup_app.h"
#include "support/resource_text.h"
#include "tests/common/test_support.h"
#include "tests/common/window_capture.h"
#include "tests/common/window_driver.h"
#include "wizard/already_installed_dialog.h"

namespace launcher {
namespace {

using testsupport::ClickButton;
using testsupport::ControlText;
using testsupport::IsControlVisible;
using testsupport::PressButton;
using testsupport::SaveWindowBitmap;
using testsupport::WindowText;

using namespace std::chrono_literals;
using testsupport::CleanProducts;
using testsupport::Fixture;
using testsupport::FixturePackage;
using testsupport::Narrow;
using testsupport::ScratchFolder;
using testsupport::Widen;

constexpr LANGID kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_NEUTRAL);
// Package codes the test launchers carry instead of the fixtures' own, so
// that the fixtures installed from their own packages are foreign to them.
const wchar_t* const kOtherPackageCodeA = L"{0F0E0D0C-0B0A-4909-8807-060504030201}";
const wchar_t* const kOtherPackageCodeB = L"{1F1E1D1C-1B1A-4919-9817-161514131211}";

// ------------------------------------------------------------- screen

std::wstring ScreenshotDir() {
    return testsupport::ScreenshotFolder(L"foreign-screenshots");
}

// What a user sees of a dialog box of the application thread. Runs on its
// own thread while the application thread sits in the modal loop.
class User {
public:
    explicit User(DWORD applicationThread) : thread_(applicationThread) {}

    // Waits for a visible dialog box (class "#32770") of the application
    // thread; null after `timeout`.
    HWND WaitForDialog(std::chrono::milliseconds timeout = 20s) {
        testsupport::WindowFilter filter;
        filter.threadId = thread_;
        filter.className = testsupport::kDialogClass;
        const HWND found = testsupport::WaitForWindow(filter, timeout);
        if (found != nullptr) {
            std::this_thread::sleep_for(300ms); // let it finish painting
        }
        return found;
    }

private:
    DWORD thread_;
};

// What the user saw of the already-installed dialog.
struct SeenDialog {
    bool shown = false;
    std::wstring caption;
    std::wstring message;
    std::wstring checkBoxText;
    std::wstring list;
    bool checkBoxVisible = false;
    bool listVisible = false;
    bool ticked = false;
};

SeenDialog Look(HWND dialog) {
    SeenDialog seen;
    seen.shown = true;
    seen.caption = WindowText(dialog);
    seen.message = ControlText(dialog, wizard::kAlreadyInstalledMessage);
    seen.checkBoxText = ControlText(dialog, wizard::kAlreadyInstalledCheckBox);
    seen.list = ControlText(dialog, wizard::kAlreadyInstalledList);
    seen.checkBoxVisible = IsControlVisible(dialog, wizard::kAlreadyInstalledCheckBox);
    seen.listVisible = IsControlVisible(dialog, wizard::kAlreadyInstalledList);
    seen.ticked = ::IsDlgButtonChecked(dialog, wizard::kAlreadyInstalledCheckBox) == BST_CHECKED;
    return seen;
}

// ------------------------------------------------------- application

// The setup log as text. Windows Installer writes its own lines into the
// same file during a removal; under Wine it starts the file anew in 8-bit
// text, so the launcher's later UTF-16 lines may sit at an odd offset. Both
// alignments are decoded, one after the other.
std::wstring DecodeBothAlignments(const std::vector<std::uint8_t>& bytes) {
    std::wstring text;
    for (std::size_t start = 0; start < 2 && start < bytes.size(); ++start) {
        for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
            text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        }
        text += L'\n';
    }
    return text;
}

std::wstring ReadLog(const std::wstring& file) {
    const auto bytes = testsupport::ReadFileBytes(file);
    return bytes ? DecodeBothAlignments(*bytes) : L"";
}

std::string Shown(const std::wstring& log) {
    // Only the launcher's own lines, for assertion messages.
    std::string lines;
    std::size_t at = 0;
    while ((at = log.find(L"KOV (c): ", at)) != std::wstring::npos) {
        const std::size_t end = log.find(L"\r\n", at);
        lines += Narrow(log.substr(at, end == std::wstring::npos ? 200 : end - at)) + "\n";
        at += 9;
    }
    return lines;
}

class RecordingWizard : public WizardFactory {
public:
    explicit RecordingWizard(std::vector<std::string>& steps) : steps_(steps) {}
    std::unique_ptr<WizardSession> Create(CSetupApp& app, const std::wstring&) override {
        // What the wizard sees at construction: before the removals.
        std::string installed;
        for (int i = 0; i < app.PackageCount(); ++i) {
            installed += app.Package(i).IsInstalled() ? "I" : "-";
        }
        steps_.push_back("wizard created " + installed);
        return std::make_unique<Session>(steps_);
    }

private:
    struct Session : WizardSession {
        explicit Session(std::vector<std::string>& steps) : steps(steps) {}
        bool RunModal() override {
            steps.push_back("wizard ran");
            return true;
        }
        std::vector<std::string>& steps;
    };
    std::vector<std::string>& steps_;
};

// Remembers the selected flags the run ended with (the records go with the
// application object).
class ObservedForeign : public ForeignInstallationSteps {
public:
    explicit ObservedForeign(std::vector<bool>& selected, std::vector<int>& prepared)
        : ForeignInstallationSteps([&prepared](CSetupApp& app, int index) {
              prepared.push_back(index);
              PrepareRemoveEntry(app, index);
          }),
          selected_(selected) {}
    void Remove(CSetupApp& app) override {
        ForeignInstallationSteps::Remove(app);
        selected_.clear();
        for (int i = 0; i < app.PackageCount(); ++i) {
            selected_.push_back(app.Package(i).IsSelected());
        }
    }

private:
    std::vector<bool>& selected_;
};

// Installs `fixture` from a copy alone in its own folder, so that its
// InstallSource holds exactly one package.
UINT InstallAlone(std::vector<std::unique_ptr<ScratchFolder>>& folders,
                  const FixturePackage& fixture) {
    folders.push_back(std::make_unique<ScratchFolder>(Widen(fixture.file)));
    const std::wstring copy = folders.back()->File(Widen(fixture.file) + L".msi");
    if (!::CopyFileW(fixture.MsiPath().c_str(), copy.c_str(), FALSE)) {
        return ERROR_FILE_NOT_FOUND;
    }
    return testsupport::InstallPackage(copy);
}

class ForeignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"foreign");
        // recorder-a (and recorder-b) with package codes of their own: the
        // fixtures installed from their packages are foreign to these.
        testsupport::PackageSpec a = testsupport::PackageSpec::FromFixture("recorder-a");
        a.packageCode = kOtherPackageCodeA;
        testsupport::PackageSpec b = testsupport::PackageSpec::FromFixture("recorder-b");
        b.packageCode = kOtherPackageCodeB;
        testsupport::LauncherSpec single;
        single.packages = {a};
        testsupport::LauncherSpec set;
        set.packages = {a, b};
        std::string diagnostics;
        if (!testsupport::BuildLauncher(single, scratch_->File(L"single.exe"), &diagnostics) ||
            !testsupport::BuildLauncher(set, scratch_->File(L"set.exe"), &diagnostics)) {
            ADD_FAILURE() << diagnostics;
            return;
        }
        singleModule_ = ::LoadLibraryExW(scratch_->File(L"single.exe").c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE);
        setModule_ =
            ::LoadLibraryExW(scratch_->File(L"set.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() {
        for (HMODULE* module : {&singleModule_, &setModule_}) {
            if (*module != nullptr) {
                ::FreeLibrary(*module);
                *module = nullptr;
            }
        }
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(singleModule_, nullptr);
        ASSERT_NE(setModule_, nullptr);
    }

    // Runs the application object over `module` with `arguments` and a
    // verbose log, the real foreign-install step and a recording wizard,
    // while `user` acts on the application thread's dialogs.
    int Run(HMODULE module, const std::wstring& arguments,
            const std::function<void(User&)>& user = {}) {
        steps.clear();
        selected.clear();
        prepared.clear();
        SetupComponents components;
        components.foreign = std::make_unique<ObservedForeign>(selected, prepared);
        components.wizard = std::make_unique<RecordingWizard>(steps);
        const std::wstring logFile = scratch_->File(L"foreign.log");
        ::DeleteFileW(logFile.c_str());
        int code = -1;
        {
            User driver(::GetCurrentThreadId());
            std::thread acting;
            if (user) {
                acting = std::thread([&] { user(driver); });
            }
            {
                CSetupApp app(module, arguments + L" /L*v \"" + logFile + L"\"",
                              std::move(components));
                code = app.Run();
            }
            if (acting.joinable()) {
                acting.join();
            }
        }
        log = ReadLog(logFile);
        return code;
    }
    bool Logged(const std::wstring& part) const { return log.find(part) != std::wstring::npos; }

    static std::wstring FoundLine(const char* product) {
        return L"KOV (c): Found package " + Widen(product) +
               L" to be already installed form a differnt package.\r\n";
    }

    static ScratchFolder* scratch_;
    static HMODULE singleModule_;
    static HMODULE setModule_;
    std::vector<std::string> steps;
    std::vector<bool> selected;
    std::vector<int> prepared;
    std::wstring log;
    std::vector<std::unique_ptr<ScratchFolder>> sources;
};

ScratchFolder* ForeignTest::scratch_ = nullptr;
HMODULE ForeignTest::singleModule_ = nullptr;
HMODULE ForeignTest::setModule_ = nullptr;

const std::wstring kMasterText =
    L"This product has already been installed on your system from a different installer. It "
    L"needs to be uninstalled before this wizard can continue.\nClick OK to let this Wizard "
    L"uninstall Tarsyn Recorder A 1.0.";

TEST_F(ForeignTest, DialogOkWithTheBoxTickedRemovesEveryForeignPackage) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& b = Fixture("recorder-b");
    ASSERT_EQ(InstallAlone(sources, a), 0u);
    ASSERT_EQ(InstallAlone(sources, b), 0u);

    SeenDialog seen;
    bool screenshot = false;
    const int code = Run(setModule_, L"", [&](User& user) {
        const HWND dialog = user.WaitForDialog();
        if (dialog == nullptr) {
            return;
        }
        seen = Look(dialog);
        const std::wstring dir = ScreenshotDir();
        screenshot = !dir.empty() && SaveWindowBitmap(dialog, dir + L"\\already-installed-en.bmp");
        PressButton(dialog, IDOK);
    });
    ASSERT_TRUE(seen.shown) << "no dialog appeared";
    EXPECT_TRUE(screenshot);
    EXPECT_EQ(seen.caption, L"Install Alert");
    EXPECT_EQ(seen.message, kMasterText);
    EXPECT_TRUE(seen.checkBoxVisible);
    EXPECT_TRUE(seen.listVisible);
    EXPECT_TRUE(seen.ticked);
    EXPECT_EQ(seen.list, L"Tarsyn Recorder B 1.0");
    EXPECT_EQ(seen.checkBoxText,
              L"Following sub-packages contained in this installer have been installed on your "
              L"system from a different installer. Remove them as well? (Necessary if you want to "
              L"install these sub-packages now.)");

    EXPECT_EQ(code, 0) << Shown(log);
    EXPECT_FALSE(testsupport::IsProductInstalled(a.ProductCode()));
    EXPECT_FALSE(testsupport::IsProductInstalled(b.ProductCode()));
    // The wizard was made while both were still installed, and ran after.
    EXPECT_EQ(steps, (std::vector<std::string>{"wizard created II", "wizard ran"}));
    // From the last package down to the master; both now take part.
    EXPECT_EQ(prepared, (std::vector<int>{1, 0}));
    EXPECT_EQ(selected, (std::vector<bool>{true, true}));
    // Removal lines come after Windows Installer's own part of the log.
    const std::size_t removedB = log.find(L"package Tarsyn Recorder B 1.0 installed from a "
                                          L"different package ended with 0; package selected.");
    const std::size_t removedA = log.find(L"package Tarsyn Recorder A 1.0 installed from a "
                                          L"different package ended with 0; package selected.");
    EXPECT_NE(removedA, std::wstring::npos) << Shown(log);
    EXPECT_LT(removedB, removedA) << Shown(log);
}

TEST_F(ForeignTest, DialogOkWithTheBoxClearedKeepsTheSubPackages) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& b = Fixture("recorder-b");
    ASSERT_EQ(InstallAlone(sources, a), 0u);
    ASSERT_EQ(InstallAlone(sources, b), 0u);

    bool cleared = false;
    const int code = Run(setModule_, L"", [&](User& user) {
        const HWND dialog = user.WaitForDialog();
        if (dialog == nullptr) {
            return;
        }
        ClickButton(dialog, wizard::kAlreadyInstalledCheckBox);
        cleared = ::IsDlgButtonChecked(dialog, wizard::kAlreadyInstalledCheckBox) == BST_UNCHECKED;
        PressButton(dialog, IDOK);
    });
    ASSERT_TRUE(cleared);
    EXPECT_EQ(code, 0) << Shown(log);
    EXPECT_FALSE(testsupport::IsProductInstalled(a.ProductCode()));
    EXPECT_TRUE(testsupport::IsProductInstalled(b.ProductCode()));
    EXPECT_EQ(prepared, (std::vector<int>{0}));
    EXPECT_EQ(steps, (std::vector<std::string>{"wizard created II", "wizard ran"}));
}

TEST_F(ForeignTest, DialogCancelEndsWithCode8AndRemovesNothing) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& b = Fixture("recorder-b");
    // Only the sub-package is foreign: the other main text, and the list.
    ASSERT_EQ(InstallAlone(sources, b), 0u);

    SeenDialog seen;
    const int code = Run(setModule_, L"", [&](User& user) {
        const HWND dialog = user.WaitForDialog();
        if (dialog == nullptr) {
            return;
        }
        seen = Look(dialog);
        // The box stays ticked: Cancel still removes nothing.
        PressButton(dialog, IDCANCEL);
    });
    ASSERT_TRUE(seen.shown) << "no dialog appeared";
    EXPECT_EQ(seen.message, L"Sub-packages of this product have already been installed on your "
                            L"system from a different installer.");
    EXPECT_TRUE(seen.checkBoxVisible);
    EXPECT_TRUE(seen.ticked);
    EXPECT_EQ(seen.list, L"Tarsyn Recorder B 1.0");

    EXPECT_EQ(code, 8) << Shown(log);
    EXPECT_TRUE(steps.empty()) << "the wizard must not start";
    EXPECT_TRUE(prepared.empty());
    EXPECT_TRUE(testsupport::IsProductInstalled(b.ProductCode()));
    EXPECT_FALSE(testsupport::IsProductInstalled(a.ProductCode()));
    EXPECT_TRUE(Logged(FoundLine("Tarsyn Recorder B 1.0"))) << Shown(log);
    EXPECT_FALSE(Logged(FoundLine("Tarsyn Recorder A 1.0"))) << Shown(log);
    // Reported silently: no error line.
    EXPECT_FALSE(Logged(L"KOV (c): ERROR")) << Shown(log);
}

TEST_F(ForeignTest, DialogWithOnlyTheMasterForeignHidesListAndBox) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    ASSERT_EQ(InstallAlone(sources, a), 0u);

    SeenDialog seen;
    const int code = Run(setModule_, L"", [&](User& user) {
        const HWND dialog = user.WaitForDialog();
        if (dialog == nullptr) {
            return;
        }
        seen = Look(dialog);
        PressButton(dialog, IDOK);
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.message, kMasterText);
    EXPECT_FALSE(seen.checkBoxVisible);
    EXPECT_FALSE(seen.listVisible);
    EXPECT_EQ(code, 0) << Shown(log);
    EXPECT_FALSE(testsupport::IsProductInstalled(a.ProductCode()));
    EXPECT_EQ(prepared, (std::vector<int>{0}));
    EXPECT_EQ(steps, (std::vector<std::string>{"wizard created I-", "wizard ran"}));
}

TEST_F(ForeignTest, MessageBoxCancelOfASinglePackageEndsWithCode8) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    ASSERT_EQ(InstallAlone(sources, a), 0u);

    bool shown = false;
    std::wstring caption;
    std::wstring text;
    bool hasCancel = false;
    const int code = Run(singleModule_, L"", [&](User& user) {
        const HWND box = user.WaitForDialog();
        if (box == nullptr) {
            return;
        }
        shown = true;
        caption = WindowText(box);
        text = ControlText(box, 0xFFFF); // the message box's text control
        hasCancel = ::GetDlgItem(box, IDCANCEL) != nullptr;
        const std::wstring dir = ScreenshotDir();
        if (!dir.empty()) {
            (void)SaveWindowBitmap(box, dir + L"\\already-installed-box-en.bmp");
        }
        PressButton(box, IDCANCEL);
    });
    ASSERT_TRUE(shown) << "no message box appeared";
    EXPECT_EQ(caption, L"Tarsyn Recorder A 1.0 - Installer Wizard");
    EXPECT_EQ(text, kMasterText);
    EXPECT_TRUE(hasCancel);
    EXPECT_EQ(code, 8) << Shown(log);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(testsupport::IsProductInstalled(a.ProductCode()));
    EXPECT_TRUE(Logged(FoundLine("Tarsyn Recorder A 1.0"))) << Shown(log);
}

TEST_F(ForeignTest, QuietRunsRemoveWithoutAsking) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& b = Fixture("recorder-b");
    for (const wchar_t* quiet : {L"/qn", L"/qb"}) {
        ASSERT_EQ(InstallAlone(sources, a), 0u);
        ASSERT_EQ(InstallAlone(sources, b), 0u);
        // Any window would wait for a user who never comes: the run must
        // end by itself.
        EXPECT_EQ(Run(setModule_, quiet), 0) << Shown(log);
        EXPECT_FALSE(testsupport::IsProductInstalled(a.ProductCode())) << Narrow(quiet);
        EXPECT_FALSE(testsupport::IsProductInstalled(b.ProductCode())) << Narrow(quiet);
        EXPECT_EQ(prepared, (std::vector<int>{1, 0}));
        EXPECT_EQ(selected, (std::vector<bool>{true, true}));
        EXPECT_TRUE(Logged(L"package Tarsyn Recorder A 1.0 installed from a different package "
                           L"ended with 0; package selected."))
            << Shown(log);
    }
}

TEST_F(ForeignTest, RemovalWithoutASinglePackageFileKeepsThePackageDeselected) {
    CleanProducts clean;
    const FixturePackage& a = Fixture("recorder-a");
    ASSERT_EQ(InstallAlone(sources, a), 0u);
    // A second package beside the source: nothing tells which one to use.
    ASSERT_TRUE(
        ::CopyFileW(a.MsiPath().c_str(), sources.back()->File(L"other.msi").c_str(), FALSE));

    EXPECT_EQ(Run(singleModule_, L"/qn"), 0) << Shown(log);
    EXPECT_TRUE(testsupport::IsProductInstalled(a.ProductCode()));
    EXPECT_EQ(selected, (std::vector<bool>{false}));
    EXPECT_TRUE(Logged(L"installed from a different package ended with 9; package not selected."))
        << Shown(log);
}

// ------------------------------------------------- the template itself

TEST_F(ForeignTest, TemplateInEveryUiLanguage) {
    struct Case {
        LANGID language;
        const char* code;
        const wchar_t* caption;
        const wchar_t* cancel;
    };
    const Case cases[] = {
        {1033, "en", L"Install Alert", L"Cancel"},
        {1031, "de", L"Installationshinweis", L"Abbrechen"},
        {1034, "es", L"Alerta de instalación", L"Cancelar"},
        {1036, "fr", L"Alerte d'installation", L"Annuler"},
        {kJapanese, "ja", L"インストールの警告", L"キャンセル"},
    };
    for (const Case& c : cases) {
        // The texts a launcher in that language would show.
        const LANGID language = c.language == kJapanese ? 1041 : c.language;
        wizard::CDialog_AlreadyInstalled::Texts texts;
        texts.message = support::LoadResourceString(setModule_, 1141, c.language);
        texts.checkBox = support::LoadResourceString(setModule_, 1140, c.language);
        texts.subPackageList = L"Tarsyn Recorder B 1.0\nTarsyn Recorder C 1.0";
        texts.showsSubPackages = true;
        ASSERT_FALSE(texts.message.empty()) << c.code;
        wizard::CDialog_AlreadyInstalled dialog(setModule_, language, texts);

        SeenDialog seen;
        RECT okRect{};
        RECT cancelRect{};
        std::wstring cancelText;
        const DWORD thread = ::GetCurrentThreadId();
        std::thread driver([&] {
            User user(thread);
            const HWND window = user.WaitForDialog();
            if (window == nullptr) {
                return;
            }
            seen = Look(window);
            cancelText = ControlText(window, IDCANCEL);
            ::GetWindowRect(::GetDlgItem(window, IDOK), &okRect);
            ::GetWindowRect(::GetDlgItem(window, IDCANCEL), &cancelRect);
            const std::wstring dir = ScreenshotDir();
            if (!dir.empty()) {
                EXPECT_TRUE(SaveWindowBitmap(window, dir + L"\\already-installed-list-" +
                                                         Widen(c.code) + L".bmp"));
            }
            PressButton(window, IDCANCEL);
        });
        const INT_PTR result = dialog.DoModal();
        driver.join();
        ASSERT_TRUE(seen.shown) << c.code;
        EXPECT_EQ(result, IDCANCEL) << c.code;
        EXPECT_EQ(seen.caption, c.caption) << c.code;
        EXPECT_EQ(cancelText, c.cancel) << c.code;
        EXPECT_EQ(seen.message, texts.message) << c.code;
        EXPECT_EQ(seen.checkBoxText, texts.checkBox) << c.code;
        EXPECT_EQ(seen.list, texts.subPackageList) << c.code;
        EXPECT_TRUE(seen.ticked) << c.code;
        // OK left of Cancel on one line, as the template places them.
        EXPECT_EQ(okRect.top, cancelRect.top) << c.code;
        EXPECT_LT(okRect.right, cancelRect.left) << c.code;
    }
}

TEST_F(ForeignTest, EveryOpeningStartsTicked) {
    wizard::CDialog_AlreadyInstalled::Texts texts;
    texts.message = L"message";
    texts.checkBox = L"remove them too";
    texts.subPackageList = L"Sub";
    texts.showsSubPackages = true;
    wizard::CDialog_AlreadyInstalled dialog(setModule_, 1033, texts);
    const DWORD thread = ::GetCurrentThreadId();
    // First opening: cleared and OK; the answer reads back 0.
    std::vector<bool> tickedAtOpen;
    for (int round = 0; round < 2; ++round) {
        std::thread driver([&] {
            User user(thread);
            const HWND window = user.WaitForDialog();
            if (window == nullptr) {
                return;
            }
            tickedAtOpen.push_back(Look(window).ticked);
            ClickButton(window, wizard::kAlreadyInstalledCheckBox);
            PressButton(window, round == 0 ? IDOK : IDCANCEL);
        });
        const INT_PTR result = dialog.DoModal();
        driver.join();
        EXPECT_EQ(result, round == 0 ? IDOK : IDCANCEL);
        if (round == 0) {
            EXPECT_EQ(dialog.CheckBoxState(), 0);
        }
    }
    EXPECT_EQ(tickedAtOpen, (std::vector<bool>{true, true}));
}

// ------------------------------------------------- packer-built launcher

TEST(ForeignLauncher, QuietRunRemovesTheForeignInstallation) {
    CleanProducts clean;
    ScratchFolder folder(L"foreign-launcher");
    const FixturePackage& a = Fixture("recorder-a");
    const FixturePackage& rebuild = Fixture("recorder-a-rebuild");
    // The same product from another build: another package code.
    std::vector<std::unique_ptr<ScratchFolder>> sources;
    ASSERT_EQ(InstallAlone(sources, rebuild), 0u);
    ASSERT_EQ(testsupport::ProductInfo(a.ProductCode(), L"PackageCode"), rebuild.PackageCode());

    testsupport::LauncherSpec spec;
    spec.packages = {testsupport::PackageSpec::FromFixture("recorder-a")};
    const std::wstring exe = folder.File(L"setup-a.exe");
    std::string diagnostics;
    ASSERT_TRUE(testsupport::BuildLauncher(spec, exe, &diagnostics)) << diagnostics;

    // Extract only after the removal: Wine's installer rewrites the shared log
    // from its start instead of appending, so an installation after the
    // removal would wipe the removal's log line.
    // Extract-only copies the package into the current folder: keep that in
    // the scratch folder.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(folder.path().c_str());
    const testsupport::ProcessResult run = testsupport::RunLauncher(exe, L"/u /qn");
    ::SetCurrentDirectoryW(previous);
    ASSERT_TRUE(run.started) << run.diagnostics;
    ASSERT_TRUE(run.logFound);
    const std::wstring log = ReadLog(exe + L".log");
    EXPECT_NE(log.find(L"KOV (c): Removal of package Tarsyn Recorder A 1.0 installed from a "
                       L"different package ended with 0; package selected.\r\n"),
              std::wstring::npos)
        << Shown(log);
    // Both builds share the product code, and an extract-only run installs
    // nothing: after the removal the product is not installed at all.
    EXPECT_FALSE(testsupport::IsProductInstalled(a.ProductCode()))
        << "still installed, package code "
        << Narrow(testsupport::ProductInfo(a.ProductCode(), L"PackageCode").value_or(L"none"));
    EXPECT_EQ(run.exitCode, 0u);
}

} // namespace
} // namespace launcher
