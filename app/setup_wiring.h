// The launcher as setup.exe ships it: the run sequence's steps (environment
// checks, foreign installations, package folders) and the wizard with its
// pages, the extraction behind the Unpack page and the Windows Installer run
// behind the Install page. Windows build only.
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

// Every step of the run sequence as setup.exe runs it. The installed-product
// query and the message boxes stay null: Windows Installer's product
// registry and MessageBoxW.
[[nodiscard]] SetupComponents MakeSetupComponents();

} // namespace launcher
