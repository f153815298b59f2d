/*
 * Builds the text lines shown in the page's summaries, together with bold ranges as start and
 * length offsets into that text. Each part of a line is compared with the entry's initial values,
 * and only the parts that differ are marked bold. Strings come from the given loader.
 */
#include "servers/service_summary.h"

#include "resources/string_ids.h"
#include "support/text.h"

namespace servers {
namespace {

// With an empty loader every label is empty, but the digits, user names and punctuation are still
// built.
std::wstring Text(const StringLoader& loadString, unsigned id) {
    return loadString ? loadString(id) : std::wstring{};
}

} // namespace

SectionSummary WebServerSummary(bool enabled, int port, bool initialEnabled, int initialPort,
                                const StringLoader& loadString) {
    SectionSummary summary;
    if (enabled) {
        summary.text = Text(loadString, string_ids::kStrServicePortNumber) + L": ";
        const std::wstring digits = support::FormatInt(port);
        // If "Port: " is 6 characters and the port went from 443 to 8443, the range is {6, 4},
        // which covers "8443".
        if (port != initialPort) {
            summary.bold.push_back({summary.text.size(), digits.size()});
        }
        summary.text += digits;
    } else {
        // A disabled server shows no port, so a port change while disabled is not marked.
        summary.text = Text(loadString, string_ids::kStrServiceDisabled);
    }
    // This replaces any port range with one range over the whole line, so there is never more than
    // one range.
    if (enabled != initialEnabled) {
        // Switching the server on or off changes everything the line says.
        summary.bold = {{0, summary.text.size()}};
    }
    return summary;
}

SectionSummary PlainWebSummary(const ServerServiceEntry& entry, const StringLoader& loadString) {
    return WebServerSummary(entry.webEnabled, entry.webPort, entry.initial.webEnabled,
                            entry.initial.webPort, loadString);
}

SectionSummary SslWebSummary(const ServerServiceEntry& entry, const StringLoader& loadString) {
    return WebServerSummary(entry.sslEnabled, entry.sslPort, entry.initial.sslEnabled,
                            entry.initial.sslPort, loadString);
}

std::wstring StartTypeName(ServiceStartType startType, const StringLoader& loadString) {
    switch (startType) {
    case ServiceStartType::Auto:
        return Text(loadString, string_ids::kStrStartTypeAuto);
    case ServiceStartType::Demand:
        return Text(loadString, string_ids::kStrStartTypeDemand);
    case ServiceStartType::Disabled:
        return Text(loadString, string_ids::kStrStartTypeDisabled);
    case ServiceStartType::AutoDelayed:
        return Text(loadString, string_ids::kStrStartTypeAutoDelayed);
    }
    // A value outside the four listed cases gives an empty name.
    return {};
}

std::wstring AccountDisplayName(ServiceAccountKind account, const std::wstring& userName,
                                const StringLoader& loadString) {
    switch (account) {
    case ServiceAccountKind::LocalSystem:
        return Text(loadString, string_ids::kStrServiceLocalSystem);
    case ServiceAccountKind::LocalService:
        return Text(loadString, string_ids::kStrServiceLocalService);
    case ServiceAccountKind::NetworkService:
        return Text(loadString, string_ids::kStrServiceNetworkService);
    case ServiceAccountKind::OtherUser:
        break;
    }
    // OtherUser, and any value outside the listed ones, shows the user name in double quotes.
    return L"\"" + userName + L"\"";
}

SectionSummary ServiceSummary(const ServerServiceEntry& entry, const StringLoader& loadString) {
    SectionSummary summary;
    summary.text = Text(loadString, string_ids::kStrServiceStartType) + L": ";
    const std::wstring startType = StartTypeName(entry.startType, loadString);
    if (entry.startType != entry.initial.startType) {
        summary.bold.push_back({summary.text.size(), startType.size()});
    }
    summary.text +=
        startType + L", " + Text(loadString, string_ids::kStrServiceLogonAccount) + L": ";
    const std::wstring account = AccountDisplayName(entry.account, entry.userName, loadString);
    // A changed user name marks the account bold even for a built-in account, whose line does not
    // show the name.
    if (entry.account != entry.initial.account || entry.userName != entry.initial.userName) {
        summary.bold.push_back({summary.text.size(), account.size()});
    }
    summary.text += account;
    return summary;
}

} // namespace servers
