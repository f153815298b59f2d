// The launcher's pages in the real wizard window: controls, fonts,
// rectangles and texts per run mode and UI language, the buttons each page
// sets, Next and Back, the sub-package check boxes writing the selected
// flags, the Unpack page driving an extraction on its worker thread, the
// Install page hiding the wizard around the installation, and the Finish
// page's success and interruption texts. Screenshots of the pages land in
// pages-screenshots/ of the build tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

#include "resources/string_ids.h"
#include "support/resource_text.h"
#include "tests/common/window_capture.h"
#include "tests/common/window_driver.h"
#include "tests/common/wizard_test_app.h"
#include "wizard/finish_page.h"
#include "wizard/page_controls.h"
#include "wizard/page_factory.h"
#include "wizard/subpackages_page.h"
#include "wizard/unpack_page.h"
#include "wizard/welcome_page.h"
#include "wizard/wizard_ids.h"

namespace wizard {
namespace {

using test::kRunOnUiThread;
using test::TestApp;
using test::TestWizard;
using testsupport::SaveWindowBitmap;

using namespace std::chrono_literals;
using namespace string_ids;

// ------------------------------------------------------------ work behind the pages

// Extracts `units` stand-in packages: names each in the status line and
// reports its bytes; waits at the first unit until released.
class FakeExtraction : public ExtractionJob {
public:
    // Only counts calls; the full run later checks that the list was built exactly once.
    void BuildList(CWizardDialog&) override { ++listsBuilt; }
    // Declares 1000 bytes per unit, so three units give 3000. Cancel is checked before each unit
    // starts. A cancel raised while a unit is held lets that unit finish, with its bytes and
    // unitsDone updated, and the next pass then returns the cancel code. Without a cancel, the
    // status lines end in " 0", " 1" and " 2", and Run returns `failure`.
    std::uint32_t Run(UnpackStatus& status, extract::ExtractionProgressHandler& progress,
                      const std::atomic<bool>& cancel) override {
        progress.SetTotalBytes(static_cast<std::uint32_t>(units) * 1000);
        for (int unit = 0; unit < units; ++unit) {
            if (cancel) {
                return launcher::kCodeUserCancelled;
            }
            progress.SetBytesBefore(static_cast<std::uint32_t>(unit) * 1000);
            status.SetStatusLine(statusText + L" " + std::to_wstring(unit));
            running = true;
            // The wait repeats for every unit while `hold` is set, so clearing it once releases
            // the rest of the run.
            while (hold && !cancel) {
                ::Sleep(10);
            }
            ::Sleep(5);
            progress.OnBytesRead(1000);
            unitsDone = unit + 1;
        }
        return failure;
    }
    // The plain fields are set before the wizard starts. The atomic ones are written by Run and
    // read from the test thread while the extraction runs.
    int units = 3;
    std::uint32_t failure = 0;
    std::wstring statusText = L"Extracting package";
    std::atomic<bool> hold{false};
    std::atomic<bool> running{false};
    std::atomic<int> unitsDone{0};
    std::atomic<int> listsBuilt{0};
};

class FakeInstall : public InstallSequence {
public:
    // Records whether the wizard window was visible when the installer ran, then hands `result` to
    // the wizard as its outcome; 0 stands for success.
    void Run(CWizardDialog& wizard) override {
        ++runs;
        wizardVisible = ::IsWindowVisible(wizard.Window()) != FALSE;
        wizard.RecordOutcome(result);
    }
    std::uint32_t result = 0;
    int runs = 0;
    bool wizardVisible = true;
};

// ------------------------------------------------------------ driver

std::wstring StringIn(unsigned id, LANGID language) {
    // Loads from the resources of the running executable, in the requested language.
    return support::LoadResourceString(::GetModuleHandleW(nullptr), id, language);
}
// The string with "%s" replaced by `argument`, as the pages format it.
std::wstring Formatted(unsigned id, LANGID language, const std::wstring& argument) {
    // Only the first "%s" is replaced. A text without one is returned unchanged.
    std::wstring text = StringIn(id, language);
    if (const auto at = text.find(L"%s"); at != std::wstring::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

class Driver : public test::WizardDriver {
public:
    using WizardDriver::WizardDriver;

    // Polls the condition until it holds or the limit passes, and returns whether it held.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        return testsupport::WaitUntil(condition, limit);
    }
    // The page named `name` is current and shown in the visible wizard.
    bool WaitForPage(const std::wstring& name) { return WaitForPageShown(name, 10s); }
    // These helpers address controls by id within the wizard window, not within the current page.
    void Press(int id) { testsupport::PressButton(wizard_.window, id); }
    std::wstring Text(int id) { return testsupport::ControlText(wizard_.window, id); }
    static std::wstring Text(HWND control) { return testsupport::WindowText(control); }
    bool Enabled(int id) { return testsupport::IsControlEnabled(wizard_.window, id); }
    bool Visible(int id) { return testsupport::IsControlVisible(wizard_.window, id); }
    // When ScreenshotFolder returns an empty path, no picture is taken and nothing is checked.
    // Otherwise the name is widened character by character and saved as a bitmap; the capture gets
    // 400 ms.
    void Screenshot(const std::string& name) {
        const std::wstring dir = testsupport::ScreenshotFolder(L"pages-screenshots");
        if (dir.empty()) {
            return;
        }
        const std::wstring path = dir + L"\\" + std::wstring(name.begin(), name.end()) + L".bmp";
        EXPECT_TRUE(CaptureOnUi(wizard_.window, path, 400ms)) << name;
    }
};

// Returns the dialog's result, such as IDOK or IDCANCEL, once the script has run. The whole script
// has 15 seconds.
INT_PTR RunWithDriver(TestWizard& wizard, const std::function<void(Driver&)>& script) {
    Driver driver(wizard);
    // Bringing the wizard back to the foreground and ending it each take a
    // while on a display without a window manager.
    return test::RunScript(wizard, driver, script, 15s);
}

// Where a control sits in its page, in pixels (left, top, right, bottom).
PageRect RectInParent(HWND control) {
    // GetWindowRect gives screen coordinates. MapWindowPoints then converts the rectangle's two
    // corners, treated as two POINTs, into the parent page's client coordinates.
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right, rect.bottom};
}
void ExpectRect(HWND control, const PageRect& expected, const char* what) {
    // In this void helper, ASSERT_NE returns early on a missing control instead of querying a null
    // window.
    ASSERT_NE(control, nullptr) << what;
    const PageRect actual = RectInParent(control);
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}
// WM_GETFONT returns the font handle, so the tests compare handles with the wizard's font objects,
// not font attributes.
HFONT FontOf(HWND control) {
    return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
}
// The page's client width is the right edge expected for full-width controls.
int PageWidth(const WizardPageBase& page) {
    RECT rect{};
    ::GetClientRect(page.Window(), &rect);
    return rect.right;
}
// The client height places the Finish page's bottom line a fixed distance above the page bottom.
int PageHeight(const WizardPageBase& page) {
    RECT rect{};
    ::GetClientRect(page.Window(), &rect);
    return rect.bottom;
}
// Returns the page of type Page in the lowest slot. A slot holding another page type, or no page,
// gives null from dynamic_cast and is skipped, so the result is null when the plan lacks that
// page.
template <typename Page>
Page* FindPage(CWizardDialog& wizard) {
    for (int i = 0; i < kMaxPageSlots; ++i) {
        if (auto* page = dynamic_cast<Page*>(wizard.PageAt(i))) {
            return page;
        }
    }
    return nullptr;
}

// ------------------------------------------------------------ tests

struct ModeCase {
    const char* name;
    // Command-line switches passed to the app; "/f" selects repair and "/x" uninstall.
    std::vector<std::wstring> arguments;
    // Indexes of the packages reported as installed. Package 0 installed without a switch makes
    // the run a maintenance run.
    std::set<int> installed;
    unsigned welcome;       // mode paragraph (new install: the check's text 1043)
    unsigned finishMessage; // after a cancel
    unsigned finishDetail;  // after a cancel; 0: empty
    bool selector;
};
// Each row's expected texts match the mode rules in page_texts_test.cpp.
const ModeCase kModes[] = {
    {"new",
     {},
     {},
     kStrWelcomeVista,
     kStrFinishInstallInterrupted,
     kStrFinishNotModifiedInstallLater,
     true},
    {"maintenance", {}, {0}, kStrWelcomeModify, kStrFinishModifyInterrupted, 0, false},
    {"repair", {L"/f"}, {0}, kStrWelcomeRepair, kStrFinishRepairInterrupted, 0, false},
    {"uninstall",
     {L"/x"},
     {0},
     kStrWelcomeUninstall,
     kStrFinishUninstallInterrupted,
     kStrFinishNotModified,
     false},
};
struct LanguageCase {
    LANGID id;
    const char* code;
};
// LANGIDs for US English and German. The codes name the test instances and the screenshots.
const LanguageCase kLanguages[] = {{1033, "en"}, {1031, "de"}};

// gtest uses these overloads to print a parameter by name instead of as raw bytes.
void PrintTo(const ModeCase& mode, std::ostream* out) {
    *out << mode.name;
}
void PrintTo(const LanguageCase& language, std::ostream* out) {
    *out << language.code;
}

// Instantiated over every mode and language, giving eight runs.
class WelcomeAndCancel : public ::testing::TestWithParam<std::tuple<ModeCase, LanguageCase>> {};

// Welcome in each mode, then Cancel: the Finish page shows the interruption
// texts of that mode.
TEST_P(WelcomeAndCancel, TextsControlsAndButtons) {
    const auto& [mode, language] = GetParam();
    const std::wstring product = L"Tarsyn Lumetra";
    // Two packages keep the plan at Welcome, Unpack, Install and Finish, with no sub-packages
    // page.
    TestApp app({product, L"Lumetra Tools"}, mode.arguments, language.id, mode.installed);
    PageSettings settings;
    // Passing kStrWelcomeVista as the system check's choice is what the new-install row expects
    // for its paragraph.
    settings.welcomeTextId = kStrWelcomeVista;
    LauncherPageFactory pages(settings);
    TestWizard wizard(app, pages, L"title");
    const std::string shot = std::string(mode.name) + "-" + language.code;
    const INT_PTR result = RunWithDriver(wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        auto* welcome = FindPage<WelcomeWizardPage>(wizard);
        ASSERT_NE(welcome, nullptr);
        const int w = PageWidth(*welcome);
        // Geometry, fonts and focus are read on the UI thread. The texts below are read through
        // the driver.
        driver.OnUi([&] {
            ExpectRect(welcome->IconControl(), {0, 10, 48, 58}, "icon");
            // The heading and the name start at x 63, to the right of the 48-pixel icon, and run
            // to the page's right edge.
            ExpectRect(welcome->HeadingControl(), {63, 18, w, 38}, "heading");
            ExpectRect(welcome->NameControl(), {63, 38, w, 78}, "name");
            ExpectRect(welcome->ParagraphControl(), {0, 73, w, 153}, "paragraph");
            ExpectRect(welcome->NoticeControl(), {0, 170, w, 210}, "notice");
            EXPECT_NE(::SendMessageW(welcome->IconControl(), STM_GETICON, 0, 0), 0)
                << "product icon from the English icon group";
            EXPECT_EQ(FontOf(welcome->HeadingControl()), wizard.BodyFont());
            EXPECT_EQ(FontOf(welcome->NameControl()), wizard.HeadingFont());
            EXPECT_EQ(FontOf(welcome->ParagraphControl()), wizard.BodyFont());
            EXPECT_EQ(FontOf(welcome->NoticeControl()), wizard.BodyFont());
            EXPECT_EQ(::GetDlgCtrlID(welcome->ParagraphControl()), -1) << "the static id";
        });
        EXPECT_EQ(Driver::Text(welcome->HeadingControl()),
                  StringIn(kStrWelcomeHeading, language.id));
        EXPECT_EQ(Driver::Text(welcome->NameControl()), product);
        // The mode's paragraph is expected with the product name in place of "%s".
        EXPECT_EQ(Driver::Text(welcome->ParagraphControl()),
                  Formatted(mode.welcome, language.id, product));
        EXPECT_EQ(Driver::Text(welcome->NoticeControl()), StringIn(kStrWelcomeNotice, language.id));
        EXPECT_EQ(driver.Visible(IDC_WIZARD_LANGUAGE), mode.selector);
        EXPECT_TRUE(driver.Enabled(IDOK));
        // Back is off on the first page, as the navigator test also shows.
        EXPECT_FALSE(driver.Enabled(IDC_WIZARD_BACK));
        EXPECT_EQ(driver.Text(IDOK), StringIn(kStrButtonNext, language.id));
        driver.Screenshot("welcome-" + shot);

        // Cancel on Welcome does not close the wizard; the user lands on Finish with the
        // interruption texts.
        driver.Press(IDCANCEL);
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        auto* finish = FindPage<FinishWizardPage>(wizard);
        ASSERT_NE(finish, nullptr);
        const int h = PageHeight(*finish);
        driver.OnUi([&] {
            ExpectRect(finish->IconControl(), {0, 10, 48, 58}, "finish icon");
            ExpectRect(finish->TitleControl(), {63, 13, w, 33}, "title");
            ExpectRect(finish->MessageControl(), {63, 33, w, 73}, "message");
            ExpectRect(finish->DetailControl(), {0, 73, w, 133}, "detail");
            // The bottom line sits between 30 and 10 pixels above the page's bottom edge.
            ExpectRect(finish->BottomControl(), {0, h - 30, w, h - 10}, "bottom");
            EXPECT_EQ(FontOf(finish->TitleControl()), wizard.HeadingFont());
            EXPECT_EQ(FontOf(finish->BottomControl()), wizard.BodyFont());
            EXPECT_EQ(::GetFocus(), wizard.Control(IDOK));
        });
        EXPECT_EQ(Driver::Text(finish->TitleControl()),
                  StringIn(kStrFinishTitleAborted, language.id));
        EXPECT_EQ(Driver::Text(finish->MessageControl()),
                  Formatted(mode.finishMessage, language.id, product));
        EXPECT_EQ(Driver::Text(finish->DetailControl()),
                  mode.finishDetail ? StringIn(mode.finishDetail, language.id) : L"");
        EXPECT_EQ(Driver::Text(finish->BottomControl()),
                  StringIn(kStrFinishClickFinish, language.id));
        EXPECT_EQ(driver.Text(IDOK), StringIn(kStrButtonFinish, language.id));
        EXPECT_FALSE(driver.Enabled(IDC_WIZARD_BACK));
        EXPECT_TRUE(driver.Enabled(IDCANCEL));
        EXPECT_FALSE(driver.Visible(IDC_WIZARD_LANGUAGE));
        driver.Screenshot("finish-aborted-" + shot);
        // Cancel on Finish closes the wizard, so the dialog returns IDCANCEL.
        driver.Press(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL) << "Cancel on the Finish page closes the wizard";
    // Code 3 with detail 1602 is the same pair that OutcomeRecord gives for result 1602 in
    // page_plan_test.cpp.
    EXPECT_EQ(app.Error().code, 3u);
    EXPECT_EQ(app.Error().detail, 1602u);
}

INSTANTIATE_TEST_SUITE_P(ModesAndLanguages, WelcomeAndCancel,
                         ::testing::Combine(::testing::ValuesIn(kModes),
                                            ::testing::ValuesIn(kLanguages)),
                         [](const auto& info) {
                             // Instance names join mode and language, for example "repair_de".
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).code;
                         });

class FullRun : public ::testing::TestWithParam<LanguageCase> {};

// Welcome → Sub-packages → (Back, Next) → Unpack → Install → Finish.
TEST_P(FullRun, WalksEveryPageAndWritesTheSelection) {
    // The product name carries a trademark sign that the Unpack description must drop. Of the four
    // packages, the sub-packages page offers only packages 2 and 3, whose initial ticks are
    // opposite.
    const LanguageCase& language = GetParam();
    const std::wstring product = L"Tarsyn\u2122 Lumetra";
    TestApp app({product, L"Lumetra Runtime", L"Lumetra Tools", L"Lumetra Samples"}, {},
                language.id);
    app.Package(2).SetSelected(true);
    app.Package(3).SetSelected(false);
    FakeExtraction extraction;
    // Holding the first unit keeps the Unpack page on screen long enough to inspect it.
    extraction.hold = true;
    // The long status text forces the status control onto a second line, which moves the progress
    // bar down.
    extraction.statusText = L"Extracting the package of Lumetra Samples, which has a name long "
                            L"enough to need a second line on the page";
    FakeInstall install;
    PageSettings settings;
    settings.extraction = &extraction;
    settings.install = &install;
    LauncherPageFactory pages(settings);
    TestWizard wizard(app, pages, L"title");
    const std::string code = language.code;
    const INT_PTR result = RunWithDriver(wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"IncludedSubPackages"));
        auto* sub = FindPage<SubPackagesWizardPage>(wizard);
        ASSERT_NE(sub, nullptr);
        const int w = PageWidth(*sub);
        driver.OnUi([&] {
            // Each box is indented 18 pixels, is 19 pixels high and starts 21 pixels below the one
            // before. With four packages there are exactly two boxes, so a third is null.
            ExpectRect(sub->TitleControl(), {0, 20, w, 39}, "title");
            ExpectRect(sub->DescriptionControl(), {0, 44, w, 101}, "description");
            ExpectRect(sub->CheckBox(0), {18, 96, w, 115}, "box 0");
            ExpectRect(sub->CheckBox(1), {18, 117, w, 136}, "box 1");
            EXPECT_EQ(sub->CheckBox(2), nullptr);
            EXPECT_EQ(::GetDlgCtrlID(sub->CheckBox(1)), 1008);
            EXPECT_EQ(FontOf(sub->TitleControl()), wizard.HeadingFont());
            EXPECT_EQ(FontOf(sub->CheckBox(0)), wizard.BodyFont());
            EXPECT_EQ(::GetFocus(), sub->CheckBox(0));
        });
        EXPECT_EQ(Driver::Text(sub->TitleControl()), StringIn(kStrSubPackagesTitle, language.id));
        EXPECT_EQ(Driver::Text(sub->DescriptionControl()),
                  StringIn(kStrSubPackagesInstall, language.id));
        // Box k shows package k+2. The first two packages are never offered.
        EXPECT_EQ(Driver::Text(sub->CheckBox(0)), L"Lumetra Tools") << "package 1 is not offered";
        EXPECT_EQ(Driver::Text(sub->CheckBox(1)), L"Lumetra Samples");
        EXPECT_EQ(::SendMessageW(sub->CheckBox(0), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(::SendMessageW(sub->CheckBox(1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_TRUE(driver.Enabled(IDC_WIZARD_BACK));
        driver.Screenshot("subpackages-" + code);
        // The user swaps both ticks, goes back and comes again: kept.
        driver.OnUi([&] {
            ::SendMessageW(sub->CheckBox(0), BM_CLICK, 0, 0);
            ::SendMessageW(sub->CheckBox(1), BM_CLICK, 0, 0);
        });
        driver.Press(IDC_WIZARD_BACK);
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        // Back leaves the selection flags alone; only Next writes them.
        EXPECT_TRUE(app.Package(2).IsSelected()) << "Back writes nothing";
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"IncludedSubPackages"));
        // Coming back shows the swapped ticks, so the page keeps its box states across Back and
        // Next.
        EXPECT_EQ(::SendMessageW(sub->CheckBox(0), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(::SendMessageW(sub->CheckBox(1), BM_GETCHECK, 0, 0), BST_CHECKED);
        driver.Press(IDOK);

        // Waiting for the worker to reach its first unit before the page ensures the status line
        // and the bar have been set.
        ASSERT_TRUE(driver.WaitFor([&] { return extraction.running.load(); }));
        ASSERT_TRUE(driver.WaitForPage(L"UnpackMSIFromEXE"));
        // The Next that left the sub-packages page wrote the swapped ticks into the packages.
        EXPECT_FALSE(app.Package(2).IsSelected());
        EXPECT_TRUE(app.Package(3).IsSelected());
        auto* unpack = FindPage<UnpackWizardPage>(wizard);
        ASSERT_NE(unpack, nullptr);
        // During extraction only Cancel is enabled.
        EXPECT_FALSE(driver.Enabled(IDOK));
        EXPECT_FALSE(driver.Enabled(IDC_WIZARD_BACK));
        EXPECT_TRUE(driver.Enabled(IDCANCEL));
        EXPECT_EQ(Driver::Text(unpack->HeadingControl()),
                  StringIn(kStrPreparingInstallers, language.id));
        // The description names the app title built from the product name without its trademark
        // sign. Because several packages are involved, it uses the plural text.
        const std::wstring title = Formatted(kStrAppTitle, language.id, L"Tarsyn Lumetra");
        EXPECT_EQ(Driver::Text(unpack->DescriptionControl()),
                  Formatted(kStrUnpackDescriptionMany, language.id, title))
            << "several packages, no trademark sign";
        driver.OnUi([&] {
            ExpectRect(unpack->HeadingControl(), {0, 20, w, 39}, "heading");
            ExpectRect(unpack->DescriptionControl(), {0, 39, w, 96}, "description");
            const PageRect status = RectInParent(unpack->StatusControl());
            EXPECT_GT(status.bottom, 115) << "grown to the long status text";
            // The bar starts 5 pixels below wherever the status control ends and is 14 pixels
            // high.
            ExpectRect(unpack->ProgressBar(), {0, status.bottom + 5, w, status.bottom + 5 + 14},
                       "progress bar");
            EXPECT_EQ(::GetDlgCtrlID(unpack->ProgressBar()), kUnpackProgressBar);
            // PBM_GETRANGE with FALSE returns the upper limit, which is 30 here.
            EXPECT_EQ(::SendMessageW(unpack->ProgressBar(), PBM_GETRANGE, FALSE, 0), 30);
        });
        EXPECT_EQ(Driver::Text(unpack->StatusControl()), extraction.statusText + L" 0");
        driver.Screenshot("unpack-" + code);
        // Releasing the hold lets all three units finish. The run then goes through Install to
        // Finish by itself.
        extraction.hold = false;

        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        EXPECT_EQ(install.runs, 1);
        // The installer saw the wizard window hidden.
        EXPECT_FALSE(install.wizardVisible) << "hidden while the installer runs";
        // A position of 30 after 3000 of 3000 bytes means the bar reached the top of its range.
        EXPECT_EQ(::SendMessageW(unpack->ProgressBar(), PBM_GETPOS, 0, 0), 30);
        EXPECT_EQ(Driver::Text(unpack->StatusControl()), extraction.statusText + L" 2")
            << "later texts are set, the bar moved once";
        auto* finish = FindPage<FinishWizardPage>(wizard);
        EXPECT_EQ(Driver::Text(finish->TitleControl()),
                  StringIn(kStrFinishTitleSucceeded, language.id));
        EXPECT_EQ(Driver::Text(finish->MessageControl()),
                  Formatted(kStrFinishInstalled, language.id, product));
        // On success the Finish detail is empty.
        EXPECT_EQ(Driver::Text(finish->DetailControl()), L"");
        driver.Screenshot("finish-succeeded-" + code);
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // A successful installer leaves error code 0.
    EXPECT_EQ(app.Error().code, 0u);
    EXPECT_EQ(extraction.listsBuilt.load(), 1);
    EXPECT_EQ(extraction.unitsDone.load(), 3);
    EXPECT_TRUE(app.Logged(L"Created SetupWorkerThread"));
    EXPECT_TRUE(app.Logged(L"Worker-thread stopped"));
    // This log line does not appear in a full-UI run.
    EXPECT_FALSE(app.Logged(L"Activating dialog Install (hidden)"));
}

INSTANTIATE_TEST_SUITE_P(Languages, FullRun, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(SubPackagesPage, UninstallDisablesWhatIsNotInstalledAndStillTakesItsTick) {
    // Nine packages in uninstall mode, with packages 0 and 2 installed. The page shows five boxes,
    // for packages 2 to 6. Packages 7 and 8 get no box.
    TestApp app({L"Main", L"Runtime", L"Installed extra", L"Missing extra", L"E4", L"E5", L"E6",
                 L"E7", L"E8"},
                {L"/x"}, 1033, {0, 2});
    app.Package(2).SetSelected(false);
    app.Package(3).SetSelected(true);
    app.Package(7).SetSelected(true);
    app.Package(8).SetSelected(false);
    PageSettings settings;
    // Default settings provide no extraction job and no installer, which the two log checks at the
    // end rely on.
    LauncherPageFactory pages(settings);
    TestWizard wizard(app, pages, L"title");
    const INT_PTR result = RunWithDriver(wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"IncludedSubPackages"));
        auto* sub = FindPage<SubPackagesWizardPage>(wizard);
        EXPECT_EQ(Driver::Text(sub->DescriptionControl()),
                  StringIn(kStrSubPackagesUninstall, 1033));
        for (int k = 0; k < 5; ++k) {
            ASSERT_NE(sub->CheckBox(k), nullptr) << k;
            // Only box 0 is enabled, since it is the only box whose package (2) is installed.
            EXPECT_EQ(::IsWindowEnabled(sub->CheckBox(k)) != FALSE, k == 0) << k;
        }
        // Box 1 is disabled but still shows package 3's tick.
        EXPECT_EQ(::SendMessageW(sub->CheckBox(1), BM_GETCHECK, 0, 0), BST_CHECKED);
        driver.Press(IDOK);
        // No extraction or installer in this build: the run goes on to the
        // Finish page by itself.
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // A disabled box's tick is still written back when the user moves on.
    EXPECT_TRUE(app.Package(3).IsSelected()) << "disabled box, tick still taken";
    EXPECT_FALSE(app.Package(2).IsSelected());
    EXPECT_TRUE(app.Package(7).IsSelected()) << "beyond the five boxes: unchanged";
    EXPECT_FALSE(app.Package(8).IsSelected());
    EXPECT_TRUE(app.Logged(L"Package extraction is not part of this build"));
    EXPECT_TRUE(app.Logged(L"The installation engine is not part of this build"));
}

TEST(UnpackPage, CancelStopsTheExtractionAndFinishShowsTheInterruption) {
    // French UI. The last argument makes this a single-language launcher, so the selector stays
    // hidden.
    TestApp app({L"Tarsyn Lumetra", L"Tools"}, {}, 1036, {}, false);
    FakeExtraction extraction;
    extraction.hold = true;
    FakeInstall install;
    PageSettings settings;
    settings.extraction = &extraction;
    settings.install = &install;
    LauncherPageFactory pages(settings);
    TestWizard wizard(app, pages, L"title");
    const INT_PTR result = RunWithDriver(wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        EXPECT_FALSE(driver.Visible(IDC_WIZARD_LANGUAGE)) << "single-language launcher";
        driver.OnUi([&] {
            const HWND icon = FindPage<WelcomeWizardPage>(wizard)->IconControl();
            EXPECT_NE(::SendMessageW(icon, STM_GETICON, 0, 0), 0) << "icon through the loader";
        });
        driver.Press(IDOK);
        // Waiting until the worker is held inside its first unit ensures the Cancel lands during
        // extraction.
        ASSERT_TRUE(driver.WaitFor([&] { return extraction.running.load(); }));
        driver.Press(IDCANCEL);
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        auto* finish = FindPage<FinishWizardPage>(wizard);
        // The detail is the new-install one, because nothing was installed before.
        EXPECT_EQ(Driver::Text(finish->TitleControl()), StringIn(kStrFinishTitleAborted, 1036));
        EXPECT_EQ(Driver::Text(finish->DetailControl()),
                  StringIn(kStrFinishNotModifiedInstallLater, 1036));
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // A cancel during extraction records code 3 with detail 0. A cancel on Welcome records detail
    // 1602 instead.
    EXPECT_EQ(app.Error().code, 3u);
    EXPECT_EQ(app.Error().detail, 0u);
    EXPECT_EQ(install.runs, 0) << "the installer does not run after a cancel";
    // The held unit completes after the cancel, but the next unit never starts, so fewer than
    // three units are done.
    EXPECT_LT(extraction.unitsDone.load(), 3);
}

// A failure found on the way onto the Finish page is reported and ends the
// wizard; a quiet run never shows the wizard.
TEST(InstallPage, RunsHiddenAndReportsTheInstallerOutcome) {
    struct Case {
        const char* what;
        std::vector<std::wstring> arguments;
        std::uint32_t installerResult;
    };
    // One full-UI case and two quiet cases. In the quiet "/qn" cases IsFullUi is false and DoModal
    // runs without a driver.
    const Case cases[] = {{"full UI, installer fails", {}, 1603},
                          {"quiet, success", {L"/qn"}, 0},
                          {"quiet, failure", {L"/qn"}, 1603}};
    for (const Case& c : cases) {
        TestApp app({L"Tarsyn Lumetra", L"Tools", L"Extra"}, c.arguments, 1033);
        // Package 2 starts ticked. Even in the quiet runs, where no box is ever clicked, the flag
        // must still be set afterwards.
        app.Package(2).SetSelected(true);
        FakeExtraction extraction;
        FakeInstall install;
        install.result = c.installerResult;
        PageSettings settings;
        settings.extraction = &extraction;
        settings.install = &install;
        LauncherPageFactory pages(settings);
        TestWizard wizard(app, pages, L"title");
        INT_PTR result = 0;
        if (wizard.IsFullUi()) {
            // The driver only presses Next on Welcome and sub-packages. Extraction, install and
            // the move to Finish then happen without further input.
            result = RunWithDriver(wizard, [&](Driver& driver) {
                ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
                driver.Press(IDOK);
                ASSERT_TRUE(driver.WaitForPage(L"IncludedSubPackages"));
                driver.Press(IDOK);
            });
        } else {
            result = wizard.DoModal();
        }
        EXPECT_EQ(result, IDOK) << c.what;
        EXPECT_EQ(install.runs, 1) << c.what;
        EXPECT_FALSE(install.wizardVisible) << c.what;
        // A nonzero installer result such as 1603 becomes code 2, matching the OutcomeRecord
        // table, with the raw result kept as the detail.
        EXPECT_EQ(app.Error().code, c.installerResult ? 2u : 0u) << c.what;
        EXPECT_EQ(app.Error().detail, c.installerResult) << c.what;
        // A failed installer is reported exactly once; a success reports nothing.
        EXPECT_EQ(app.reports, c.installerResult ? 1 : 0) << c.what;
        EXPECT_TRUE(app.Package(2).IsSelected()) << c.what << ": initial ticks written back";
        EXPECT_EQ(extraction.unitsDone.load(), 3) << c.what;
    }
}

TEST(WelcomePage, LongProductNameUsesTheSmallFontAndTheLowerProgressBar) {
    // Lengths 50 and 51 straddle the font limit; the name is made of repeated 'N' characters.
    const std::pair<std::size_t, bool> cases[] = {{50, false}, {51, true}};
    for (const auto& [length, small] : cases) {
        TestApp app({std::wstring(length, L'N')}, {}, 1033);
        PageSettings settings;
        LauncherPageFactory pages(settings);
        TestWizard wizard(app, pages, L"title");
        const INT_PTR result = RunWithDriver(wizard, [&](Driver& driver) {
            ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
            driver.OnUi([&] {
                auto* welcome = FindPage<WelcomeWizardPage>(wizard);
                auto* unpack = FindPage<UnpackWizardPage>(wizard);
                EXPECT_EQ(FontOf(welcome->NameControl()),
                          small ? wizard.SmallBoldFont() : wizard.HeadingFont())
                    << length;
                // From 50 characters on the status line has room for two.
                EXPECT_EQ(RectInParent(unpack->ProgressBar()).top, 134) << length;
            });
            // Cancel on Welcome leads to Finish, and a second Cancel closes the wizard with
            // IDCANCEL.
            driver.Press(IDCANCEL);
            ASSERT_TRUE(driver.WaitForPage(L"Finish"));
            driver.Press(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
}

} // namespace
} // namespace wizard
