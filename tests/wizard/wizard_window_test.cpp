// The real wizard window from dialog template 154 with stand-in pages: its
// layout, fonts and captions per UI language, navigation by button messages,
// the hidden run without full UI, the worker wait loop, and screenshots of
// the window into the build tree (wizard-screenshots/*.bmp, turned into PNG
// by the test that follows this one).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "resources/string_ids.h"
#include "support/resource_text.h"
#include "tests/common/window_capture.h"
#include "tests/common/window_driver.h"
#include "tests/common/wizard_test_app.h"
#include "wizard/wizard_dialog.h"
#include "wizard/wizard_ids.h"
#include "wizard/worker_wait.h"

namespace wizard {
namespace {

using test::kRunOnUiThread;
using test::TestApp;
using test::TestWizard;
using testsupport::SaveWindowBitmap;

using namespace std::chrono_literals;

// Built from the primary and neutral sublanguage macros; it serves only as the "ja" entry of
// kLanguages, next to the plain numeric ids of the other four.
constexpr LANGID kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_NEUTRAL);

// ------------------------------------------------------------ stand-in pages

const wchar_t* NameOf(PageKind kind) {
    // The returned strings become the page names, which PageScript, the driver's WaitForPage and
    // ActivityOf all match exactly, so SubPackages must be written "IncludedSubPackages" there;
    // every kind not listed shares the name "Other".
    switch (kind) {
    case PageKind::Welcome:
        return L"Welcome";
    case PageKind::SubPackages:
        return L"IncludedSubPackages";
    case PageKind::Unpack:
        return L"Unpack";
    case PageKind::Install:
        return L"Install";
    case PageKind::Finish:
        return L"Finish";
    default:
        return L"Other";
    }
}

// What the stand-in pages do, set per test.
struct PageScript {
    // Names of the pages whose OnNext returns false, so pressing Next leaves the wizard on that
    // page.
    std::set<std::wstring> refuseNext;
    std::wstring failInActivate; // this page stores installer result 1603
    int workerUnits = 0;         // the Unpack page runs a worker of this many units
    // Counts progress messages, whether the wait loop's takeMessage or OnPageMessage handled them;
    // with N worker units the tests expect exactly N.
    std::atomic<int> progressSeen{0};
    // Written by the worker thread after each unit and polled by the driver thread, hence atomic.
    std::atomic<int> unitsDone{0};
    // Set through WorkerQueryCancel or the wait loop on the wizard's thread and read by the worker
    // before each unit.
    std::atomic<bool> cancel{false};
    std::atomic<bool> workerStarted{false};
    std::atomic<bool> workerReturned{false};
    // The worker body had returned when the wait loop handed back control.
    bool workerEndedBeforeLoop = false;
    // Left at Finished unless a worker page ran the wait loop and stored its result.
    WorkerWaitEnd waitEnd = WorkerWaitEnd::Finished;
    // Both flags are read after DoModal returns; the hidden-run test expects the Welcome page to
    // have found the wizard window invisible.
    bool welcomeSawWizard = false; // the wizard window was visible in OnShow
    bool finishSawWizard = false;
};

// Private message the worker posts to the page window once per unit, with the unit index in
// wParam.
constexpr UINT kProgressMessage = WM_USER + 1;

// Page whose behaviour comes from the shared PageScript: a heading and a body static, an optional
// refused Next, an optional recorded outcome, and on Unpack an optional worker run inside
// Activate.
class StubPage : public WizardPageBase {
public:
    StubPage(CWizardDialog& wizard, PageKind kind, PageScript& script)
        : WizardPageBase(wizard, NameOf(kind)), kind_(kind), script_(script) {}

    // With worker units the Unpack page skips the base Activate entirely; RunWorker writes its own
    // "Activating dialog" log line, which WaitForPage and ActivityOf look for.
    void Activate() override {
        if (kind_ == PageKind::Unpack && script_.workerUnits > 0) {
            RunWorker();
            return;
        }
        // The outcome is recorded before the base Activate runs; the hidden-run test then expects
        // a REPORT line and the Finish page right after this page's deactivation.
        if (Name() == script_.failInActivate) {
            Wizard().RecordOutcome(1603);
        }
        WizardPageBase::Activate();
    }
    // Returning false holds the wizard on the page; the navigation test sees that page deactivated
    // and activated again.
    bool OnNext() override { return script_.refuseNext.count(Name()) == 0; }
    // A worker page leaves the decision to WorkerQueryCancel with its worker and the shared cancel
    // flag; the cancel test expects the press refused while the worker is stopped.
    bool QueryCancel() override {
        if (kind_ == PageKind::Unpack && script_.workerUnits > 0) {
            return WorkerQueryCancel(Wizard(), worker_, script_.cancel);
        }
        return WizardPageBase::QueryCancel();
    }
    // Visibility is sampled before anything changes, so hidden runs record false; ShowPage comes
    // last, so once the page is visible the Back button and language box already have their final
    // state, which WaitForPage relies on.
    void OnShow() override {
        const bool wizardVisible = ::IsWindowVisible(Wizard().Window()) != FALSE;
        if (kind_ == PageKind::Welcome) {
            script_.welcomeSawWizard = wizardVisible;
        } else if (kind_ == PageKind::Finish) {
            script_.finishSawWizard = wizardVisible;
        }
        // Back is disabled on the first and the last page; the template and navigation tests check
        // that it is off on Welcome.
        if (kind_ == PageKind::Finish || kind_ == PageKind::Welcome) {
            ::EnableWindow(Wizard().Control(IDC_WIZARD_BACK), FALSE);
        }
        // The template keeps the language box hidden; only the Welcome page shows it, which is why
        // the template test expects it visible while Welcome is up.
        if (kind_ == PageKind::Welcome) {
            ::ShowWindow(Wizard().Control(IDC_WIZARD_LANGUAGE), SW_SHOW);
        }
        ShowPage();
    }
    // The heading is 20 px tall at the top, and the body starts at y 30 with a height of 16 px;
    // the template test measures how far the body grew from those 16 px. The height argument is
    // not used.
    void CreateControls(HWND parent, int width, int) override {
        heading_ = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, 20,
                                     parent, nullptr, nullptr, nullptr);
        body_ = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 30, width, 16,
                                  parent, nullptr, nullptr, nullptr);
        ::SendMessageW(heading_, WM_SETFONT, reinterpret_cast<WPARAM>(Wizard().HeadingFont()), 0);
        ::SendMessageW(body_, WM_SETFONT, reinterpret_cast<WPARAM>(Wizard().BodyFont()), 0);
    }
    // The heading shows "<name> page"; the body gets the app-title string with a long text passed
    // along with the id, and FitTextHeight grows the control to fit it.
    void UpdateTexts() override {
        ::SetWindowTextW(heading_, (Name() + L" page").c_str());
        // A long text: the layout helper grows the control to fit it.
        ::SetWindowTextW(body_,
                         Languages()
                             .LoadSetupString(string_ids::kStrAppTitle,
                                              L"A product with a long name that "
                                              L"needs more than one line on this page, and then "
                                              L"some more words to fill a third line as well")
                             .c_str());
        // FitTextHeight's return value is added up, so after any number of calls grown equals the
        // body's height minus its starting 16 px.
        grown += FitTextHeight(body_);
        // The Finish page sets the OK caption on every text update, so a language switch while it
        // shows keeps the Finish label in the new language.
        if (kind_ == PageKind::Finish) {
            ::SetWindowTextW(Wizard().Control(IDOK),
                             Languages().LoadSetupString(string_ids::kStrButtonFinish).c_str());
        }
    }
    // Public so the template test can compare the sum of growths with the body's final client
    // height.
    int grown = 0;
    // Public so the template test can read the body static's size.
    HWND body_ = nullptr;

protected:
    // Progress that arrives after the worker ended is pumped to the page.
    bool OnPageMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        // Only kProgressMessage is handled here; returning false for any other message leaves it
        // to the normal handling.
        if (message != kProgressMessage) {
            return false;
        }
        // Progress posted while the wait loop runs is taken by takeMessage; whatever is still
        // queued when the loop has ended arrives here, so the total still reaches every unit.
        ++script_.progressSeen;
        result = 0;
        return true;
    }

private:
    // Runs the whole worker inside Activate: the page is shown, Back and Next are disabled (the
    // cancel test expects Next off during the run), the worker is started, and the wait loop
    // blocks here until it ends.
    void RunWorker() {
        LogDetail(L"Activating dialog " + Name());
        ShowPage();
        ::EnableWindow(Wizard().Control(IDC_WIZARD_BACK), FALSE);
        ::EnableWindow(Wizard().Control(IDOK), FALSE);
        // The lambda captures the page handle and a reference to the script; the worker thread
        // uses them after RunWorker has begun waiting, and both outlive that wait.
        const HWND page = Window();
        PageScript& script = script_;
        const bool started = worker_.Start(
            Wizard().App(),
            [page, &script]() -> std::uint32_t {
                std::uint32_t code = 0;
                // Each unit checks the cancel flag first, then sleeps 20 ms, so 15 units take at
                // least 300 ms; unitsDone is set before the progress message is posted.
                for (int unit = 0; unit < script.workerUnits; ++unit) {
                    if (script.cancel) {
                        // A set cancel flag ends the loop with the user-cancelled code; units
                        // already done stay counted.
                        code = launcher::kCodeUserCancelled;
                        break;
                    }
                    ::Sleep(20);
                    script.unitsDone = unit + 1;
                    ::PostMessageW(page, kProgressMessage, static_cast<WPARAM>(unit), 0);
                }
                // Set just before the body returns; the value read after the wait loop shows
                // whether the loop gave back control only after the worker ended.
                script.workerReturned = true;
                return code;
            },
            L"CreatedTestWorkerThread");
        // On failure there is no wait and no GoNext, so the wizard stays on Unpack and the
        // driver's next wait fails.
        if (!started) {
            ADD_FAILURE() << "worker not started";
            return;
        }
        script.workerStarted = true;
        WorkerWaitOptions options;
        options.waitMilliseconds = 50;
        // Only a wizard with full UI lingers after the end: the visible test expects the "Showing
        // the finished progress" log line and the hidden-run test expects it absent.
        options.lingerAfterEnd = Wizard().IsFullUi();
        // Lets the loop take progress messages aimed at this page and count them; returning false
        // for every other message leaves it to the loop.
        options.takeMessage = [&script, page](const MSG& message) {
            if (message.hwnd == page && message.message == kProgressMessage) {
                ++script.progressSeen;
                return true;
            }
            return false;
        };
        // Returns how the wait ended; Quit comes from a WM_QUIT reaching the loop, Finished from a
        // normal end.
        script.waitEnd = RunWorkerWaitLoop(Wizard().App(), worker_, script.cancel, options);
        // Sampled right after the loop returns; the quit test expects true here, proving the
        // worker had ended before control came back.
        script.workerEndedBeforeLoop = script.workerReturned.load();
        // Only a finished run advances to the next page; other ends leave navigation to what the
        // loop and wizard already did.
        if (script.waitEnd == WorkerWaitEnd::Finished) {
            Wizard().GoNext();
        }
    }

    PageKind kind_;
    // A reference, so the PageScript must outlive every page and the wizard built from this
    // factory.
    PageScript& script_;
    HWND heading_ = nullptr;
    // Owned by the page, so the worker's lifetime ends with the page.
    WorkerThread worker_;
};

// Factory that makes a StubPage for every page kind, all sharing one PageScript.
class StubPages : public PageFactory {
public:
    explicit StubPages(PageScript& script) : script_(script) {}
    std::unique_ptr<WizardPageBase> CreatePage(PageKind kind,
                                               CWizardDialog& wizard) const override {
        return std::make_unique<StubPage>(wizard, kind, script_);
    }

private:
    PageScript& script_;
};

// ------------------------------------------------------------ driver

// Runs work on the wizard's thread from a driver thread.
// The user's side: waits for pages, presses buttons by message, reads the
// window. Runs on its own thread while the wizard's modal loop runs.
class Driver : public test::WizardDriver {
public:
    Driver(TestWizard& wizard, TestApp& app) : WizardDriver(wizard), app_(app) {}

    // Polls through WaitUntil with a default limit of 10 s; returns false on timeout.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        return testsupport::WaitUntil(condition, limit);
    }
    // The window handle is published atomically by the wizard's thread; the wait needs both a
    // handle and a visible window.
    bool WaitForWindow() {
        return WaitFor(
            [this] { return wizard_.window.load() && ::IsWindowVisible(wizard_.window); });
    }
    // Waits until the log's last line activates `page` and the page has
    // shown itself (its texts and the buttons are set by then).
    bool WaitForPage(const std::wstring& page) {
        // Log entries end in "\r\n", so the expected line carries it too in order to compare whole
        // lines.
        const std::wstring line = L"KOV (c): Activating dialog " + page + L"\r\n";
        HWND window = nullptr;
        // Looks up the page's window by name across all slots, the last match winning; if none
        // matches, the handle stays null, IsWindowVisible fails, and the wait runs out.
        for (int i = 0; i < kMaxPageSlots; ++i) {
            if (const WizardPageBase* slot = wizard_.PageAt(i); slot && slot->Name() == page) {
                window = slot->Window();
            }
        }
        return WaitFor([&] {
            const auto log = app_.Log();
            // Only the last log line counts: a page activated again leaves the same last line, so
            // this wait cannot detect a re-activation, and the refusal step waits on the activity
            // count instead.
            return !log.empty() && log.back() == line && ::IsWindowVisible(window);
        });
    }
    // These helpers act on the wizard window from the driver thread by messages and window
    // queries.
    void Press(int id) { testsupport::PressButton(wizard_.window, id); }
    std::wstring Text(int id) { return testsupport::ControlText(wizard_.window, id); }
    bool Enabled(int id) { return testsupport::IsControlEnabled(wizard_.window, id); }
    // Captures the wizard window into a BMP file once it has been painted
    // and shown on the screen.
    bool Screenshot(const std::wstring& path) { return CaptureOnUi(wizard_.window, path, 500ms); }

private:
    TestApp& app_;
};

// Runs the wizard modally on this thread and `script` on a driver thread.
INT_PTR RunWithDriver(TestWizard& wizard, TestApp& app,
                      const std::function<void(Driver&)>& script) {
    // The driver lives on this stack frame and is shared with the user thread, which is joined
    // before the frame ends.
    Driver driver(wizard, app);
    // An ASSERT in the script returns from the script early and can leave the wizard open; the
    // close check below catches that.
    std::thread user([&] {
        script(driver);
        // The script ends with the wizard closed; a window still there after
        // a while means a step did not do what it should.
        if (!driver.WaitFor([&] { return !::IsWindow(wizard.window.load()); }, 5s)) {
            ADD_FAILURE() << "the wizard stayed open after the script";
            driver.Abandon();
        }
    });
    // DoModal blocks this thread, which owns the wizard's window and messages, until the wizard
    // closes.
    const INT_PTR result = wizard.DoModal();
    // For diagnosis the failure reports the last error and whether the template can be found for
    // language 1033.
    if (result == -1) {
        ADD_FAILURE() << "wizard not run, error " << ::GetLastError() << ", template "
                      << (FindDialogTemplate(::GetModuleHandleW(nullptr), IDD_WIZARD, 1033) !=
                          nullptr);
    }
    // Joined only after DoModal returns, so the script's checks after the last press have finished
    // before the result is used.
    user.join();
    return result;
}

// ------------------------------------------------------------ screenshots

std::wstring ScreenshotDir() {
    // An empty result means no screenshots are taken; every screenshot step checks for that.
    return testsupport::ScreenshotFolder(L"wizard-screenshots");
}

// ------------------------------------------------------------ tests

struct LanguageCase {
    LANGID id;
    // Used as the test-name suffix and in the screenshot file names.
    const char* code;
};
const LanguageCase kLanguages[] = {
    {1033, "en"}, {1031, "de"}, {1034, "es"}, {1036, "fr"}, {kJapanese, "ja"}};

// Loads the string for the given language straight from this module's resources, independent of
// the language the app has selected, so captions can be compared against it.
std::wstring StringIn(unsigned id, LANGID language) {
    return support::LoadResourceString(::GetModuleHandleW(nullptr), id, language);
}

// Where a control sits in the dialog's client area, in pixels.
RECT ClientRectOf(HWND dialog, HWND control) {
    // Maps the rectangle's two corners from screen to dialog client coordinates by treating the
    // RECT as two POINTs.
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class WizardWindow : public ::testing::TestWithParam<LanguageCase> {};

// For each language: the dialog and control styles and positions from the template, the page
// window's placement, fonts, artwork and icon, captions and title, painted colours, screenshots,
// and a full Next run to Finish.
TEST_P(WizardWindow, TemplateFontsAndCaptionsInEachLanguage) {
    const LanguageCase& language = GetParam();
    PageScript script;
    // The first product name is the one expected in the title after "%s" is replaced; the "initial
    // title" passed below must be replaced by the string-table title.
    TestApp app({L"Tarsyn Lumetra", L"Lumetra Tools"}, {}, language.id);
    StubPages pages(script);
    TestWizard wizard(app, pages, L"initial title");

    // Expected layout in dialog units: units holds width and height, not right and bottom, and
    // style lists only the bits that must be set.
    struct Control {
        int id;
        const wchar_t* className;
        DWORD style; // the bits that must be set
        RECT units;  // x, y, width, height
        bool visible;
    };
    // Id -1 is the etched separator; the language box's visible flag is not used, because the
    // Welcome page shows it.
    const Control controls[] = {
        {IDC_WIZARD_PAGE_AREA, L"Static", SS_WHITERECT, {5, 50, 322, 135}, true},
        {-1, L"Static", SS_ETCHEDHORZ, {1, 191, 331, 1}, true},
        // A combo box hands its scroll bar style on to its drop-down list.
        {IDC_WIZARD_LANGUAGE, L"ComboBox", CBS_DROPDOWNLIST, {28, 201, 50, 50}, false},
        {IDC_WIZARD_BACK, L"Button", BS_PUSHBUTTON | WS_TABSTOP, {154, 201, 50, 14}, true},
        {IDOK, L"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, {205, 201, 50, 14}, true},
        {IDCANCEL, L"Button", BS_PUSHBUTTON | WS_TABSTOP, {265, 201, 50, 14}, true},
    };

    const INT_PTR result = RunWithDriver(wizard, app, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForWindow()) << "the wizard did not show";
        // The checks run on the wizard's thread while the driver thread waits for them.
        driver.OnUi([&] {
            const HWND dialog = wizard.Window();
            const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
            EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT),
                      WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
            EXPECT_EQ(style & WS_SYSMENU, 0) << "no close box";
            // The template's 332 by 222 dialog units, converted to pixels, must equal the client
            // area.
            RECT size{0, 0, 332, 222};
            ::MapDialogRect(dialog, &size);
            RECT client{};
            ::GetClientRect(dialog, &client);
            EXPECT_EQ(client.right, size.right);
            EXPECT_EQ(client.bottom, size.bottom);

            for (const Control& c : controls) {
                const HWND control = ::GetDlgItem(dialog, c.id);
                ASSERT_NE(control, nullptr) << c.id;
                wchar_t className[32] = {};
                ::GetClassNameW(control, className, 32);
                EXPECT_EQ(lstrcmpiW(className, c.className), 0) << c.id;
                const DWORD controlStyle = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
                EXPECT_EQ(controlStyle & c.style, c.style) << c.id;
                // The language box is checked for visibility and for a vertical scroll bar on its
                // drop-down list rather than against the table.
                if (c.id == IDC_WIZARD_LANGUAGE) {
                    // Shown by the Welcome page of a multi-language launcher.
                    EXPECT_TRUE(::IsWindowVisible(control));
                    COMBOBOXINFO combo{};
                    combo.cbSize = sizeof combo;
                    ASSERT_TRUE(::GetComboBoxInfo(control, &combo));
                    EXPECT_NE(::GetWindowLongW(combo.hwndList, GWL_STYLE) & WS_VSCROLL, 0);
                } else {
                    EXPECT_EQ(::IsWindowVisible(control) != FALSE, c.visible) << c.id;
                }
                // The dialog manager converts position and size separately.
                RECT expected = c.units;
                ::MapDialogRect(dialog, &expected);
                expected.right += expected.left;
                expected.bottom += expected.top;
                const RECT actual = ClientRectOf(dialog, control);
                EXPECT_EQ(actual.left, expected.left) << c.id;
                EXPECT_EQ(actual.top, expected.top) << c.id;
                if (c.id == -1) {
                    // Wine gives etched lines a static edge, which widens the
                    // window by its border; Windows keeps the template's size.
                    EXPECT_GE(actual.right, expected.right);
                    continue;
                }
                EXPECT_EQ(actual.right, expected.right) << c.id;
                if (c.id != IDC_WIZARD_LANGUAGE) { // a combo's height is its edit field
                    EXPECT_EQ(actual.bottom, expected.bottom) << c.id;
                }
            }

            // The page window: child 1037 of the page area, 20 / 10 pixels in.
            const HWND area = ::GetDlgItem(dialog, IDC_WIZARD_PAGE_AREA);
            RECT areaRect{};
            ::GetClientRect(area, &areaRect);
            // Slot 0 holds the Welcome page, the one showing while the check runs.
            const HWND page = wizard.PageAt(0)->Window();
            EXPECT_EQ(::GetParent(page), area);
            EXPECT_EQ(::GetDlgCtrlID(page), IDC_WIZARD_PAGE);
            EXPECT_NE(::GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
            RECT pageRect{};
            ::GetWindowRect(page, &pageRect);
            ::MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&pageRect), 2);
            // The page sits 20 px in from the left and right and 10 px in from the top and bottom
            // of the page area.
            EXPECT_EQ(pageRect.left, 20);
            EXPECT_EQ(pageRect.top, 10);
            EXPECT_EQ(pageRect.right, areaRect.right - 20);
            EXPECT_EQ(pageRect.bottom, areaRect.bottom - 10);
            EXPECT_FALSE(::IsWindowVisible(wizard.PageAt(1)->Window())) << "one page at a time";

            // Fonts: height from the screen's pixels per inch, weight, face.
            const HDC screen = ::GetDC(dialog);
            const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
            ::ReleaseDC(dialog, screen);
            const std::pair<HFONT, FontSpec> fonts[] = {{wizard.HeadingFont(), kHeadingFont},
                                                        {wizard.SmallBoldFont(), kSmallBoldFont},
                                                        {wizard.BodyFont(), kBodyFont},
                                                        {wizard.SmallFont(), kSmallFont},
                                                        {wizard.TinyFont(), kTinyFont}};
            for (const auto& [font, spec] : fonts) {
                LOGFONTW info{};
                ASSERT_EQ(::GetObjectW(font, sizeof info, &info), static_cast<int>(sizeof info));
                // Height is the negated character height in pixels: for example, 8 points at 96
                // dpi give -MulDiv(8, 96, 72) = -11, since 10.67 rounds to 11.
                EXPECT_EQ(info.lfHeight, -::MulDiv(spec.points, dpi, 72));
                EXPECT_EQ(info.lfWeight, spec.weight);
                EXPECT_STREQ(info.lfFaceName, spec.face);
                EXPECT_EQ(info.lfItalic, 0);
            }
            BITMAP art{};
            ASSERT_NE(::GetObjectW(wizard.BackgroundBitmap(), sizeof art, &art), 0);
            EXPECT_EQ(art.bmWidth, 499);
            EXPECT_EQ(art.bmHeight, 312);
            EXPECT_EQ(art.bmBitsPixel, 8) << "the artwork is stored with a 256-colour palette";
            EXPECT_NE(wizard.Icon(), nullptr);
            EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(dialog, WM_GETICON, ICON_BIG, 0)),
                      wizard.Icon());
            // The long body text was grown to several lines.
            const auto* welcome = static_cast<StubPage*>(wizard.PageAt(0));
            RECT body{};
            ::GetClientRect(welcome->body_, &body);
            EXPECT_GT(welcome->grown, 0);
            EXPECT_EQ(welcome->grown, body.bottom - 16) << "the changes add up to the new height";
            // The body must be taller than two lines of the body font: for example, an 8-point
            // font at 96 dpi needs more than 22 px.
            EXPECT_GT(body.bottom, 2 * -::MulDiv(kBodyFont.points, dpi, 72));
        });

        // Captions from the string table of the language.
        EXPECT_EQ(driver.Text(IDOK), StringIn(string_ids::kStrButtonNext, language.id));
        EXPECT_EQ(driver.Text(IDC_WIZARD_BACK), StringIn(string_ids::kStrButtonBack, language.id));
        EXPECT_EQ(driver.Text(IDCANCEL), StringIn(string_ids::kStrButtonCancel, language.id));
        wchar_t title[256] = {};
        ::GetWindowTextW(wizard.window, title, 256);
        std::wstring expectedTitle = StringIn(string_ids::kStrAppTitle, language.id);
        // The title string must contain "%s", which is replaced by the first product name given to
        // TestApp.
        expectedTitle.replace(expectedTitle.find(L"%s"), 2, L"Tarsyn Lumetra");
        EXPECT_EQ(title, expectedTitle);
        EXPECT_FALSE(driver.Enabled(IDC_WIZARD_BACK)) << "never on the first page";

        // The header artwork covers the dialog from the top down to the line
        // above the separator: its dark band at the top, its white part just
        // above the separator; below the separator the dialog face remains.
        driver.OnUi([&] {
            const HWND dialog = wizard.Window();
            ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            const RECT line = ClientRectOf(dialog, ::GetDlgItem(dialog, -1));
            const HDC dc = ::GetDC(dialog);
            // Pixel (4, 4) lies in the dark band: its channels must add up to less than 384, that
            // is, average under 128.
            const COLORREF band = ::GetPixel(dc, 4, 4);
            // Three pixels above the separator must be pure white, and eight below it the 3D face
            // colour.
            const COLORREF aboveLine = ::GetPixel(dc, 2, line.top - 3);
            const COLORREF belowLine = ::GetPixel(dc, 2, line.top + 8);
            ::ReleaseDC(dialog, dc);
            EXPECT_LT(GetRValue(band) + GetGValue(band) + GetBValue(band), 3 * 128)
                << std::hex << band;
            EXPECT_EQ(aboveLine, RGB(255, 255, 255)) << std::hex << aboveLine;
            EXPECT_EQ(belowLine, ::GetSysColor(COLOR_3DFACE)) << std::hex << belowLine;
        });

        const std::wstring dir = ScreenshotDir();
        if (!dir.empty()) {
            // Widens the ASCII language code character by character for the file name.
            const std::wstring code(language.code, language.code + strlen(language.code));
            EXPECT_TRUE(driver.Screenshot(dir + L"\\wizard-welcome-" + code + L".bmp"));
        }

        // From Welcome, Next goes to Unpack, then Install and Finish; the last Next, on Finish,
        // closes the dialog with IDOK.
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"Unpack"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"Install"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        EXPECT_EQ(driver.Text(IDOK), StringIn(string_ids::kStrButtonFinish, language.id));
        if (!dir.empty()) {
            const std::wstring code(language.code, language.code + strlen(language.code));
            EXPECT_TRUE(driver.Screenshot(dir + L"\\wizard-finish-" + code + L".bmp"));
        }
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(app.Error().code, 0u);
}

// Names each instance by its language code, as in Languages/WizardWindow.X/en.
INSTANTIATE_TEST_SUITE_P(Languages, WizardWindow, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

// The page activity of the log: "+Name" for an activation, "-Name" for a
// deactivation, "REPORT" for a reported failure.
std::vector<std::wstring> ActivityOf(const TestApp& app) {
    // Both prefixes must match the start of a log line exactly; rfind with position 0 is a
    // starts-with test.
    const std::wstring activating = L"KOV (c): Activating dialog ";
    const std::wstring deactivating = L"KOV (c): Deactivating dialog ";
    std::vector<std::wstring> lines;
    for (const std::wstring& line : app.Log()) {
        // Drops the last two characters, the line ending; the REPORT entry is compared whole, so
        // it carries no line ending.
        const std::wstring name = line.substr(0, line.size() - 2); // without "\r\n"
        if (line.rfind(activating, 0) == 0) {
            lines.push_back(L"+" + name.substr(activating.size()));
        } else if (line.rfind(deactivating, 0) == 0) {
            lines.push_back(L"-" + name.substr(deactivating.size()));
        } else if (line == L"REPORT") {
            lines.push_back(line);
        }
    }
    return lines;
}

// With three products the SubPackages page follows Welcome; its Next is refused, then Back, a
// German language switch, Cancel to Finish, a French switch there, and Cancel to close.
TEST(WizardNavigation, NextBackCancelAndLanguageSwitchByMessages) {
    PageScript script;
    script.refuseNext = {L"IncludedSubPackages"};
    TestApp app({L"Tarsyn Lumetra", L"Tools", L"Samples"}, {}, 1033);
    StubPages pages(script);
    TestWizard wizard(app, pages, L"title");
    const INT_PTR result = RunWithDriver(wizard, app, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForWindow());
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"IncludedSubPackages"));
        EXPECT_TRUE(driver.Enabled(IDC_WIZARD_BACK));
        driver.OnUi([&] { EXPECT_TRUE(wizard.HasNextPage()); });
        // A refusing page is deactivated and activated again.
        driver.Press(IDOK);
        // The 10th activity entry is the re-activation of the refused page: 5 deactivations at
        // creation, then Welcome on and off, SubPackages on and off, SubPackages on again.
        // WaitForPage would return at once here, because the last line is unchanged.
        ASSERT_TRUE(driver.WaitFor([&] { return ActivityOf(app).size() >= 10; }));
        driver.OnUi([&] { EXPECT_EQ(wizard.CurrentIndex(), 1); });
        driver.Press(IDC_WIZARD_BACK);
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        EXPECT_FALSE(driver.Enabled(IDC_WIZARD_BACK));

        // Switching to German through the language selector.
        driver.OnUi([&] {
            const HWND combo = wizard.Control(IDC_WIZARD_LANGUAGE);
            // Five entries are expected in the selector; the selection index 1 is expected to
            // yield 1031.
            EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 5);
            ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
            ::SendMessageW(wizard.Window(), WM_COMMAND,
                           MAKEWPARAM(IDC_WIZARD_LANGUAGE, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo));
        });
        // SendMessage in OnUi is synchronous, so the switch and the caption update have happened
        // before these checks.
        EXPECT_EQ(app.Languages().SelectedLanguageId(), 1031);
        EXPECT_EQ(driver.Text(IDOK), StringIn(string_ids::kStrButtonNext, 1031));
        EXPECT_EQ(driver.Text(IDCANCEL), StringIn(string_ids::kStrButtonCancel, 1031));

        // Cancel on the Welcome page: user exit recorded, Finish shows.
        driver.Press(IDCANCEL);
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        EXPECT_EQ(app.Error().code, 3u);
        EXPECT_EQ(app.Error().detail, 1602u);
        EXPECT_EQ(driver.Text(IDOK), StringIn(string_ids::kStrButtonFinish, 1031));
        // A language switch on the Finish page keeps its Finish label.
        driver.OnUi([&] {
            (void)app.Languages().SelectByLanguageId(1036);
            wizard.ApplyLanguage();
        });
        EXPECT_EQ(driver.Text(IDOK), StringIn(string_ids::kStrButtonFinish, 1036));
        const std::wstring dir = ScreenshotDir();
        if (!dir.empty()) {
            EXPECT_TRUE(driver.Screenshot(dir + L"\\wizard-aborted-fr.bmp"));
        }
        driver.Press(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // One report, matching the single REPORT entry in the activity.
    EXPECT_EQ(app.reports, 1);
    // At creation each page is deactivated once, in page order, before Welcome is first activated.
    const std::vector<std::wstring> expected = {L"-Welcome",
                                                L"-IncludedSubPackages",
                                                L"-Unpack",
                                                L"-Install",
                                                L"-Finish", // creation
                                                L"+Welcome",
                                                L"-Welcome",
                                                L"+IncludedSubPackages",
                                                L"-IncludedSubPackages",
                                                L"+IncludedSubPackages", // refused Next
                                                L"-IncludedSubPackages",
                                                L"+Welcome", // Back
                                                L"-Welcome",
                                                L"REPORT",
                                                L"+Finish", // Cancel
                                                L"-Finish"};
    EXPECT_EQ(ActivityOf(app), expected);
}

// Runs without a driver, because a wizard without full UI advances by itself; each case gives its
// command line, the page that records 1603, and the expected activity.
TEST(WizardNavigation, HiddenRunAdvancesByItselfAndFailureShowsFinish) {
    struct Case {
        const char* what;
        std::vector<std::wstring> arguments;
        std::wstring failIn;
        std::vector<std::wstring> activity;
    };
    const Case cases[] = {
        {"quiet, single package, success: no Finish page",
         {L"/qn"},
         L"",
         {L"-Welcome", L"-Unpack", L"-Install", L"-Finish", L"+Welcome", L"-Welcome", L"+Unpack",
          L"-Unpack", L"+Install", L"-Install"}},
        {"basic UI, failure on Unpack: the Finish page shows and advances",
         {L"/qb"},
         L"Unpack",
         {L"-Welcome", L"-Unpack", L"-Install", L"-Finish", L"+Welcome", L"-Welcome", L"+Unpack",
          L"-Unpack", L"REPORT", L"+Finish", L"-Finish"}},
    };
    for (const Case& c : cases) {
        PageScript script;
        script.failInActivate = c.failIn;
        TestApp app({L"Tarsyn Lumetra"}, c.arguments, 1033);
        StubPages pages(script);
        TestWizard wizard(app, pages, L"title");
        EXPECT_FALSE(wizard.IsFullUi()) << c.what;
        EXPECT_EQ(wizard.DoModal(), IDOK) << c.what;
        EXPECT_EQ(ActivityOf(app), c.activity) << c.what;
        // A failure is expected to record error code 2 with detail 1603; a success records 0 for
        // both.
        EXPECT_EQ(app.Error().code, c.failIn.empty() ? 0u : 2u) << c.what;
        EXPECT_EQ(app.Error().detail, c.failIn.empty() ? 0u : 1603u) << c.what;
        EXPECT_FALSE(script.welcomeSawWizard) << c.what << ": hidden while advancing";
        // The Finish page only shows in the failure case, and the wizard window is visible by
        // then.
        EXPECT_EQ(script.finishSawWizard, !c.failIn.empty()) << c.what;
    }
}

// Next on Welcome starts 15 worker units on Unpack; a finished run goes on to Install by itself,
// so the driver waits for Install directly.
TEST(WorkerWaitLoop, RunsToTheEndWhilePumpingProgress) {
    PageScript script;
    script.workerUnits = 15;
    TestApp app({L"Tarsyn Lumetra", L"Tools"}, {}, 1033);
    StubPages pages(script);
    TestWizard wizard(app, pages, L"title");
    const INT_PTR result = RunWithDriver(wizard, app, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForWindow());
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"Install"));
        EXPECT_TRUE(driver.Enabled(IDOK));
        driver.Press(IDCANCEL); // Install → Finish (user exit recorded)
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        driver.Press(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(script.unitsDone.load(), 15);
    EXPECT_EQ(script.progressSeen.load(), 15) << "every posted progress message arrived";
    EXPECT_EQ(script.waitEnd, WorkerWaitEnd::Finished);
    const auto log = app.Log();
    // Order in the log: the worker was created, then stopped, and only after that was the finished
    // progress shown.
    const auto created = std::find(log.begin(), log.end(), L"KOV (c): CreatedTestWorkerThread\r\n");
    ASSERT_NE(created, log.end());
    const auto stopped = std::find(created, log.end(), L"KOV (c): Worker-thread stopped\r\n");
    ASSERT_NE(stopped, log.end());
    EXPECT_NE(std::find(stopped, log.end(), L"KOV (c): Showing the finished progress\r\n"),
              log.end())
        << "a visible wizard keeps the finished bar in view";
}

// A hidden wizard has nobody to show the finished bar to: the loop ends as
// soon as the worker's last messages are handled, and none of them is lost.
TEST(WorkerWaitLoop, HiddenRunEndsWithoutLingeringAndKeepsTheLastProgress) {
    // Three command lines without full UI, each run by DoModal alone, with no driver.
    const std::vector<std::wstring> uiLevels[] = {{L"/qn"}, {L"/qb"}, {L"/qr"}};
    for (const auto& arguments : uiLevels) {
        PageScript script;
        script.workerUnits = 15;
        TestApp app({L"Tarsyn Lumetra", L"Tools"}, arguments, 1033);
        StubPages pages(script);
        TestWizard wizard(app, pages, L"title");
        EXPECT_EQ(wizard.DoModal(), IDOK) << arguments[0];
        EXPECT_EQ(script.waitEnd, WorkerWaitEnd::Finished) << arguments[0];
        EXPECT_EQ(script.progressSeen.load(), 15) << arguments[0];
        EXPECT_TRUE(app.Logged(L"Worker-thread stopped")) << arguments[0];
        EXPECT_FALSE(app.Logged(L"Showing the finished progress")) << arguments[0];
    }
}

TEST(WorkerWaitLoop, CancelStopsTheWorkerAndRecordsTheUserExit) {
    PageScript script;
    script.workerUnits = 10000; // far more than the test waits for
    TestApp app({L"Tarsyn Lumetra", L"Tools"}, {}, 1033);
    StubPages pages(script);
    TestWizard wizard(app, pages, L"title");
    const INT_PTR result = RunWithDriver(wizard, app, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForWindow());
        driver.Press(IDOK);
        // At least three units done means the worker is in the middle of its run when the next
        // step happens.
        ASSERT_TRUE(driver.WaitFor([&] { return script.unitsDone.load() >= 3; }));
        EXPECT_FALSE(driver.Enabled(IDOK)) << "Next is off while the worker runs";
        driver.Press(IDCANCEL); // refused, but stops the worker
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        // The stopped loop recorded the cancellation and went on to Finish.
        EXPECT_EQ(app.Error().code, 3u);
        // Detail 0 here, whereas a Cancel on Welcome records 1602.
        EXPECT_EQ(app.Error().detail, 0u);
        driver.Press(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Fewer than all units shows the worker stopped early instead of running to the end.
    EXPECT_LT(script.unitsDone.load(), 10000);
    EXPECT_TRUE(script.cancel.load());
}

// A quit message that arrives while the worker runs (QuitSetup, or a
// deployment tool ending the run) stops the worker and joins it before the
// page, the wizard and the clean-up at exit go away; the run is then not a
// success.
TEST(WorkerWaitLoop, QuitStopsAndJoinsTheWorkerBeforeTheWizardEnds) {
    PageScript script;
    script.workerUnits = 10000;
    TestApp app({L"Tarsyn Lumetra", L"Tools"}, {}, 1033);
    StubPages pages(script);
    TestWizard wizard(app, pages, L"title");
    // The thread running DoModal below; the driver posts WM_QUIT to its queue, where the wait loop
    // receives it.
    const DWORD uiThread = ::GetCurrentThreadId();
    (void)RunWithDriver(wizard, app, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForWindow());
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitFor([&] { return script.unitsDone.load() >= 3; }));
        ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    });
    EXPECT_EQ(script.waitEnd, WorkerWaitEnd::Quit);
    EXPECT_TRUE(script.workerEndedBeforeLoop) << "the loop returned while the worker still ran";
    EXPECT_TRUE(script.cancel.load());
    EXPECT_LT(script.unitsDone.load(), 10000);
    EXPECT_EQ(app.Error().code, 3u);
    const auto log = app.Log();
    const auto quit = std::find(log.begin(), log.end(), L"KOV (c): Received 'quit' message\r\n");
    ASSERT_NE(quit, log.end());
    EXPECT_NE(std::find(quit, log.end(), L"KOV (c): Worker-thread stopped\r\n"), log.end());
    // A modal loop passes the quit on; the tests after this one must not
    // see it.
    MSG left{};
    (void)::PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// An Escape key posted to the wizard while the worker runs sets the cancel flag, records user exit
// 3 and leads to Finish.
TEST(WorkerWaitLoop, EscapeSetsTheCancelFlag) {
    PageScript script;
    script.workerUnits = 10000;
    TestApp app({L"Tarsyn Lumetra", L"Tools"}, {}, 1033);
    StubPages pages(script);
    TestWizard wizard(app, pages, L"title");
    const INT_PTR result = RunWithDriver(wizard, app, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForWindow());
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitFor([&] { return script.unitsDone.load() >= 3; }));
        ::PostMessageW(wizard.window, WM_KEYDOWN, VK_ESCAPE, 0);
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        driver.Press(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(script.cancel.load());
    EXPECT_EQ(app.Error().code, 3u);
}

} // namespace
} // namespace wizard
