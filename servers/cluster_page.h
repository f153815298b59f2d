// The wizard page on which the Strandel server's role in a cluster is
// chosen: stand-alone, master (with the port of its encrypted master
// interface) or worker. It starts from the role the installed server has,
// lets the command line override it on every activation, and leaves the
// properties for the choice in the wizard's ClusterProperties.
// Windows build only.
#pragma once

#include <string>

#include "servers/cluster_rules.h"
#include "wizard/wizard_page.h"

namespace servers {

// Control ids of the page.
inline constexpr int kClusterStandAloneRadio = 1330;
inline constexpr int kClusterMasterRadio = 1331;
inline constexpr int kClusterWorkerRadio = 1332;
inline constexpr int kClusterPortEdit = 1333;

class ClusterConfigurationWizardPage : public wizard::WizardPageBase {
public:
    // `commonDataFolder` is the maker's folder below the all-users
    // application data, in which the server keeps its files.
    ClusterConfigurationWizardPage(wizard::CWizardDialog& wizard, std::wstring commonDataFolder);

    // Applies the command line's SN_ properties, then shows the choice.
    void OnShow() override;
    // Leaves the properties of the chosen role in ClusterProperties; true.
    [[nodiscard]] bool OnNext() override;
    // Creates the controls and reads the installed server's role.
    void CreateControls(HWND parent, int width, int height) override;
    void UpdateTexts() override;
    // One of the radio buttons was clicked: takes the role it selects.
    virtual void OnRoleChanged();

    [[nodiscard]] const ClusterSettings& Chosen() const { return chosen_; }
    [[nodiscard]] const ClusterSettings& Found() const { return found_; }
    [[nodiscard]] HWND TitleControl() const { return title_; }
    [[nodiscard]] HWND DescriptionControl() const { return description_; }
    [[nodiscard]] HWND PortLabel() const { return portLabel_; }
    [[nodiscard]] HWND ExplanationControl() const { return explanation_; }

protected:
    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void ReadInstalledRole();
    [[nodiscard]] HWND Control(int id) const;

    std::wstring commonDataFolder_;
    ClusterSettings chosen_;
    ClusterSettings found_;
    HWND title_ = nullptr;
    HWND description_ = nullptr;
    HWND portLabel_ = nullptr;
    HWND explanation_ = nullptr;
};

} // namespace servers
