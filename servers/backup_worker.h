// The measurement behind the data backup page: the free space of the data
// volume and the size of everything a backup of the Pellucor server's data
// copies (its three files and the solution-files tree), with a progress
// count of the folders walked. It runs on the page's worker thread while
// the UI thread reads the shared figures. Windows build only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace servers {

// The figures the worker writes and the UI thread reads while it runs.
// Each is one atomic value; the range is set before the position moves, so
// a reader never sees a position beyond the range.
struct BackupMeasurement {
    std::atomic<std::uint32_t> availableMegabytes{0};
    std::atomic<std::uint64_t> backupBytes{0};
    std::atomic<std::int32_t> progressRange{0};
    std::atomic<std::int32_t> progressPosition{0};
};

struct BackupFolders {
    std::wstring dataFolder;     // holds the three files; no trailing backslash
    std::wstring solutionFolder; // the solution-files tree; may be missing
};

// Called on the worker thread after each folder of the solution-files tree
// has been walked, with the cancel flag (tests hold the walk here until it
// is set).
using FolderWalked = std::function<void(const std::atomic<bool>& cancel)>;

// Measures into `measurement`:
// 1. the free bytes of the data folder's volume as whole megabytes (0 when
//    the question fails);
// 2. the range: 1 plus the folders of the solution-files tree, the folder
//    itself included (a missing folder counts 1);
// 3. when the data folder exists: the full sizes of "pellucor.db",
//    "pellucorlog.db" and "pellucorserver.cfg" (a missing one adds 0), one
//    step of progress, then every file below the solution-files folder,
//    depth first, one step per folder walked. Folder links are not entered
//    (each counts as one step), so a link cannot make the walk loop.
// `cancel` is polled between entries. Returns the worker's code: 3 when it
// stopped because of `cancel`, 0 otherwise.
[[nodiscard]] std::uint32_t MeasureBackup(const BackupFolders& folders,
                                          BackupMeasurement& measurement,
                                          const std::atomic<bool>& cancel,
                                          const FolderWalked& folderWalked = {});

} // namespace servers
