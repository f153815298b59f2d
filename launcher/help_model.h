// The help model: the commands the launcher accepts, the options shared
// between them and the server property groups of the master product. Built
// as plain data once the UI language is chosen; the property groups double
// as the list of server properties the command line may set.
//
// Free of Win32: texts come through a string loader (the Windows layer
// passes the string-table loader of the selected language, host tests a
// table).
#pragma once

#include "launcher/property_vocabulary.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

// Returns string-table text `id` in the selected UI language (empty when
// missing).
using StringLoader = servers::StringLoader;

// String ids of the help text.
inline constexpr unsigned kStringHelpTitle = 1068;       // after "E - "
inline constexpr unsigned kStringHelpOptions = 1069;     // heading of the option list
inline constexpr unsigned kStringHelpProperties = 1262;  // heading of the property groups
inline constexpr unsigned kStringUnknownProperty = 1277; // console warning, %s = name

// An option shared between commands. The label string id is kept with the
// option but not printed (0: no label).
struct HelpOption {
    std::wstring syntax;
    unsigned descriptionId = 0;
    unsigned labelId = 0;
};

// A command: syntax after the launcher's file name (empty for a plain
// install), its description and the options that apply to it, as indexes
// into HelpModel::options in print order.
struct HelpCommand {
    std::wstring syntax;
    unsigned descriptionId = 0;
    std::vector<std::size_t> optionIndexes;
};

struct PropertyHelp {
    std::wstring name;
    unsigned placeholderId = 0;
    unsigned descriptionId = 0;
};

struct PropertyHelpGroup {
    unsigned headingId = 0;
    std::vector<PropertyHelp> properties;
};

struct HelpModel {
    std::vector<HelpOption> options;
    std::vector<HelpCommand> commands;
    std::vector<PropertyHelpGroup> propertyGroups;
};

// What the help depends on.
struct HelpModelInputs {
    bool multiLanguage = false;     // a per-language transform resource exists
    int packageCount = 0;           // "PACKAGE_COUNT" (0 for a legacy launcher)
    std::wstring masterProductName; // "PRODUCT_NAME_0"
};

// Builds the model; the placeholder words inside option syntaxes are loaded
// through `loadString` now, descriptions are loaded when the help is printed.
[[nodiscard]] HelpModel BuildHelpModel(const HelpModelInputs& inputs,
                                       const StringLoader& loadString);

// The property of that name (ASCII case ignored) in any group, or null.
[[nodiscard]] const PropertyHelp* FindHelpProperty(const HelpModel& model,
                                                   const std::wstring& name);

// Outcome of checking the command line's NAME=value items against the model.
struct PropertyCheckResult {
    // One line per unknown property: string 1277 formatted with its name,
    // then "\r\n". Unknown properties are still passed on.
    std::wstring warningText;
    // The collected "Error: Parameter %s must be numeric" lines.
    std::wstring errorText;
    // False when a server port value is not numeric.
    bool valid = true;
};

// Checks every item in order: "lang", "SubPackages" and "TRANSFORMS" are
// accepted silently, names the property groups know go through
// servers::CheckPortProperty, other names collect a warning.
[[nodiscard]] PropertyCheckResult
CheckCommandLineProperties(const std::vector<std::wstring>& properties, const HelpModel& model,
                           const StringLoader& loadString);

} // namespace launcher
