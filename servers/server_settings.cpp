/*
 * Turns the installed server products into editable service and web-server entries, and turns the
 * edited entries back into installer properties. A static product table is matched against each
 * package's name and gives every entry its defaults and its configuration file. BuildServerEntries
 * then lays the installed service's start type and account, and the file's ports, switches and SSL
 * paths, over those defaults. ApplyCommandLineProperties applies PREFIX_NAME=VALUE items on top,
 * and CaptureInitialValues stores the result as the baseline. ComposeServiceProperties then emits
 * only what differs from that baseline, asking for and protecting the passwords of other-user
 * accounts. Entries refer to packages by index and to each other by partnerIndex, so the package
 * list must keep the order the entries were built from.
 */
#include "servers/server_settings.h"

#include <set>

#include "launcher/product_name.h"
#include "support/ini_file.h"
#include "support/text.h"

namespace servers {

namespace {

// Which keys an entry reads from its configuration file.
enum class KeySet {
    Listen,      // INI: Listen / ListenSSL, then SSL certificate and key
    ListenAdmin, // INI: ListenAdmin / ListenAdminSSL, then SSL certificate and key
    Mirrant,     // INI: MirrantServer http.*, then SSL certificate and key
    Xml,         // XML: http.* and https.*
};

// Chooses which ServerFolders folder ConfigPath starts from; ProgramFiles is further adjusted by
// ProgramFilesFolderForProduct.
enum class BaseFolder { CommonData, ProgramFiles };

// A value of the defaults table that the entry keeps from the generic
// defaults (a dash in the product table).
constexpr int kKeepGeneric = -1;

// One entry of a row of the product table with its defaults and file.
struct EntrySpec {
    // Base of the label, service name and display name whenever the fields below leave them unset.
    const wchar_t* key;
    unsigned labelId; // 0: the label is the key
    // The entry's property prefix, and the identity SpecOfEntry looks entries up by; the first
    // spec with a given prefix wins, so a repeated prefix would shadow later specs.
    const wchar_t* prefix;
    const wchar_t* serviceName; // null: the key
    const wchar_t* displayName; // null: key + " " + version
    bool displayWithVersion;    // displayName + version
    // Always replaces the generic 8080; unlike sslPort it has no keep-generic value.
    int webPort;
    int sslPort; // kKeepGeneric: the generic default
    ServiceStartType startType;
    // False skips both the installed-service lookup in BuildServerEntries and every service
    // property in ComposeServiceProperties.
    bool hasService;
    // False only stops the SSL properties from being composed; the SSL values are still read from
    // the file and the command line.
    bool sslSettings;
    // Copied into the entry unchanged; nothing here reads it further.
    bool webSwitchHidden;
    // The file: folder + before + (major when withMajor) + after.
    BaseFolder folder;
    const wchar_t* pathBefore;
    // The major version is glued directly after pathBefore with no separator; an empty major
    // version simply vanishes from the path.
    bool withMajor;
    const wchar_t* pathAfter;
    // Passed to ConfigFileSource::Open to pick the reader, and returned again by
    // ConfigFileOfEntry.
    support::ConfigFileFormat format;
    // Decides which addresses ReadConfigFile looks up in the opened file.
    KeySet keys;
};

// A row fits a product whose name contains `contains` and, when mustNotContain is set, does not
// contain it; both are case-sensitive substring tests.
struct ProductRow {
    const wchar_t* contains;
    const wchar_t* mustNotContain; // null: no such condition
    // Each spec becomes one ServerServiceEntry, in this order, for every package the row fits.
    std::vector<EntrySpec> entries;
};

using support::ConfigFileFormat;

// The server product table, in matching order.
const std::vector<ProductRow>& ProductTable() {
    // Built once on first use and returned by reference, so the pointers MatchRow and SpecOfEntry
    // hand out stay valid for the rest of the run; row order matters because MatchRow takes the
    // first fit.
    static const std::vector<ProductRow> table = {
        {L"Halvern",
         nullptr,
         {{L"Halvern", 0, L"HV", L"TarsynHalvern", L"Tarsyn Halvern ", true, 8088, kKeepGeneric,
           ServiceStartType::Auto, true, false, false, BaseFolder::CommonData,
           L"\\Halvern\\server.cfg", false, L"", ConfigFileFormat::Ini, KeySet::Listen}}},
        {L"Pellucor Server",
         nullptr,
         {{L"Pellucor Server Admin Interface", kStringPellucorAdminLabel, L"PCSAdmin",
           L"TarsynPellucorServer", L"Tarsyn Pellucor Server", false, 8085, 8086,
           ServiceStartType::Auto, true, true, false, BaseFolder::CommonData,
           L"\\PellucorServer\\pellucorserver.cfg", false, L"", ConfigFileFormat::Ini,
           KeySet::ListenAdmin},
          {L"Pellucor Server Client Interface", kStringPellucorClientLabel, L"PCSClient", nullptr,
           L"Tarsyn Pellucor Server", false, 8083, 8084, ServiceStartType::Auto, false, true, false,
           BaseFolder::CommonData, L"\\PellucorServer\\pellucorserver.cfg", false, L"",
           ConfigFileFormat::Ini, KeySet::Listen}}},
        {L"Corvelle Server",
         nullptr,
         {{L"Corvelle Server", 0, L"CRVL", L"TarsynCorvelleServer", L"Tarsyn Corvelle Server ",
           true, 8087, 463, ServiceStartType::Demand, true, true, false, BaseFolder::ProgramFiles,
           L"\\Tarsyn\\CorvelleServer", true, L"\\etc\\server_config.xml", ConfigFileFormat::Xml,
           KeySet::Xml}}},
        {L"Corvelle+XBRL Server",
         nullptr,
         {{L"Corvelle+XBRL Server", 0, L"CRVLX", L"TarsynCorvelleXBRLServer",
           L"Tarsyn Corvelle+XBRL Server ", true, 8087, 463, ServiceStartType::Demand, true, true,
           false, BaseFolder::ProgramFiles, L"\\Tarsyn\\CorvelleXBRLServer", true,
           L"\\etc\\server_config.xml", ConfigFileFormat::Xml, KeySet::Xml}}},
        {L"Strandel Server",
         nullptr,
         {{L"Strandel Server", 0, L"SN", L"TarsynStrandel", L"Tarsyn Strandel ", true, 4646, 4647,
           ServiceStartType::Auto, true, true, true, BaseFolder::CommonData, L"\\StrandelServer",
           true, L"\\data\\strandel.ini", ConfigFileFormat::Ini, KeySet::Listen},
          {L"StrandelWeb Server", 0, L"SNWeb", L"TarsynStrandelWeb", L"Tarsyn Strandel Web ", true,
           8082, 8089, ServiceStartType::Auto, true, true, false, BaseFolder::CommonData,
           L"\\StrandelServer", true, L"\\data\\strandelweb.ini", ConfigFileFormat::Ini,
           KeySet::Listen}}},
        {L"Mirrant Server",
         L"Client",
         {{L"Mirrant Server", 0, L"MR", L"TarsynMirrantServer", L"Tarsyn Mirrant Server ", true,
           29800, kKeepGeneric, ServiceStartType::Auto, true, false, false, BaseFolder::CommonData,
           L"\\MirrantServer", true, L"\\server_config.ini", ConfigFileFormat::Ini,
           KeySet::Mirrant}}},
    };
    return table;
}

// Case-sensitive substring search; an empty part always matches, because find of an empty string
// returns 0.
bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

// The first row whose condition the product name meets; null when none does.
const ProductRow* MatchRow(const std::wstring& productName) {
    // Example: a name containing both a row's `contains` text and its mustNotContain text skips
    // that row and goes on to test the later rows.
    for (const ProductRow& row : ProductTable()) {
        if (Contains(productName, row.contains) &&
            (row.mustNotContain == nullptr || !Contains(productName, row.mustNotContain))) {
            return &row;
        }
    }
    return nullptr;
}

// The table entry an entry was made from, found by its prefix; null for an
// entry that no row made.
const EntrySpec* SpecOfEntry(const ServerServiceEntry& entry) {
    // Searches every row, not only the one the package matched, comparing prefixes exactly.
    for (const ProductRow& row : ProductTable()) {
        for (const EntrySpec& spec : row.entries) {
            if (entry.prefix == spec.prefix) {
                return &spec;
            }
        }
    }
    // Reached for an entry not made from the table, such as one with an empty prefix, since every
    // spec prefix is non-empty.
    return nullptr;
}

std::wstring TrimSpacesAndTabs(std::wstring text) {
    support::Trim(text, L" \t");
    return text;
}

// A configuration file's number: an optional sign and digits, reading stops
// at the first other character; no digits give 0.
int ParseConfigInt(const std::wstring& value) {
    // ReadValue has already trimmed leading blanks, so a first character other than a sign or
    // digit means there is no number: "abc" and "x12" give 0, and only text such as "-5" or "42x"
    // reaches support::ParseInt.
    if (value.empty()) {
        return 0;
    }
    const wchar_t first = value.front();
    if (first != L'+' && first != L'-' && (first < L'0' || first > L'9')) {
        return 0;
    }
    return support::ParseInt(value);
}

// The trimmed value of `address`, or nothing when the key is absent.
std::optional<std::wstring> ReadValue(const support::ZEDEIniFileBase& file,
                                      const std::wstring& address) {
    // An absent key leaves the caller's value as it is, so table and service values survive; a
    // present but empty key still overwrites, giving 0, false or empty text.
    if (!file.HasKey(address)) {
        return std::nullopt;
    }
    return TrimSpacesAndTabs(file.GetValue(address));
}

// Example: Listen::port = " 9090 " sets 9090 after trimming, while "none" sets 0.
void ReadPort(const support::ZEDEIniFileBase& file, const std::wstring& address, int& port) {
    if (const auto value = ReadValue(file, address)) {
        port = ParseConfigInt(*value);
    }
}

// Any non-zero number turns the flag on: "2" is on, and "yes" parses to 0 and turns it off.
void ReadActive(const support::ZEDEIniFileBase& file, const std::wstring& address, bool& flag) {
    if (const auto value = ReadValue(file, address)) {
        flag = ParseConfigInt(*value) != 0;
    }
}

// A flag that is on when the value equals `on` ignoring ASCII case.
void ReadWordFlag(const support::ZEDEIniFileBase& file, const std::wstring& address,
                  const wchar_t* on, bool& flag) {
    // Compares the whole trimmed text: with on = "true", "TRUE" is on but "1" is off.
    if (const auto value = ReadValue(file, address)) {
        flag = support::EqualsIgnoringAsciiCase(*value, on);
    }
}

void ReadText(const support::ZEDEIniFileBase& file, const std::wstring& address,
              std::wstring& text) {
    if (const auto value = ReadValue(file, address)) {
        text = *value;
    }
}

void ReadConfigFile(const support::ZEDEIniFileBase& file, KeySet keys, ServerServiceEntry& entry) {
    // A file that failed to load changes nothing, so the entry keeps its table and service values.
    if (!file.IsLoaded()) {
        return;
    }
    // The INI cases address a key as section::key; the XML case uses dotted names without a
    // section.
    switch (keys) {
    case KeySet::ListenAdmin:
        ReadPort(file, L"ListenAdmin::port", entry.webPort);
        ReadActive(file, L"ListenAdmin::active", entry.webEnabled);
        ReadPort(file, L"ListenAdminSSL::port", entry.sslPort);
        ReadActive(file, L"ListenAdminSSL::active", entry.sslEnabled);
        break;
    // Only the plain web port and switch are read here; the SSL port and switch keep the table
    // values, while the certificate and key still come from the SSL section read after the switch.
    case KeySet::Mirrant:
        ReadPort(file, L"MirrantServer::http.socket-port", entry.webPort);
        ReadWordFlag(file, L"MirrantServer::http.enable", L"true", entry.webEnabled);
        break;
    case KeySet::Listen:
        ReadPort(file, L"Listen::port", entry.webPort);
        ReadActive(file, L"Listen::active", entry.webEnabled);
        ReadPort(file, L"ListenSSL::port", entry.sslPort);
        ReadActive(file, L"ListenSSL::active", entry.sslEnabled);
        break;
    case KeySet::Xml:
        ReadPort(file, L"http.socket-port", entry.webPort);
        // XML switches are on only for the text "1", whereas the INI switches above take any
        // non-zero number, so "01" counts there but not here.
        ReadWordFlag(file, L"http.enable", L"1", entry.webEnabled);
        ReadPort(file, L"https.socket-port", entry.sslPort);
        ReadWordFlag(file, L"https.enable", L"1", entry.sslEnabled);
        ReadText(file, L"https.certificate", entry.certificatePath);
        ReadText(file, L"https.private-key", entry.privateKeyPath);
        // Returns early because the XML certificate and key come from https.* rather than from the
        // INI SSL section read below.
        return;
    }
    // Reached by the three INI key sets only.
    ReadText(file, L"SSL::certificate", entry.certificatePath);
    ReadText(file, L"SSL::private_key", entry.privateKeyPath);
}

// Exact, case-sensitive comparison with the three built-in names; anything else, including an
// empty name or a differently cased built-in name, is OtherUser.
ServiceAccountKind AccountKindOf(const std::wstring& accountName) {
    if (accountName == kLocalSystemAccount) {
        return ServiceAccountKind::LocalSystem;
    }
    if (accountName == kLocalServiceAccount) {
        return ServiceAccountKind::LocalService;
    }
    if (accountName == kNetworkServiceAccount) {
        return ServiceAccountKind::NetworkService;
    }
    return ServiceAccountKind::OtherUser;
}

void ReadExistingService(ServiceConfigSource& services, ServerServiceEntry& entry) {
    const ServiceConfigSnapshot service = services.Query(entry.serviceName);
    // With no installed service the table's start type and LocalSystem stay.
    if (!service.exists) {
        return;
    }
    // The Service Control Manager reports a delayed automatic start as Auto plus a flag; the two
    // are folded into the model's own AutoDelayed (5). Any other code is cast through unchanged.
    entry.startType =
        service.startType == static_cast<int>(ServiceStartType::Auto) && service.delayedStart
            ? ServiceStartType::AutoDelayed
            : static_cast<ServiceStartType>(service.startType);
    entry.account = AccountKindOf(service.logonAccount);
    // The logon name is kept even for built-in accounts; composition compares it with the captured
    // baseline, so it only matters once it is edited.
    entry.userName = service.logonAccount;
    // A password is never read back from a service, so an existing other-user service is asked for
    // one at composition unless the command line supplies it.
    entry.password.clear();
}

// An empty result means the base folder is unknown, and callers then treat the entry as having no
// file.
std::wstring ConfigPath(const EntrySpec& spec, const std::wstring& productName,
                        const std::wstring& majorVersion, ServerFolders& folders) {
    // Example: CommonData "C:\D" with pathBefore "\A", withMajor, major "3" and pathAfter "\b.ini"
    // gives "C:\D\A3\b.ini".
    const std::wstring base =
        spec.folder == BaseFolder::CommonData
            ? folders.CommonDataFolder()
            : ProgramFilesFolderForProduct(folders.ProgramFilesFolder(), productName);
    if (base.empty()) {
        return {};
    }
    std::wstring path = base + spec.pathBefore;
    if (spec.withMajor) {
        path += majorVersion;
    }
    return path + spec.pathAfter;
}

ServerServiceEntry MakeEntry(const EntrySpec& spec, int packageIndex, int ownIndex,
                             const std::wstring& versionText, const StringLoader& loadString) {
    ServerServiceEntry entry;
    // The generic defaults.
    entry.packageIndex = packageIndex;
    // The caller passes the index the entry will take in the final list, so an entry edits its own
    // certificate and key until LinkPartners redirects it.
    entry.partnerIndex = ownIndex;
    entry.hasService = true;
    entry.serviceName = spec.key;
    entry.displayName = std::wstring(spec.key) + L" " + versionText;
    entry.startType = ServiceStartType::Auto;
    entry.account = ServiceAccountKind::LocalSystem;
    // These generic values are partly overwritten below: webPort always, sslPort only when the
    // spec does not hold kKeepGeneric, so such a row keeps 8083.
    entry.webPort = 8080;
    entry.webEnabled = true;
    entry.sslSettings = true;
    entry.sslPort = 8083;
    entry.sslEnabled = false;
    entry.webSwitchHidden = false;
    // Placeholder paths stay until a file or the command line supplies real ones; since they also
    // become the baseline, leaving them untouched composes no certificate or key property.
    entry.certificatePath = L"C:\\path_to\\certificate";
    entry.privateKeyPath = L"C:\\path_to\\PrivateKey";
    // The row's values.
    entry.label = spec.key;
    // A string is loaded only for a non-zero id and only when a loader is present; an empty loaded
    // text keeps the key as label.
    if (spec.labelId != 0 && loadString) {
        std::wstring text = loadString(spec.labelId);
        if (!text.empty()) {
            entry.label = std::move(text);
        }
    }
    entry.prefix = spec.prefix;
    if (spec.serviceName != nullptr) {
        entry.serviceName = spec.serviceName;
    }
    // Example: displayName "X " with displayWithVersion and versionText "2" gives "X 2"; the
    // trailing space in the table supplies the separator.
    if (spec.displayName != nullptr) {
        entry.displayName = spec.displayName;
        if (spec.displayWithVersion) {
            entry.displayName += versionText;
        }
    }
    entry.webPort = spec.webPort;
    if (spec.sslPort != kKeepGeneric) {
        entry.sslPort = spec.sslPort;
    }
    entry.startType = spec.startType;
    entry.hasService = spec.hasService;
    entry.sslSettings = spec.sslSettings;
    entry.webSwitchHidden = spec.webSwitchHidden;
    return entry;
}

// A command-line value as the settings read it: trimmed of spaces and tabs,
// then without enclosing double quotes.
std::wstring CommandLineValue(const std::wstring& raw) {
    // Trimming first lets quotes behind leading blanks count; only one enclosing pair is removed,
    // and blanks inside the quotes stay.
    std::wstring value = TrimSpacesAndTabs(raw);
    if (!value.empty() && value.front() == L'"' && value.back() == L'"') {
        // A lone quote character matches as both front and back, so the size check turns it into
        // an empty value.
        value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::wstring{};
    }
    return value;
}

// A command-line item split into its parts; false for an item without "_"
// or without "=" after it.
bool SplitProperty(const std::wstring& item, std::wstring& prefix, std::wstring& name,
                   std::wstring& value) {
    // Splits at the first underscore, so the prefix never contains one:
    // "HV_Service_StartType=auto" gives HV, Service_StartType and auto.
    const std::size_t underscore = item.find(L'_');
    if (underscore == std::wstring::npos) {
        return false;
    }
    // An "=" before the first underscore does not count; the name ends at the first "=" after it,
    // so the value may contain further "=" signs.
    const std::size_t equals = item.find(L'=', underscore + 1);
    if (equals == std::wstring::npos) {
        return false;
    }
    prefix = item.substr(0, underscore);
    name = item.substr(underscore + 1, equals - underscore - 1);
    value = CommandLineValue(item.substr(equals + 1));
    return true;
}

bool SameName(const std::wstring& a, const wchar_t* b) {
    return support::EqualsIgnoringAsciiCase(a, b);
}

// Names not listed here are ignored, and the value is stored as given without any check.
void ApplyServiceItem(ServerServiceEntry& entry, const std::wstring& name,
                      const std::wstring& value) {
    if (SameName(name, L"Service_DisplayName")) {
        entry.displayName = value;
    } else if (SameName(name, L"Service_StartType")) {
        // An unknown start-type text leaves the start type as it is.
        static const struct {
            const wchar_t* text;
            ServiceStartType type;
        } kStartTypes[] = {{L"auto", ServiceStartType::Auto},
                           {L"demand", ServiceStartType::Demand},
                           {L"auto-delayed", ServiceStartType::AutoDelayed},
                           {L"disabled", ServiceStartType::Disabled}};
        for (const auto& startType : kStartTypes) {
            if (support::EqualsIgnoringAsciiCase(value, startType.text)) {
                entry.startType = startType.type;
            }
        }
    } else if (SameName(name, L"Service_Username")) {
        // A built-in name (exact case) sets the kind and leaves userName untouched; any other text
        // becomes OtherUser with that name.
        entry.account = AccountKindOf(value);
        if (entry.account == ServiceAccountKind::OtherUser) {
            entry.userName = value;
        }
    } else if (name == L"Service_Password") {
        entry.password = value;
    } else if (SameName(name, L"SSLWebServer_Certificate")) {
        entry.certificatePath = value;
    } else if (SameName(name, L"SSLWebServer_PrivateKey")) {
        entry.privateKeyPath = value;
    }
}

void ApplyWebItem(ServerServiceEntry& entry, const std::wstring& name, const std::wstring& value) {
    // Values go straight to support::ParseInt, without the sign-or-digit check that ParseConfigInt
    // makes for file values.
    if (SameName(name, L"WebServer_Port")) {
        entry.webPort = support::ParseInt(value);
    } else if (SameName(name, L"WebServer_Enabled")) {
        entry.webEnabled = support::ParseInt(value) != 0;
    } else if (SameName(name, L"SSLWebServer_Port")) {
        entry.sslPort = support::ParseInt(value);
    } else if (SameName(name, L"SSLWebServer_Enabled")) {
        entry.sslEnabled = support::ParseInt(value) != 0;
    }
}

// An out-of-range index counts as not selected, so such an entry is never composed or asked about.
bool IsPackageSelected(const std::vector<ServerPackage>& packages, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < packages.size() &&
           packages[static_cast<std::size_t>(index)].selected;
}

// The name of a property item: the text before its first "="; an item
// without "=" has no name.
std::wstring PropertyName(const std::wstring& item) {
    // Splits at the first "=" anywhere, unlike SplitProperty; composition and password protection
    // both use this name.
    const std::size_t equals = item.find(L'=');
    return equals == std::wstring::npos ? std::wstring{} : item.substr(0, equals);
}

} // namespace

ServerInitialValues ServerServiceEntry::CurrentValues() const {
    // Aggregate initialisation: the order here must follow the member order of
    // ServerInitialValues.
    return {startType,  account, userName,   password,        webPort,
            webEnabled, sslPort, sslEnabled, certificatePath, privateKeyPath};
}

std::wstring ProgramFilesFolderForProduct(const std::wstring& programFilesFolder,
                                          const std::wstring& productName) {
    static const std::wstring kX86 = L" (x86)";
    // Example: "C:\Program Files (x86)" with a name containing "x64" gives "C:\Program Files"; the
    // size check keeps compare away from positions before the start of the text.
    if (Contains(productName, L"x64") && programFilesFolder.size() >= kX86.size() &&
        programFilesFolder.compare(programFilesFolder.size() - kX86.size(), kX86.size(), kX86) ==
            0) {
        return programFilesFolder.substr(0, programFilesFolder.size() - kX86.size());
    }
    return programFilesFolder;
}

std::wstring ServicePrefix(const std::wstring& prefix) {
    return prefix == L"PCSAdmin" ? std::wstring(L"PCS") : prefix;
}

std::wstring StartTypeText(ServiceStartType startType) {
    switch (startType) {
    case ServiceStartType::Auto:
        return L"auto";
    case ServiceStartType::Demand:
        return L"demand";
    case ServiceStartType::Disabled:
        return L"disabled";
    case ServiceStartType::AutoDelayed:
        return L"auto-delayed";
    }
    // Reached for 0 or any other code outside the enum's four values.
    return {};
}

std::wstring AccountName(ServiceAccountKind account, const std::wstring& userName) {
    switch (account) {
    case ServiceAccountKind::LocalSystem:
        return kLocalSystemAccount;
    case ServiceAccountKind::LocalService:
        return kLocalServiceAccount;
    case ServiceAccountKind::NetworkService:
        return kNetworkServiceAccount;
    case ServiceAccountKind::OtherUser:
        break;
    }
    // Reached for OtherUser and for any code outside the enum's values.
    return userName;
}

ServerConfigFile ConfigFileOfEntry(const ServerServiceEntry& entry,
                                   const std::vector<ServerPackage>& packages,
                                   ServerFolders& folders) {
    const EntrySpec* spec = SpecOfEntry(entry);
    // The path is worked out again from the table rather than stored in the entry, so the packages
    // and folders must be the ones BuildServerEntries used.
    if (spec == nullptr || entry.packageIndex < 0 ||
        static_cast<std::size_t>(entry.packageIndex) >= packages.size()) {
        return {};
    }
    const std::wstring& productName =
        packages[static_cast<std::size_t>(entry.packageIndex)].productName;
    const launcher::ProductNameParts parts = launcher::ParseProductName(productName);
    return {ConfigPath(*spec, productName, parts.majorVersion, folders), spec->format};
}

std::vector<ServerServiceEntry> BuildServerEntries(const std::vector<ServerPackage>& packages,
                                                   ServerSettingsSources& sources) {
    std::vector<ServerServiceEntry> entries;
    // A package that fits no row adds nothing, but packageIndex still records its position in
    // `packages`, which IsPackageSelected relies on.
    for (std::size_t packageIndex = 0; packageIndex < packages.size(); ++packageIndex) {
        const std::wstring& productName = packages[packageIndex].productName;
        const ProductRow* row = MatchRow(productName);
        if (row == nullptr) {
            continue;
        }
        const launcher::ProductNameParts parts = launcher::ParseProductName(productName);
        for (const EntrySpec& spec : row->entries) {
            ServerServiceEntry entry =
                MakeEntry(spec, static_cast<int>(packageIndex), static_cast<int>(entries.size()),
                          parts.versionText, sources.loadString);
            // Service values come before the file; the two touch different fields, so their order
            // only matters for readability.
            if (entry.hasService) {
                ReadExistingService(sources.services, entry);
            }
            const std::wstring path =
                ConfigPath(spec, productName, parts.majorVersion, sources.folders);
            // An unknown folder skips the file, and a file that Open does not give keeps the
            // entry's current values.
            if (!path.empty()) {
                const auto file = sources.files.Open(path, spec.format);
                if (file) {
                    ReadConfigFile(*file, spec.keys, entry);
                }
            }
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

void LinkPartners(std::vector<ServerServiceEntry>& entries) {
    const auto link = [&entries](auto isMain, auto isPartner) {
        int main = -1;
        int partner = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Both tests keep the last match, so with several packages of one product only the
            // last pair is linked and earlier duplicates keep their own index.
            if (isMain(entries[i])) {
                main = static_cast<int>(i);
            }
            if (isPartner(entries[i])) {
                partner = static_cast<int>(i);
            }
        }
        // Only the partner's index changes; the main entry keeps pointing at itself.
        if (main >= 0 && partner >= 0) {
            entries[static_cast<std::size_t>(partner)].partnerIndex = main;
        }
    };
    // The first pair is found by service name, the second by prefix.
    link([](const ServerServiceEntry& e) { return e.serviceName == L"TarsynStrandel"; },
         [](const ServerServiceEntry& e) { return e.serviceName == L"TarsynStrandelWeb"; });
    link([](const ServerServiceEntry& e) { return e.prefix == L"PCSAdmin"; },
         [](const ServerServiceEntry& e) { return e.prefix == L"PCSClient"; });
}

void ApplyCommandLineProperties(std::vector<ServerServiceEntry>& entries,
                                const std::vector<std::wstring>& commandLineProperties) {
    // Works on a copy so the caller's list is never changed by the added default.
    std::vector<std::wstring> items = commandLineProperties;
    bool halvernStartTypeGiven = false;
    for (const std::wstring& item : items) {
        // rfind at position 0 is a case-sensitive prefix test: "hv_service_starttype=demand" does
        // not count, so the default is still appended and, being applied last, overrides it.
        if (item.rfind(L"HV_Service_StartType=", 0) == 0) {
            halvernStartTypeGiven = true;
        }
    }
    if (!halvernStartTypeGiven) {
        items.emplace_back(L"HV_Service_StartType=auto-delayed");
    }

    // Items apply in list order, so a later item for the same entry and name overrides an earlier
    // one.
    for (const std::wstring& item : items) {
        std::wstring prefix;
        std::wstring name;
        std::wstring value;
        if (!SplitProperty(item, prefix, name, value)) {
            continue;
        }
        for (ServerServiceEntry& entry : entries) {
            // An entry whose service prefix differs from its own prefix takes service items under
            // the former and web items under the latter; other entries take both under one prefix.
            if (support::EqualsIgnoringAsciiCase(prefix, ServicePrefix(entry.prefix))) {
                ApplyServiceItem(entry, name, value);
            }
            if (support::EqualsIgnoringAsciiCase(prefix, entry.prefix)) {
                ApplyWebItem(entry, name, value);
            }
        }
    }
}

// When run after ApplyCommandLineProperties, command-line values become the baseline, so
// composition does not repeat them and they stay on the command line.
void CaptureInitialValues(std::vector<ServerServiceEntry>& entries) {
    for (ServerServiceEntry& entry : entries) {
        entry.initial = entry.CurrentValues();
    }
}

ComposeResult ComposeServiceProperties(std::vector<ServerServiceEntry>& entries,
                                       const std::vector<ServerPackage>& packages,
                                       std::vector<std::wstring>& commandLineProperties,
                                       const AskPassword& askPassword,
                                       const ProtectPassword& protectPassword,
                                       std::wstring& serviceProperties) {
    std::wstring text;
    std::set<std::wstring> names;
    const auto append = [&text, &names](const std::wstring& name, const std::wstring& value) {
        // Every item, the last included, ends in one space; names collects what was emitted for
        // the removal pass below.
        text += name + L"=" + value + L" ";
        names.insert(name);
    };
    const auto flag = [](bool on) { return std::wstring(on ? L"1" : L"0"); };
    // Doubling inner quotes keeps a typed user name or path from ending its
    // value early and starting a property of its own.
    const auto quoted = [](const std::wstring& value) { return support::QuoteMsiValue(value); };

    for (ServerServiceEntry& entry : entries) {
        if (!IsPackageSelected(packages, entry.packageIndex)) {
            continue;
        }
        const std::wstring& p = entry.prefix;
        // Web port and web switch use the entry's own prefix p; certificate, key and service items
        // use the service prefix s.
        const std::wstring s = ServicePrefix(entry.prefix);
        const ServerInitialValues& initial = entry.initial;

        if (entry.webPort != initial.webPort) {
            append(p + L"_WebServer_Port", support::FormatInt(entry.webPort));
        }
        if (entry.webEnabled != initial.webEnabled) {
            append(p + L"_WebServer_Enabled", flag(entry.webEnabled));
        }
        if (entry.sslSettings) {
            if (entry.sslPort != initial.sslPort) {
                append(p + L"_SSLWebServer_Port", support::FormatInt(entry.sslPort));
            }
            if (entry.sslEnabled != initial.sslEnabled) {
                append(p + L"_SSLWebServer_Enabled", flag(entry.sslEnabled));
            }
            if (entry.certificatePath != initial.certificatePath) {
                append(s + L"_SSLWebServer_Certificate", quoted(entry.certificatePath));
            }
            if (entry.privateKeyPath != initial.privateKeyPath) {
                append(s + L"_SSLWebServer_PrivateKey", quoted(entry.privateKeyPath));
            }
        }
        // An entry without a service emits no service property: its start
        // type and account are never shown nor emitted.
        if (!entry.hasService) {
            continue;
        }
        if (entry.startType != initial.startType) {
            append(s + L"_Service_StartType", quoted(StartTypeText(entry.startType)));
        }
        const bool otherUser = entry.account == ServiceAccountKind::OtherUser;
        // OtherUser always emits its user name, even when unchanged, next to the password that is
        // always emitted for it.
        if (otherUser || entry.account != initial.account || entry.userName != initial.userName) {
            append(s + L"_Service_Username", quoted(AccountName(entry.account, entry.userName)));
        }
        if (otherUser) {
            if (entry.password.empty()) {
                std::optional<std::wstring> answer;
                if (askPassword) {
                    answer = askPassword(entry.displayName, entry.userName);
                }
                // A missing prompt callback counts as a cancel.
                if (!answer) {
                    return ComposeResult::Cancelled;
                }
                // Kept in the entry, so a later composition does not ask again, even after a
                // failed or cancelled one.
                entry.password = *answer;
            }
            const std::wstring protectedPassword =
                protectPassword ? protectPassword(entry.password) : std::wstring{};
            // An empty result for a password that is not empty means the
            // protection failed: sending nothing or the plain text would both
            // be wrong, so the composition stops.
            if (protectedPassword.empty() && !entry.password.empty()) {
                return ComposeResult::ProtectionFailed;
            }
            append(s + L"_Service_Password", quoted(protectedPassword));
        }
    }

    // The page's items replace the command line's items of the same name. An
    // item text given twice is removed once.
    std::set<std::wstring> removedTexts;
    for (auto item = commandLineProperties.begin(); item != commandLineProperties.end();) {
        // Names compare exactly, so a differently cased command-line item stays. Example: [P=1,
        // P=1, P=2] with P emitted leaves one "P=1", because the second identical text fails to
        // enter removedTexts.
        if (names.count(PropertyName(*item)) != 0 && removedTexts.insert(*item).second) {
            item = commandLineProperties.erase(item);
        } else {
            ++item;
        }
    }
    // Reached only on success, so a failed composition leaves serviceProperties and
    // commandLineProperties untouched.
    serviceProperties = std::move(text);
    return ComposeResult::Composed;
}

std::optional<std::size_t> FirstEntryWithoutPassword(const std::vector<ServerServiceEntry>& entries,
                                                     const std::vector<ServerPackage>& packages) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ServerServiceEntry& entry = entries[i];
        // Mirrors the conditions under which ComposeServiceProperties would prompt, in the same
        // list order.
        if (IsPackageSelected(packages, entry.packageIndex) && entry.hasService &&
            entry.account == ServiceAccountKind::OtherUser && entry.password.empty()) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::wstring>>
ProtectCommandLinePasswords(const std::vector<std::wstring>& commandLineProperties,
                            const ProtectPassword& protectPassword) {
    // Written in lower case but compared ignoring ASCII case, so "HV_Service_Password" matches.
    static const std::wstring kSuffix = L"_service_password";
    std::vector<std::wstring> items;
    for (const std::wstring& item : commandLineProperties) {
        const std::wstring name = PropertyName(item);
        const bool isPassword =
            name.size() >= kSuffix.size() &&
            support::EqualsIgnoringAsciiCase(name.substr(name.size() - kSuffix.size()), kSuffix);
        // The substr is the text after the first "="; items that are not passwords, including
        // items without "=", get an empty value and pass through unchanged.
        std::wstring value = isPassword ? CommandLineValue(item.substr(name.size() + 1)) : L"";
        if (value.empty()) {
            items.push_back(item);
            continue;
        }
        // A missing protector gives empty text and fails the whole list, so no password is ever
        // sent unprotected.
        const std::wstring protectedValue = protectPassword ? protectPassword(value) : L"";
        if (protectedValue.empty()) {
            return std::nullopt;
        }
        // Rebuilt from the name as written and the protected value, left unquoted.
        items.push_back(name + L"=" + protectedValue);
    }
    return items;
}

std::wstring PasswordPropertyName(const ServerServiceEntry& entry) {
    // Uses the service prefix, matching the name ComposeServiceProperties gives the password it
    // emits.
    return ServicePrefix(entry.prefix) + L"_Service_Password";
}

} // namespace servers
