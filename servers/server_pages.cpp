#include "servers/server_pages.h"

#include "launcher/setup_app.h"
#include "servers/backup_page.h"
#include "servers/cluster_page.h"
#include "servers/server_settings_win.h"
#include "servers/service_page.h"

namespace servers {
namespace {

// The maker's folder the server products keep their data in: the one the
// application object prepared, or where the shell puts it.
std::wstring ServerDataFolder(launcher::CSetupApp& app) {
    const std::wstring prepared = app.CommonDataFolder().Text();
    return prepared.empty() ? ShellServerFolders().CommonDataFolder() : prepared;
}

} // namespace

wizard::ServerPageMaker MakeServerPages(launcher::CSetupApp& app) {
    return [&app](wizard::PageKind kind,
                  wizard::CWizardDialog& wizard) -> std::unique_ptr<wizard::WizardPageBase> {
        switch (kind) {
        case wizard::PageKind::Backup:
            return std::make_unique<BackupWizardPage>(wizard, ServerDataFolder(app));
        case wizard::PageKind::ServiceConfiguration: {
            // The folders are needed only while the page reads the entries.
            ShellServerFolders folders(ServerDataFolder(app));
            return std::make_unique<ServiceConfigurationWizardPage>(
                wizard, app.CommandLine().Properties(), folders);
        }
        case wizard::PageKind::ClusterConfiguration:
            return std::make_unique<ClusterConfigurationWizardPage>(wizard, ServerDataFolder(app));
        default:
            // Pages this build does not have: the slot passes through.
            return nullptr;
        }
    };
}

} // namespace servers
