/*
 * Wizard page on which the cluster role of the installed Strandel server is chosen. CreateControls
 * builds the texts, three radio buttons and the port edit, then ReadInstalledRole stores the
 * installed role in found_ and copies it to chosen_. OnShow lays the command line over chosen_ and
 * refreshes the controls; radio clicks reach OnRoleChanged through OnPageMessage, which takes the
 * new role from the buttons and refreshes again. OnNext reads the port edit and composes
 * ClusterProperties from chosen_ measured against found_, which only ReadInstalledRole assigns.
 */
#include "servers/cluster_page.h"

#include <vector>

#include "resources/string_ids.h"
#include "support/file_utilities.h"
#include "wizard/page_controls.h"
#include "wizard/wizard_dialog.h"

namespace servers {
namespace {

using wizard::CreatePageControl;
using wizard::SetControlText;

// Stand-alone and any value outside the enum fall through to the stand-alone button; ExplanationOf
// below does the same.
int RadioOf(ClusterRole role) {
    switch (role) {
    case ClusterRole::Master:
        return kClusterMasterRadio;
    case ClusterRole::Worker:
        return kClusterWorkerRadio;
    case ClusterRole::StandAlone:
        break;
    }
    return kClusterStandAloneRadio;
}

unsigned ExplanationOf(ClusterRole role) {
    switch (role) {
    case ClusterRole::Master:
        return string_ids::kStrClusterMasterExplanation;
    case ClusterRole::Worker:
        return string_ids::kStrClusterWorkerExplanation;
    case ClusterRole::StandAlone:
        break;
    }
    return string_ids::kStrClusterStandAloneExplanation;
}

} // namespace

ClusterConfigurationWizardPage::ClusterConfigurationWizardPage(wizard::CWizardDialog& wizard,
                                                               std::wstring commonDataFolder)
    : WizardPageBase(wizard, L"ClusterConfiguration"),
      commonDataFolder_(std::move(commonDataFolder)) {}

void ClusterConfigurationWizardPage::CreateControls(HWND parent, int width, int) {
    const wizard::CWizardDialog& wizard = Wizard();
    // The width less a 10-pixel margin, used as the right edge of the full-width controls.
    const int r = width - 10;
    title_ = CreatePageControl(parent, L"Static", SS_LEFT, {10, 10, r, 26}, wizard.HeadingFont());
    description_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {10, 30, r, 62}, wizard.BodyFont());
    (void)CreatePageControl(parent, L"Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                            {10, 66, r, 82}, wizard.BodyFont(), kClusterStandAloneRadio);
    (void)CreatePageControl(parent, L"Button", BS_AUTORADIOBUTTON | WS_TABSTOP, {10, 86, 150, 102},
                            wizard.BodyFont(), kClusterMasterRadio);
    // The port label and edit share the master button's row and are shown only while master is
    // chosen.
    portLabel_ =
        CreatePageControl(parent, L"Static", SS_RIGHT, {160, 86, 280, 102}, wizard.BodyFont());
    (void)CreatePageControl(parent, L"Edit", WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL,
                            {290, 85, r, 104}, wizard.BodyFont(), kClusterPortEdit);
    (void)CreatePageControl(parent, L"Button", BS_AUTORADIOBUTTON | WS_TABSTOP, {10, 106, r, 122},
                            wizard.BodyFont(), kClusterWorkerRadio);
    explanation_ =
        CreatePageControl(parent, L"Static", SS_LEFT, {10, 130, r, 178}, wizard.SmallFont());
    // Read here rather than in OnShow, so a later visit keeps what the user chose before going
    // back instead of rereading the files.
    ReadInstalledRole();
}

void ClusterConfigurationWizardPage::ReadInstalledRole() {
    wizard::WizardContext& app = Wizard().App();
    std::vector<std::wstring> productNames;
    // All product names in package order, since only the first containing the Strandel name picks
    // the files.
    for (int i = 0; i < app.PackageCount(); ++i) {
        productNames.push_back(app.Package(i).ProductName());
    }
    const ClusterConfigFiles files = ClusterConfigFilesFor(commonDataFolder_, productNames);
    // Without a Strandel package there is nothing to read: the paths stay
    // empty and the server counts as stand-alone.
    const support::ZEDEIniFile ini =
        files.iniFile.empty() ? support::ZEDEIniFile() : support::ZEDEIniFile(files.iniFile);
    // The empty check comes first, so FileExists is never asked about an empty path.
    const bool workerMarker =
        !files.workerMarker.empty() && support::FileExists(files.workerMarker);
    found_ = FoundClusterSettings(ini, workerMarker);
    // Starting equal means that leaving without a change sends only the role: same role, same
    // port, so no port, host or worker item.
    chosen_ = found_;
}

void ClusterConfigurationWizardPage::OnShow() {
    ShowPage();
    // The command line decides on every visit, over the files and over
    // what the user chose before going back.
    ApplyClusterCommandLine(chosen_, Wizard().App().CommandLine().Properties());
    // After the command line, so the buttons and the port edit show its values.
    UpdateTexts();
    ::SetFocus(Wizard().Control(IDOK));
    ShowPage();
}

void ClusterConfigurationWizardPage::UpdateTexts() {
    const launcher::LanguageTable& languages = Languages();
    SetControlText(title_, languages.LoadSetupString(string_ids::kStrClusterTitle));
    SetControlText(description_, languages.LoadSetupString(string_ids::kStrClusterDescription));
    SetControlText(Control(kClusterStandAloneRadio),
                   languages.LoadSetupString(string_ids::kStrClusterStandAlone));
    SetControlText(Control(kClusterMasterRadio),
                   languages.LoadSetupString(string_ids::kStrClusterMaster));
    SetControlText(Control(kClusterWorkerRadio),
                   languages.LoadSetupString(string_ids::kStrClusterWorker));
    SetControlText(portLabel_, languages.LoadSetupString(string_ids::kStrClusterPortLabel));

    const HWND page = Window();
    // The window may not exist yet; the id range 1330 to 1332 covers all three buttons, so one
    // call checks the chosen one and clears the other two.
    if (page != nullptr) {
        ::CheckRadioButton(page, kClusterStandAloneRadio, kClusterWorkerRadio,
                           RadioOf(chosen_.role));
    }
    const bool master = chosen_.role == ClusterRole::Master;
    // Written only for master; for the other roles the edit is hidden and keeps its text.
    if (master) {
        SetControlText(Control(kClusterPortEdit), chosen_.port);
    }
    SetControlText(explanation_, languages.LoadSetupString(ExplanationOf(chosen_.role)));
    ::ShowWindow(portLabel_, master ? SW_SHOW : SW_HIDE);
    ::ShowWindow(Control(kClusterPortEdit), master ? SW_SHOW : SW_HIDE);
    // The parent is repainted with its background erased, so the shown or hidden port controls and
    // the new texts are redrawn.
    if (page != nullptr) {
        ::InvalidateRect(::GetParent(page), nullptr, TRUE);
    }
}

void ClusterConfigurationWizardPage::OnRoleChanged() {
    // A port typed before leaving the master role is kept for a return to it.
    if (chosen_.role == ClusterRole::Master) {
        // Read before the role is replaced, while chosen_.role still names the role being left.
        chosen_.port = wizard::ControlText(Control(kClusterPortEdit));
    }
    // The buttons already show the click; with neither of the first two checked the role becomes
    // worker.
    if (::IsDlgButtonChecked(Window(), kClusterStandAloneRadio) == BST_CHECKED) {
        chosen_.role = ClusterRole::StandAlone;
    } else if (::IsDlgButtonChecked(Window(), kClusterMasterRadio) == BST_CHECKED) {
        chosen_.role = ClusterRole::Master;
    } else {
        chosen_.role = ClusterRole::Worker;
    }
    UpdateTexts();
}

bool ClusterConfigurationWizardPage::OnNext() {
    // A copy, so that only the port, read from the edit for a master, is stored back; a port typed
    // without any role change is used too.
    ClusterSettings leaving = chosen_;
    if (leaving.role == ClusterRole::Master) {
        leaving.port = wizard::ControlText(Control(kClusterPortEdit));
        chosen_.port = leaving.port;
    }
    // Found master 4645 and edit "4646": same role, other port, so port, host and role are sent.
    Wizard().ClusterProperties = ComposeClusterProperties(leaving, found_);
    return true;
}

bool ClusterConfigurationWizardPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM,
                                                   LRESULT& result) {
    // Anything other than a button click is left unhandled by returning false.
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        return false;
    }
    const int id = LOWORD(wParam);
    if (id != kClusterStandAloneRadio && id != kClusterMasterRadio && id != kClusterWorkerRadio) {
        return false;
    }
    OnRoleChanged();
    result = 0;
    return true;
}

// Null while the page has no window, so calls made before the controls exist get null handles.
HWND ClusterConfigurationWizardPage::Control(int id) const {
    return Window() != nullptr ? ::GetDlgItem(Window(), id) : nullptr;
}

} // namespace servers
