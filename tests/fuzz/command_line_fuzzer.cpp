// Parses arbitrary bytes as a launcher command line, builds the help model
// and the help text over string-table texts taken from the input, and
// composes the installer command line. Checks what must hold for any input:
// the parsed record stays within its value sets, every property keeps a
// name that stays one name, the composed installer command line reads back
// (the way msiexec reads it) as exactly the launcher's fragments and the
// given properties with their exact values, and word wrapping neither loses
// nor invents text.
//
// Input: one byte of launcher settings (bit 0 multi-language, bits 1-3 the
// package count, bits 4-7 the master product), then the command line, then,
// after the first zero byte, the text every help string reads as (the two
// printf patterns of the property messages excepted). Bytes are
// taken as Latin-1 characters; 0x01 followed by two bytes is one UTF-16 code
// unit (little-endian), so that any character can appear.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/install_plan.h"
#include "launcher/command_line.h"
#include "launcher/help_model.h"
#include "launcher/help_text.h"
#include "launcher/property_vocabulary.h"
#include "tests/common/msi_property_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::wstring Characters(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01 && i + 2 < size) {
            text += static_cast<wchar_t>(data[i + 1] | (data[i + 2] << 8));
            i += 2;
        } else {
            text += static_cast<wchar_t>(data[i]);
        }
    }
    return text;
}

const wchar_t* const kMasterNames[] = {
    L"Tarsyn Halvern 2024",         L"Tarsyn Strandel Server 2024",
    L"Tarsyn Corvelle Server 2024", L"Tarsyn Corvelle+XBRL Server 2024",
    L"Tarsyn Lumetra Server 2024",  L"Tarsyn Talvane Server 2024",
    L"Tarsyn Pellucor Server 2024", L"Tarsyn Mirrant Server 2024",
};

void CheckRecord(const launcher::CSetupAppCommandLineInfo& info) {
    const int level = info.UiLevel();
    const int base = level & ~launcher::kUiLevelEndDialog;
    FUZZ_CHECK(base >= launcher::kUiLevelNone && base <= launcher::kUiLevelFull);
    FUZZ_CHECK(level <= launcher::kUiLevelDefault);
    FUZZ_CHECK(info.IsQuiet() == ((level & 2) != 0));
    for (const std::wstring& item : info.Properties()) {
        const std::size_t equals = item.find(L'=');
        FUZZ_CHECK(equals != std::wstring::npos && equals > 0);
        const std::wstring name = item.substr(0, equals);
        const std::wstring value = item.substr(equals + 1);
        FUZZ_CHECK(name.find_first_of(L" \t\r\n\"") == std::wstring::npos);
        FUZZ_CHECK(value.empty() || (value.front() != L' ' && value.front() != L'\t' &&
                                     value.back() != L' ' && value.back() != L'\t'));
    }
    for (const std::wstring& pattern : info.SubPackagePatterns()) {
        FUZZ_CHECK(!pattern.empty() && pattern.find(L',') == std::wstring::npos);
    }
}

// Whatever the values hold, Windows Installer reads the composed line as the
// launcher's fragments and each command-line property with its exact value.
void CheckInstallerCommandLine(const launcher::CSetupAppCommandLineInfo& info) {
    const engine::CommandLineSettings settings =
        launcher::CommandLineSettingsFrom(info, std::nullopt);
    const std::wstring line = engine::ComposeCommandLine(settings, L"HAS_SUB_PACKAGES=\"Yes\" ");
    testsupport::MsiProperties expected;
    if (settings.administrative) {
        expected.emplace_back(L"ACTION", L"ADMIN");
    } else if (settings.remove) {
        expected.emplace_back(L"REMOVE", L"ALL");
    }
    expected.emplace_back(L"INSTALLEDFROMLAUNCHER", L"Yes");
    for (const std::wstring& item : info.Properties()) {
        const std::size_t equals = item.find(L'=');
        expected.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    }
    expected.emplace_back(L"HAS_SUB_PACKAGES", L"Yes");
    FUZZ_CHECK(testsupport::ReadMsiProperties(line) == expected);
}

std::wstring WithoutBlanks(const std::wstring& text) {
    std::wstring kept;
    for (const wchar_t c : text) {
        if (c != L' ' && c != L'\t' && c != L'\n') {
            kept += c;
        }
    }
    return kept;
}

// The text WrapText must keep, apart from blanks, tabs and line breaks:
// "%s" replaced by the substitution outside quoted phrases.
std::wstring ExpectedWrappedText(const std::wstring& text, const std::wstring& substitution) {
    std::wstring expected;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == L'"') {
            const std::size_t close = text.find(L'"', i + 1);
            const std::size_t end = close == std::wstring::npos ? text.size() : close + 1;
            expected.append(text, i, end - i);
            i = end;
        } else if (text.compare(i, 2, L"%s") == 0) {
            expected += substitution;
            i += 2;
        } else {
            expected += text[i++];
        }
    }
    return WithoutBlanks(expected);
}

void CheckWrapping(const std::wstring& text) {
    const std::wstring substitution = L"setup (1).exe";
    for (const std::size_t indent : {std::size_t{0}, std::size_t{4}, std::size_t{12}}) {
        const std::wstring wrapped = launcher::WrapText(text, indent, &substitution);
        FUZZ_CHECK(WithoutBlanks(wrapped) == ExpectedWrappedText(text, substitution));
        FUZZ_CHECK(!text.empty() || wrapped.empty());
        // The text starts with the indent. (A line break inside a quoted
        // phrase is kept as it is, so later lines need not.)
        FUZZ_CHECK(wrapped.empty() || wrapped.compare(0, indent, std::wstring(indent, L' ')) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t settings = data[0];
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    std::size_t split = 0;
    while (split < restSize && rest[split] != 0) {
        ++split;
    }
    const std::wstring commandLine = Characters(rest, split);
    const std::wstring helpString =
        split < restSize ? Characters(rest + split + 1, restSize - split - 1) : std::wstring();

    launcher::CSetupAppCommandLineInfo info;
    info.ParseArguments(launcher::SplitArguments(commandLine));
    CheckRecord(info);
    CheckInstallerCommandLine(info);

    // The same arguments as one full process command line.
    const std::wstring full = L"\"C:\\Setup Files\\setup.exe\" " + commandLine;
    FUZZ_CHECK(launcher::SplitArguments(launcher::ArgumentsAfterProgramName(full)) ==
               launcher::SplitArguments(commandLine));

    launcher::HelpModelInputs inputs;
    inputs.multiLanguage = (settings & 1) != 0;
    inputs.packageCount = (settings >> 1) & 7;
    inputs.masterProductName = kMasterNames[(settings >> 4) % std::size(kMasterNames)];
    // The console messages about properties are printf patterns of the
    // launcher's own string table, never outside input: they keep their
    // one "%s". Every other text is the input's.
    const launcher::StringLoader loader = [&helpString](unsigned id) -> std::wstring {
        if (id == launcher::kStringUnknownProperty) {
            return L"Warning: the property %s is unknown to this setup.";
        }
        if (id == servers::kStringPortMustBeNumeric) {
            return L"Error: Parameter %s must be numeric";
        }
        return helpString;
    };
    const launcher::HelpModel model = launcher::BuildHelpModel(inputs, loader);
    const std::wstring help = launcher::ComposeHelpText(model, L"setup.exe", loader);
    FUZZ_CHECK(!help.empty());
    (void)launcher::CheckCommandLineProperties(info.Properties(), model, loader);
    CheckWrapping(helpString);
    return 0;
}
