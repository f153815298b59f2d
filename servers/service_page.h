// The service configuration page: one tab per server entry whose package is
// selected, each summarising the entry's plain web server, SSL web server and
// Windows service with a "Change..." button per section; changed values show
// in bold. Next composes the entries' installer properties into the wizard's
// ServiceProperties, asking for missing passwords on the way. Windows build
// only.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "servers/server_settings.h"
#include "servers/service_dialogs.h"
#include "wizard/gdi_handles.h"
#include "wizard/wizard_page.h"

namespace servers {

// Controls of the page.
inline constexpr int kIdcServiceTabs = 1166;
inline constexpr int kIdcServiceButton = 1171;
inline constexpr int kIdcWebButton = 1173;
inline constexpr int kIdcSslButton = 1175;
inline constexpr int kIdcWebSummary = 1189;
inline constexpr int kIdcSslSummary = 1190;
inline constexpr int kIdcServiceSummary = 1191;

class ServiceConfigurationWizardPage : public wizard::WizardPageBase {
public:
    // Reads the server entries of the wizard's packages from the services
    // (Service Control Manager) and the configuration files below
    // `folders`, which is used only here. `commandLineProperties` (the run's
    // NAME=value items) must outlive the page: the first showing applies
    // them, and each Next removes the items its own properties replace.
    ServiceConfigurationWizardPage(wizard::CWizardDialog& wizard,
                                   std::vector<std::wstring>& commandLineProperties,
                                   ServerFolders& folders);
    ~ServiceConfigurationWizardPage() override;

    // Composes ServiceProperties. False keeps the page: a cancelled password
    // prompt; or a failure recorded for the Finish page (a password that a
    // run without UI cannot ask for, or one that cannot be protected).
    [[nodiscard]] bool OnNext() override;
    void Deactivate() override;
    // First showing: partners, tabs, command line, initial values; skips
    // itself when no entry's package is selected. Every showing: texts,
    // Back disabled, Next focused.
    void OnShow() override;
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;
    // The selected tab changed.
    void OnTabChanged();

    [[nodiscard]] const std::vector<ServerServiceEntry>& Entries() const { return entries_; }
    [[nodiscard]] HWND TabControl() const { return tabs_; }

protected:
    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    struct Section {
        HWND heading = nullptr;
        HWND button = nullptr;
        HWND summary = nullptr;
    };

    [[nodiscard]] std::vector<ServerPackage> Packages() const;
    [[nodiscard]] StringLoader Loader() const;
    [[nodiscard]] std::optional<std::size_t> SelectedEntry() const;
    [[nodiscard]] bool InsertTabs();
    void ShowSection(const Section& section, bool visible);
    void OpenConnectionDialog(ConnectionMode mode);
    void OpenServiceDialog();
    void ReportDialogFailure();
    [[nodiscard]] std::optional<std::wstring> PromptPassword(const std::wstring& displayName,
                                                             const std::wstring& userName);
    // Ends the run before anything is installed: the ERROR line, then the
    // failure the wizard reports on its way to the Finish page.
    void FailRun(const std::wstring& reason);

    std::vector<std::wstring>& commandLine_;
    wizard::UniqueBrush whiteBrush_;
    // Child windows of the page: destroyed with it.
    HWND tabs_ = nullptr;
    Section web_, ssl_, service_;
    std::vector<ServerServiceEntry> entries_;
    // The dialog open right now, if any.
    std::unique_ptr<CConnectionDetailsDlg> connectionDialog_;
    std::unique_ptr<CServiceDetailsDlg> serviceDialog_;
};

} // namespace servers
