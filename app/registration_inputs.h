// The uninstall registration's inputs for one package of the running
// launcher, gathered from its package record and the application object.
// The install sequence and the removal of a foreign installation take them
// from here, so both write the same entry. Windows build only.
#pragma once

#include "engine/uninstall_registration.h"
#include "launcher/setup_app.h"

namespace launcher {

// Package `index`'s product code, name and extraction folder; the
// application's language, product platform, Windows version and module;
// log lines go to `app`'s setup log. `app` must outlive the result's log.
[[nodiscard]] engine::InstallerRegistryInputs RegistrationInputs(CSetupApp& app, int index);

} // namespace launcher
