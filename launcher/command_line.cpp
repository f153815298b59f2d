#include "launcher/command_line.h"

#include "support/text.h"

#include <cstddef>
#include <utility>

namespace launcher {

namespace {

constexpr wchar_t kBlanks[] = L" \t";

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// A property name stays one name on the installer command line: no blank,
// tab, line break or double quote in it.
bool IsPropertyName(const std::wstring& name) {
    return name.find_first_of(L" \t\r\n\"") == std::wstring::npos;
}

// Case-insensitive "starts with" for the keyword tokens (TRANSFORMS=, lang=,
// subPackages=); on a match `rest` receives the text after the keyword.
bool StartsWithKeyword(const std::wstring& token, const wchar_t* keyword, std::wstring& rest) {
    const std::wstring key(keyword);
    if (token.size() < key.size() ||
        !support::EqualsText(token.substr(0, key.size()), key, /*caseSensitive=*/false)) {
        return false;
    }
    rest = token.substr(key.size());
    return true;
}

// The bit of one /L letter; 0 for letters that select nothing.
std::uint32_t LogModeBit(wchar_t letter) {
    switch (letter) {
    case L'i':
        return kLogModeInfo;
    case L'w':
        return kLogModeWarning;
    case L'e':
        return kLogModeError;
    case L'a':
        return kLogModeActionStart;
    case L'r':
        return kLogModeActionData;
    case L'u':
        return kLogModeUser;
    case L'c':
        return kLogModeCommonData;
    case L'm':
        return kLogModeOutOfMemory;
    case L'o':
        return kLogModeOutOfDiskSpace;
    case L'v':
        return kLogModeVerbose;
    case L'x':
        return kLogModeExtraDebug;
    case L'*':
        return kLogModeAll;
    default:
        return 0;
    }
}

// The Windows Installer reinstall-mode bit of one /f letter; 0 otherwise.
std::uint32_t ReinstallBit(wchar_t letter) {
    switch (letter) {
    case L'p':
        return 2;
    case L'o':
        return 4;
    case L'e':
        return 8;
    case L'd':
        return 16;
    case L'c':
        return 32;
    case L'a':
        return 64;
    case L'm':
        return 128;
    case L'u':
        return 256;
    case L's':
        return 512;
    case L'v':
        return 1024;
    default:
        return 0;
    }
}

// UI level of the letter after /q; 0 for a letter that names none.
int UiLevelOfLetter(wchar_t letter) {
    switch (letter) {
    case L'n':
        return kUiLevelNone;
    case L'b':
        return kUiLevelBasic;
    case L'r':
        return kUiLevelReduced;
    case L'f':
        return kUiLevelFull;
    default:
        return 0;
    }
}

} // namespace

std::vector<std::wstring> SplitArguments(const std::wstring& arguments) {
    std::vector<std::wstring> result;
    std::size_t i = 0;
    const std::size_t n = arguments.size();
    while (true) {
        while (i < n && IsBlank(arguments[i])) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        std::wstring argument;
        bool inQuotes = false;
        while (i < n && (inQuotes || !IsBlank(arguments[i]))) {
            if (arguments[i] == L'\\') {
                std::size_t backslashes = 0;
                while (i < n && arguments[i] == L'\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && arguments[i] == L'"') {
                    // Backslashes escape each other only in front of a quote.
                    argument.append(backslashes / 2, L'\\');
                    if (backslashes % 2 == 1) {
                        argument += L'"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, L'\\');
                }
            } else if (arguments[i] == L'"') {
                if (inQuotes && i + 1 < n && arguments[i + 1] == L'"') {
                    argument += L'"'; // "" inside a quoted run
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                argument += arguments[i];
                ++i;
            }
        }
        result.push_back(std::move(argument));
    }
    return result;
}

std::wstring ArgumentsAfterProgramName(const std::wstring& commandLine) {
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    if (n > 0 && commandLine[0] == L'"') {
        i = 1;
        while (i < n && commandLine[i] != L'"') {
            ++i;
        }
        if (i < n) {
            ++i; // the closing quote
        }
    } else {
        while (i < n && !IsBlank(commandLine[i])) {
            ++i;
        }
    }
    while (i < n && IsBlank(commandLine[i])) {
        ++i;
    }
    return commandLine.substr(i);
}

void CSetupAppCommandLineInfo::ParseArguments(const std::vector<std::wstring>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        const bool isSwitch = !argument.empty() && (argument[0] == L'/' || argument[0] == L'-');
        ParseParam(isSwitch ? argument.substr(1) : argument, isSwitch, i + 1 == arguments.size());
    }
}

void CSetupAppCommandLineInfo::ParseParam(const std::wstring& token, bool isSwitch, bool isLast) {
    if (isSwitch) {
        ParseSwitch(token);
    } else if (!token.empty()) {
        ParseNonSwitch(token);
    }
    if (isLast) {
        Finish();
    }
}

std::vector<std::wstring> CSetupAppCommandLineInfo::SubPackagePatterns() const {
    std::vector<std::wstring> patterns;
    if (subPackages_.empty()) {
        return patterns;
    }
    for (std::wstring& part : support::Split(subPackages_, L",", /*skipEmpty=*/true)) {
        if (!part.empty()) {
            patterns.push_back(std::move(part));
        }
    }
    return patterns;
}

void CSetupAppCommandLineInfo::ParseSwitch(const std::wstring& token) {
    const auto is = [&token](const wchar_t* name) {
        return support::EqualsText(token, name, /*caseSensitive=*/false);
    };
    const wchar_t first = token.empty() ? L'\0' : token[0];
    if (is(L"?") || is(L"h")) {
        helpRequested_ = true;
    } else if (is(L"a")) {
        SetMode(administrativeMode_);
    } else if (first == L'f' || first == L'F') {
        ParseReinstallSwitch(token);
    } else if (is(L"x")) {
        SetMode(uninstallMode_);
    } else if (is(L"u")) {
        SetMode(extractMode_);
    } else if (first == L'q' || first == L'Q') {
        ParseUiLevel(token);
    } else if (first == L'l' || first == L'L') {
        ParseLogSwitch(token);
    } else if (is(L"m")) {
        expectingMifFileName_ = true;
    } else if (is(L"v")) {
        validationMode_ = true;
    } else {
        parseError_ = true;
    }
}

// The four modes /a, /f, /x and /u may be combined; the later stages test
// them in a fixed order. Only a switch that would set all four is refused.
void CSetupAppCommandLineInfo::SetMode(bool& mode) {
    const int others = static_cast<int>(administrativeMode_) + static_cast<int>(reinstallMode_) +
                       static_cast<int>(uninstallMode_) + static_cast<int>(extractMode_) -
                       static_cast<int>(mode);
    if (!mode && others == 3) {
        parseError_ = true;
        return;
    }
    mode = true;
}

// Letters combine as a set of bits: repeating a letter, or giving one that
// "*" already includes, selects nothing more.
void CSetupAppCommandLineInfo::ParseReinstallSwitch(const std::wstring& token) {
    SetMode(reinstallMode_);
    if (!reinstallMode_) {
        return;
    }
    if (token.size() == 1) {
        reinstallFlags_ = kReinstallDefault;
        return;
    }
    for (std::size_t i = 1; i < token.size(); ++i) {
        reinstallFlags_ |= ReinstallBit(token[i]);
    }
}

void CSetupAppCommandLineInfo::ParseUiLevel(const std::wstring& token) {
    // token[0] is the q; what follows is [letter][+].
    std::size_t i = 1;
    int level = kUiLevelNone;
    if (i < token.size() && token[i] != L'+') {
        const int named = UiLevelOfLetter(token[i]);
        if (named == 0) {
            parseError_ = true;
        } else {
            level = named;
        }
        ++i;
    }
    if (i < token.size()) {
        if (token[i] == L'+') {
            level += kUiLevelEndDialog;
            ++i;
        } else {
            parseError_ = true;
        }
    }
    if (i < token.size()) {
        parseError_ = true;
    }
    uiLevel_ = level;
}

void CSetupAppCommandLineInfo::ParseLogSwitch(const std::wstring& token) {
    if (token.size() > 1) {
        logMode_ = 0;
        for (std::size_t i = 1; i < token.size(); ++i) {
            const wchar_t letter = token[i];
            if (letter == L'+') {
                logAttributes_ |= kLogAttributeAppend;
            } else if (letter == L'!') {
                logAttributes_ |= kLogAttributeFlushEachLine;
            } else {
                logMode_ |= LogModeBit(letter);
            }
        }
    }
    expectingLogFileName_ = true;
}

void CSetupAppCommandLineInfo::ParseNonSwitch(const std::wstring& token) {
    std::wstring rest;
    if (transforms_.empty() && StartsWithKeyword(token, L"TRANSFORMS=", rest)) {
        transforms_ = rest;
    } else if (StartsWithKeyword(token, L"lang=", rest)) {
        languageName_ = rest;
    } else if (StartsWithKeyword(token, L"subPackages=", rest)) {
        support::Trim(rest, L"\"");
        subPackages_ = support::EqualsText(rest, L"all", /*caseSensitive=*/false) ? L"" : rest;
    } else if (expectingMifFileName_ && mifFileName_.empty()) {
        mifFileName_ = token;
    } else if (expectingLogFileName_ && logFileName_.empty()) {
        logFileName_ = token;
    } else {
        AddProperty(token);
    }
}

// A property is kept as NAME=value with the value exactly as the argument
// gave it (blanks and tabs around name and value trimmed). Quoting for
// Windows Installer happens when the installer command line is composed
// (engine::ComposeCommandLine), so that a value's own double quotes can be
// doubled there and never end the value early or start another property.
void CSetupAppCommandLineInfo::AddProperty(const std::wstring& token) {
    std::wstring name;
    std::wstring value;
    if (!support::SplitAtFirst(token, L"=", name, value)) {
        parseError_ = true;
        return;
    }
    support::Trim(name, kBlanks);
    support::Trim(value, kBlanks);
    if (name.empty() || !IsPropertyName(name)) {
        // "=value" names no property, and a name with a blank or a quote
        // would split into several on the installer command line.
        parseError_ = true;
        return;
    }
    if (name == L"FASTOEM" && value == L"1") {
        fastOemGiven_ = true;
    }
    if (name == L"ALLUSERS" && value == L"1") {
        allUsersGiven_ = true;
    }
    properties_.push_back(name + L"=" + value);
}

// FASTOEM=1 is only meaningful for a quiet per-machine first installation;
// in every other run it is withheld from Windows Installer.
void CSetupAppCommandLineInfo::Finish() {
    if (!administrativeMode_ && !reinstallMode_ && !uninstallMode_ && IsQuiet() && allUsersGiven_) {
        if (fastOemGiven_) {
            fastOemMode_ = true;
        }
    } else if (fastOemGiven_) {
        std::erase(properties_, std::wstring(L"FASTOEM=1"));
    }
}

engine::CommandLineSettings
CommandLineSettingsFrom(const CSetupAppCommandLineInfo& commandLine,
                        std::optional<std::wstring> propertiesResource) {
    engine::CommandLineSettings settings;
    settings.administrative = commandLine.IsAdministrativeMode();
    settings.remove = commandLine.IsUninstallMode();
    settings.propertiesResource = std::move(propertiesResource);
    settings.properties = commandLine.Properties();
    return settings;
}

} // namespace launcher
