/*
 * Measures, on a worker thread, the free space of the data folder's volume and the bytes a backup
 * would copy, writing each figure into the shared atomic BackupMeasurement as it goes.
 * MeasureBackup sets the free megabytes, then the progress range, then adds the three data files
 * and one step, then hands the solution-files tree to a TreeWalk. TreeWalk recurses depth first,
 * adding file sizes and taking one step per folder, after each of which it calls the FolderWalked
 * callback. Paths reach the system through UsablePath, which switches long ones to their
 * extended-length form.
 */
#include "servers/backup_worker.h"

#include <windows.h>

#include "launcher/setup_error.h"
#include "servers/backup_rules.h"
#include "support/file_utilities.h"
#include "support/paths.h"
#include "support/win_handle.h"

namespace servers {
namespace {

constexpr const wchar_t* kMeasuredFiles[] = {L"pellucor.db", L"pellucorlog.db",
                                             L"pellucorserver.cfg"};
// Beyond this length a path goes through its extended-length form, so that a
// deep solution tree is measured to its bottom.
constexpr std::size_t kLongPath = 240;

// A path of kLongPath characters or more is converted; when the conversion yields an empty text,
// the plain path is tried instead.
std::wstring UsablePath(const std::wstring& path) {
    if (path.size() < kLongPath) {
        return path;
    }
    const std::wstring extended = support::ExtendedLengthForm(path);
    return extended.empty() ? path : extended;
}

// Joins the two 32-bit halves into one size: high 1 and low 5 give 4294967301.
std::uint64_t SizeOf(const WIN32_FIND_DATAW& entry) {
    return (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// The full size of one file; 0 when it is missing or cannot be read.
std::uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A failed query and a path naming a folder both give 0, so a folder bearing a measured file's
    // name adds nothing.
    if (!::GetFileAttributesExW(UsablePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool IsDotEntry(const WIN32_FIND_DATAW& entry) {
    const std::wstring name = entry.cFileName;
    return name == L"." || name == L"..";
}

class TreeWalk {
public:
    TreeWalk(BackupMeasurement& measurement, const std::atomic<bool>& cancel,
             const FolderWalked& folderWalked)
        : measurement_(measurement), cancel_(cancel), folderWalked_(folderWalked) {}

    // Adds the sizes of every file below `folder`, then counts the folder.
    void Walk(const std::wstring& folder) {
        WIN32_FIND_DATAW entry{};
        const support::UniqueFind find(
            ::FindFirstFileW(UsablePath(folder + L"\\*.*").c_str(), &entry));
        // A folder that cannot be searched skips the loop but is still counted by Walked below, so
        // progress moves one step for it.
        if (find) {
            do {
                // Checked before each entry; after a cancel every level of the recursion stops and
                // still counts its own folder on the way out, leaving backupBytes partial.
                if (cancel_) {
                    break;
                }
                if (IsDotEntry(entry)) {
                    continue;
                }
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    measurement_.backupBytes += SizeOf(entry);
                } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                    Walked(); // a folder link: counted, not entered
                } else {
                    Walk(folder + L"\\" + entry.cFileName);
                }
            } while (::FindNextFileW(find.get(), &entry));
        }
        Walked();
    }

private:
    // Raises the position first, so the callback sees the step already taken.
    void Walked() {
        ++measurement_.progressPosition;
        if (folderWalked_) {
            folderWalked_(cancel_);
        }
    }

    // References only: the walk must not outlive the measurement, flag and callback, which holds
    // because MeasureBackup uses it as a temporary.
    BackupMeasurement& measurement_;
    const std::atomic<bool>& cancel_;
    const FolderWalked& folderWalked_;
};

} // namespace

std::uint32_t MeasureBackup(const BackupFolders& folders, BackupMeasurement& measurement,
                            const std::atomic<bool>& cancel, const FolderWalked& folderWalked) {
    if (cancel) {
        return launcher::kCodeUserCancelled;
    }
    ULARGE_INTEGER freeBytes{};
    // The trailing backslash gives the volume query a directory path; on failure
    // availableMegabytes keeps its previous value.
    if (::GetDiskFreeSpaceExW(UsablePath(folders.dataFolder + L"\\").c_str(), nullptr, nullptr,
                              &freeBytes)) {
        measurement.availableMegabytes = MegabytesFree(freeBytes.QuadPart);
    }

    // An empty folder path would name the current directory.
    const bool solutionTree =
        !folders.solutionFolder.empty() && support::FolderExists(folders.solutionFolder);
    // Set before any step is taken; a folder count of 4 gives a range of 5, one step for the data
    // files plus four from the walk, while a missing tree gives 2.
    measurement.progressRange =
        1 + (solutionTree ? support::CountFolders(folders.solutionFolder) : 1);

    // Reset so that a repeated measurement does not add onto the last one.
    measurement.backupBytes = 0;
    // A missing data folder adds no bytes and no steps, and the solution tree is then not walked
    // either.
    if (!folders.dataFolder.empty() && support::FolderExists(folders.dataFolder)) {
        for (const wchar_t* name : kMeasuredFiles) {
            measurement.backupBytes += FileSize(folders.dataFolder + L"\\" + name);
        }
        ++measurement.progressPosition;
        if (solutionTree) {
            TreeWalk(measurement, cancel, folderWalked).Walk(folders.solutionFolder);
        }
    }
    // Reports a cancel seen at any point up to here, even one set after the walk finished.
    return cancel ? launcher::kCodeUserCancelled : 0;
}

} // namespace servers
