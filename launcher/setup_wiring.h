// The launcher as setup.exe ships it: the run sequence's steps with the
// package folders, the wizard pages, the extraction behind the Unpack page
// and the Windows Installer run behind the Install page. Windows build only.
#pragma once

#include <memory>

#include "launcher/setup_app.h"
#include "launcher/setup_hooks.h"
#include "wizard/page_settings.h"

namespace launcher {

// The Install page's work: the install sequence over Windows Installer with
// the packages, command line, language, log and error record of `app` and
// the run mode and page fragments of the wizard.
[[nodiscard]] std::unique_ptr<wizard::InstallSequence> MakeInstallSequence(CSetupApp& app);

// MakeSetupComponents() plus the package folders and the wizard.
[[nodiscard]] SetupComponents MakeCompleteSetupComponents();

} // namespace launcher
