/*
 * Turns gathered Windows facts and the minimum-system resource text into the OS check result.
 * EvaluateOsCheck names the running system with its own SystemKind, parses the resource text with
 * ParseMinimumSystem and names that minimum with MinimumKind. It then picks a welcome-text id from
 * the minimum and compares the two versions with MeetsMinimum, sending its progress lines to the
 * given LogSink. Every function here works only on its arguments and shares no state.
 */
#include "launcher/os_names.h"

#include "launcher/log_policy.h"
#include "support/text.h"

namespace launcher {

// Only the two machine facts are copied; server and both suite flags keep their false defaults. On
// a machine with the R2 metric set, a minimum of 5.2 is therefore named "Windows Server 2003 R2".
SystemKind MinimumKind(const SystemKind& running) {
    SystemKind kind;
    kind.serverR2Metric = running.serverR2Metric;
    kind.nativeAmd64 = running.nativeAmd64;
    return kind;
}

namespace {

std::wstring BaseName(const WindowsVersion& v, const SystemKind& kind) {
    const auto major = static_cast<int>(v.major);
    const auto minor = static_cast<int>(v.minor);
    if (major == 5 && minor == 0) {
        return L"Windows 2000";
    }
    if (major == 5 && minor == 1) {
        return L"Windows XP";
    }
    // For 5.2 the order of the tests decides: the R2 metric wins over the suite flags, and only a
    // non-server AMD64 kind gets the XP x64 name.
    if (major == 5 && minor == 2) {
        if (kind.serverR2Metric) {
            return L"Windows Server 2003 R2";
        }
        if (kind.storageServerSuite) {
            return L"Windows Storage Server 2003";
        }
        if (kind.homeServerSuite) {
            return L"Windows Home Server";
        }
        if (!kind.server && kind.nativeAmd64) {
            return L"Windows XP Professional x64 Edition";
        }
        return L"Windows Server 2003";
    }
    if (major == 6 && minor == 0) {
        return kind.server ? L"Windows Server 2008" : L"Windows Vista";
    }
    if (major == 6 && minor == 1) {
        return kind.server ? L"Windows Server 2008 R2" : L"Windows 7";
    }
    if (major == 6 && minor == 2) {
        return kind.server ? L"Windows Server 2012" : L"Windows 8";
    }
    if (major == 10 && minor == 0) {
        return support::Format(L"Windows %d.%d.%d", major, minor, static_cast<int>(v.build));
    }
    // Any other pair keeps its numbers, so 6.3 becomes "Windows 6.3".
    return support::Format(L"Windows %d.%d", major, minor);
}

} // namespace

std::wstring WindowsDisplayName(const WindowsVersion& version, const SystemKind& kind) {
    std::wstring name = BaseName(version, kind);
    // The minor is appended only after a non-zero major and only when it is non-zero itself: 6.1
    // with service pack 1.0 gives "Windows 7 ServicePack 1", and with 0.2 nothing is appended.
    if (version.servicePackMajor != 0) {
        name += support::Format(L" ServicePack %d", static_cast<int>(version.servicePackMajor));
        if (version.servicePackMinor != 0) {
            name += support::Format(L".%d", static_cast<int>(version.servicePackMinor));
        }
    }
    return name;
}

MinimumSystem ParseMinimumSystem(const std::wstring& osText) {
    std::wstring text = osText;
    // The aliases match only the whole text, so "WinXP/WSOnly" is not translated.
    if (text == L"WinNT") {
        text = L"4.0";
    } else if (text == L"WinXP") {
        text = L"5.1.2";
    }
    MinimumSystem minimum;
    std::wstring versionText = text;
    const std::size_t slash = text.find(L'/');
    if (slash != std::wstring::npos) {
        versionText = text.substr(0, slash);
        minimum.restriction = text.substr(slash + 1);
    }
    // The numbers fill major, minor, service-pack major and service-pack minor in that order, and
    // the build is never set. "6.1.1/WSOnly" gives 6, 1, service pack 1.0 and the restriction
    // "WSOnly"; an empty text leaves major at 0.
    int numbers[4] = {0, 0, 0, 0};
    std::size_t count = 0;
    for (const std::wstring& part : support::Split(versionText, L".", true)) {
        if (part.empty()) {
            continue;
        }
        // A fifth number and everything after it are dropped.
        if (count == 4) {
            break;
        }
        numbers[count++] = support::ParseInt(part);
    }
    minimum.version.major = static_cast<std::uint32_t>(numbers[0]);
    minimum.version.minor = static_cast<std::uint32_t>(numbers[1]);
    minimum.version.servicePackMajor = static_cast<std::uint16_t>(numbers[2]);
    minimum.version.servicePackMinor = static_cast<std::uint16_t>(numbers[3]);
    return minimum;
}

int WelcomeTextIdFor(const WindowsVersion& minimum) {
    // Only the parsed minimum chooses the text. "WinXP" parses to service-pack major 2 and so gets
    // the default id.
    if (minimum.major == 5 && minimum.minor == 1 && minimum.servicePackMajor == 3) {
        return 1042;
    }
    if (minimum.major == 6 && minimum.minor == 0) {
        return 1043;
    }
    if (minimum.major == 6 && minimum.minor == 1) {
        if (minimum.servicePackMajor == 0) {
            return 1044;
        }
        if (minimum.servicePackMajor == 1) {
            return 1324;
        }
    }
    return kDefaultWelcomeTextId;
}

// The comparison is ordered: running 6.1 SP0 meets a 6.0 SP2 minimum because the minor already
// decides, but it does not meet a 6.1 SP1 minimum.
bool MeetsMinimum(const WindowsVersion& running, const WindowsVersion& minimum) {
    if (running.major != minimum.major) {
        return running.major > minimum.major;
    }
    if (running.minor != minimum.minor) {
        return running.minor > minimum.minor;
    }
    return running.servicePackMajor >= minimum.servicePackMajor;
}

OsCheckResult EvaluateOsCheck(const WindowsVersion& running, const SystemKind& kind,
                              const std::wstring& osText, const LogSink& log) {
    OsCheckResult result;
    LogTo(log, kLogDetail, L"KOV (c): Determining OS version\r\n");
    result.running = running;
    result.runningName = WindowsDisplayName(running, kind);
    LogTo(log, kLogDetail, support::Format(L"KOV (c): found %s\r\n", result.runningName.c_str()));
    result.machineIs64Bit = kind.nativeAmd64;

    const MinimumSystem minimum = ParseMinimumSystem(osText);
    result.restriction = minimum.restriction;
    // The minimum is named as a workstation on this machine, so even a server sees a 6.0 minimum
    // named "Windows Vista".
    result.minimumName = WindowsDisplayName(minimum.version, MinimumKind(kind));
    LogTo(log, kLogDetail,
          support::Format(L"KOV (c): Expect at least %s %s\r\n", result.minimumName.c_str(),
                          minimum.restriction.c_str()));
    // Major 0 means there is no usable minimum: the check passes without a comparison, and
    // welcomeTextId stays at the default.
    if (minimum.version.major == 0) {
        LogTo(log, kLogSteps,
              L"KOV (c): Not checking OS version since no minimum version specified.\r\n");
        result.passed = true;
        return result;
    }
    result.welcomeTextId = WelcomeTextIdFor(minimum.version);
    if (result.welcomeTextId == kDefaultWelcomeTextId) {
        LogTo(log, kLogDetail, L"KOV (c): Default text for supported OSes used.\r\n");
    }
    LogTo(log, kLogDetail, L"KOV (c): Checking OS version\r\n");
    result.passed = MeetsMinimum(running, minimum.version);
    if (result.passed) {
        // A restriction other than "WSOnly" is only logged; it never fails the check.
        if (!minimum.restriction.empty() && minimum.restriction != L"WSOnly") {
            LogTo(log, kLogSteps, L"KOV (c): Unsupported OS restriction selection!\r\n");
        }
        LogTo(log, kLogDetail, L"KOV (c): OS version found to be correct.\r\n");
    }
    return result;
}

} // namespace launcher
