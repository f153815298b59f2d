// The launcher's command line: the record `CSetupAppCommandLineInfo`, its
// token parser and the normalisation of the properties that are later handed
// to Windows Installer.
//
// The syntax follows the Windows Installer command-line tool (install, /a,
// /f..., /x, /q..., /L... <log>, /m <mif>, TRANSFORMS=, NAME=value) and adds
// lang=, subPackages=, /u (extract only), /v (validate resources) and /h, /?.
//
// Pure logic, free of Win32: the Windows layer hands over the process
// arguments, host tests hand over their own. Parsing never fails loudly: an
// unknown or malformed token sets the parse-error flag, which the run
// sequence answers by printing the help.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/install_plan.h"

namespace launcher {

// Windows Installer UI levels as the /q switches produce them.
inline constexpr int kUiLevelNone = 2;
inline constexpr int kUiLevelBasic = 3;
inline constexpr int kUiLevelReduced = 4;
inline constexpr int kUiLevelFull = 5;
inline constexpr int kUiLevelEndDialog = 128;                            // added by a trailing "+"
inline constexpr int kUiLevelDefault = kUiLevelFull + kUiLevelEndDialog; // 133

// Windows Installer log-mode bits selected by the /L letters.
inline constexpr std::uint32_t kLogModeOutOfMemory = 1;      // m
inline constexpr std::uint32_t kLogModeError = 2;            // e
inline constexpr std::uint32_t kLogModeWarning = 4;          // w
inline constexpr std::uint32_t kLogModeUser = 8;             // u
inline constexpr std::uint32_t kLogModeInfo = 16;            // i
inline constexpr std::uint32_t kLogModeOutOfDiskSpace = 128; // o
inline constexpr std::uint32_t kLogModeActionStart = 256;    // a
inline constexpr std::uint32_t kLogModeActionData = 512;     // r
inline constexpr std::uint32_t kLogModeCommonData = 2048;    // c
inline constexpr std::uint32_t kLogModeVerbose = 4096;       // v
inline constexpr std::uint32_t kLogModeExtraDebug = 8192;    // x
inline constexpr std::uint32_t kLogModeAll = 3999;           // * (i w e a r u c m o p)
// /L without letters: m, e, w, i, o, a, r.
inline constexpr std::uint32_t kLogModeDefault = 919;

// Log attributes selected by "+" and "!" among the /L letters.
inline constexpr std::uint32_t kLogAttributeAppend = 1;
inline constexpr std::uint32_t kLogAttributeFlushEachLine = 2;

// Windows Installer reinstall-mode bits selected by the /f letters.
inline constexpr std::uint32_t kReinstallDefault = 1984; // /f without letters (0x7C0)

// Splits the argument part of a command line (the text after the program
// name) into arguments by the rules of the C runtime's argument vector:
// blanks and tabs separate, double quotes group and are removed, 2n
// backslashes before a quote give n backslashes, 2n+1 give n backslashes and
// a literal quote, and "" inside a quoted run is a literal quote.
[[nodiscard]] std::vector<std::wstring> SplitArguments(const std::wstring& arguments);

// The text after the program name of a full process command line (as
// GetCommandLineW returns it), without the blanks that separate them. The
// program name ends at its closing quote when it starts with one, else at the
// first blank or tab.
[[nodiscard]] std::wstring ArgumentsAfterProgramName(const std::wstring& commandLine);

// The parsed command line. Built once, before any thread exists, and only
// read afterwards.
class CSetupAppCommandLineInfo {
public:
    CSetupAppCommandLineInfo() = default;

    // Per-argument hook: `token` is one process argument; for a switch
    // (`isSwitch`) the leading "/" or "-" is already removed. When `isLast`
    // is set the finishing step (FASTOEM rule) runs after the token.
    void ParseParam(const std::wstring& token, bool isSwitch, bool isLast);

    // Feeds every argument after the program name through ParseParam, in
    // order: an argument starting with "/" or "-" is a switch (passed without
    // that character), the last one is marked as last. An empty vector
    // leaves the record at its start values.
    void ParseArguments(const std::vector<std::wstring>& arguments);

    // Fields, in declaration order ------------------------------------------

    [[nodiscard]] bool HasParseError() const { return parseError_; }
    [[nodiscard]] bool IsHelpRequested() const { return helpRequested_; }
    [[nodiscard]] bool IsExtractMode() const { return extractMode_; }               // /u
    [[nodiscard]] bool IsAdministrativeMode() const { return administrativeMode_; } // /a
    [[nodiscard]] bool IsUninstallMode() const { return uninstallMode_; }           // /x
    [[nodiscard]] bool IsFastOemMode() const { return fastOemMode_; }
    // Windows Installer UI level: 2 none, 3 basic, 4 reduced, 5 full, +128
    // end dialog; 133 when no /q switch was given.
    [[nodiscard]] int UiLevel() const { return uiLevel_; }
    // Empty when /L was not given or no file name followed it.
    [[nodiscard]] const std::wstring& LogFileName() const { return logFileName_; }
    [[nodiscard]] std::uint32_t LogMode() const { return logMode_; }
    [[nodiscard]] std::uint32_t LogAttributes() const { return logAttributes_; }
    [[nodiscard]] bool IsExpectingLogFileName() const { return expectingLogFileName_; }
    // The first TRANSFORMS= value (a second one is an ordinary property).
    [[nodiscard]] const std::wstring& Transforms() const { return transforms_; }
    [[nodiscard]] bool IsAllUsersGiven() const { return allUsersGiven_; }
    [[nodiscard]] bool IsFastOemGiven() const { return fastOemGiven_; }
    // NAME=value items in command-line order, the value as given (only the
    // blanks and tabs around name and value removed, not quoted: the
    // installer command line quotes it). Mutable because the
    // service page removes the items its own properties replace.
    [[nodiscard]] const std::vector<std::wstring>& Properties() const { return properties_; }
    [[nodiscard]] std::vector<std::wstring>& Properties() { return properties_; }
    [[nodiscard]] bool IsReinstallMode() const { return reinstallMode_; } // /f
    [[nodiscard]] std::uint32_t ReinstallFlags() const { return reinstallFlags_; }
    [[nodiscard]] bool IsExpectingMifFileName() const { return expectingMifFileName_; }
    [[nodiscard]] const std::wstring& MifFileName() const { return mifFileName_; }
    [[nodiscard]] bool IsValidationMode() const { return validationMode_; } // /v
    // Language name from the last lang=, empty when none was given.
    [[nodiscard]] const std::wstring& LanguageName() const { return languageName_; }
    // The subPackages= text as given (quotes removed; "all" gives empty).
    [[nodiscard]] const std::wstring& SubPackagesText() const { return subPackages_; }

    // Derived ---------------------------------------------------------------

    // The UI level has the bit of value 2 (levels 2, 3, 130, 131): no message
    // box is shown anywhere.
    [[nodiscard]] bool IsQuiet() const { return (uiLevel_ & 2) != 0; }
    // The subPackages= text split at "," with empty parts dropped.
    [[nodiscard]] std::vector<std::wstring> SubPackagePatterns() const;

private:
    void ParseSwitch(const std::wstring& token);
    void ParseUiLevel(const std::wstring& token);
    void ParseLogSwitch(const std::wstring& token);
    void ParseReinstallSwitch(const std::wstring& token);
    void SetMode(bool& mode);
    void ParseNonSwitch(const std::wstring& token);
    void AddProperty(const std::wstring& token);
    void Finish();

    bool parseError_ = false;
    bool helpRequested_ = false;
    bool extractMode_ = false;
    bool administrativeMode_ = false;
    bool uninstallMode_ = false;
    bool fastOemMode_ = false;
    int uiLevel_ = kUiLevelDefault;
    std::wstring logFileName_;
    std::uint32_t logMode_ = kLogModeDefault;
    std::uint32_t logAttributes_ = 0;
    bool expectingLogFileName_ = false;
    std::wstring transforms_;
    bool allUsersGiven_ = false;
    bool fastOemGiven_ = false;
    std::vector<std::wstring> properties_;
    bool reinstallMode_ = false;
    std::uint32_t reinstallFlags_ = 0;
    bool expectingMifFileName_ = false;
    std::wstring mifFileName_;
    bool validationMode_ = false;
    std::wstring languageName_;
    std::wstring subPackages_;
};

// The settings every installer call of a run carries, as the parsed command
// line gives them (/a, /x, the properties); `propertiesResource` as read
// from the launcher.
[[nodiscard]] engine::CommandLineSettings
CommandLineSettingsFrom(const CSetupAppCommandLineInfo& commandLine,
                        std::optional<std::wstring> propertiesResource);

} // namespace launcher
