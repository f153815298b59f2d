// The cluster configuration and data backup pages in the real wizard
// window under Wine, with the server's files placed where an installation
// keeps them (below the common data folder of the prefix): the role read
// from the files and overridden by the command line, the radio buttons
// showing and hiding the port field, the properties left for Windows
// Installer, the backup measured on the worker thread (a sparse database
// beyond 4 GB, a tree of a few hundred folders), Cancel during the
// measurement, and the confirmation on Next. Screenshots in English and
// German land in server-pages-screenshots/ of the build tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "resources/string_ids.h"
#include "servers/backup_page.h"
#include "servers/cluster_page.h"
#include "support/resource_text.h"
#include "tests/common/window_capture.h"
#include "tests/common/window_driver.h"
#include "tests/common/wizard_test_app.h"
#include "wizard/page_factory.h"
#include "wizard/wizard_ids.h"

namespace servers {
namespace {

using namespace std::chrono_literals;
using namespace string_ids;
using wizard::CWizardDialog;
using wizard::LauncherPageFactory;
using wizard::PageKind;
using wizard::PageSettings;
using wizard::WizardPageBase;
using wizard::test::kRunOnUiThread;
using wizard::test::TestApp;
using wizard::test::TestWizard;

constexpr LANGID kEnglish = 1033;
constexpr LANGID kGerman = 1031;
// Major version 2019: the files live in "StrandelServer2019".
constexpr const wchar_t* kStrandel = L"Tarsyn Strandel Server 2019 Advanced Edition";
constexpr const wchar_t* kPellucor = L"Tarsyn Pellucor Server 7.2";

// ------------------------------------------------------------ files

std::wstring MakerFolder() {
    // The buffer starts zeroed, so a failed lookup, whose result is ignored, leaves an empty
    // prefix rather than leftover stack bytes.
    wchar_t path[MAX_PATH] = {};
    (void)::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    // Both server layouts hang below this folder, and ServerWizard passes the same path to both
    // pages as their root, so tests and pages agree on where the files are.
    return std::wstring(path) + L"\\Tarsyn";
}

// Creates or truncates the file, opened with no sharing, and writes the text as raw bytes; the
// written count is not checked.
void WriteText(const std::wstring& path, const std::string& text) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT in a void helper returns only from this helper; the calling test goes on, and a later
    // check shows the missing file.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

// A file of `size` bytes that takes no room on the disk.
void WriteSparse(const std::wstring& path, std::uint64_t size) {
    // CREATE_ALWAYS truncates a file left by an earlier run, so the sparse extension below always
    // starts from zero length.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // Wine's file systems leave an extended file sparse without being asked.
    (void)::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    // The size goes through a 64-bit LARGE_INTEGER because the databases used here pass 4 GB, for
    // example 5 * 1024 MB = 5368709120 bytes.
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer to `size` and then calling SetEndOfFile sets the logical length without
    // writing data. EXPECT rather than ASSERT keeps the handle from leaking when either call
    // fails.
    EXPECT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(::SetEndOfFile(file));
    ::CloseHandle(file);
}

// Removes a folder and everything below it, depth first, ignoring every failure; a folder that
// does not exist makes FindFirstFileW fail, and the final RemoveDirectoryW then fails quietly too.
void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Every directory listing holds these two entries, and descending into them would
            // recurse forever.
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = folder + L"\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                // Children go first because RemoveDirectoryW only removes an empty folder.
                DeleteTree(path);
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// The server folders of one test, removed before and after it.
class ServerFiles {
public:
    // Cleaning on construction removes anything a crashed earlier run left behind, so each case
    // starts from missing folders; the destructor leaves the prefix as it found it.
    ServerFiles() { Clean(); }
    ~ServerFiles() { Clean(); }
    // A copy would delete the same folders in its destructor while the original is still in use,
    // so copying is disabled.
    ServerFiles(const ServerFiles&) = delete;
    ServerFiles& operator=(const ServerFiles&) = delete;

    // The data folder of the cluster-page server; its files are read by
    // ClusterConfigurationWizardPage.
    static std::wstring StrandelData() { return MakerFolder() + L"\\StrandelServer2019\\data"; }
    // The data folder of the backup-page server, which BackupWizardPage measures.
    static std::wstring PellucorData() { return MakerFolder() + L"\\PellucorServer"; }

    // `ini` null writes no INI file. `workerMarker` writes an empty master.cfg, whose presence
    // alone matters; with it the "worker-to-standalone" case expects the Worker radio.
    void Strandel(const char* ini, bool workerMarker) {
        ::SHCreateDirectoryExW(nullptr, StrandelData().c_str(), nullptr);
        if (ini != nullptr) {
            WriteText(StrandelData() + L"\\strandel.ini", ini);
        }
        if (workerMarker) {
            WriteText(StrandelData() + L"\\master.cfg", "");
        }
    }
    // The data folder with its configuration file, a sparse database of
    // `databaseBytes`, a log database of 3 MB and `folders` solution
    // folders (ten per level-one folder), each holding a 1 KB file.
    void Pellucor(const std::string& configuration, std::uint64_t databaseBytes, int folders) {
        ::SHCreateDirectoryExW(nullptr, PellucorData().c_str(), nullptr);
        // The configuration file's bytes count toward the backup size, e.g.
        // "[server]\r\nport=8085\r\n" adds 21 bytes.
        WriteText(PellucorData() + L"\\pellucorserver.cfg", configuration);
        WriteSparse(PellucorData() + L"\\pellucor.db", databaseBytes);
        // Sparse like the main database, so 3 MB is counted by the measurement without taking disk
        // space.
        WriteSparse(PellucorData() + L"\\pellucorlog.db", 3 * 1024 * 1024);
        const std::wstring solutions = PellucorData() + L"\\SolutionFiles";
        ::CreateDirectoryW(solutions.c_str(), nullptr);
        // Folder i goes into group(i/10); when i % 10 is 0 the file sits in the group folder
        // itself, otherwise in a solution subfolder. For 301: 31 group folders (0 to 30) and 270
        // solution folders, 301 in all, each with one 1 KB file, 301 * 1024 bytes.
        for (int i = 0; i < folders; ++i) {
            std::wstring folder = solutions + L"\\group" + std::to_wstring(i / 10);
            ::CreateDirectoryW(folder.c_str(), nullptr);
            if (i % 10 != 0) {
                folder += L"\\solution" + std::to_wstring(i);
                ::CreateDirectoryW(folder.c_str(), nullptr);
            }
            WriteText(folder + L"\\form" + std::to_wstring(i) + L".xml", std::string(1024, 'x'));
        }
    }

private:
    // Removes the first server's whole folder but only the second server's data folder; the common
    // maker folder itself stays.
    static void Clean() {
        DeleteTree(MakerFolder() + L"\\StrandelServer2019");
        DeleteTree(PellucorData());
    }
};

// ------------------------------------------------------------ driving

std::wstring StringIn(unsigned id, LANGID language) {
    // Reads the string from this executable's resources in the given language, so expectations
    // follow the resource tables instead of repeating their text.
    return support::LoadResourceString(::GetModuleHandleW(nullptr), id, language);
}

// Returns the first slot whose page has the dynamic type Page, or nullptr while no such page is
// built; dynamic_cast skips the other page kinds.
template <typename Page>
Page* FindPage(const CWizardDialog& wizard) {
    for (int i = 0; i < wizard::kMaxPageSlots; ++i) {
        if (auto* page = dynamic_cast<Page*>(wizard.PageAt(i))) {
            return page;
        }
    }
    return nullptr;
}

// The wizard with the real server pages over the prefix's files; `walked`
// runs on the backup worker after each folder.
struct ServerWizard {
    // The factory lambda copies `walked`, so the callback outlives the constructor argument. Only
    // the cluster and backup kinds get real pages here; every other kind gets nullptr.
    ServerWizard(TestApp& app, FolderWalked walked = {})
        : pages(PageSettings{},
                [walked](PageKind kind, CWizardDialog& wizard) -> std::unique_ptr<WizardPageBase> {
                    if (kind == PageKind::ClusterConfiguration) {
                        return std::make_unique<ClusterConfigurationWizardPage>(wizard,
                                                                                MakerFolder());
                    }
                    if (kind == PageKind::Backup) {
                        return std::make_unique<BackupWizardPage>(wizard, MakerFolder(), walked);
                    }
                    return nullptr;
                }),
          wizard(app, pages, L"Server pages") {}

    // Declared before `wizard` on purpose: members are built in declaration order, and the
    // wizard's constructor takes `pages`, which must already exist.
    LauncherPageFactory pages;
    TestWizard wizard;
};

// Runs on the test's second thread while the wizard runs modally.
class Driver : public wizard::test::WizardDriver {
public:
    using WizardDriver::WizardDriver;

    // The page named `name` is current and shows in the visible wizard.
    bool WaitForPage(const std::wstring& name, std::chrono::milliseconds limit = 20s) {
        // Waits until the named page is current and shown, or until `limit` passes; false on
        // timeout.
        return WaitForPageShown(name, limit);
    }
    void Press(int id) { testsupport::PressButton(wizard_.window, id); }
    bool Enabled(int id) { return testsupport::IsControlEnabled(wizard_.window, id); }
    // Clicks a control of `page` on the wizard's thread, as a user would.
    void Click(const WizardPageBase& page, int id) {
        // BM_CLICK is sent on the wizard's thread, so the control's notifications run there as
        // they would for a real click.
        OnUi([&] { ::SendDlgItemMessageW(page.Window(), id, BM_CLICK, 0, 0); });
    }
    bool Checked(const WizardPageBase& page, int id) {
        // SendDlgItemMessageW from the driver thread blocks until the wizard's thread answers, so
        // the state read is current.
        return ::SendDlgItemMessageW(page.Window(), id, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static bool Visible(const WizardPageBase& page, int id) {
        // IsWindowVisible is also false when the page itself is hidden, not only when the control
        // is.
        return ::IsWindowVisible(::GetDlgItem(page.Window(), id)) != FALSE;
    }
    void Screenshot(const std::string& name, HWND window = nullptr) {
        const std::wstring dir = testsupport::ScreenshotFolder(L"server-pages-screenshots");
        // An empty folder means screenshots are turned off for this run, so nothing is saved and
        // nothing is checked.
        if (dir.empty()) {
            return;
        }
        // Widens each char on its own, which holds only for the ASCII names used here.
        const std::wstring path = dir + L"\\" + std::wstring(name.begin(), name.end()) + L".bmp";
        // With no window given, the wizard window is captured; `window` is atomic because the
        // wizard's thread sets it.
        EXPECT_TRUE(testsupport::SaveScreenshot(window ? window : wizard_.window.load(), path))
            << name;
    }
};

// Runs the wizard modally while `script` drives it from a second thread through `driver`; the
// script gets at most 15 seconds, and the wizard's end code is returned.
INT_PTR RunWithDriver(TestWizard& wizard, const std::function<void(Driver&)>& script) {
    Driver driver(wizard);
    return wizard::test::RunScript(wizard, driver, script, 15s);
}

// The message box the wizard's thread shows over the wizard.
HWND WaitForMessageBox() {
    // A dialog-class window of this process that lacks the wizard's page-area child: that excludes
    // the wizard itself and leaves the message box. Returns nullptr after 10 seconds without one.
    testsupport::WindowFilter filter;
    filter.processId = ::GetCurrentProcessId();
    filter.className = testsupport::kDialogClass;
    filter.withoutChildId = IDC_WIZARD_PAGE_AREA;
    return testsupport::WaitForWindow(filter, 10s);
}

struct Language {
    LANGID id;
    const char* code;
};
// `code` names the parameterised tests (".../en", ".../de") and tags each screenshot.
const Language kLanguages[] = {{kEnglish, "en"}, {kGerman, "de"}};

// ------------------------------------------------------------ cluster page

TEST(ClusterPage, ShowsTheInstalledRoleAndSendsWhatChanged) {
    // One cluster-page scenario: the files on disk, the command line, what the page shows on
    // arrival, an optional user action, and the properties expected after Next.
    struct Case {
        const char* name;
        const char* ini; // null: no INI file
        bool workerMarker;
        std::vector<std::wstring> arguments;
        int selected;        // radio shown when the page comes
        const wchar_t* port; // in the port field; null: the field is hidden
        std::function<void(Driver&, WizardPageBase&)> user;
        const wchar_t* properties;
    };
    // Read together: a port of 0 counts as no master, a worker marker beats the INI's master
    // section, and the command-line role is matched ignoring case. Properties list the role plus
    // only the values that changed; a new port brings the host along.
    const Case cases[] = {
        {"fresh",
         nullptr,
         false,
         {},
         kClusterStandAloneRadio,
         nullptr,
         {},
         L"SN_Cluster_Role=\"Standalone\" "},
        {"master",
         "[Master]\r\nport=4700\r\nhost=10.0.0.5\r\n",
         false,
         {},
         kClusterMasterRadio,
         L"4700",
         {},
         L"SN_Cluster_Role=\"Master\" "},
        {"master-new-port",
         "[Master]\r\nport=4700\r\nhost=10.0.0.5\r\n",
         false,
         {},
         kClusterMasterRadio,
         L"4700",
         [](Driver& driver, WizardPageBase& page) {
             // The edit is changed on the wizard's thread so the page's own handlers see it as
             // typed input.
             driver.OnUi([&] { ::SetDlgItemTextW(page.Window(), kClusterPortEdit, L"4800"); });
         },
         L"SN_Master_Port=\"4800\" SN_Master_Host=\"10.0.0.5\" SN_Cluster_Role=\"Master\" "},
        {"port-zero",
         "[Master]\nport=0\n",
         false,
         {},
         kClusterStandAloneRadio,
         nullptr,
         {},
         L"SN_Cluster_Role=\"Standalone\" "},
        {"worker-to-standalone",
         "[Master]\nport=4700\n",
         true,
         {},
         kClusterWorkerRadio,
         nullptr,
         [](Driver& driver, WizardPageBase& page) { driver.Click(page, kClusterStandAloneRadio); },
         L"SN_Cluster_Role=\"Standalone\" "},
        {"command-line-worker",
         "[Master]\nport=4700\nhost=10.0.0.5\n",
         false,
         {L"sn_CLUSTER_role=\"wORKER\""},
         kClusterWorkerRadio,
         nullptr,
         {},
         L"SN_Master_Port=\"0\" SN_Master_Host=\"10.0.0.5\" SN_Worker_Configure=1 "
         L"SN_Cluster_Role=\"Worker\" "},
    };
    // Each case builds its own files, app and wizard, so no state crosses between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scoped to one iteration: its destructor deletes the files before the next case creates
        // its own.
        ServerFiles files;
        // With neither INI nor marker nothing is created, so the "fresh" case also lacks the data
        // folder.
        if (c.ini != nullptr || c.workerMarker) {
            files.Strandel(c.ini, c.workerMarker);
        }
        // The product list, the command-line arguments and the UI language of the run.
        TestApp app({kStrandel}, c.arguments, kEnglish);
        ServerWizard setup(app);
        const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
            ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
            driver.Press(IDOK);
            ASSERT_TRUE(driver.WaitForPage(L"ClusterConfiguration"));
            auto* page = FindPage<ClusterConfigurationWizardPage>(setup.wizard);
            ASSERT_NE(page, nullptr);
            // Exactly one radio is checked, the one the case expects.
            for (const int radio :
                 {kClusterStandAloneRadio, kClusterMasterRadio, kClusterWorkerRadio}) {
                EXPECT_EQ(driver.Checked(*page, radio), radio == c.selected) << radio;
            }
            EXPECT_EQ(Driver::Visible(*page, kClusterPortEdit), c.port != nullptr);
            if (c.port != nullptr) {
                EXPECT_EQ(testsupport::ControlText(page->Window(), kClusterPortEdit), c.port);
            }
            if (c.user) {
                c.user(driver, *page);
            }
            // Next leaves the page, and leaving writes ClusterProperties, which is read once the
            // run has ended.
            driver.Press(IDOK);
        });
        EXPECT_EQ(result, IDOK);
        // Each property is NAME="value" or NAME=value followed by one space, so the string keeps a
        // trailing blank.
        EXPECT_EQ(setup.wizard.ClusterProperties, c.properties);
    }
}

class ClusterPageLanguages : public ::testing::TestWithParam<Language> {};

// The radio buttons show the port field for a master only; the texts and
// the explanation follow the role. The command line's role comes back on
// every visit, over the user's own choice.
TEST_P(ClusterPageLanguages, RadioButtonsShowAndHideThePortField) {
    // With no server files, the page opens on Standalone with the default port.
    const Language& language = GetParam();
    ServerFiles files;
    TestApp app({kStrandel}, {}, language.id);
    ServerWizard setup(app);
    const std::string code = language.code;
    const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"ClusterConfiguration"));
        auto* page = FindPage<ClusterConfigurationWizardPage>(setup.wizard);
        ASSERT_NE(page, nullptr);
        RECT client{};
        ::GetClientRect(page->Window(), &client);
        // The right edge of the controls that stretch to the page width, 10 pixels inside the
        // client area.
        const int r = client.right - 10;
        // Geometry and focus are read on the wizard's thread, where the page's windows live.
        driver.OnUi([&] {
            const auto rectOf = [&](HWND control) {
                RECT rect{};
                ::GetWindowRect(control, &rect);
                ::MapWindowPoints(nullptr, page->Window(), reinterpret_cast<POINT*>(&rect), 2);
                return std::vector<long>{rect.left, rect.top, rect.right, rect.bottom};
            };
            const HWND window = page->Window();
            EXPECT_EQ(rectOf(page->TitleControl()), (std::vector<long>{10, 10, r, 26}));
            EXPECT_EQ(rectOf(::GetDlgItem(window, kClusterMasterRadio)),
                      (std::vector<long>{10, 86, 150, 102}));
            EXPECT_EQ(rectOf(page->PortLabel()), (std::vector<long>{160, 86, 280, 102}));
            EXPECT_EQ(rectOf(::GetDlgItem(window, kClusterPortEdit)),
                      (std::vector<long>{290, 85, r, 104}));
            EXPECT_EQ(rectOf(::GetDlgItem(window, kClusterWorkerRadio)),
                      (std::vector<long>{10, 106, r, 122}));
            EXPECT_EQ(rectOf(page->ExplanationControl()), (std::vector<long>{10, 130, r, 178}));
            // ES_NUMBER makes the port edit accept only digits.
            EXPECT_NE(
                ::GetWindowLongW(::GetDlgItem(window, kClusterPortEdit), GWL_STYLE) & ES_NUMBER, 0);
            // Focus stays on Next, so Enter moves on instead of acting on a radio.
            EXPECT_EQ(::GetFocus(), setup.wizard.Control(IDOK));
        });
        EXPECT_EQ(testsupport::WindowText(page->TitleControl()),
                  StringIn(kStrClusterTitle, language.id));
        EXPECT_EQ(testsupport::ControlText(page->Window(), kClusterStandAloneRadio),
                  StringIn(kStrClusterStandAlone, language.id));
        EXPECT_EQ(testsupport::WindowText(page->ExplanationControl()),
                  StringIn(kStrClusterStandAloneExplanation, language.id));
        // No master is selected, so the port label is hidden along with its edit.
        EXPECT_FALSE(::IsWindowVisible(page->PortLabel()));
        driver.Screenshot("cluster-standalone-" + code);

        driver.Click(*page, kClusterMasterRadio);
        EXPECT_TRUE(::IsWindowVisible(page->PortLabel()));
        EXPECT_TRUE(Driver::Visible(*page, kClusterPortEdit));
        // Selecting master with no INI on disk fills in 4645 as the port.
        EXPECT_EQ(testsupport::ControlText(page->Window(), kClusterPortEdit), L"4645");
        EXPECT_EQ(testsupport::WindowText(page->PortLabel()),
                  StringIn(kStrClusterPortLabel, language.id));
        EXPECT_EQ(testsupport::WindowText(page->ExplanationControl()),
                  StringIn(kStrClusterMasterExplanation, language.id));
        driver.Screenshot("cluster-master-" + code);

        driver.Click(*page, kClusterWorkerRadio);
        EXPECT_FALSE(::IsWindowVisible(page->PortLabel()));
        EXPECT_FALSE(Driver::Visible(*page, kClusterPortEdit));
        EXPECT_EQ(testsupport::WindowText(page->ExplanationControl()),
                  StringIn(kStrClusterWorkerExplanation, language.id));
        driver.Screenshot("cluster-worker-" + code);

        // The last choice, Worker, is what Next sends.
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(setup.wizard.ClusterProperties, L"SN_Worker_Configure=1 SN_Cluster_Role=\"Worker\" ");
}

// Suffixes each test name with the language code, so results and screenshots tell the languages
// apart.
INSTANTIATE_TEST_SUITE_P(Languages, ClusterPageLanguages, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(ClusterPage, CommandLineRoleWinsOnEveryVisit) {
    ServerFiles files;
    // The role is given without quotes here, unlike the quoted, mixed-case form in the table
    // above.
    TestApp app({kStrandel}, {L"SN_Cluster_Role=Worker"}, kEnglish);
    ServerWizard setup(app);
    // Counts exact log lines, line ending included, so each arrival of the cluster page adds one.
    const auto activations = [&] {
        int count = 0;
        for (const std::wstring& line : app.Log()) {
            count += line == L"KOV (c): Activating dialog ClusterConfiguration\r\n" ? 1 : 0;
        }
        return count;
    };
    const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"ClusterConfiguration"));
        auto* page = FindPage<ClusterConfigurationWizardPage>(setup.wizard);
        EXPECT_TRUE(driver.Checked(*page, kClusterWorkerRadio));
        driver.Click(*page, kClusterMasterRadio);
        EXPECT_TRUE(Driver::Visible(*page, kClusterPortEdit));
        // Back reaches a slot that passes on at once, so the page comes again.
        driver.Press(IDC_WIZARD_BACK);
        // The page is still showing when Back is pressed, so WaitForPage alone could return before
        // the page has left; waiting for the second activation proves it came back.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return activations() == 2; }, 10s));
        ASSERT_TRUE(driver.WaitForPage(L"ClusterConfiguration"));
        // The master choice made before Back is dropped: the command line's Worker is applied
        // again on arrival.
        EXPECT_TRUE(driver.Checked(*page, kClusterWorkerRadio)) << "the command line again";
        EXPECT_FALSE(driver.Checked(*page, kClusterMasterRadio));
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // The final role is Worker although the user had picked master on the first visit.
    EXPECT_EQ(setup.wizard.ClusterProperties, L"SN_Worker_Configure=1 SN_Cluster_Role=\"Worker\" ");
}

// ------------------------------------------------------------ backup page

constexpr std::uint64_t kMegabyte = 1024 * 1024;

// Total free bytes on the disk holding the data folder (the third out-parameter), truncated to
// whole megabytes; a failed call leaves 0. The trailing backslash makes the path name a directory.
std::uint64_t FreeMegabytes() {
    ULARGE_INTEGER free{};
    ::GetDiskFreeSpaceExW((ServerFiles::PellucorData() + L"\\").c_str(), nullptr, nullptr, &free);
    return free.QuadPart / kMegabyte;
}

// The shown free space ("<n> MB" or "<n> GB") lies within what the test saw
// before and after (other programs write to the same disk meanwhile), with
// one more gigabyte either way.
bool ShowsFreeSpaceBetween(const std::wstring& shown, std::uint64_t before, std::uint64_t after) {
    // Text without a blank has no unit and fails the check.
    const std::size_t blank = shown.find(L' ');
    if (blank == std::wstring::npos) {
        return false;
    }
    // The leading number is parsed before the unit is known.
    const std::uint64_t number = std::stoull(shown.substr(0, blank));
    const std::wstring unit = shown.substr(blank + 1);
    // A GB figure is turned into megabytes, e.g. "19 GB" gives 19456.
    const std::uint64_t megabytes = unit == L"GB" ? number * 1024 : number;
    const std::uint64_t low = std::min(before, after);
    const std::uint64_t high = std::max(before, after);
    // Worked example: before 20000, after 19990, shown "19 GB" = 19456: 19456 + 2048 >= 19990 and
    // 19456 <= 21024, so it passes. The 2048 below covers a GB figure rounded down; any unit other
    // than GB or MB fails.
    return (unit == L"GB" || unit == L"MB") && megabytes + 2048 >= low && megabytes <= high + 1024;
}

class BackupPageLanguages : public ::testing::TestWithParam<Language> {};

// A 5 GB sparse database and 301 solution folders: the size line shows
// the database in full, the bar reaches its range, and the boxes come
// after the measurement.
TEST_P(BackupPageLanguages, MeasuresTheDataAndOffersTheChoices) {
    const Language& language = GetParam();
    ServerFiles files;
    // Size expected later: 5368709120 (database) + 3145728 (log) + 301 * 1024 (solution files) +
    // 21 (configuration) bytes.
    files.Pellucor("[server]\r\nport=8085\r\n", 5 * 1024 * kMegabyte, 301);
    // Taken before the wizard starts, so the shown free space can be bracketed between this and a
    // reading after the measurement.
    const std::uint64_t freeBefore = FreeMegabytes();
    // `hold` keeps the worker inside the first callback until the test has looked at the page
    // mid-measurement; the page's cancel flag also ends the wait.
    std::atomic<bool> hold{true};
    std::atomic<int> walked{0};
    TestApp app({kPellucor}, {}, language.id);
    // Runs on the worker thread after each folder; counting calls shows how many folders were
    // walked.
    ServerWizard setup(app, [&](const std::atomic<bool>& cancel) {
        ++walked;
        while (hold && !cancel) {
            ::Sleep(5);
        }
    });
    const std::string code = language.code;
    const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"BackupSettings"));
        auto* page = FindPage<BackupWizardPage>(setup.wizard);
        ASSERT_NE(page, nullptr);
        // Once the first folder is counted, the worker is blocked in the callback and the page is
        // in its measuring state.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return walked > 0; }, 10s));
        EXPECT_FALSE(driver.Enabled(IDOK)) << "Next waits for the measurement";
        EXPECT_FALSE(driver.Enabled(IDC_WIZARD_BACK)) << "Back waits for the measurement";
        EXPECT_TRUE(driver.Enabled(IDCANCEL));
        EXPECT_TRUE(::IsWindowVisible(page->StatusControl()));
        EXPECT_TRUE(::IsWindowVisible(page->ProgressBar()));
        EXPECT_FALSE(Driver::Visible(*page, kBackupSkipBox));
        EXPECT_EQ(testsupport::WindowText(page->StatusControl()),
                  StringIn(kStrBackupCalculating, language.id));
        // The size line already shows the database while the worker is held, so the three files
        // are counted before the folder walk.
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] { return testsupport::WindowText(page->SizeValue()) == L"5 GB"; }, 5s))
            << "the three files are shown while the tree is measured";
        driver.Screenshot("backup-calculating-" + code);
        // Releases the worker; the remaining folders pass through the callback without waiting.
        hold = false;

        // Next coming back marks the end of the measurement.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return driver.Enabled(IDOK); }, 30s));
        EXPECT_TRUE(driver.Enabled(IDC_WIZARD_BACK)) << "Back as the wizard had it";
        // The page drops the worker's handle once the worker has finished.
        EXPECT_EQ(page->WorkerHandle(), nullptr);
        EXPECT_EQ(walked.load(), 302) << "301 folders and the tree's own";
        // With FALSE, PBM_GETRANGE returns the upper limit: 303, one more than the 302 walked
        // folders, and the position ends on that limit.
        const LRESULT range = ::SendMessageW(page->ProgressBar(), PBM_GETRANGE, FALSE, 0);
        EXPECT_EQ(range, 303);
        EXPECT_EQ(::SendMessageW(page->ProgressBar(), PBM_GETPOS, 0, 0), range);
        // The total of 5372163093 bytes counts the sparse files by their full logical size, not by
        // their space on disk.
        EXPECT_EQ(page->Measurement().backupBytes.load(),
                  5 * 1024 * kMegabyte + 3 * kMegabyte + 301 * 1024 + 21);
        // 5372163093 bytes is just over 5 * 2^30, so the line still reads "5 GB".
        EXPECT_EQ(testsupport::WindowText(page->SizeValue()), L"5 GB");
        EXPECT_TRUE(ShowsFreeSpaceBetween(testsupport::WindowText(page->AvailableValue()),
                                          freeBefore, FreeMegabytes()))
            << testsupport::WindowText(page->AvailableValue());
        EXPECT_FALSE(::IsWindowVisible(page->StatusControl()));
        EXPECT_FALSE(::IsWindowVisible(page->ProgressBar()));
        EXPECT_TRUE(Driver::Visible(*page, kBackupSkipBox));
        EXPECT_TRUE(Driver::Visible(*page, kBackupResetBox));
        EXPECT_EQ(testsupport::ControlText(page->Window(), kBackupSkipBox),
                  StringIn(kStrBackupSkip, language.id));
        driver.Screenshot("backup-measured-" + code);
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Neither box is ticked, so leaving the page adds no backup properties.
    EXPECT_EQ(setup.wizard.BackupProperties, L"");
    EXPECT_TRUE(app.Logged(L"CreatedBackupWorkerThread"));
    EXPECT_TRUE(app.Logged(L"Worker-thread stopped"));
    // The backup page never writes the activation line that the cluster page logs.
    EXPECT_FALSE(app.Logged(L"Activating dialog BackupSettings"));
}

INSTANTIATE_TEST_SUITE_P(Languages, BackupPageLanguages, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

class BackupConfirmation : public ::testing::TestWithParam<Language> {};

TEST_P(BackupConfirmation, BothBoxesAskOnceAndCancelKeepsThePageWithoutMeasuringAgain) {
    const Language& language = GetParam();
    ServerFiles files;
    // The [Installer] setting ticks "Skip backup" on arrival; one megabyte and three folders keep
    // the measurement short.
    files.Pellucor("[Installer]\r\nAvoidBackupOnUpgrade=1\r\n", kMegabyte, 3);
    std::atomic<int> walked{0};
    TestApp app({kPellucor}, {}, language.id);
    // This callback never waits, so the measurement ends at once.
    ServerWizard setup(app, [&](const std::atomic<bool>&) { ++walked; });
    int walks = 0;
    const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"BackupSettings"));
        auto* page = FindPage<BackupWizardPage>(setup.wizard);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return driver.Enabled(IDOK); }, 30s));
        EXPECT_TRUE(driver.Checked(*page, kBackupSkipBox)) << "asked for in [Installer]";
        // The walk count after the first measurement; if returning from the question started
        // another measurement, this count would grow.
        walks = walked;
        // With both boxes ticked, Next asks one question holding both confirmations.
        driver.Click(*page, kBackupResetBox);
        driver.Press(IDOK);
        const HWND box = WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        // The message box's text control, looked up by id 0xFFFF, holds both confirmation texts
        // joined by a blank line.
        EXPECT_EQ(testsupport::ControlText(box, 0xFFFF),
                  StringIn(kStrBackupSkipConfirm, language.id) + L"\n\n" +
                      StringIn(kStrBackupResetConfirm, language.id));
        // The message box is a top-level window of its own, so the whole desktop is captured to
        // include it.
        driver.Screenshot(std::string("backup-confirm-") + language.code, ::GetDesktopWindow());
        // Cancel on the question returns to the page instead of moving on.
        testsupport::PressButton(box, IDCANCEL);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !::IsWindow(box); }, 10s));
        ASSERT_TRUE(driver.WaitForPage(L"BackupSettings"));
        EXPECT_EQ(setup.wizard.BackupProperties, L"RESET_DATABASE=true SKIP_BACKUP=true")
            << "written when the page was left for the question";
        // The page comes back as it was left: Next enabled and both boxes still ticked.
        EXPECT_TRUE(driver.Enabled(IDOK));
        EXPECT_TRUE(driver.Checked(*page, kBackupSkipBox));
        EXPECT_TRUE(driver.Checked(*page, kBackupResetBox));

        // Next asks again; OK this time accepts and the wizard moves on to its end.
        driver.Press(IDOK);
        const HWND again = WaitForMessageBox();
        ASSERT_NE(again, nullptr);
        testsupport::PressButton(again, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Equal to the count taken after the first measurement: coming back from the cancelled
    // question did not measure again.
    EXPECT_EQ(walked.load(), walks) << "measured once";
    EXPECT_EQ(setup.wizard.BackupProperties, L"RESET_DATABASE=true SKIP_BACKUP=true");
}

INSTANTIATE_TEST_SUITE_P(Languages, BackupConfirmation, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.code); });

// A database larger than the free space (sparse, so it takes none): the
// measurement ticks "Skip backup" by itself, and Next asks about it alone.
TEST(BackupPage, BackupBeyondTheFreeSpaceTicksSkipBackup) {
    // The data folder is created first because GetDiskFreeSpaceExW needs an existing directory;
    // Pellucor later creates it again without harm.
    ServerFiles files;
    ULARGE_INTEGER free{};
    ::SHCreateDirectoryExW(nullptr, ServerFiles::PellucorData().c_str(), nullptr);
    ASSERT_TRUE(::GetDiskFreeSpaceExW((ServerFiles::PellucorData() + L"\\").c_str(), nullptr,
                                      nullptr, &free));
    // Free space plus 8 GB, for example 50 GB free gives 58 GB; sparse, so it takes no room, but
    // the measurement sees more than the disk can hold.
    files.Pellucor("", free.QuadPart + 8 * 1024 * kMegabyte, 1);
    TestApp app({kPellucor}, {}, kEnglish);
    ServerWizard setup(app);
    const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"BackupSettings"));
        auto* page = FindPage<BackupWizardPage>(setup.wizard);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return driver.Enabled(IDOK); }, 30s));
        // The measurement ticked "Skip backup" by itself; "Reset" stays unticked.
        EXPECT_TRUE(driver.Checked(*page, kBackupSkipBox));
        EXPECT_FALSE(driver.Checked(*page, kBackupResetBox));
        driver.Press(IDOK);
        const HWND box = WaitForMessageBox();
        ASSERT_NE(box, nullptr);
        // Only the skip confirmation is shown, with no blank line or second text.
        EXPECT_EQ(testsupport::ControlText(box, 0xFFFF), StringIn(kStrBackupSkipConfirm, kEnglish));
        testsupport::PressButton(box, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(setup.wizard.BackupProperties, L"SKIP_BACKUP=true");
}

TEST(BackupPage, CancelDuringTheMeasurementStopsItAndLeavesNoThread) {
    ServerFiles files;
    // Forty folders leave room to show that Cancel stopped the walk early.
    files.Pellucor("", kMegabyte, 40);
    std::atomic<bool> hold{true};
    std::atomic<int> walked{0};
    TestApp app({kPellucor}, {}, kEnglish);
    ServerWizard setup(app, [&](const std::atomic<bool>& cancel) {
        ++walked;
        while (hold && !cancel) {
            ::Sleep(5);
        }
    });
    // A duplicate of the worker's handle stays valid after the page closes its own, so the test
    // can still check that the thread ended.
    HANDLE worker = nullptr;
    const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
        ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
        driver.Press(IDOK);
        ASSERT_TRUE(driver.WaitForPage(L"BackupSettings"));
        auto* page = FindPage<BackupWizardPage>(setup.wizard);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return walked > 0; }, 10s));
        // WorkerHandle is read on the wizard's thread, where the page owns it; SYNCHRONIZE is all
        // a wait needs.
        driver.OnUi([&] {
            ::DuplicateHandle(::GetCurrentProcess(), page->WorkerHandle(), ::GetCurrentProcess(),
                              &worker, SYNCHRONIZE, FALSE, 0);
        });
        ASSERT_NE(worker, nullptr);
        // Cancel while the worker is blocked in the callback; the cancel flag it watches lets it
        // return.
        driver.Press(IDCANCEL);
        // The worker stops at the next folder; the wizard stays on the page.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !page->CalculationPending(); }, 10s));
        // Released only after the page reports the measurement over, so the worker's exit cannot
        // come from `hold`.
        hold = false;
        // A zero timeout: the worker must already have ended, not just be ending.
        EXPECT_EQ(::WaitForSingleObject(worker, 0), WAIT_OBJECT_0);
        // Fewer than 40 callbacks means the walk stopped before the last folder.
        EXPECT_LT(walked.load(), 40);
        EXPECT_TRUE(driver.WaitForPage(L"BackupSettings"));
        // The run already records the same code that the quit test below expects for a cancelled
        // run.
        EXPECT_EQ(app.Error().code, 3u);
        // A second Cancel leaves the page for Finish.
        driver.Press(IDCANCEL);
        ASSERT_TRUE(driver.WaitForPage(L"Finish"));
        driver.Press(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Finish with OK keeps the cancelled code; the wizard's IDOK above does not replace it.
    EXPECT_EQ(app.Error().code, 3u);
    ::CloseHandle(worker);
}

// A quit message during the measurement ends the wizard at once; the page
// stops its worker and waits for it as it goes, and the stopped worker's
// code does not become the run's outcome.
TEST(BackupPage, QuitDuringTheMeasurementWaitsForTheWorker) {
    ServerFiles files;
    files.Pellucor("", kMegabyte, 40);
    std::atomic<bool> hold{true};
    std::atomic<int> walked{0};
    TestApp app({kPellucor}, {}, kEnglish);
    HANDLE worker = nullptr;
    {
        ServerWizard setup(app, [&](const std::atomic<bool>& cancel) {
            ++walked;
            while (hold && !cancel) {
                ::Sleep(5);
            }
        });
        (void)RunWithDriver(setup.wizard, [&](Driver& driver) {
            ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
            driver.Press(IDOK);
            ASSERT_TRUE(driver.WaitForPage(L"BackupSettings"));
            auto* page = FindPage<BackupWizardPage>(setup.wizard);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return walked > 0; }, 10s));
            driver.OnUi([&] {
                ::DuplicateHandle(::GetCurrentProcess(), page->WorkerHandle(),
                                  ::GetCurrentProcess(), &worker, SYNCHRONIZE, FALSE, 0);
            });
            ::PostThreadMessageW(::GetWindowThreadProcessId(setup.wizard.window, nullptr), WM_QUIT,
                                 0, 0);
        });
        // The quit message comes back to this thread's queue; it belongs to
        // this test only.
        MSG quit{};
        // Removes every WM_QUIT waiting here, so no later test's message loop ends early.
        while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // A zero-timeout wait inside the block: the worker has ended before the page goes away.
        ASSERT_NE(worker, nullptr);
        // The quit ends the wizard's wait loop, which stops and joins the
        // worker before the page can go away.
        EXPECT_EQ(::WaitForSingleObject(worker, 0), WAIT_OBJECT_0)
            << "still measuring while the page exists";
    }
    // The worker stopped before walking all 40 folders.
    EXPECT_LT(walked.load(), 40);
    // A run cut short by the quit ends as cancelled, never as a success.
    EXPECT_EQ(app.Error().code, 3u);
    // The wizard logged the quit it received.
    EXPECT_TRUE(app.Logged(L"Received 'quit' message"));
    ::CloseHandle(worker);
}

// The page never shows outside a new installation, nor without the
// configuration file; it passes on and leaves no properties.
TEST(BackupPage, PassesOnWhereNoBackupIsOffered) {
    // Each case leaves the backup page out; the first two also pass TestApp a set holding 0 as
    // `installed`, and the second adds /f.
    struct Case {
        const char* what;
        std::vector<std::wstring> arguments;
        std::set<int> installed;
        bool configuration;
    };
    // Already installed, a repair, and a data folder with no configuration file.
    const Case cases[] = {{"already installed", {}, {0}, true},
                          {"repair", {L"/f"}, {0}, true},
                          {"no configuration file", {}, {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerFiles files;
        if (c.configuration) {
            // Lower-case section and key names, with the measurement kept small.
            files.Pellucor("[installer]\navoidbackuponupgrade=1\n", kMegabyte, 1);
        } else {
            ::SHCreateDirectoryExW(
                nullptr, (ServerFiles::PellucorData() + L"\\SolutionFiles").c_str(), nullptr);
        }
        TestApp app({kPellucor}, c.arguments, kEnglish, c.installed);
        ServerWizard setup(app);
        // One Next on Welcome; the backup page is skipped and the wizard ends with IDOK, so the
        // script needs no further step.
        const INT_PTR result = RunWithDriver(setup.wizard, [&](Driver& driver) {
            ASSERT_TRUE(driver.WaitForPage(L"Welcome"));
            driver.Press(IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(setup.wizard.BackupProperties, L"");
        // No measurement was started, since the worker thread was never created.
        EXPECT_FALSE(app.Logged(L"CreatedBackupWorkerThread"));
    }
}

} // namespace
} // namespace servers
