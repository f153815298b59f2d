/*
 * Holds the backup page's logic with no window calls, so it can be tested without a UI. It parses
 * the server configuration bytes, converts free space to megabytes, formats sizes, and decides
 * whether to pre-tick the skip box. It also builds the property fragment and the confirmation text
 * from the two ticks.
 */
#include "servers/backup_rules.h"

#include <limits>

#include "support/ini_file.h"
#include "support/text.h"

namespace servers {
namespace {

constexpr std::uint64_t kBytesPerMegabyte = 1024 * 1024;
// The backup needs this much room beyond its own size.
constexpr std::uint64_t kSpareMegabytes = 4096;
// Up to this many megabytes a size shows in MB.
constexpr std::uint64_t kLargestMegabyteText = 1024;

std::wstring Lowered(std::wstring text) {
    support::ToLower(text);
    return text;
}

bool Holds(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

} // namespace

// A SolutionsWorkingDir line counts in any section and the last one wins; AvoidBackupOnUpgrade
// counts only inside [installer].
BackupConfiguration ParseBackupConfiguration(std::string_view bytes,
                                             const std::wstring& defaultSolutionFolder) {
    BackupConfiguration configuration;
    configuration.solutionFolder = defaultSolutionFolder;
    // A file saved by an editor may open with the UTF-8 byte-order mark,
    // which would hide a section header on the first line.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        bytes.remove_prefix(kUtf8Mark.size());
    }
    bool inInstallerSection = false;
    for (const std::wstring& line : support::SplitConfigLines(bytes)) {
        const std::wstring lower = Lowered(line);
        // The header is compared with the line as it stands, ignoring ASCII case, so "[Installer]"
        // also opens the section.
        if (support::EqualsIgnoringAsciiCase(line, L"[installer]")) {
            inInstallerSection = true;
        } else if (!line.empty() && line.front() == L'[') {
            inInstallerSection = false;
        } else if (Holds(lower, L"solutionsworkingdir")) {
            const std::size_t equals = line.find(L'=');
            // There must be a key before "=". The value is trimmed of spaces and tabs, so
            // "SolutionsWorkingDir = D:\Sol " gives "D:\Sol".
            if (equals != std::wstring::npos && equals > 0) {
                std::wstring folder = line.substr(equals + 1);
                support::Trim(folder, L" \t");
                configuration.solutionFolder = std::move(folder);
            }
        } else if (inInstallerSection && Holds(lower, L"avoidbackuponupgrade") &&
                   Holds(lower, L"1")) {
            configuration.avoidBackup = true;
        }
    }
    return configuration;
}

// 5368709120 bytes gives 5120; anything above the uint32 range is capped at its maximum.
std::uint32_t MegabytesFree(std::uint64_t freeBytes) {
    const std::uint64_t megabytes = freeBytes / kBytesPerMegabyte;
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(megabytes < kMost ? megabytes : kMost);
}

// 1024 gives "1024 MB", while 1025 and 2047 both give "1 GB", because the division truncates.
std::wstring MegabyteText(std::uint64_t megabytes) {
    if (megabytes <= kLargestMegabyteText) {
        return support::Format(L"%I64u MB", static_cast<unsigned long long>(megabytes));
    }
    return support::Format(L"%I64u GB", static_cast<unsigned long long>(megabytes / 1024));
}

// Both sizes are in whole megabytes; the skip box is pre-ticked when the free space is below the
// backup size plus 4096 MB.
BackupSizeDisplay DescribeBackupSizes(std::uint64_t backupBytes, std::uint32_t availableMegabytes) {
    const std::uint64_t backupMegabytes = backupBytes / kBytesPerMegabyte;
    BackupSizeDisplay display;
    display.backupSize = MegabyteText(backupMegabytes);
    display.availableSize = MegabyteText(availableMegabytes);
    display.tickSkipBackup = availableMegabytes < backupMegabytes + kSpareMegabytes;
    return display;
}

// Neither flag gives an empty string; both give the two settings joined by one space, reset first.
std::wstring ComposeBackupProperties(bool resetDatabase, bool skipBackup) {
    std::wstring fragment;
    if (resetDatabase) {
        fragment = L"RESET_DATABASE=true";
    }
    if (skipBackup) {
        if (!fragment.empty()) {
            fragment += L' ';
        }
        fragment += L"SKIP_BACKUP=true";
    }
    return fragment;
}

// The skip text comes first; with both flags a blank line separates it from the reset text, and
// with neither the result is empty, which OnNext treats as nothing to confirm.
std::wstring BackupConfirmation(bool skipBackup, bool resetDatabase, const std::wstring& skipText,
                                const std::wstring& resetText) {
    std::wstring message;
    if (skipBackup) {
        message = skipText;
    }
    if (resetDatabase) {
        if (!message.empty()) {
            message += L"\n\n";
        }
        message += resetText;
    }
    return message;
}

// Removes every occurrence of the three-character sequence and leaves the rest of the text as it
// is.
std::wstring WithoutMisencodedMarks(std::wstring text) {
    support::ReplaceAll(text, L"\u00EF\u00BF\u00BD", L"");
    return text;
}

} // namespace servers
