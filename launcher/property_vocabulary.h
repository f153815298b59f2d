// The vocabulary of server properties (PREFIX_NAME=value) that the master
// product accepts on the command line, grouped as the help text lists them,
// and the check of web-server port values given on the command line.
//
// It sits with the command line, whose help lists these properties and whose
// check tests their ports; the server settings above use the same names (the
// namespace is theirs). Pure data and logic, free of Win32. Texts come from
// the caller through a string loader, so host tests feed their own table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace servers {

// Returns string-table text `id` in the selected UI language (empty when
// missing).
using StringLoader = std::function<std::wstring(unsigned id)>;

// String id of "Error: Parameter %s must be numeric".
inline constexpr unsigned kStringPortMustBeNumeric = 1310;

// One property as the help lists it: full name, the string ids of its value
// placeholder and of its description.
struct ServerPropertyHelp {
    std::wstring name;
    unsigned placeholderId = 0;
    unsigned descriptionId = 0;
};

// A heading string id and its properties, in help order.
struct ServerPropertyGroup {
    unsigned headingId = 0;
    std::vector<ServerPropertyHelp> properties;
};

// The property groups listed for a launcher whose master product name is
// `masterProductName`, in help order; empty for products without server
// settings. Conditions are case-sensitive prefix tests on the name.
[[nodiscard]] std::vector<ServerPropertyGroup>
PropertyGroupsForProduct(const std::wstring& masterProductName);

// The ports a web server can listen on.
inline constexpr int kLowestPort = 1;
inline constexpr int kHighestPort = 65535;

// A port number as given on the command line or typed in a dialog: a base-10
// integer through to the end of the text (leading white space and a sign
// accepted) from kLowestPort to kHighestPort. No value otherwise, also for
// an empty text.
[[nodiscard]] std::optional<int> ParsePortNumber(const std::wstring& text);

// Checks a server property given on the command line. When the part of
// `name` after its first "_" is "WebServer_Port" or "SSLWebServer_Port"
// (ignoring ASCII case) the value must be a port number (ParsePortNumber);
// an empty value passes. On failure string 1310 formatted with `name`, and
// "\n", is appended to `errorText` and the result is false; otherwise
// `errorText` is untouched.
[[nodiscard]] bool CheckPortProperty(const std::wstring& name, const std::wstring& value,
                                     std::wstring& errorText, const StringLoader& loadString);

} // namespace servers
