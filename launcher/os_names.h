// The operating-system check as pure logic: Windows display
// names, the minimum-system resource text, the welcome-text id and the
// version comparison. Free of Win32 and host-tested; environment_checks.h
// gathers the running system's facts and calls EvaluateOsCheck.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/log_sink.h"

namespace launcher {

struct WindowsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint16_t servicePackMajor = 0;
    std::uint16_t servicePackMinor = 0;
    std::uint16_t build = 0; // low 16 bits of the build number; 0 for a minimum
};

// What besides the version chooses a name. The running system is named with
// its own product type and suite flags; the minimum as a workstation without
// suite flags (MinimumKind), on the same machine.
struct SystemKind {
    bool server = false;             // product type other than workstation
    bool storageServerSuite = false; // VER_SUITE_STORAGE_SERVER
    bool homeServerSuite = false;    // VER_SUITE_WH_SERVER
    bool serverR2Metric = false;     // GetSystemMetrics(SM_SERVERR2) != 0
    bool nativeAmd64 = false;        // native processor architecture AMD64 (9)
};

// `running` with product type workstation and no suite flags; the machine
// facts (R2 metric, native architecture) stay.
[[nodiscard]] SystemKind MinimumKind(const SystemKind& running);

// The display name by the OS name table, with " ServicePack N" and ".M"
// appended for a service pack. Version 10.0 is "Windows 10.0.<build>".
[[nodiscard]] std::wstring WindowsDisplayName(const WindowsVersion& version,
                                              const SystemKind& kind);

// The resource "OS": "WinNT" (as "4.0") and "WinXP" (as "5.1.2") compared
// exactly on the whole text; else the text before the first "/" holds up to
// four decimal numbers separated by "." (empty parts skipped, absent ones 0),
// the text after it is the restriction word.
struct MinimumSystem {
    WindowsVersion version;
    std::wstring restriction;
};
[[nodiscard]] MinimumSystem ParseMinimumSystem(const std::wstring& osText);

inline constexpr int kDefaultWelcomeTextId = 35;
// 1042 for 5.1 with service-pack major 3, 1043 for 6.0, 1044 for 6.1 without
// and 1324 for 6.1 with service-pack major 1; kDefaultWelcomeTextId otherwise.
[[nodiscard]] int WelcomeTextIdFor(const WindowsVersion& minimum);

// Major, then minor, then service-pack major; service-pack minor and build
// are not compared.
[[nodiscard]] bool MeetsMinimum(const WindowsVersion& running, const WindowsVersion& minimum);

struct OsCheckResult {
    bool passed = false;
    WindowsVersion running;
    std::wstring runningName;
    std::wstring minimumName;
    std::wstring restriction;
    // kDefaultWelcomeTextId unless the minimum selects another text.
    int welcomeTextId = kDefaultWelcomeTextId;
    bool machineIs64Bit = false; // native architecture AMD64
};

// Steps 1, 2 and 4 to 9 of the OS check over gathered facts, with their log
// lines in order. A failure adds no line: the run sequence logs it.
[[nodiscard]] OsCheckResult EvaluateOsCheck(const WindowsVersion& running, const SystemKind& kind,
                                            const std::wstring& osText, const LogSink& log);

} // namespace launcher
