// What the settings model learns about a server product's Windows service:
// whether it is registered, its start type, delayed start and logon account.
//
// Plain data and a small source interface, free of Win32: the settings rules
// take a ServiceConfigSource and are tested with doubles on the host; the
// Windows build answers from the Service Control Manager
// (servers/service_config_query.h).
#pragma once

#include <string>

namespace servers {

struct ServiceConfigSnapshot {
    // The service is registered (and could be opened).
    bool exists = false;
    // Windows start-type code: 2 automatic, 3 on demand, 4 disabled; 0 when
    // it could not be read.
    int startType = 0;
    // Automatic start is delayed; false when it could not be read.
    bool delayedStart = false;
    // The account the service runs under, without a leading ".\"; empty when
    // it could not be read.
    std::wstring logonAccount;
};

class ServiceConfigSource {
public:
    virtual ~ServiceConfigSource() = default;
    // The configuration of the service named `serviceName`. Every failure is
    // silent: a service that cannot be opened reads as absent.
    [[nodiscard]] virtual ServiceConfigSnapshot Query(const std::wstring& serviceName) = 0;
};

// The logon account as the settings show it: a local account written ".\svc"
// becomes "svc"; every other name ("LocalSystem", "NT AUTHORITY\...",
// "DOMAIN\user") is returned unchanged.
[[nodiscard]] std::wstring StripLocalAccountPrefix(const std::wstring& account);

} // namespace servers
