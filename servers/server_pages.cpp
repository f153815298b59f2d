#include "servers/server_pages.h"

namespace servers {

wizard::ServerPageMaker MakeServerPages(launcher::CSetupApp& app) {
    return [&app](wizard::PageKind kind,
                  wizard::CWizardDialog& wizard) -> std::unique_ptr<wizard::WizardPageBase> {
        // No server settings page is built yet: every slot passes through.
        (void)app;
        (void)kind;
        (void)wizard;
        return nullptr;
    };
}

} // namespace servers
