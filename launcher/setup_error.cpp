/*
 * Maps the launcher's exit codes to log texts and message-box string ids through one constant
 * table, and builds the text of the "ERROR" log line from a code's entry plus an optional system
 * message. LookUpErrorCode is the only reader of the table, and ComposeErrorText goes through it,
 * so a code without a row logs an empty text and has string id 0.
 */
#include "launcher/setup_error.h"

#include "support/text.h"

namespace launcher {
namespace {

struct ErrorRow {
    std::uint32_t code;
    ErrorTableEntry entry;
};

// Message-box strings of the string table.
constexpr unsigned kStringCorrupted = 6;
constexpr unsigned kStringIncompatibleWindows = 25;
constexpr unsigned kStringDirect2DMissing = 67;
constexpr unsigned kStringAlreadyRunning = 27;
constexpr unsigned kStringNoAdminRights = 18;
constexpr unsigned kStringUserDeclined = 24;
constexpr unsigned kStringMsiFileNotFound = 60;
constexpr unsigned kString64BitOn32Bit = 64;
constexpr unsigned kStringDiskFull = 1130;
constexpr unsigned kStringEmptyPackageCode = 1146;
constexpr unsigned kStringForbiddenByPolicy = 26;   // installer result 1625
constexpr unsigned kStringUnsupportedPlatform = 63; // installer result 1633

// Searched in declaration order, so if a code appeared twice only its first row would count. Codes
// 1625 and 1633 are Windows Installer results stored unchanged, so they have no launcher constant.
// Rows with an empty text, such as code 8, still carry a string id but add nothing to the log
// text.
constexpr ErrorRow kErrorTable[] = {
    {kCodeInstallerCorrupted, {L"Installer is corrupted.", kStringCorrupted}},
    {kCodeInstallationFailed, {L"Installation failed.", 0}},
    {kCodeUserCancelled, {L"User cancelled installation.", 0}},
    {kCodeIncompatibleWindows, {L"Incompatible Windows Version", kStringIncompatibleWindows}},
    {kCodeDirect2DMissing, {L"Direct 2D not found", kStringDirect2DMissing}},
    {kCodeAlreadyRunning, {L"Another installer was already running.", kStringAlreadyRunning}},
    {kCodeNoAdminRights, {L"Installation requires admin rights.", kStringNoAdminRights}},
    {kCodeRemovalDeclined, {L"", kStringUserDeclined}},
    {kCodeMsiFileNotFound, {L"Could not find MSI-file", kStringMsiFileNotFound}},
    {kCode64BitOn32Bit, {L"Installing a 64-bit product on a 32-bit system", kString64BitOn32Bit}},
    {kCodeDiskFull, {L"Your disk is full.", kStringDiskFull}},
    {kCodeEmptyPackageCode, {L"", kStringEmptyPackageCode}},
    {1625, {L"", kStringForbiddenByPolicy}},
    {1633, {L"", kStringUnsupportedPlatform}},
};

} // namespace

ErrorTableEntry LookUpErrorCode(std::uint32_t code) {
    for (const ErrorRow& row : kErrorTable) {
        if (row.code == code) {
            return row.entry;
        }
    }
    // Unknown codes, including 0, fall through to the default entry: empty text and string id 0.
    return {};
}

SetupError FailureRecord(std::uint32_t code, std::uint32_t detail) {
    return SetupError{code, detail, false};
}

std::uint32_t ThreadExitCodeFor(std::uint32_t code) {
    // Any nonzero code counts as a failure: 1602 stored unchanged yields 1603, and 0 yields 0.
    return code != kCodeSuccess ? kThreadFailureExitCode : 0;
}

std::wstring ComposeErrorText(std::uint32_t code, std::uint32_t detail,
                              const std::wstring& systemText) {
    const std::wstring ownText = LookUpErrorCode(code).logText;
    if (detail == 0) {
        return ownText;
    }
    // System messages end in "\r\n"; inside the parentheses that would
    // break the log line in two.
    std::wstring trimmed = systemText;
    support::TrimRight(trimmed, L" \t\r\n");
    // A detail whose system text is empty or only blanks gives just the code's own text, without
    // empty parentheses.
    if (trimmed.empty()) {
        return ownText;
    }
    // Code 9 with detail 2 and system text "X\r\n" gives "Could not find MSI-file (2 - X)".
    return support::Format(L"%s (%d - %s)", ownText.c_str(), static_cast<int>(detail),
                           trimmed.c_str());
}

} // namespace launcher
