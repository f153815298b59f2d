// The wizard pages of the server settings slots: Backup, Service
// configuration and Cluster configuration. Windows build only.
#pragma once

#include "wizard/page_factory.h"

namespace launcher {
class CSetupApp;
}

namespace servers {

// The maker of the server settings pages for one run over `app`, which must
// outlive the wizard. It answers null for a slot whose page this build does
// not have; the wizard then logs that and passes through the slot.
[[nodiscard]] wizard::ServerPageMaker MakeServerPages(launcher::CSetupApp& app);

} // namespace servers
