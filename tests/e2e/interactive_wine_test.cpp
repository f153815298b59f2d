// setup.exe's wizard as a user meets it, under Wine on an X display: a
// packer-built multi-language launcher of three recorder packages runs as a
// process and is driven from this test through the window API. The walk
// goes Welcome -> Sub-packages -> (Back, Next) -> Unpack -> Install ->
// Finish in English and, after a language change on the Welcome page, in
// German; the texts and the enabled buttons of every page are compared with
// the launcher's own string table, and after Finish the products are
// installed. Cancel ends on the Finish page with the interruption texts and
// exit code 3. The walker program (wizard_walker.exe) walks the same
// launcher by its defaults. Screenshots of every page land in
// e2e-screenshots/english and e2e-screenshots/german of the build tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "resources/string_ids.h"
#include "support/resource_text.h"
#include "support/win_handle.h"
#include "tests/common/test_support.h"
#include "tests/common/window_driver.h"
#include "wizard/subpackages_page.h"
#include "wizard/wizard_ids.h"

namespace {

using namespace std::chrono_literals;
using namespace string_ids;
using namespace testsupport;
using ::testing::Contains;

constexpr LANGID kEnglish = 1033;
constexpr LANGID kGerman = 1031;
using wizard::kFirstSubPackageCheckBox;

// Time for the launcher's checks before the wizard shows, for a page after
// a button press, and for the extraction and the installation.
constexpr auto kAppear = 120s;
constexpr auto kStep = 30s;
constexpr auto kWork = 600s;

// ------------------------------------------------------------ expectations

// The launcher's string table, read from the launcher as a data file.
class LauncherStrings {
public:
    explicit LauncherStrings(const std::wstring& exe)
        : module_(::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}

    [[nodiscard]] bool Loaded() const { return module_.valid(); }
    [[nodiscard]] std::wstring Text(unsigned id, LANGID language) const {
        return support::LoadResourceString(module_.get(), id, language);
    }
    // The text with its one "%s" replaced by `argument`.
    [[nodiscard]] std::wstring Formatted(unsigned id, LANGID language,
                                         const std::wstring& argument) const {
        std::wstring text = Text(id, language);
        if (const auto at = text.find(L"%s"); at != std::wstring::npos) {
            text.replace(at, 2, argument);
        }
        return text;
    }

private:
    support::UniqueLibrary module_;
};

// The texts of the controls of a page window, in creation order.
std::vector<std::wstring> PageTexts(HWND page) {
    std::vector<std::wstring> texts;
    for (const HWND control : ChildWindows(page)) {
        texts.push_back(WindowText(control));
    }
    return texts;
}

struct Buttons {
    bool back;
    bool next;
    bool cancel;
    friend bool operator==(const Buttons&, const Buttons&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Buttons& b) {
        return out << "Back " << b.back << ", Next " << b.next << ", Cancel " << b.cancel;
    }
};

Buttons EnabledButtons(HWND wizard) {
    return {IsControlEnabled(wizard, IDC_WIZARD_BACK), IsControlEnabled(wizard, IDOK),
            IsControlEnabled(wizard, IDCANCEL)};
}

std::wstring ScreenshotFolder(const std::wstring& language) {
    const std::wstring root = BuildDir() + L"\\e2e-screenshots";
    ::CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring folder = root + L"\\" + language;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// ------------------------------------------------------------ the fixture

// Products removed behind the launcher's back (CleanProducts) keep their
// package folders, and a launcher that finds a package there does not
// extract it again. Every run starts without them, so that each walk
// extracts every package and the Unpack page has its work to show.
class NoPackageFolders {
public:
    NoPackageFolders() { Remove(); }
    ~NoPackageFolders() { Remove(); }
    NoPackageFolders(const NoPackageFolders&) = delete;
    NoPackageFolders& operator=(const NoPackageFolders&) = delete;

private:
    static void Remove() {
        for (const char* file : {"recorder-a", "recorder-b", "recorder-c"}) {
            DeleteFolderTree(CommonAppDataFolder() + L"\\Tarsyn\\" + Fixture(file).PackageCode());
        }
    }
};

class InteractiveSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder(L"e2e_interactive");
        launcher_ = new std::wstring(scratch_->File(L"setup-abc.exe"));
        LauncherSpec spec;
        spec.form = LauncherForm::MultiLanguage;
        spec.icon = SourceDir() + L"\\resources\\setup.ico";
        for (const char* file : {"recorder-a", "recorder-b", "recorder-c"}) {
            spec.packages.push_back(PackageSpec::FromFixture(file));
        }
        built_ = BuildLauncher(spec, *launcher_, &buildDiagnostics_);
        strings_ = new LauncherStrings(*launcher_);
    }
    static void TearDownTestSuite() {
        delete strings_;
        delete launcher_;
        delete scratch_;
    }
    void SetUp() override {
        ASSERT_TRUE(built_) << buildDiagnostics_;
        ASSERT_TRUE(strings_->Loaded());
    }

    // Starts the launcher and waits for the Welcome page.
    HWND StartWizard(StartedProcess& setup, const std::wstring& arguments) {
        std::string error;
        if (!setup.Start(*launcher_, arguments, &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        if (!WaitForWizardPage(setup.Id(), WizardPage::Welcome, kAppear)) {
            ADD_FAILURE() << "no Welcome page; showing "
                          << Narrow(WizardPageName(ObserveWizard(setup.Id()).kind));
            return nullptr;
        }
        return FindWizardWindow(setup.Id());
    }
    // Presses a wizard button and waits for `page`.
    static bool PressAndWait(const StartedProcess& setup, HWND wizard, int button, WizardPage page,
                             std::chrono::milliseconds limit = kStep) {
        PressButton(wizard, button);
        return WaitForWizardPage(setup.Id(), page, limit);
    }
    static HWND CurrentPage(const StartedProcess& setup) { return ObserveWizard(setup.Id()).page; }

    static const LauncherStrings& Strings() { return *strings_; }
    static std::wstring ProductName() { return Fixture("recorder-a").ProductName(); }

    static ScratchFolder* scratch_;
    static std::wstring* launcher_;
    static LauncherStrings* strings_;
    static bool built_;
    static std::string buildDiagnostics_;
};

ScratchFolder* InteractiveSetup::scratch_ = nullptr;
std::wstring* InteractiveSetup::launcher_ = nullptr;
LauncherStrings* InteractiveSetup::strings_ = nullptr;
bool InteractiveSetup::built_ = false;
std::string InteractiveSetup::buildDiagnostics_;

// ------------------------------------------------------------ the walk

struct Walk {
    const char* name;
    LANGID language; // English: as started; German: chosen on the Welcome page
    const wchar_t* folder;
    const wchar_t* languageCode; // what package 0 receives as INSTALLER_LANGUAGE
    const wchar_t* transform;    // and as TRANSFORMS ("" for none)
    // What the language transform, made from the fixture's translation,
    // changes: the recorded greeting and the installed product's name.
    const wchar_t* greeting;
    const wchar_t* nameSuffix;
};

void PrintTo(const Walk& param, std::ostream* out) {
    *out << param.name;
}

class InteractiveWalk : public InteractiveSetup, public ::testing::WithParamInterface<Walk> {};

TEST_P(InteractiveWalk, EveryPageInTheChosenLanguageThenTheProductsAreInstalled) {
    const Walk walk = GetParam();
    const LANGID language = walk.language;
    const std::wstring shots = ScreenshotFolder(walk.folder);
    const LauncherStrings& strings = Strings();
    CleanProducts clean;
    NoPackageFolders noFolders;
    StartedProcess setup;
    const HWND wizard = StartWizard(setup, L"lang=English");
    ASSERT_NE(wizard, nullptr);

    // Welcome, as started: English captions, the language selector offers
    // the five languages by their names in English.
    EXPECT_EQ(WindowText(wizard), strings.Formatted(kStrAppTitle, kEnglish, ProductName()));
    EXPECT_EQ(ControlText(wizard, IDOK), strings.Text(kStrButtonNext, kEnglish));
    EXPECT_EQ(ControlText(wizard, IDC_WIZARD_BACK), strings.Text(kStrButtonBack, kEnglish));
    EXPECT_EQ(ControlText(wizard, IDCANCEL), strings.Text(kStrButtonCancel, kEnglish));
    EXPECT_EQ(EnabledButtons(wizard), (Buttons{false, true, true}));
    ASSERT_TRUE(IsControlVisible(wizard, IDC_WIZARD_LANGUAGE)) << "a new install offers languages";
    EXPECT_EQ(ComboItems(wizard, IDC_WIZARD_LANGUAGE),
              (std::vector<std::wstring>{strings.Text(kStrLanguageEnglish, kEnglish),
                                         strings.Text(kStrLanguageGerman, kEnglish),
                                         strings.Text(kStrLanguageSpanish, kEnglish),
                                         strings.Text(kStrLanguageFrench, kEnglish),
                                         strings.Text(kStrLanguageJapanese, kEnglish)}));

    if (language != kEnglish) {
        ASSERT_TRUE(SelectComboItem(wizard, IDC_WIZARD_LANGUAGE,
                                    strings.Text(kStrLanguageGerman, kEnglish)));
        EXPECT_TRUE(WaitForControlText(wizard, IDOK, strings.Text(kStrButtonNext, language), kStep))
            << Narrow(ControlText(wizard, IDOK));
        EXPECT_EQ(ControlText(wizard, IDC_WIZARD_BACK), strings.Text(kStrButtonBack, language));
        EXPECT_EQ(ControlText(wizard, IDCANCEL), strings.Text(kStrButtonCancel, language));
        EXPECT_EQ(WindowText(wizard), strings.Formatted(kStrAppTitle, language, ProductName()));
        EXPECT_EQ(ComboItems(wizard, IDC_WIZARD_LANGUAGE).at(1),
                  strings.Text(kStrLanguageGerman, language))
            << "the names are now given in the chosen language";
    }
    const std::vector<std::wstring> welcome = PageTexts(CurrentPage(setup));
    const std::vector<HWND> welcomeControls = ChildWindows(CurrentPage(setup));
    ASSERT_FALSE(welcomeControls.empty());
    EXPECT_NE(::SendMessageW(welcomeControls.front(), STM_GETICON, 0, 0), 0)
        << "the product icon the launcher carries";
    EXPECT_THAT(welcome, Contains(strings.Text(kStrWelcomeHeading, language)));
    EXPECT_THAT(welcome, Contains(ProductName()));
    EXPECT_THAT(welcome, Contains(strings.Text(kStrWelcomeNotice, language)));
    EXPECT_TRUE(SaveScreenshot(wizard, shots + L"\\01-welcome.bmp"));

    // Sub-packages: one check box, for package 2, ticked for a new install.
    ASSERT_TRUE(PressAndWait(setup, wizard, IDOK, WizardPage::SubPackages));
    HWND page = CurrentPage(setup);
    EXPECT_THAT(PageTexts(page), Contains(strings.Text(kStrSubPackagesTitle, language)));
    EXPECT_THAT(PageTexts(page), Contains(strings.Text(kStrSubPackagesInstall, language)));
    EXPECT_EQ(ControlText(page, kFirstSubPackageCheckBox), Fixture("recorder-c").ProductName());
    EXPECT_EQ(::IsDlgButtonChecked(page, kFirstSubPackageCheckBox), BST_CHECKED);
    EXPECT_EQ(::GetDlgItem(page, kFirstSubPackageCheckBox + 1), nullptr);
    EXPECT_EQ(EnabledButtons(wizard), (Buttons{true, true, true}));
    EXPECT_FALSE(IsControlVisible(wizard, IDC_WIZARD_LANGUAGE));
    EXPECT_TRUE(SaveScreenshot(wizard, shots + L"\\02-subpackages.bmp"));

    // Back to Welcome and on again: the language stays.
    ASSERT_TRUE(PressAndWait(setup, wizard, IDC_WIZARD_BACK, WizardPage::Welcome));
    EXPECT_EQ(EnabledButtons(wizard), (Buttons{false, true, true}));
    EXPECT_EQ(ControlText(wizard, IDOK), strings.Text(kStrButtonNext, language));
    ASSERT_TRUE(PressAndWait(setup, wizard, IDOK, WizardPage::SubPackages));

    // Unpack: only Cancel while the extraction runs; the page moves on.
    ASSERT_TRUE(PressAndWait(setup, wizard, IDOK, WizardPage::Unpack));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return EnabledButtons(wizard) == Buttons{false, false, true};
        },
        2s))
        << EnabledButtons(wizard);
    EXPECT_THAT(PageTexts(CurrentPage(setup)),
                Contains(strings.Text(kStrPreparingInstallers, language)));
    EXPECT_TRUE(SaveScreenshot(wizard, shots + L"\\03-unpack.bmp", 200ms));

    // Install: the wizard is out of sight while Windows Installer runs.
    EXPECT_TRUE(WaitForWizardPage(setup.Id(), WizardPage::Install, kWork));
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), shots + L"\\04-install.bmp", 100ms));

    // Finish: success texts, Finish instead of Next, no way back.
    ASSERT_TRUE(WaitForWizardPage(setup.Id(), WizardPage::Finish, kWork));
    page = CurrentPage(setup);
    const std::vector<std::wstring> finish = PageTexts(page);
    EXPECT_THAT(finish, Contains(strings.Text(kStrFinishTitleSucceeded, language)));
    EXPECT_THAT(finish, Contains(strings.Formatted(kStrFinishInstalled, language, ProductName())));
    EXPECT_THAT(finish, Contains(strings.Text(kStrFinishClickFinish, language)));
    EXPECT_EQ(ControlText(wizard, IDOK), strings.Text(kStrButtonFinish, language));
    EXPECT_EQ(EnabledButtons(wizard), (Buttons{false, true, true}));
    EXPECT_TRUE(SaveScreenshot(wizard, shots + L"\\05-finish.bmp"));

    PressButton(wizard, IDOK);
    EXPECT_EQ(setup.WaitForExit(kStep), std::optional<DWORD>(0));
    for (const char* file : {"recorder-a", "recorder-b", "recorder-c"}) {
        EXPECT_TRUE(IsProductInstalled(Fixture(file).ProductCode())) << file;
    }
    // The language chosen in the wizard reached Windows Installer.
    auto received = RecordedProperties(Fixture("recorder-a"));
    EXPECT_EQ(received[L"INSTALLER_LANGUAGE"], walk.languageCode);
    EXPECT_EQ(received[L"TRANSFORMS"], walk.transform);
    // The transform took effect.
    EXPECT_EQ(received[L"GREETING"], walk.greeting);
    EXPECT_EQ(ProductInfo(Fixture("recorder-a").ProductCode(), L"ProductName"),
              ProductName() + walk.nameSuffix);
}

INSTANTIATE_TEST_SUITE_P(Languages, InteractiveWalk,
                         ::testing::Values(Walk{"English", kEnglish, L"english", L"en", L"", L"",
                                                L""},
                                           Walk{"German", kGerman, L"german", L"de",
                                                L"Transform_de.mst", L"Grüß Gott", L" (Deutsch)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ cancel

struct Cancel {
    const char* name;
    int nextPresses;        // Next presses before Cancel
    WizardPage cancelledOn; // the page Cancel is pressed on
};

void PrintTo(const Cancel& param, std::ostream* out) {
    *out << param.name;
}

class InteractiveCancel : public InteractiveSetup, public ::testing::WithParamInterface<Cancel> {};

TEST_P(InteractiveCancel, EndsOnTheFinishPageAsAbortedWithExitCode3) {
    const Cancel cancel = GetParam();
    const LauncherStrings& strings = Strings();
    CleanProducts clean;
    NoPackageFolders noFolders;
    StartedProcess setup;
    const HWND wizard = StartWizard(setup, L"lang=English");
    ASSERT_NE(wizard, nullptr);
    for (int press = 0; press < cancel.nextPresses; ++press) {
        PressButton(wizard, IDOK);
    }
    ASSERT_TRUE(WaitForWizardPage(setup.Id(), cancel.cancelledOn, kStep));

    ASSERT_TRUE(PressAndWait(setup, wizard, IDCANCEL, WizardPage::Finish));
    const std::vector<std::wstring> finish = PageTexts(CurrentPage(setup));
    EXPECT_THAT(finish, Contains(strings.Text(kStrFinishTitleAborted, kEnglish)));
    EXPECT_THAT(finish,
                Contains(strings.Formatted(kStrFinishInstallInterrupted, kEnglish, ProductName())));
    EXPECT_THAT(finish, Contains(strings.Text(kStrFinishNotModifiedInstallLater, kEnglish)));
    EXPECT_EQ(ControlText(wizard, IDOK), strings.Text(kStrButtonFinish, kEnglish));
    EXPECT_EQ(EnabledButtons(wizard), (Buttons{false, true, true}));
    if (cancel.cancelledOn == WizardPage::Welcome) {
        EXPECT_TRUE(SaveScreenshot(wizard, ScreenshotFolder(L"english") + L"\\06-aborted.bmp"));
    }

    PressButton(wizard, IDOK);
    EXPECT_EQ(setup.WaitForExit(kStep), std::optional<DWORD>(3));
    for (const char* file : {"recorder-a", "recorder-b", "recorder-c"}) {
        EXPECT_FALSE(IsProductInstalled(Fixture(file).ProductCode())) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, InteractiveCancel,
                         ::testing::Values(Cancel{"OnWelcome", 0, WizardPage::Welcome},
                                           Cancel{"OnSubPackages", 1, WizardPage::SubPackages}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the walker

std::wstring WalkerExe() {
    return BuildDir() + L"\\" + Widen(WIZARD_WALKER_RELATIVE);
}

// The walker's lines, without the line ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

struct WalkerRun {
    const char* name;
    // A single-language launcher of recorder-b alone, whose wizard ends
    // after the Install page; otherwise the three-package launcher.
    bool onePackage;
    std::vector<const char*> pages;
    std::vector<const char*> installedProducts;
    // What the launcher's first package recorded, by property.
    std::map<std::wstring, std::wstring> firstRecorded;
};

void PrintTo(const WalkerRun& param, std::ostream* out) {
    *out << param.name;
}

class WalkerWalk : public InteractiveSetup, public ::testing::WithParamInterface<WalkerRun> {};

TEST_P(WalkerWalk, TakesEveryPageByItsDefaultsAndEndsWithSetupsExitCode) {
    const WalkerRun& walk = GetParam();
    CleanProducts clean;
    NoPackageFolders noFolders;
    const ScratchFolder scratch(L"e2e_walker");
    std::wstring launcher = *launcher_;
    if (walk.onePackage) {
        LauncherSpec spec;
        spec.form = LauncherForm::SingleLanguage;
        spec.packages.push_back(PackageSpec::FromFixture("recorder-b"));
        launcher = scratch.File(L"setup-b.exe");
        std::string diagnostics;
        ASSERT_TRUE(BuildLauncher(spec, launcher, &diagnostics)) << diagnostics;
    }
    const std::wstring shots = scratch.File(L"shots");
    const ProcessResult run =
        RunProgram(WalkerExe(), L"\"" + launcher + L"\" \"" + shots + L"\" lang=English", 900000);
    ASSERT_TRUE(run.started) << run.diagnostics;
    EXPECT_EQ(run.exitCode, 0u) << run.standardOutput << run.standardError;

    const std::vector<std::string> lines = Lines(run.standardOutput);
    ASSERT_EQ(lines.size(), walk.pages.size() + 1) << run.standardOutput;
    for (std::size_t i = 0; i < walk.pages.size(); ++i) {
        const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
        EXPECT_EQ(lines[i].rfind(number + " " + walk.pages[i] + " | ", 0), 0u) << lines[i];
        EXPECT_TRUE(
            FileExists(shots + L"\\" + Widen(number) + L"-" + Widen(walk.pages[i]) + L".bmp"))
            << walk.pages[i];
    }
    EXPECT_EQ(lines[0], "01 welcome | Welcome to the installer for | buttons: Next \"" +
                            Narrow(Strings().Text(kStrButtonNext, kEnglish)) + "\", Cancel \"" +
                            Narrow(Strings().Text(kStrButtonCancel, kEnglish)) + "\"");
    EXPECT_EQ(lines.back(), "setup.exe exit code 0");
    for (const char* product : walk.installedProducts) {
        EXPECT_TRUE(IsProductInstalled(Fixture(product).ProductCode())) << product;
    }
    EXPECT_EQ(RecordedProperties(Fixture(walk.installedProducts.front())), walk.firstRecorded);
}

INSTANTIATE_TEST_SUITE_P(
    Launchers, WalkerWalk,
    ::testing::Values(WalkerRun{"ThreePackages",
                                false,
                                {"welcome", "subpackages", "unpack", "install", "finish"},
                                {"recorder-a", "recorder-b", "recorder-c"},
                                // The master of a set, in the run's language;
                                // the wizard shows the Finish page itself.
                                {{L"INSTALLEDFROMLAUNCHER", L"Yes"},
                                 {L"HAS_SUB_PACKAGES", L"Yes"},
                                 {L"UI_HIDE_FINISH_DLG", L"Yes"},
                                 {L"INSTALLER_LANGUAGE", L"en"}}},
                      // A single package: Windows Installer shows its own Finish dialog.
                      WalkerRun{"OnePackage",
                                true,
                                {"welcome", "unpack", "install"},
                                {"recorder-b"},
                                {{L"INSTALLEDFROMLAUNCHER", L"Yes"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardWalker, ReportsWhatKeepsItFromWalking) {
    const ScratchFolder scratch(L"e2e_walker_errors");
    struct Case {
        const char* name;
        std::wstring arguments;
        const char* message;
    };
    const Case cases[] = {
        {"no arguments", L"", "usage: wizard_walker.exe"},
        {"missing setup.exe",
         L"\"" + scratch.File(L"missing.exe") + L"\" \"" + scratch.path() + L"\"", "cannot start"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = RunProgram(WalkerExe(), c.arguments, 60000);
        ASSERT_TRUE(run.started) << run.diagnostics;
        EXPECT_EQ(run.exitCode, 100u) << c.name;
        EXPECT_NE(run.standardError.find(c.message), std::string::npos)
            << c.name << ": " << run.standardError;
    }
}

} // namespace
