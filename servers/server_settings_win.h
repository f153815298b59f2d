// The Windows side of the server settings model (server_settings.h): the
// shell's folders, and BuildServerEntries / ComposeServiceProperties wired to
// the Service Control Manager, the configuration files on disk and
// support::ProtectValue. Windows build only.
#pragma once

#include <string>
#include <vector>

#include "servers/server_settings.h"

namespace servers {

// The folders as the shell reports them to this (32-bit) process.
class ShellServerFolders : public ServerFolders {
public:
    // Locates the common data folder itself: the all-users application-data
    // folder (CSIDL_COMMON_APPDATA) plus "\Tarsyn".
    ShellServerFolders() = default;
    // Uses `commonDataFolder` (the application object's) as given;
    // a trailing backslash is dropped.
    explicit ShellServerFolders(std::wstring commonDataFolder);

    [[nodiscard]] std::wstring CommonDataFolder() override;
    // CSIDL_PROGRAM_FILES (38).
    [[nodiscard]] std::wstring ProgramFilesFolder() override;

private:
    bool commonDataFolderGiven_ = false;
    std::wstring commonDataFolder_;
};

// BuildServerEntries over the running system: services from the Service
// Control Manager, configuration files from disk, the folders of `folders`.
[[nodiscard]] std::vector<ServerServiceEntry>
BuildServerEntriesOnSystem(const std::vector<ServerPackage>& packages, ServerFolders& folders,
                           const StringLoader& loadString);

// ComposeServiceProperties with passwords protected by support::ProtectValue.
[[nodiscard]] ComposeResult
ComposeServicePropertiesOnSystem(std::vector<ServerServiceEntry>& entries,
                                 const std::vector<ServerPackage>& packages,
                                 std::vector<std::wstring>& commandLineProperties,
                                 const AskPassword& askPassword, std::wstring& serviceProperties);

} // namespace servers
