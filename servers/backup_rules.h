// The decisions of the data backup page as plain logic: what the Pellucor
// server's configuration file says about the backup, how the measured sizes
// are shown, when "Skip backup" ticks itself, and the property text
// (BackupProperties) handed to Windows Installer. Free of Win32; the page
// (backup_page.h) and its worker (backup_worker.h) do the measuring.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace servers {

// What the configuration file "pellucorserver.cfg" tells the page.
struct BackupConfiguration {
    // "avoidbackuponupgrade" with a 1 on its line, inside "[installer]".
    bool avoidBackup = false;
    // The value of the last "solutionsworkingdir=..." line of any section,
    // trimmed of blanks and tabs, in the file's own letter case; the default
    // folder when the file has none.
    std::wstring solutionFolder;
};

// Reads the configuration file's bytes (each byte one character) line by
// line. A line equal to "[installer]" (any case) opens the installer
// section, any other line starting with "[" closes it. A line holding
// "solutionsworkingdir" (any case) with an "=" after its first character
// moves the solution-files folder, whatever the section; otherwise, inside
// the installer section, a line holding "avoidbackuponupgrade" (any case)
// and the digit 1 asks to avoid the backup.
[[nodiscard]] BackupConfiguration
ParseBackupConfiguration(std::string_view bytes, const std::wstring& defaultSolutionFolder);

// Free space in whole megabytes (truncated) from the free bytes of a volume,
// at most the 32-bit maximum.
[[nodiscard]] std::uint32_t MegabytesFree(std::uint64_t freeBytes);

// How the page shows one measurement.
struct BackupSizeDisplay {
    std::wstring backupSize;    // "<n> MB" up to 1024 MB, else "<n> GB" (whole GB)
    std::wstring availableSize; // the same rule
    // The disk cannot hold the backup with 4096 MB to spare: "Skip backup"
    // is ticked (never cleared by a measurement).
    bool tickSkipBackup = false;
};

// `backupBytes` is the full size of the files a backup would copy;
// `availableMegabytes` the free space of the data volume.
[[nodiscard]] BackupSizeDisplay DescribeBackupSizes(std::uint64_t backupBytes,
                                                    std::uint32_t availableMegabytes);

// "<n> MB" for up to 1024 MB, "<n> GB" (megabytes / 1024, truncated) above.
[[nodiscard]] std::wstring MegabyteText(std::uint64_t megabytes);

// "RESET_DATABASE=true", "SKIP_BACKUP=true", both separated by one blank
// (reset first), or an empty text.
[[nodiscard]] std::wstring ComposeBackupProperties(bool resetDatabase, bool skipBackup);

// The confirmation the page asks for on Next: the skip text, a blank line,
// then the reset text, each only when its box is ticked; empty when neither
// is (no question then).
[[nodiscard]] std::wstring BackupConfirmation(bool skipBackup, bool resetDatabase,
                                              const std::wstring& skipText,
                                              const std::wstring& resetText);

// `text` without the three characters U+00EF U+00BF U+00BD, which a
// replacement character saved in the wrong encoding leaves in a text.
[[nodiscard]] std::wstring WithoutMisencodedMarks(std::wstring text);

// Bottom of the status line (top of the progress bar) in page pixels: a
// master product name of 50 characters or more leaves room for a second
// line.
[[nodiscard]] constexpr int BackupStatusBottom(std::size_t productNameLength) {
    return productNameLength < 50 ? 143 : 162;
}

} // namespace servers
