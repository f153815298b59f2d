// Package extraction for the running launcher: the common data folder and
// the package folders below it (the application object's PackageFolders
// step), and the work behind the Unpack page (the wizard's ExtractionJob).
// Windows build only. The run sequence installs them with
// MakePackageFolders() and, in the wizard factory, MakeExtractionJob().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "extract/cabinet_progress.h"
#include "launcher/setup_app.h"
#include "launcher/setup_hooks.h"
#include "wizard/page_settings.h"

namespace extract {

// PrepareBaseFolder: the all-users application-data folder + "\\Tarsyn",
// created or repaired as a protected folder (support/folder_security.h:
// owner Administrators; SYSTEM and Administrators full control, Users read
// and execute; a link or a folder of another owner moved aside). When that
// fails, or Windows does not name the application-data folder, the folder
// is empty and the failure ("Installation failed." with the Windows error)
// ends the run. PreparePackageFolder: the same for an existing package
// folder, whose files are protected too or deleted. DeletePackageFolders: removes the folder of
// every package whose product is not installed.
[[nodiscard]] std::unique_ptr<launcher::PackageFolders> MakePackageFolders();

// The extraction behind the Unpack page, over the packages of `app`.
[[nodiscard]] std::unique_ptr<wizard::ExtractionJob> MakeExtractionJob(launcher::CSetupApp& app);

// Extracts package `index` of `app` (when its package file is still empty)
// and, when `transformAllowed` (new installation or maintenance) and the
// launcher is multi-language with a non-English selection, its language
// transform; updates the package record. `status` may be null. Returns 0,
// 3 (cancelled before the cabinet was opened), 11 (disk full) or 1620.
[[nodiscard]] std::uint32_t ExtractPackage(launcher::CSetupApp& app, int index,
                                           ZEDECabinetProgressCallbacks* sink,
                                           const std::atomic<bool>& cancel, bool transformAllowed,
                                           wizard::UnpackStatus* status);

} // namespace extract
