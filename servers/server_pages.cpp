#include "servers/server_pages.h"

#include "launcher/setup_app.h"
#include "servers/server_settings_win.h"
#include "servers/service_page.h"

namespace servers {

wizard::ServerPageMaker MakeServerPages(launcher::CSetupApp& app) {
    return [&app](wizard::PageKind kind,
                  wizard::CWizardDialog& wizard) -> std::unique_ptr<wizard::WizardPageBase> {
        switch (kind) {
        case wizard::PageKind::ServiceConfiguration: {
            // The folders are needed only while the page reads the entries.
            ShellServerFolders folders;
            return std::make_unique<ServiceConfigurationWizardPage>(
                wizard, app.CommandLine().Properties(), folders);
        }
        default:
            return nullptr;
        }
    };
}

} // namespace servers
