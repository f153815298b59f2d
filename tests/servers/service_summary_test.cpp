// The summaries of the service page's sections: their text in the UI
// language and which parts show in bold after the user changed them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "servers/service_summary.h"

namespace {

using servers::SectionSummary;
using servers::ServerServiceEntry;
using servers::ServiceAccountKind;
using servers::ServiceStartType;

// Text lookup handed to every summary function as its language source; only the ids listed here
// are known.
std::wstring English(unsigned id) {
    static const std::map<unsigned, std::wstring> texts = {
        {1180, L"port number"},       {1191, L"disabled"},      {1184, L"Start type"},
        {1185, L"Logon account"},     {1186, L"Local Service"}, {1187, L"Local System"},
        {1188, L"Network Service"},   {1217, L"Automatic"},     {1218, L"On Demand"},
        {1219, L"Automatic Delayed"}, {1220, L"Disabled"},
    };
    const auto found = texts.find(id);
    // An unknown id yields "?" rather than an empty string, so an expected text without "?" shows
    // that every id the summary asked for is one of those listed.
    return found == texts.end() ? L"?" : found->second;
}

// The bold parts of a summary, as text.
std::vector<std::wstring> BoldParts(const SectionSummary& summary) {
    std::vector<std::wstring> parts;
    for (const auto& range : summary.bold) {
        // substr clamps a length that runs past the end, so without this check a bold range
        // reaching beyond the text would pass unnoticed.
        EXPECT_LE(range.start + range.length, summary.text.size());
        parts.push_back(summary.text.substr(range.start, range.length));
    }
    return parts;
}

// Current web server settings, the settings as first read, and the text and bold parts the summary
// must then produce.
struct WebCase {
    const char* name;
    bool enabled;
    int port;
    bool initialEnabled;
    int initialPort;
    const wchar_t* text;
    std::vector<std::wstring> bold;
};

TEST(ServiceSummary, WebServerTextAndBold) {
    // Rules traced by the cases: with the server on both times, only a changed port's digits are
    // bold; when the on/off state flips, the whole text is bold; off both times, the text is just
    // "disabled", so a changed port shows nowhere.
    const WebCase cases[] = {
        {"unchanged", true, 8080, true, 8080, L"port number: 8080", {}},
        {"new port: its digits", true, 6000, true, 4646, L"port number: 6000", {L"6000"}},
        {"switched off: all of it", false, 4646, true, 4646, L"disabled", {L"disabled"}},
        {"off before and after, port changed: nothing shows it",
         false,
         1,
         false,
         2,
         L"disabled",
         {}},
        {"switched on with a new port: all of it",
         true,
         9443,
         false,
         8083,
         L"port number: 9443",
         {L"port number: 9443"}},
        {"negative port as read from a file", true, -1, true, -1, L"port number: -1", {}},
    };
    for (const WebCase& c : cases) {
        // Current values come first, initial values after them.
        const SectionSummary summary =
            servers::WebServerSummary(c.enabled, c.port, c.initialEnabled, c.initialPort, English);
        EXPECT_EQ(summary.text, c.text) << c.name;
        EXPECT_EQ(BoldParts(summary), c.bold) << c.name;
    }
}

TEST(ServiceSummary, PlainAndSslSummariesReadTheirOwnServer) {
    ServerServiceEntry entry;
    // The snapshot is taken before any change, so every field set afterwards counts as changed by
    // the user.
    entry.initial = entry.CurrentValues();
    entry.sslEnabled = true;
    entry.webPort = 81;
    // The plain server's port moved from its default to 81, so only "81" is bold.
    EXPECT_EQ(servers::PlainWebSummary(entry, English).text, L"port number: 81");
    EXPECT_EQ(BoldParts(servers::PlainWebSummary(entry, English)),
              std::vector<std::wstring>{L"81"});
    // The SSL server keeps its default port, 8083 as this text shows, but was switched on, so its
    // whole text is bold.
    EXPECT_EQ(servers::SslWebSummary(entry, English).text, L"port number: 8083");
    EXPECT_EQ(BoldParts(servers::SslWebSummary(entry, English)),
              std::vector<std::wstring>{L"port number: 8083"});
}

struct ServiceCase {
    const char* name;
    // Captureless lambdas convert to this plain function pointer; each one alters a fresh entry
    // after its snapshot.
    void (*change)(ServerServiceEntry&);
    const wchar_t* text;
    std::vector<std::wstring> bold;
};

TEST(ServiceSummary, ServiceTextAndBold) {
    // Defaults read "Automatic" and "Local System"; each changed part is bold. Another user's name
    // is shown in quotes, with the quotes inside the bold range. Changing only the user name marks
    // the account part, even though the shown account stays "Local System".
    const ServiceCase cases[] = {
        {"unchanged",
         [](ServerServiceEntry&) {},
         L"Start type: Automatic, Logon account: Local System",
         {}},
        {"start type",
         [](ServerServiceEntry& e) { e.startType = ServiceStartType::AutoDelayed; },
         L"Start type: Automatic Delayed, Logon account: Local System",
         {L"Automatic Delayed"}},
        {"built-in account",
         [](ServerServiceEntry& e) { e.account = ServiceAccountKind::NetworkService; },
         L"Start type: Automatic, Logon account: Network Service",
         {L"Network Service"}},
        {"other user in quotes",
         [](ServerServiceEntry& e) {
             e.account = ServiceAccountKind::OtherUser;
             e.userName = L".\\svc";
             e.startType = ServiceStartType::Disabled;
         },
         L"Start type: Disabled, Logon account: \".\\svc\"",
         {L"Disabled", L"\".\\svc\""}},
        {"user name alone",
         [](ServerServiceEntry& e) { e.userName = L"x"; },
         L"Start type: Automatic, Logon account: Local System",
         {L"Local System"}},
        {"password is never shown nor marked",
         [](ServerServiceEntry& e) { e.password = L"pw"; },
         L"Start type: Automatic, Logon account: Local System",
         {}},
        {"start type that could not be read",
         [](ServerServiceEntry& e) {
             // A start type outside the known ones shows as empty text; setting the initial value
             // too leaves it unchanged, so nothing is bold.
             e.startType = static_cast<ServiceStartType>(0);
             e.initial.startType = e.startType;
         },
         L"Start type: , Logon account: Local System",
         {}},
    };
    for (const ServiceCase& c : cases) {
        ServerServiceEntry entry;
        entry.initial = entry.CurrentValues();
        c.change(entry);
        const SectionSummary summary = servers::ServiceSummary(entry, English);
        EXPECT_EQ(summary.text, c.text) << c.name;
        EXPECT_EQ(BoldParts(summary), c.bold) << c.name;
    }
}

} // namespace
