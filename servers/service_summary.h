// The texts of the service page's three sections for one entry: what the
// read-only summaries say about the plain web server, the SSL web server and
// the Windows service, and which parts of them show in bold because the user
// changed them. Plain logic, free of Win32; texts come through a
// StringLoader in the current UI language.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "launcher/property_vocabulary.h"
#include "servers/server_settings.h"

namespace servers {

// A run of characters of a summary: first character and count.
struct TextRange {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// One summary: its text and the ranges shown in bold, in text order.
struct SectionSummary {
    std::wstring text;
    std::vector<TextRange> bold;
};

// A web server's summary: "<port number>: <port>" while it is on, else
// "<disabled>". The port digits are bold when the port differs from
// `initialPort` (and is shown); the whole text is bold when the on/off state
// differs from `initialEnabled`.
[[nodiscard]] SectionSummary WebServerSummary(bool enabled, int port, bool initialEnabled,
                                              int initialPort, const StringLoader& loadString);

// The plain web server's summary of `entry`.
[[nodiscard]] SectionSummary PlainWebSummary(const ServerServiceEntry& entry,
                                             const StringLoader& loadString);
// The SSL web server's summary of `entry`.
[[nodiscard]] SectionSummary SslWebSummary(const ServerServiceEntry& entry,
                                           const StringLoader& loadString);

// "<Start type>: <start-type name>, <Logon account>: <account name>"; the
// start-type name is bold when the start type changed, the account name when
// the account or the user name changed.
[[nodiscard]] SectionSummary ServiceSummary(const ServerServiceEntry& entry,
                                            const StringLoader& loadString);

// The start-type name in the UI language ("Automatic", ...); empty for a
// start type that could not be read.
[[nodiscard]] std::wstring StartTypeName(ServiceStartType startType,
                                         const StringLoader& loadString);

// The account name as the summary shows it: the built-in accounts by their
// UI name, another user as the user name between double quotes.
[[nodiscard]] std::wstring AccountDisplayName(ServiceAccountKind account,
                                              const std::wstring& userName,
                                              const StringLoader& loadString);

} // namespace servers
