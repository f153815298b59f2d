/*
 * Builds the help model from the launcher's inputs: BuildOptions fixes the shared option list,
 * BuildHelpModel adds the commands and copies the master product's server property groups, and
 * those groups later act as the vocabulary for command-line properties. FindHelpProperty searches
 * that vocabulary, and CheckCommandLineProperties uses it to sort each NAME=value item into
 * accepted, port-checked or unknown. Placeholder words are loaded while the model is built, so the
 * loader must already serve the chosen UI language.
 */
#include "launcher/help_model.h"

#include "support/text.h"

namespace launcher {

namespace {

// Placeholder words inside option syntaxes.
constexpr unsigned kWordSubPackage = 1070;
constexpr unsigned kWordLanguage = 1071;
constexpr unsigned kWordTransforms = 1072;
constexpr unsigned kWordProperty = 1073;
constexpr unsigned kWordValue = 1074;
constexpr unsigned kWordLogFile = 1075;
constexpr unsigned kWordMifFile = 1076;

// The options of the help carry no label text of their own (label id 0).
HelpOption MakeOption(std::wstring syntax, unsigned descriptionId) {
    return {std::move(syntax), descriptionId, 0};
}

// The options in print order; the conditional ones only where they apply.
std::vector<HelpOption> BuildOptions(const HelpModelInputs& inputs,
                                     const StringLoader& loadString) {
    // Each placeholder word is the loaded text in angle brackets; with no loader it becomes "<>".
    const auto word = [&loadString](unsigned id) {
        return L"<" + (loadString ? loadString(id) : std::wstring()) + L">";
    };
    std::vector<HelpOption> options;
    // The "lang=" option comes first, and only when a per-language transform resource exists.
    if (inputs.multiLanguage) {
        options.push_back(MakeOption(L"lang=" + word(kWordLanguage), 1049));
    }
    options.push_back(MakeOption(L"/q[n|r|f|b][+]", 1051));
    options.push_back(MakeOption(L"/L[i|w|e|a|r|u|c|m|o|v|x|*|+|!] " + word(kWordLogFile), 1053));
    options.push_back(MakeOption(L"/m " + word(kWordMifFile), 1055));
    // The SubPackages option appears only when there are at least two packages, so a legacy
    // launcher (count 0) or a single package never shows it.
    if (inputs.packageCount > 1) {
        const std::wstring subPackage = word(kWordSubPackage);
        options.push_back(
            MakeOption(L"SubPackages=all|none|" + subPackage + L"{," + subPackage + L"}", 1057));
    }
    options.push_back(MakeOption(L"TRANSFORMS=" + word(kWordTransforms), 1059));
    options.push_back(MakeOption(word(kWordProperty) + L"=" + word(kWordValue), 1061));
    return options;
}

} // namespace

HelpModel BuildHelpModel(const HelpModelInputs& inputs, const StringLoader& loadString) {
    HelpModel model;
    model.options = BuildOptions(inputs, loadString);

    // Indexes 0..n-1 in print order; the plain install, /f, /x and /a commands all share this
    // list, while /h and /u carry none.
    std::vector<std::size_t> allOptions;
    for (std::size_t i = 0; i < model.options.size(); ++i) {
        allOptions.push_back(i);
    }
    model.commands = {
        {L"/h", 1062, {}},
        {L"", 1063, allOptions},
        {L"/f[p|o|e|d|c|a|u|m|s|v]", 1065, allOptions},
        {L"/x", 1066, allOptions},
        {L"/a", 1064, allOptions},
        {L"/u", 1067, {}},
    };

    // The groups come back by value, so each name can be moved into the model instead of copied.
    for (servers::ServerPropertyGroup& group :
         servers::PropertyGroupsForProduct(inputs.masterProductName)) {
        PropertyHelpGroup& target = model.propertyGroups.emplace_back();
        target.headingId = group.headingId;
        for (servers::ServerPropertyHelp& property : group.properties) {
            target.properties.push_back(
                {std::move(property.name), property.placeholderId, property.descriptionId});
        }
    }
    return model;
}

// Linear search over every group in order; the first name that matches ignoring ASCII case wins,
// so a duplicate name in a later group is never found.
const PropertyHelp* FindHelpProperty(const HelpModel& model, const std::wstring& name) {
    for (const PropertyHelpGroup& group : model.propertyGroups) {
        for (const PropertyHelp& property : group.properties) {
            if (support::EqualsText(property.name, name, /*caseSensitive=*/false)) {
                return &property;
            }
        }
    }
    return nullptr;
}

PropertyCheckResult CheckCommandLineProperties(const std::vector<std::wstring>& properties,
                                               const HelpModel& model,
                                               const StringLoader& loadString) {
    PropertyCheckResult result;
    for (const std::wstring& item : properties) {
        // Only the first '=' splits the item, so a value may itself contain '='.
        const std::wstring name = support::BeforeChar(item, L'=');
        const std::wstring value = support::AfterChar(item, L'=');
        // These names are the launcher's own options, not server properties, so they are neither
        // checked nor warned about.
        if (support::EqualsText(name, L"lang", false) ||
            support::EqualsText(name, L"SubPackages", false) ||
            support::EqualsText(name, L"TRANSFORMS", false)) {
            continue;
        }
        // A known property's value goes to the port check, which appends its error line to
        // errorText; checking continues so that every bad value is reported.
        if (FindHelpProperty(model, name) != nullptr) {
            if (!servers::CheckPortProperty(name, value, result.errorText, loadString)) {
                result.valid = false;
            }
            continue;
        }
        // With no loader the pattern is empty, so each unknown name still adds one bare "\r\n"
        // line.
        const std::wstring pattern = loadString ? loadString(kStringUnknownProperty) : L"";
        result.warningText += support::Format(pattern.c_str(), name.c_str());
        result.warningText += L"\r\n";
    }
    return result;
}

} // namespace launcher
