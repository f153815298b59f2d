// The stand-in application and the wizard window the in-process wizard and
// page tests run: package records built from product names, the run's
// command line and UI language, a thread-safe error record and level-3 log,
// a wizard that runs work on its own thread on request, and the user's side
// that drives it from a second thread. Windows build only; header only,
// shared by the window and page tests (they link test_window_driver).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher/package_state.h"
#include "support/resource_text.h"
#include "tests/common/window_capture.h"
#include "tests/common/window_driver.h"
#include "wizard/wizard_context.h"
#include "wizard/wizard_dialog.h"

namespace wizard::test {

// Texts from the string tables of the test program itself.
class ModuleStrings : public launcher::StringSource {
public:
    std::wstring LoadText(unsigned id, int languageId) const override {
        return support::LoadResourceString(::GetModuleHandleW(nullptr), id,
                                           static_cast<LANGID>(languageId));
    }
};

class NoProducts : public launcher::InstalledProductQuery {
public:
    bool IsProductInstalled(const launcher::PackageState&) const override { return false; }
    bool InstalledPackageCode(const launcher::PackageState&, std::wstring&) const override {
        return false;
    }
};

// The package records read their names from here; nothing is installed.
class NamedPackages : public launcher::PackageSources {
public:
    explicit NamedPackages(std::map<std::wstring, std::wstring> strings)
        : strings_(std::move(strings)) {}
    std::wstring ReadPackageString(const std::wstring& name) override {
        const auto found = strings_.find(name);
        return found == strings_.end() ? L"" : found->second;
    }
    const launcher::InstalledProductQuery& Products() const override { return products_; }
    support::FolderPath CommonDataFolder() override { return {}; }
    std::vector<std::wstring> FindFiles(const support::FolderPath&, const std::wstring&) override {
        return {};
    }
    bool PreparePackageFolder(const support::FolderPath&) override { return true; }
    std::wstring PackageCodeOf(const std::wstring&) override { return {}; }
    void DiscardFile(const std::wstring&) override {}

private:
    std::map<std::wstring, std::wstring> strings_;
    NoProducts products_;
};

// Packages with the given product names; `installed` lists the indexes
// whose product the installer reports as installed. Error reports count in
// `reports` and appear in the log as "REPORT".
class TestApp : public WizardContext {
public:
    TestApp(std::vector<std::wstring> productNames, std::vector<std::wstring> arguments,
            LANGID language, std::set<int> installed = {}, bool multiLanguage = true)
        : installed_(std::move(installed)), multiLanguage_(multiLanguage) {
        commandLine_.ParseArguments(arguments);
        languages_.SetStringSource(&strings_);
        (void)languages_.SelectByLanguageId(language);
        std::map<std::wstring, std::wstring> strings;
        for (std::size_t i = 0; i < productNames.size(); ++i) {
            strings[L"PRODUCT_NAME_" + std::to_wstring(i)] = productNames[i];
            strings[L"PACKAGE_CODE_" + std::to_wstring(i)] = L"{CODE-" + std::to_wstring(i) + L"}";
        }
        NamedPackages sources(strings);
        for (std::size_t i = 0; i < productNames.size(); ++i) {
            packages_.emplace_back(sources, launcher::PackageNamesForIndex(static_cast<int>(i)),
                                   i == 0, launcher::SelectionModes{}, false);
        }
    }

    const launcher::CSetupAppCommandLineInfo& CommandLine() const override { return commandLine_; }
    launcher::LanguageTable& Languages() override { return languages_; }
    bool IsMultiLanguage() const override { return multiLanguage_; }
    std::wstring ProductName() const override {
        return packages_.empty() ? L"" : packages_[0].ProductName();
    }
    int PackageCount() const override { return static_cast<int>(packages_.size()); }
    launcher::PackageState& Package(int index) override {
        return packages_[static_cast<std::size_t>(index)];
    }
    bool IsProductInstalled(int index) const override { return installed_.count(index) != 0; }
    launcher::SetupError Error() const override {
        std::lock_guard lock(mutex_);
        return error_;
    }
    void SetError(const launcher::SetupError& error) override {
        std::lock_guard lock(mutex_);
        error_ = error;
    }
    void SetSetupResult(std::uint32_t code) override { SetError(launcher::FailureRecord(code)); }
    void ReportSetupError() override {
        std::lock_guard lock(mutex_);
        error_.reported = true;
        ++reports;
        log_.push_back(L"REPORT");
    }
    void WriteLog(int level, const std::wstring& line) override {
        std::lock_guard lock(mutex_);
        if (level == 3) {
            log_.push_back(line);
        }
    }
    bool PumpMessage() override {
        MSG message{};
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
            return false;
        }
        const HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root == nullptr || !::IsDialogMessageW(root, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return true;
    }

    // The level-3 lines and "REPORT" entries so far.
    std::vector<std::wstring> Log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    // Whether the launcher line "KOV (c): <text>\r\n" was logged.
    bool Logged(const std::wstring& text) const {
        std::lock_guard lock(mutex_);
        for (const std::wstring& line : log_) {
            if (line == L"KOV (c): " + text + L"\r\n") {
                return true;
            }
        }
        return false;
    }
    int reports = 0;

private:
    mutable std::mutex mutex_;
    std::set<int> installed_;
    bool multiLanguage_;
    launcher::CSetupAppCommandLineInfo commandLine_;
    ModuleStrings strings_;
    launcher::LanguageTable languages_;
    std::vector<launcher::PackageState> packages_;
    launcher::SetupError error_;
    std::vector<std::wstring> log_;
};

// Sent (with a std::function<void()>* as lParam) to run work on the wizard's
// thread.
inline constexpr UINT kRunOnUiThread = WM_APP + 40;

// The wizard window with its handle readable from the driver thread.
class TestWizard : public CWizardDialog {
public:
    using CWizardDialog::CWizardDialog;
    std::atomic<HWND> window{nullptr};

protected:
    BOOL OnInitDialog() override {
        window = nullptr;
        const BOOL result = CWizardDialog::OnInitDialog();
        window = Window();
        return result;
    }
    INT_PTR OnMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) override {
        if (message == kRunOnUiThread) {
            (*reinterpret_cast<std::function<void()>*>(lParam))();
            handled = true;
            return TRUE;
        }
        return FALSE;
    }
};

// The user's side of a TestWizard, on a second thread of the test while
// the wizard's modal loop runs on the test's thread. The window tests derive
// their drivers from it.
class WizardDriver {
public:
    explicit WizardDriver(TestWizard& wizard) : wizard_(wizard) {}

    // Runs `work` on the wizard's thread; returns once it has run.
    void OnUi(std::function<void()> work) {
        ::SendMessageW(wizard_.window, kRunOnUiThread, 0, reinterpret_cast<LPARAM>(&work));
    }
    // Waits up to `limit` until the page named `name` is current and shows
    // in the visible wizard.
    bool WaitForPageShown(const std::wstring& name, std::chrono::milliseconds limit) {
        return testsupport::WaitUntil(
            [&] {
                const HWND window = wizard_.window.load();
                if (window == nullptr || !::IsWindowVisible(window)) {
                    return false;
                }
                bool shown = false;
                OnUi([&] {
                    const WizardPageBase* page = wizard_.PageAt(wizard_.CurrentIndex());
                    shown = page != nullptr && page->Name() == name &&
                            ::IsWindowVisible(page->Window()) != FALSE;
                });
                return shown;
            },
            limit);
    }
    // Has `window` repainted, gives it `settle` to finish, and saves it as
    // a BMP file at `path` from the wizard's thread. False when it could
    // not be saved.
    bool CaptureOnUi(HWND window, const std::wstring& path, std::chrono::milliseconds settle) {
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        std::this_thread::sleep_for(settle);
        bool saved = false;
        OnUi([&] { saved = testsupport::SaveWindowBitmap(window, path); });
        return saved;
    }
    // Ends a wizard that is still open, as aborted, so that no test hangs.
    void Abandon() {
        if (wizard_.window.load() != nullptr) {
            OnUi([this] { wizard_.EndModal(IDABORT); });
        }
    }

protected:
    TestWizard& wizard_;
};

// Runs `wizard` modally on this thread and `script` with `driver` on a
// second thread; answers what the wizard's modal loop returned. The script
// ends with the wizard closed: a wizard still open `closeLimit` after it
// fails the test and is abandoned.
template <class Driver>
INT_PTR RunScript(TestWizard& wizard, Driver& driver, const std::function<void(Driver&)>& script,
                  std::chrono::milliseconds closeLimit) {
    std::thread user([&] {
        script(driver);
        if (!testsupport::WaitUntil([&] { return !::IsWindow(wizard.window.load()); },
                                    closeLimit)) {
            ADD_FAILURE() << "the wizard stayed open after the script";
            driver.Abandon();
        }
    });
    const INT_PTR result = wizard.DoModal();
    user.join();
    return result;
}

} // namespace wizard::test
