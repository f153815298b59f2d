// The settings model of the server products' services and web servers
// as plain data: the product table, one ServerServiceEntry per service / web
// server pair, how an existing installation's settings are read (services
// and configuration files), how command-line properties are applied, and the
// property text (ServiceProperties) that the service page hands to Windows
// Installer.
//
// Plain logic, free of Win32. Everything it reads from the machine comes
// through small interfaces: the service query (ServiceConfigSource), the
// configuration-file readers (support::ConfigFileSource), the two folders
// (ServerFolders), the string table (StringLoader), the password prompt
// (AskPassword) and the password protection (ProtectPassword). The Windows
// layer (server_settings_win.h) wires the real ones; host tests use doubles.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/property_vocabulary.h"
#include "servers/service_config.h"
#include "support/config_files.h"

namespace servers {

// Windows start-type codes (2 to 4) and the launcher's own code for an
// automatic start with delay. A service whose start type could not be read
// gives 0, which the model keeps as it is.
enum class ServiceStartType : int {
    Auto = 2,
    Demand = 3,
    Disabled = 4,
    AutoDelayed = 5,
};

enum class ServiceAccountKind : int {
    LocalSystem = 0,
    LocalService = 1,
    NetworkService = 2,
    OtherUser = 3,
};

// The account names of the kinds 0 to 2 as the Service Control Manager and
// the properties write them.
inline constexpr const wchar_t* kLocalSystemAccount = L"LocalSystem";
inline constexpr const wchar_t* kLocalServiceAccount = L"NT AUTHORITY\\LocalService";
inline constexpr const wchar_t* kNetworkServiceAccount = L"NT AUTHORITY\\NetworkService";

// String ids of the tab captions of the two Pellucor entries.
inline constexpr unsigned kStringPellucorAdminLabel = 1308;
inline constexpr unsigned kStringPellucorClientLabel = 1309;

// The ten values the user can edit, as captured before any edit.
struct ServerInitialValues {
    ServiceStartType startType = ServiceStartType::Auto;
    ServiceAccountKind account = ServiceAccountKind::LocalSystem;
    std::wstring userName;
    std::wstring password;
    int webPort = 8080;
    bool webEnabled = true;
    int sslPort = 8083;
    bool sslEnabled = false;
    std::wstring certificatePath;
    std::wstring privateKeyPath;

    bool operator==(const ServerInitialValues&) const = default;
};

// The settings of one service / web-server pair.
struct ServerServiceEntry {
    std::wstring label;  // tab caption
    std::wstring prefix; // property prefix ("HV", "PCSAdmin", ...)
    int packageIndex = 0;
    // The entry whose certificate and private key the SSL dialog edits.
    int partnerIndex = 0;
    bool hasService = true;
    std::wstring serviceName;
    std::wstring displayName;
    ServiceStartType startType = ServiceStartType::Auto;
    ServiceAccountKind account = ServiceAccountKind::LocalSystem;
    std::wstring userName;
    std::wstring password; // plain, in memory only
    bool webSwitchHidden = false;
    int webPort = 8080;
    bool webEnabled = true;
    bool sslSettings = true;
    int sslPort = 8083;
    bool sslEnabled = false;
    std::wstring certificatePath;
    std::wstring privateKeyPath;
    ServerInitialValues initial;

    // The ten editable values as they are now.
    [[nodiscard]] ServerInitialValues CurrentValues() const;
};

// One package of the package model as this model sees it, in package order:
// its product name and whether it is selected for installation.
// The version text and major version are derived from the product name by
// the product-name parse (launcher::ParseProductName).
struct ServerPackage {
    std::wstring productName;
    bool selected = false;
};

// The two folders the configuration files are found in.
class ServerFolders {
public:
    virtual ~ServerFolders() = default;
    // The maker's folder below the all-users application-data folder, without
    // a trailing backslash; empty when it cannot be determined.
    [[nodiscard]] virtual std::wstring CommonDataFolder() = 0;
    // The shell's program-files folder (CSIDL 38) as the 32-bit launcher sees
    // it ("C:\Program Files (x86)" on 64-bit Windows), without a trailing
    // backslash; empty when it cannot be determined.
    [[nodiscard]] virtual std::wstring ProgramFilesFolder() = 0;
};

// What BuildServerEntries reads from the machine and the string table.
struct ServerSettingsSources {
    ServiceConfigSource& services;
    support::ConfigFileSource& files;
    ServerFolders& folders;
    // Texts 1308 and 1309 in the UI language; the entry's key serves when it
    // is missing or gives an empty text.
    StringLoader loadString;
};

// The program-files folder in which a package looks for its files: the
// folder as given, but without its last six characters when the product name
// contains "x64" (case-sensitive) and the folder ends in " (x86)".
[[nodiscard]] std::wstring ProgramFilesFolderForProduct(const std::wstring& programFilesFolder,
                                                        const std::wstring& productName);

// The prefix of an entry's service, certificate and key properties: "PCS" for
// "PCSAdmin" (exact comparison), every other prefix itself.
[[nodiscard]] std::wstring ServicePrefix(const std::wstring& prefix);

// "auto", "demand", "disabled" or "auto-delayed" for 2 to 5; empty otherwise.
[[nodiscard]] std::wstring StartTypeText(ServiceStartType startType);

// "LocalSystem", "NT AUTHORITY\LocalService", "NT AUTHORITY\NetworkService"
// for the kinds 0 to 2, `userName` for another user.
[[nodiscard]] std::wstring AccountName(ServiceAccountKind account, const std::wstring& userName);

// The configuration file an entry reads, with the reader of its format.
struct ServerConfigFile {
    std::wstring path;
    support::ConfigFileFormat format = support::ConfigFileFormat::Ini;
};

// The entries of all packages that match the product table, in package order
// and, within a package, in the row's entry order: defaults of the table,
// then the existing service's start type and account (entries that configure
// a service only), then the values of the existing configuration file.
[[nodiscard]] std::vector<ServerServiceEntry>
BuildServerEntries(const std::vector<ServerPackage>& packages, ServerSettingsSources& sources);

// The configuration file of `entry` (built by BuildServerEntries for
// `packages`); empty path when the entry has none or a folder is unknown.
[[nodiscard]] ServerConfigFile ConfigFileOfEntry(const ServerServiceEntry& entry,
                                                 const std::vector<ServerPackage>& packages,
                                                 ServerFolders& folders);

// StrandelWeb edits the certificate and key of the Strandel entry, the
// Pellucor client entry those of the admin entry (the last entries of each
// kind; only when both of a pair exist).
void LinkPartners(std::vector<ServerServiceEntry>& entries);

// Applies the command line's PREFIX_NAME=VALUE items to the entries, with
// "HV_Service_StartType=auto-delayed" added at the end when no item begins
// with "HV_Service_StartType=" (case-sensitive). VALUE is trimmed of spaces
// and tabs and loses enclosing double quotes. Service items go to the entries
// whose service prefix equals PREFIX, web items to those whose own prefix
// does. Prefixes, names and start-type values ignore ASCII case; the name
// Service_Password and the account values are compared exactly.
// `commandLineProperties` is not changed.
void ApplyCommandLineProperties(std::vector<ServerServiceEntry>& entries,
                                const std::vector<std::wstring>& commandLineProperties);

// Takes the current values of every entry as its initial values.
void CaptureInitialValues(std::vector<ServerServiceEntry>& entries);

// Shows the password prompt for a service (display name, user name); the
// entered password, or no value when the user cancelled.
using AskPassword = std::function<std::optional<std::wstring>(const std::wstring& displayName,
                                                              const std::wstring& userName)>;
// Protects a password for Windows Installer (support::ProtectValue on
// Windows): Base64 text in lines ending in CR LF; empty when it cannot.
using ProtectPassword = std::function<std::wstring(const std::wstring& password)>;

// How a composition ended.
enum class ComposeResult {
    // The text is stored and the replaced command-line items are removed.
    Composed,
    // The user cancelled a password prompt (or there was no prompt to ask).
    Cancelled,
    // A password could not be protected; it is sent neither plain nor empty.
    ProtectionFailed,
};

// Composes the properties of the entries whose package is selected: for each,
// in this order, the changed web port and web switch, the changed SSL values
// (entries with SSL settings), the changed start type, the account name (for
// another user always, otherwise when changed) and, for another user, the
// protected password (asked for when empty). Every item ends in one space;
// quoted values are written as support::QuoteMsiValue writes them, so no
// value can start another property. Entries without a service emit no service
// items (their start type and account are never emitted). On Composed
// `serviceProperties` is replaced by the text and the command-line items
// whose name (the text before the first "=") the text sets are removed from
// `commandLineProperties` (an item text that occurs twice is removed once; an
// item without "=" stays). A cancelled prompt, or a non-empty password whose
// protection comes back empty, returns at once and leaves both unchanged
// (passwords entered before it stay in their entries).
[[nodiscard]] ComposeResult ComposeServiceProperties(
    std::vector<ServerServiceEntry>& entries, const std::vector<ServerPackage>& packages,
    std::vector<std::wstring>& commandLineProperties, const AskPassword& askPassword,
    const ProtectPassword& protectPassword, std::wstring& serviceProperties);

// The first entry, in list order, whose package is selected, that runs as
// another user and has no password yet: the one a composition would ask
// about first. No value when there is none.
[[nodiscard]] std::optional<std::size_t>
FirstEntryWithoutPassword(const std::vector<ServerServiceEntry>& entries,
                          const std::vector<ServerPackage>& packages);

// The name of the property that supplies the password of `entry`
// (service prefix + "_Service_Password").
[[nodiscard]] std::wstring PasswordPropertyName(const ServerServiceEntry& entry);

// The command-line items as Windows Installer is to receive them: every item
// whose name (the text before its first "=") ends in "_Service_Password"
// (ASCII case-insensitive) gets its value, trimmed and unquoted as
// ApplyCommandLineProperties reads it, replaced by the protected form. The
// form is left unquoted: the installer command line quotes every value it
// composes, so a quoted item would arrive with its quotes. An empty value
// stays as it is, as do all other items. These are the passwords no entry
// took over (another spelling of the name, or a product this run does not
// configure): they too travel only protected. No value when a password
// cannot be protected.
[[nodiscard]] std::optional<std::vector<std::wstring>>
ProtectCommandLinePasswords(const std::vector<std::wstring>& commandLineProperties,
                            const ProtectPassword& protectPassword);

} // namespace servers
