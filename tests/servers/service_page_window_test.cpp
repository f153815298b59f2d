// The service configuration page and its three dialogs in the real wizard
// window, under Wine on an X display, in English and German: one tab per
// entry of the selected packages, the sections each tab shows, the dialogs
// editing the entries (and Cancel leaving them alone), bold summaries after
// a change, the refused port, and the password prompt at Next. Screenshots
// of the page and of each dialog land in service-page-screenshots/ of the
// build tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "resources/string_ids.h"
#include "servers/service_dialogs.h"
#include "servers/service_page.h"
#include "support/resource_text.h"
#include "support/win_handle.h"
#include "tests/common/window_capture.h"
#include "tests/common/window_driver.h"
#include "tests/common/wizard_test_app.h"
#include "wizard/wizard_ids.h"

namespace servers {
namespace {

using namespace std::chrono_literals;
using namespace string_ids;
using wizard::test::kRunOnUiThread;
using wizard::test::TestApp;
using wizard::test::TestWizard;

// No configuration file is found below this folder: entries keep their
// defaults (the services of the Wine prefix are not registered).
class EmptyFolders : public ServerFolders {
public:
    // Both folders name a path that does not exist, so any lookup the page makes below them finds
    // nothing.
    std::wstring CommonDataFolder() override { return L"C:\\no-such-folder\\Tarsyn"; }
    std::wstring ProgramFilesFolder() override { return L"C:\\no-such-folder"; }
};

// Every other slot: a page that only shows itself.
class PlainPage : public wizard::WizardPageBase {
public:
    using WizardPageBase::WizardPageBase;
    // Showing itself is all Next needs from these pages, so the driver can press through them to
    // reach the service page.
    void OnShow() override { ShowPage(); }
    void CreateControls(HWND, int, int) override {}
    void UpdateTexts() override {}
};

// Hands the wizard the real service page for its slot and a PlainPage for every other kind.
class ServicePageFactory : public wizard::PageFactory {
public:
    ServicePageFactory(std::vector<std::wstring>& commandLine, ServerFolders& folders)
        : commandLine_(commandLine), folders_(folders) {}
    std::unique_ptr<wizard::WizardPageBase>
    CreatePage(wizard::PageKind kind, wizard::CWizardDialog& wizard) const override {
        if (kind == wizard::PageKind::ServiceConfiguration) {
            return std::make_unique<ServiceConfigurationWizardPage>(wizard, commandLine_, folders_);
        }
        return std::make_unique<PlainPage>(wizard, L"Plain");
    }

private:
    // These are held by reference, so the command line and folders must outlive the wizard. Each
    // test ensures this by declaring them before TestWizard.
    std::vector<std::wstring>& commandLine_;
    ServerFolders& folders_;
};

struct LanguageCase {
    LANGID id;
    const char* code;
};
// Lets gtest print a case as its language code in test output.
void PrintTo(const LanguageCase& language, std::ostream* out) {
    *out << language.code;
}
// Screenshot names files with "de" for 1031 and "en" for anything else, matching this table.
const LanguageCase kLanguages[] = {{1033, "en"}, {1031, "de"}};

// Loads the resource string from the test executable in the given language, so expectations follow
// the same translation the page shows.
std::wstring StringIn(unsigned id, LANGID language) {
    return support::LoadResourceString(::GetModuleHandleW(nullptr), id, language);
}

// The wizard with the service page, driven from a second thread.
class PageDriver : public wizard::test::WizardDriver {
public:
    PageDriver(TestWizard& wizard, LANGID language) : WizardDriver(wizard), language_(language) {}

    // Scans each page slot for the first page of the service-page type and returns null when the
    // factory created none.
    ServiceConfigurationWizardPage* Page() {
        for (int i = 0; i < wizard::kMaxPageSlots; ++i) {
            if (auto* page = dynamic_cast<ServiceConfigurationWizardPage*>(wizard_.PageAt(i))) {
                return page;
            }
        }
        return nullptr;
    }
    // Runs on the UI thread. It is true only when the service page is the current slot and its
    // window is visible, so a created but hidden page counts as not shown.
    bool PageShown() {
        bool shown = false;
        OnUi([&] {
            ServiceConfigurationWizardPage* page = Page();
            shown = page != nullptr && wizard_.PageAt(wizard_.CurrentIndex()) == page &&
                    ::IsWindowVisible(page->Window()) != FALSE;
        });
        return shown;
    }
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        return testsupport::WaitUntil(condition, limit);
    }
    // Presses Next until the service page shows.
    bool ReachPage() {
        // DoModal creates the window on the other thread, so nothing can be pressed until it
        // exists.
        if (!WaitFor([&] { return wizard_.window.load() != nullptr; })) {
            return false;
        }
        // Each step waits 1.5 s for the page and presses Next if it has not shown, at most four
        // times, then allows the full 10 s. A page three slots in shows after three presses.
        for (int step = 0; step < 4; ++step) {
            if (WaitFor([&] { return PageShown(); }, 1500ms)) {
                return true;
            }
            testsupport::PressButton(wizard_.window, IDOK);
        }
        return WaitFor([&] { return PageShown(); });
    }
    HWND PageWindow() { return Page()->Window(); }
    HWND Control(int id) { return ::GetDlgItem(PageWindow(), id); }
    // Copies the entries on the UI thread, so the test thread reads a snapshot instead of the
    // page's live data.
    std::vector<ServerServiceEntry> Entries() {
        std::vector<ServerServiceEntry> entries;
        OnUi([&] { entries = Page()->Entries(); });
        return entries;
    }
    std::vector<std::wstring> TabLabels() {
        std::vector<std::wstring> labels;
        OnUi([&] {
            const HWND tabs = Page()->TabControl();
            const auto count = ::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
            // Each label is read into a 128-character buffer, so longer labels come back cut.
            for (LRESULT i = 0; i < count; ++i) {
                wchar_t text[128] = {};
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = text;
                item.cchTextMax = 128;
                ::SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(&item));
                labels.emplace_back(text);
            }
        });
        return labels;
    }
    // Selects tab `index` the way a click does: the control changes its
    // selection and tells the page.
    void SelectTab(int index) {
        OnUi([&] {
            const HWND tabs = Page()->TabControl();
            ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
            // TCM_SETCURSEL sends no TCN_SELCHANGE, so the notification a click would produce is
            // built and sent to the page by hand.
            NMHDR header{tabs, static_cast<UINT_PTR>(kIdcServiceTabs),
                         static_cast<UINT>(TCN_SELCHANGE)};
            ::SendMessageW(PageWindow(), WM_NOTIFY, kIdcServiceTabs,
                           reinterpret_cast<LPARAM>(&header));
        });
    }
    // Presses a page button and waits for the dialog with control `childId`.
    HWND OpenDialog(int button, int childId) {
        // The dialog is found as a dialog-class window of this process that holds childId, waited
        // for up to 10 s. The tests treat null as the dialog not appearing.
        testsupport::PressButton(PageWindow(), button);
        return testsupport::WaitForWindow({.processId = ::GetCurrentProcessId(),
                                           .className = testsupport::kDialogClass,
                                           .childId = childId},
                                          10s);
    }
    bool WaitClosed(HWND dialog) {
        // True once the handle no longer names a window.
        return WaitFor([&] { return !::IsWindow(dialog); });
    }
    // Sets the text directly with WM_SETTEXT instead of keystrokes. SendMessageW from the test
    // thread waits until the UI thread has handled it.
    static void Type(HWND dialog, int id, const std::wstring& text) {
        ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Whether characters [start, end) of rich-edit `id` are all bold.
    bool Bold(int id, long start, long end) {
        bool bold = false;
        OnUi([&] {
            const HWND edit = Control(id);
            ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(start), end);
            CHARFORMAT2W format{};
            format.cbSize = sizeof format;
            ::SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION,
                           reinterpret_cast<LPARAM>(&format));
            bold = (format.dwMask & CFM_BOLD) != 0 && (format.dwEffects & CFE_BOLD) != 0;
            ::SendMessageW(edit, EM_SETSEL, 0, 0);
        });
        return bold;
    }
    std::wstring Text(int id) { return testsupport::WindowText(Control(id)); }
    bool Visible(int id) { return ::IsWindowVisible(Control(id)) != FALSE; }

    void Screenshot(HWND window, const std::string& name) {
        // With no folder, no screenshots are taken. Otherwise a name like web-dialog gives
        // web-dialog-de.bmp under German.
        const std::wstring dir = testsupport::ScreenshotFolder(L"service-page-screenshots");
        if (dir.empty()) {
            return;
        }
        const std::string code = language_ == 1031 ? "de" : "en";
        const std::string file = name + "-" + code + ".bmp";
        // Widening byte by byte is enough for the ASCII file names used here.
        const std::wstring path = dir + L"\\" + std::wstring(file.begin(), file.end());
        EXPECT_TRUE(CaptureOnUi(window, path, 400ms)) << file;
    }

private:
    // Used only to pick the screenshot file suffix.
    LANGID language_;
};

// DoModal runs the dialog loop on the calling thread, so the script drives the wizard from a
// second thread. Abandon follows the script even when an ASSERT returned from it early, and join
// waits for that thread once DoModal returns.
void RunWithDriver(TestWizard& wizard, LANGID language,
                   const std::function<void(PageDriver&)>& script) {
    PageDriver driver(wizard, language);
    std::thread user([&] {
        script(driver);
        driver.Abandon();
    });
    (void)wizard.DoModal();
    user.join();
}

// Runs each test once per language in kLanguages.
class ServicePage : public ::testing::TestWithParam<LanguageCase> {
protected:
    LANGID Language() const { return GetParam().id; }
    std::wstring Str(unsigned id) const { return StringIn(id, Language()); }

    // A Strandel (standard edition) and a Halvern package, both selected.
    std::vector<std::wstring> products_{L"Tarsyn Strandel Server 2019 rel. 3",
                                        L"Tarsyn Halvern 2019 rel. 3"};
    // Empty; the service page gets it by reference through the factory.
    std::vector<std::wstring> commandLine_;
    // Keeps the page on its default entries because no configuration file is found.
    EmptyFolders folders_;
};

// Tabs, sections and the web dialogs; a changed port shows in bold; Cancel
// and a refused port change nothing.
TEST_P(ServicePage, TabsSectionsAndWebServerDialogs) {
    TestApp app(products_, {}, Language());
    ServicePageFactory pages(commandLine_, folders_);
    TestWizard wizard(app, pages, L"Service test");
    RunWithDriver(wizard, Language(), [&](PageDriver& d) {
        ASSERT_TRUE(d.ReachPage());
        // Two selected packages give three tabs: the first package yields a server entry and a
        // web-server entry, the second yields one entry.
        EXPECT_EQ(d.TabLabels(), (std::vector<std::wstring>{L"Strandel Server",
                                                            L"StrandelWeb Server", L"Halvern"}));
        EXPECT_FALSE(testsupport::IsControlEnabled(wizard.window, IDC_WIZARD_BACK));
        // The default port 4646 shows as the translated label, a colon, a space and the number.
        EXPECT_EQ(d.Text(kIdcWebSummary), Str(kStrServicePortNumber) + L": 4646");
        EXPECT_TRUE(d.Visible(kIdcSslSummary));
        EXPECT_TRUE(d.Visible(kIdcServiceSummary));
        d.Screenshot(wizard.window, "page");

        // Strandel: its plain web server cannot be switched off at all.
        HWND dialog = d.OpenDialog(kIdcWebButton, kIdcConnectionPort);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(testsupport::WindowText(dialog), Str(kStrServiceWebHeading));
        // The switch and the certificate field are hidden in the plain web dialog.
        EXPECT_FALSE(testsupport::IsControlVisible(dialog, kIdcConnectionEnabled));
        EXPECT_FALSE(testsupport::IsControlVisible(dialog, kIdcConnectionCertificate));
        EXPECT_EQ(testsupport::ControlText(dialog, kIdcConnectionPort), L"4646");
        d.Screenshot(dialog, "web-dialog");

        // A port out of range is refused with a message; the dialog stays.
        PageDriver::Type(dialog, kIdcConnectionPort, L"70000");
        testsupport::PressButton(dialog, IDOK);
        HWND message = nullptr;
        ASSERT_TRUE(d.WaitFor([&] {
            // The message box is taken as any dialog-class window of this process other than the
            // web dialog and the wizard.
            for (HWND w : testsupport::FindTopLevelWindows({.processId = ::GetCurrentProcessId(),
                          .className = testsupport::kDialogClass})) {
                if (w != dialog && w != wizard.window.load()) {
                    message = w;
                }
            }
            return message != nullptr;
        }));
        testsupport::PressButton(message, IDOK);
        ASSERT_TRUE(d.WaitClosed(message));
        EXPECT_TRUE(::IsWindow(dialog));
        // The refused value must not reach the entry.
        EXPECT_EQ(d.Entries()[0].webPort, 4646);

        PageDriver::Type(dialog, kIdcConnectionPort, L"6000");
        testsupport::PressButton(dialog, IDOK);
        ASSERT_TRUE(d.WaitClosed(dialog));
        EXPECT_EQ(d.Entries()[0].webPort, 6000);
        const std::wstring prefix = Str(kStrServicePortNumber) + L": ";
        EXPECT_EQ(d.Text(kIdcWebSummary), prefix + L"6000");
        // digits is where the number starts. With a 13-character prefix, the four digits of 6000
        // span [13, 17) and must be bold, while [0, 11) stops before the colon and space and must
        // stay plain.
        const auto digits = static_cast<long>(prefix.size());
        EXPECT_TRUE(d.Bold(kIdcWebSummary, digits, digits + 4));
        EXPECT_FALSE(d.Bold(kIdcWebSummary, 0, digits - 2));

        // Cancel leaves the entry as it was.
        dialog = d.OpenDialog(kIdcWebButton, kIdcConnectionPort);
        ASSERT_NE(dialog, nullptr);
        PageDriver::Type(dialog, kIdcConnectionPort, L"7000");
        testsupport::PressButton(dialog, IDCANCEL);
        ASSERT_TRUE(d.WaitClosed(dialog));
        // Cancel discards the typed 7000.
        EXPECT_EQ(d.Entries()[0].webPort, 6000);
        EXPECT_EQ(d.Text(kIdcWebSummary), prefix + L"6000");

        // StrandelWeb: its SSL dialog edits the Strandel certificate and key,
        // its own port and switch.
        d.SelectTab(1);
        // The second tab carries its own ports: 8082 plain and 8089 for SSL.
        EXPECT_EQ(d.Text(kIdcWebSummary), prefix + L"8082");
        dialog = d.OpenDialog(kIdcSslButton, kIdcConnectionCertificate);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(testsupport::WindowText(dialog), Str(kStrServiceSslHeading));
        EXPECT_TRUE(testsupport::IsControlVisible(dialog, kIdcConnectionBrowsePrivateKey));
        EXPECT_EQ(testsupport::ControlText(dialog, kIdcConnectionPort), L"8089");
        EXPECT_EQ(testsupport::ControlText(dialog, kIdcConnectionCertificate),
                  L"C:\\path_to\\certificate");
        d.Screenshot(dialog, "ssl-dialog");
        // What Browse puts there after the user chose a file.
        PageDriver::Type(dialog, kIdcConnectionCertificate, L"C:\\certs\\web.pem");
        PageDriver::Type(dialog, kIdcConnectionPrivateKey, L"C:\\certs\\web.key");
        // The switch starts off for the second entry, and this click turns it on.
        testsupport::ClickButton(dialog, kIdcConnectionEnabled);
        testsupport::PressButton(dialog, IDOK);
        ASSERT_TRUE(d.WaitClosed(dialog));
        auto entries = d.Entries();
        EXPECT_EQ(entries[0].certificatePath, L"C:\\certs\\web.pem");
        EXPECT_EQ(entries[0].privateKeyPath, L"C:\\certs\\web.key");
        // Only the first entry takes the new paths; the second keeps its default certificate path.
        EXPECT_EQ(entries[1].certificatePath, L"C:\\path_to\\certificate");
        EXPECT_TRUE(entries[1].sslEnabled);
        EXPECT_FALSE(entries[0].sslEnabled);
        const std::wstring ssl = d.Text(kIdcSslSummary);
        EXPECT_EQ(ssl, prefix + L"8089");
        // The whole SSL summary is expected bold after the change, not only the port.
        EXPECT_TRUE(d.Bold(kIdcSslSummary, 0, static_cast<long>(ssl.size())));

        // Halvern: no SSL section, and a greyed switch in the web dialog.
        d.SelectTab(2);
        EXPECT_FALSE(d.Visible(kIdcSslSummary));
        EXPECT_FALSE(d.Visible(kIdcSslButton));
        EXPECT_TRUE(d.Visible(kIdcServiceSummary));
        EXPECT_EQ(d.Text(kIdcWebSummary), prefix + L"8088");
        d.Screenshot(wizard.window, "page-halvern");
        dialog = d.OpenDialog(kIdcWebButton, kIdcConnectionPort);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(testsupport::IsControlVisible(dialog, kIdcConnectionEnabled));
        // The switch is visible but greyed: this entry's switch cannot be changed.
        EXPECT_FALSE(testsupport::IsControlEnabled(dialog, kIdcConnectionEnabled));
        testsupport::PressButton(dialog, IDCANCEL);
        ASSERT_TRUE(d.WaitClosed(dialog));
    });
}

// The service dialog; another user without a password makes Next prompt;
// Cancel at the prompt keeps the page; a typed password is not asked for
// again.
TEST_P(ServicePage, ServiceDialogAndPasswordPrompt) {
    TestApp app(products_, {}, Language());
    ServicePageFactory pages(commandLine_, folders_);
    TestWizard wizard(app, pages, L"Service test");
    RunWithDriver(wizard, Language(), [&](PageDriver& d) {
        ASSERT_TRUE(d.ReachPage());
        // Cancel leaves the entry as it was.
        HWND dialog = d.OpenDialog(kIdcServiceButton, kIdcServiceStartType);
        ASSERT_NE(dialog, nullptr);
        // Picking a different account and then cancelling must leave the first entry on
        // LocalSystem.
        testsupport::ClickButton(dialog, kIdcServiceNetworkService);
        testsupport::PressButton(dialog, IDCANCEL);
        ASSERT_TRUE(d.WaitClosed(dialog));
        EXPECT_EQ(d.Entries()[0].account, ServiceAccountKind::LocalSystem);

        dialog = d.OpenDialog(kIdcServiceButton, kIdcServiceStartType);
        ASSERT_NE(dialog, nullptr);
        // The start types are listed in this order: automatic, on demand, delayed automatic,
        // disabled.
        EXPECT_EQ(
            testsupport::ComboItems(dialog, kIdcServiceStartType),
            (std::vector<std::wstring>{Str(kStrStartTypeAuto), Str(kStrStartTypeDemand),
                                       Str(kStrStartTypeAutoDelayed), Str(kStrStartTypeDisabled)}));
        EXPECT_EQ(testsupport::ControlText(dialog, kIdcServiceName), L"TarsynStrandel");
        // The user-name field stays disabled until the other-user choice is made.
        EXPECT_FALSE(testsupport::IsControlEnabled(dialog, kIdcServiceUserName));
        testsupport::ClickButton(dialog, kIdcServiceOtherUser);
        EXPECT_TRUE(testsupport::IsControlEnabled(dialog, kIdcServiceUserName));
        EXPECT_TRUE(testsupport::IsControlEnabled(dialog, kIdcServicePassword));
        ASSERT_TRUE(
            testsupport::SelectComboItem(dialog, kIdcServiceStartType, Str(kStrStartTypeDemand)));
        // No password is typed here, which is what makes Next ask for one.
        PageDriver::Type(dialog, kIdcServiceUserName, L".\\svc");
        d.Screenshot(dialog, "service-dialog");
        testsupport::PressButton(dialog, IDOK);
        ASSERT_TRUE(d.WaitClosed(dialog));
        const auto entries = d.Entries();
        EXPECT_EQ(entries[0].account, ServiceAccountKind::OtherUser);
        EXPECT_EQ(entries[0].userName, L".\\svc");
        EXPECT_EQ(entries[0].startType, ServiceStartType::Demand);
        const std::wstring summary = d.Text(kIdcServiceSummary);
        const std::wstring account = L"\".\\svc\"";
        ASSERT_TRUE(summary.ends_with(account));
        // The quoted account ".\svc" is 7 characters long, so only the last 7 characters of the
        // summary are checked for bold.
        const auto accountAt = static_cast<long>(summary.size() - account.size());
        EXPECT_TRUE(d.Bold(kIdcServiceSummary, accountAt, static_cast<long>(summary.size())));

        const auto waitForPrompt = [&] {
            // The password prompt is told apart from other dialogs by its value field.
            return testsupport::WaitForWindow({.processId = ::GetCurrentProcessId(),
                                               .className = testsupport::kDialogClass,
                                               .childId = kIdcPasswordValue},
                                              10s);
        };
        // Next prompts; Cancel keeps the page and sends nothing.
        testsupport::PressButton(wizard.window, IDOK);
        HWND prompt = waitForPrompt();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(testsupport::WindowText(prompt), Str(kStrPasswordDialogTitle));
        EXPECT_EQ(testsupport::ControlText(prompt, kIdcPasswordUserName), L".\\svc");
        EXPECT_FALSE(testsupport::IsControlEnabled(prompt, kIdcPasswordDisplayName));
        d.Screenshot(prompt, "password-dialog");
        testsupport::PressButton(prompt, IDCANCEL);
        ASSERT_TRUE(d.WaitClosed(prompt));
        ASSERT_TRUE(d.WaitFor([&] { return d.PageShown(); }));
        // Starting from "?" makes the empty check fail if the read on the UI thread did not
        // happen.
        std::wstring properties = L"?";
        d.OnUi([&] { properties = wizard.ServiceProperties; });
        EXPECT_EQ(properties, L"");

        // Next again prompts again; the typed password is sent protected.
        testsupport::PressButton(wizard.window, IDOK);
        prompt = waitForPrompt();
        ASSERT_NE(prompt, nullptr);
        PageDriver::Type(prompt, kIdcPasswordValue, L"Typed1");
        testsupport::PressButton(prompt, IDOK);
        ASSERT_TRUE(d.WaitClosed(prompt));
        // A typed password lets Next leave the page.
        ASSERT_TRUE(d.WaitFor([&] { return !d.PageShown(); }));
        d.OnUi([&] { properties = wizard.ServiceProperties; });
        // The typed text must not appear anywhere in plain form in the properties, yet a password
        // value still follows the user name.
        EXPECT_EQ(properties.find(L"Typed1"), std::wstring::npos);
        EXPECT_NE(properties.find(L"SN_Service_StartType=\"demand\" "), std::wstring::npos);
        EXPECT_NE(properties.find(L"SN_Service_Username=\".\\svc\" SN_Service_Password=\""),
                  std::wstring::npos)
            << std::string(properties.begin(), properties.end());

        // Back on the page and Next again: no prompt, the page moves on.
        testsupport::PressButton(wizard.window, IDC_WIZARD_BACK);
        ASSERT_TRUE(d.WaitFor([&] { return d.PageShown(); }));
        testsupport::PressButton(wizard.window, IDOK);
        EXPECT_TRUE(d.WaitFor([&] { return !d.PageShown(); }));
        // After the page is left, no prompt window may exist.
        EXPECT_EQ(testsupport::FindTopLevelWindow({.processId = ::GetCurrentProcessId(),
                                                   .className = testsupport::kDialogClass,
                                                   .childId = kIdcPasswordValue}),
                  nullptr);
    });
}

// Test names end in the language code, e.g. TabsSectionsAndWebServerDialogs/de.
INSTANTIATE_TEST_SUITE_P(Languages, ServicePage, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

// Browse opens the open-file dialog; the file chosen there becomes the
// certificate path of the SSL dialog.
TEST(ServicePageBrowse, ChosenFileBecomesTheCertificatePath) {
    // Reads the test executable's path into a MAX_PATH buffer; a result of zero means the call
    // failed.
    wchar_t module[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
    const std::wstring chosen = module; // a file that exists
    std::vector<std::wstring> commandLine;
    EmptyFolders folders;
    TestApp app({L"Tarsyn Strandel Server 2019 rel. 3"}, {}, 1033);
    ServicePageFactory pages(commandLine, folders);
    TestWizard wizard(app, pages, L"Service test");
    RunWithDriver(wizard, 1033, [&](PageDriver& d) {
        ASSERT_TRUE(d.ReachPage());
        const HWND dialog = d.OpenDialog(kIdcSslButton, kIdcConnectionCertificate);
        ASSERT_NE(dialog, nullptr);
        testsupport::PressButton(dialog, kIdcConnectionBrowseCertificate);
        HWND files = nullptr;
        ASSERT_TRUE(d.WaitFor([&] {
            // The open-file dialog is recognised as the dialog-class window owned by the SSL
            // dialog.
            for (HWND w : testsupport::FindTopLevelWindows({.processId = ::GetCurrentProcessId(),
                          .className = testsupport::kDialogClass})) {
                if (::GetWindow(w, GW_OWNER) == dialog) {
                    files = w;
                }
            }
            return files != nullptr;
        })) << "no open-file dialog";
        // The file-name field of the open-file dialog (combo box 0x47c, or
        // the edit 0x480 of the older layout).
        HWND name = ::GetDlgItem(files, 0x47c);
        if (name == nullptr) {
            name = ::GetDlgItem(files, 0x480);
        }
        ASSERT_NE(name, nullptr);
        ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));
        testsupport::PressButton(files, IDOK);
        ASSERT_TRUE(d.WaitClosed(files));
        // The SSL dialog fills the field on the UI thread after the file dialog closes, so the
        // check waits for it.
        EXPECT_TRUE(d.WaitFor(
            [&] { return testsupport::ControlText(dialog, kIdcConnectionCertificate) == chosen; }));
        testsupport::PressButton(dialog, IDOK);
        ASSERT_TRUE(d.WaitClosed(dialog));
        EXPECT_EQ(d.Entries()[0].certificatePath, chosen);
    });
}

// A service the product registered earlier: the page shows its start type
// and account as they are, not in bold, and Next sends nothing for them.
TEST(ServicePageExistingService, ShowsTheRegisteredStartTypeAndAccount) {
    // Registers the service under the name the page uses for the first entry, with demand start
    // and the LocalService account.
    const support::UniqueServiceHandle manager(
        ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ASSERT_TRUE(manager) << ::GetLastError();
    // Opened with DELETE access only. Removing the service both before and after the test keeps a
    // leftover registration from another run out of it.
    const auto removeService = [&] {
        const support::UniqueServiceHandle old(
            ::OpenServiceW(manager.get(), L"TarsynStrandel", DELETE));
        if (old) {
            ::DeleteService(old.get());
        }
    };
    removeService();
    {
        // The block closes the handle at once; the registration itself stays until removeService
        // runs.
        const support::UniqueServiceHandle service(
            ::CreateServiceW(manager.get(), L"TarsynStrandel", L"TarsynStrandel",
                             SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                             SERVICE_ERROR_IGNORE, L"C:\\windows\\system32\\notepad.exe", nullptr,
                             nullptr, nullptr, L"NT AUTHORITY\\LocalService", nullptr));
        ASSERT_TRUE(service) << "CreateServiceW failed: " << ::GetLastError();
    }
    std::vector<std::wstring> commandLine;
    EmptyFolders folders;
    TestApp app({L"Tarsyn Strandel Server 2019 rel. 3"}, {}, 1033);
    ServicePageFactory pages(commandLine, folders);
    TestWizard wizard(app, pages, L"Service test");
    RunWithDriver(wizard, 1033, [&](PageDriver& d) {
        ASSERT_TRUE(d.ReachPage());
        const std::wstring summary = d.Text(kIdcServiceSummary);
        // The summary reads the start-type label and the demand start type, then the logon-account
        // label and the LocalService name, joined as shown.
        EXPECT_EQ(summary, StringIn(kStrServiceStartType, 1033) + L": " +
                               StringIn(kStrStartTypeDemand, 1033) + L", " +
                               StringIn(kStrServiceLogonAccount, 1033) + L": " +
                               StringIn(kStrServiceLocalService, 1033));
        // The last five characters, part of the account name, must not be bold, since nothing was
        // changed.
        EXPECT_FALSE(d.Bold(kIdcServiceSummary, static_cast<long>(summary.size()) - 5,
                            static_cast<long>(summary.size())));
        testsupport::PressButton(wizard.window, IDOK);
        ASSERT_TRUE(d.WaitFor([&] { return !d.PageShown(); }));
        std::wstring properties = L"?";
        d.OnUi([&] { properties = wizard.ServiceProperties; });
        // An existing service left as it is adds nothing to the properties.
        EXPECT_EQ(properties, L"");
    });
    removeService();
}

// No selected package has service settings: the page never shows, the
// wizard moves past it and nothing is composed.
TEST(ServicePageSkip, UnselectedServerProductSkipsThePage) {
    std::vector<std::wstring> commandLine;
    EmptyFolders folders;
    TestApp app({L"Tarsyn Recorder A 1.0", L"Tarsyn Recorder B 1.0", L"Tarsyn Halvern 2019"}, {},
                1033);
    // Index 2 is the third product listed; deselecting it leaves only the two other packages
    // selected.
    app.Package(2).SetSelected(false);
    ServicePageFactory pages(commandLine, folders);
    TestWizard wizard(app, pages, L"Service test");
    RunWithDriver(wizard, 1033, [&](PageDriver& d) {
        ASSERT_TRUE(d.WaitFor([&] { return wizard.window.load() != nullptr; }));
        bool sawPage = false;
        // Unlike ReachPage, this presses Next blindly four times and samples PageShown after each
        // half-second pause. sawPage stays true once set.
        for (int step = 0; step < 4; ++step) {
            std::this_thread::sleep_for(500ms);
            sawPage = sawPage || d.PageShown();
            testsupport::PressButton(wizard.window, IDOK);
        }
        EXPECT_FALSE(sawPage);
        std::wstring properties = L"?";
        d.OnUi([&] { properties = wizard.ServiceProperties; });
        EXPECT_EQ(properties, L"");
    });
}

} // namespace
} // namespace servers
