/*
 * Supplies the Windows side of the server settings model: folders from the shell, service settings
 * from the Service Control Manager, configuration files from disk and password protection from
 * support::ProtectValue. ShellServerFolders either returns the common data folder it was given or
 * asks the shell on every call. The two OnSystem functions only assemble these system sources and
 * hand the real work to BuildServerEntries and ComposeServiceProperties.
 */
#include "servers/server_settings_win.h"

#include <windows.h>

#include <shlobj.h>

#include "servers/service_config_query.h"
#include "support/config_files.h"
#include "support/protect_value.h"

namespace servers {

namespace {

// The maker's folder below the all-users application data.
constexpr const wchar_t* kMakerFolder = L"\\Tarsyn";

// Returns the shell folder for a CSIDL code with every trailing backslash or slash removed, so
// callers can append a "\name" part; a failed shell call gives an empty string.
std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    std::wstring folder(path);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

ShellServerFolders::ShellServerFolders(std::wstring commonDataFolder)
    : commonDataFolderGiven_(true), commonDataFolder_(std::move(commonDataFolder)) {
    // Brings a given folder into the shell's form: "C:\Data\" becomes "C:\Data", and a string made
    // only of separators ends up empty.
    while (!commonDataFolder_.empty() &&
           (commonDataFolder_.back() == L'\\' || commonDataFolder_.back() == L'/')) {
        commonDataFolder_.pop_back();
    }
}

// Nothing is cached: without a given folder, each call asks the shell again.
std::wstring ShellServerFolders::CommonDataFolder() {
    if (commonDataFolderGiven_) {
        return commonDataFolder_;
    }
    const std::wstring appData = ShellFolder(CSIDL_COMMON_APPDATA);
    // An empty shell answer stays empty rather than becoming just the maker-folder suffix.
    return appData.empty() ? std::wstring{} : appData + kMakerFolder;
}

std::wstring ShellServerFolders::ProgramFilesFolder() {
    return ShellFolder(CSIDL_PROGRAM_FILES);
}

std::vector<ServerServiceEntry>
BuildServerEntriesOnSystem(const std::vector<ServerPackage>& packages, ServerFolders& folders,
                           const StringLoader& loadString) {
    // Fresh system sources are built for each call; they are locals and last only until the
    // function returns.
    ScmServiceConfigSource services;
    support::DiskConfigFileSource files;
    ServerSettingsSources sources{services, files, folders, loadString};
    return BuildServerEntries(packages, sources);
}

ComposeResult ComposeServicePropertiesOnSystem(std::vector<ServerServiceEntry>& entries,
                                               const std::vector<ServerPackage>& packages,
                                               std::vector<std::wstring>& commandLineProperties,
                                               const AskPassword& askPassword,
                                               std::wstring& serviceProperties) {
    // The lambda is the protector ComposeServiceProperties applies to passwords; it turns each one
    // into its support::ProtectValue form.
    return ComposeServiceProperties(
        entries, packages, commandLineProperties, askPassword,
        [](const std::wstring& password) { return support::ProtectValue(password); },
        serviceProperties);
}

} // namespace servers
