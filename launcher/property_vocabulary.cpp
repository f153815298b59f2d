/*
 * Builds the help listing of server properties for a master product and checks port values.
 * Helpers assemble groups of property names from a prefix and fixed pairs of placeholder and
 * description string ids, and PropertyGroupsForProduct appends groups after prefix tests on the
 * product name. ParsePortNumber checks a port text, and CheckPortProperty applies it to
 * command-line properties whose name ends in a web-server port suffix, appending a loaded error
 * text on failure.
 */
#include "launcher/property_vocabulary.h"

#include "support/text.h"

#include <initializer_list>

namespace servers {

namespace {

// String ids of the property placeholders and descriptions.
constexpr unsigned kEnabledValue = 1240, kEnabledText = 1241;
// Each placeholder id has its description id one above it; the helpers below pair them, and one
// helper borrows the plain host and port descriptions.
constexpr unsigned kHostValue = 1242, kHostText = 1243;
constexpr unsigned kPortValue = 1244, kPortText = 1245;
constexpr unsigned kSslHostValue = 1246, kSslHostText = 1247;
constexpr unsigned kSslPortValue = 1248, kSslPortText = 1249;
constexpr unsigned kCertificateValue = 1250, kCertificateText = 1251;
constexpr unsigned kPrivateKeyValue = 1252, kPrivateKeyText = 1253;
constexpr unsigned kDisplayNameValue = 1254, kDisplayNameText = 1255;
constexpr unsigned kStartTypeValue = 1256, kStartTypeText = 1257;
constexpr unsigned kUsernameValue = 1258, kUsernameText = 1259;
constexpr unsigned kPasswordValue = 1260, kPasswordText = 1261;

// The SSL host and port of a web server with its own SSL descriptions.
ServerPropertyGroup SixWebServerNames(unsigned headingId, const std::wstring& prefix) {
    // Six entries: plain Enabled, Host and Port, then the SSL trio. Both Enabled entries share one
    // pair of ids, while the SSL host and port have ids of their own.
    return {headingId,
            {{prefix + L"_WebServer_Enabled", kEnabledValue, kEnabledText},
             {prefix + L"_WebServer_Host", kHostValue, kHostText},
             {prefix + L"_WebServer_Port", kPortValue, kPortText},
             {prefix + L"_SSLWebServer_Enabled", kEnabledValue, kEnabledText},
             {prefix + L"_SSLWebServer_Host", kSslHostValue, kSslHostText},
             {prefix + L"_SSLWebServer_Port", kSslPortValue, kSslPortText}}};
}

// These products describe their SSL host and port with the texts of the
// plain web server, and list certificate and key with the web names.
ServerPropertyGroup EightWebServerNames(unsigned headingId, const std::wstring& prefix) {
    // Eight entries: the SSL host and port keep their own placeholder ids but take the plain
    // descriptions, and certificate and key come last.
    return {headingId,
            {{prefix + L"_WebServer_Enabled", kEnabledValue, kEnabledText},
             {prefix + L"_WebServer_Host", kHostValue, kHostText},
             {prefix + L"_WebServer_Port", kPortValue, kPortText},
             {prefix + L"_SSLWebServer_Enabled", kEnabledValue, kEnabledText},
             {prefix + L"_SSLWebServer_Host", kSslHostValue, kHostText},
             {prefix + L"_SSLWebServer_Port", kSslPortValue, kPortText},
             {prefix + L"_SSLWebServer_Certificate", kCertificateValue, kCertificateText},
             {prefix + L"_SSLWebServer_PrivateKey", kPrivateKeyValue, kPrivateKeyText}}};
}

ServerPropertyGroup ServiceNames(unsigned headingId, const std::wstring& prefix) {
    return {headingId,
            {{prefix + L"_Service_DisplayName", kDisplayNameValue, kDisplayNameText},
             {prefix + L"_Service_StartType", kStartTypeValue, kStartTypeText},
             {prefix + L"_Service_Username", kUsernameValue, kUsernameText},
             {prefix + L"_Service_Password", kPasswordValue, kPasswordText}}};
}

// Certificate and key alone, used beside groups built by SixWebServerNames, which lack these two.
ServerPropertyGroup CertificateNames(unsigned headingId, const std::wstring& prefix) {
    return {headingId,
            {{prefix + L"_SSLWebServer_Certificate", kCertificateValue, kCertificateText},
             {prefix + L"_SSLWebServer_PrivateKey", kPrivateKeyValue, kPrivateKeyText}}};
}

// Case-sensitive, because std::wstring::starts_with compares code units exactly; an empty list
// returns false.
bool StartsWithAny(const std::wstring& name, std::initializer_list<const wchar_t*> prefixes) {
    for (const wchar_t* prefix : prefixes) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<ServerPropertyGroup> PropertyGroupsForProduct(const std::wstring& masterProductName) {
    const std::wstring& name = masterProductName;
    std::vector<ServerPropertyGroup> groups;
    // The blocks are independent tests, not an else chain. A name with this first prefix also
    // meets the second and third tests, giving nine groups in block order. Each prefix ends in a
    // space, so the name must continue with a space after the prefix's last word.
    if (StartsWithAny(name, {L"Tarsyn Strandel Server "})) {
        groups.push_back(SixWebServerNames(1263, L"SNWeb"));
        groups.push_back(ServiceNames(1264, L"SNWeb"));
        groups.push_back(SixWebServerNames(1265, L"SN"));
        groups.push_back(ServiceNames(1266, L"SN"));
        groups.push_back(CertificateNames(1276, L"SN"));
    }
    if (StartsWithAny(name, {L"Tarsyn Halvern ", L"Tarsyn Strandel Server ",
                             L"Tarsyn Corvelle Server ", L"Tarsyn Corvelle+XBRL Server ",
                             L"Tarsyn Lumetra Server ", L"Tarsyn Talvane Server ",
                             L"Tarsyn Pellucor Server ", L"Tarsyn Mirrant Server "})) {
        // Host and port only: this group has no Enabled and no SSL entries.
        groups.push_back({1267,
                          {{L"HV_WebServer_Host", kHostValue, kHostText},
                           {L"HV_WebServer_Port", kPortValue, kPortText}}});
        groups.push_back(ServiceNames(1268, L"HV"));
    }
    if (StartsWithAny(name, {L"Tarsyn Corvelle Server ", L"Tarsyn Strandel Server "})) {
        groups.push_back(EightWebServerNames(1269, L"CRVL"));
        groups.push_back(ServiceNames(1270, L"CRVL"));
    }
    if (StartsWithAny(name, {L"Tarsyn Mirrant Server "})) {
        groups.push_back(EightWebServerNames(1325, L"MR"));
        groups.push_back(ServiceNames(1326, L"MR"));
    }
    if (StartsWithAny(name, {L"Tarsyn Corvelle+XBRL Server "})) {
        groups.push_back(EightWebServerNames(1271, L"CRVLX"));
        groups.push_back(ServiceNames(1272, L"CRVLX"));
    }
    if (StartsWithAny(name, {L"Tarsyn Pellucor Server "})) {
        groups.push_back(SixWebServerNames(1273, L"PCSAdmin"));
        groups.push_back(SixWebServerNames(1274, L"PCSClient"));
        groups.push_back(CertificateNames(1275, L"PCS"));
        groups.push_back(ServiceNames(1278, L"PCS"));
    }
    return groups;
}

std::optional<int> ParsePortNumber(const std::wstring& text) {
    // The number must take the whole text; a numeric prefix is no port.
    std::size_t parsedEnd = 0;
    // The empty test comes after the parse, and an empty text gives no value either way. "0" and
    // "65536" parse fully but fall outside kLowestPort..kHighestPort.
    const int port = support::ParseIntAt(text, parsedEnd);
    if (text.empty() || parsedEnd != text.size() || port < kLowestPort || port > kHighestPort) {
        return std::nullopt;
    }
    return port;
}

bool CheckPortProperty(const std::wstring& name, const std::wstring& value, std::wstring& errorText,
                       const StringLoader& loadString) {
    // "SN_WebServer_Port" gives "WebServer_Port" and "SNWeb_SSLWebServer_Port" gives
    // "SSLWebServer_Port". A name such as "A_B_WebServer_Port" gives "B_WebServer_Port" and is not
    // checked.
    const std::wstring suffix = support::AfterChar(name, L'_');
    const bool isPort = support::EqualsText(suffix, L"WebServer_Port", false) ||
                        support::EqualsText(suffix, L"SSLWebServer_Port", false);
    // Names that are not ports, and empty values, pass without touching errorText.
    if (!isPort || value.empty() || ParsePortNumber(value)) {
        return true;
    }
    // Without a loader the pattern is empty; the failure still shows in the false result and the
    // appended line break.
    const std::wstring pattern = loadString ? loadString(kStringPortMustBeNumeric) : L"";
    errorText += support::Format(pattern.c_str(), name.c_str());
    errorText += L"\n";
    return false;
}

} // namespace servers
