// Read-only look into the Service Control Manager for one service: whether it
// is registered and, if so, its start type, delayed start and logon account.
// Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "servers/service_config.h"
#include "support/win_handle.h"

namespace servers {

// A short-lived record, one per service looked at. Construction runs the
// query; the caller then reads the results. Both handles stay open until the
// record is destroyed (service handle first, then the manager handle).
//
// Every failure is silent. Without the rights to open the manager with all
// access, every service looks absent. A service that exists but whose
// configuration cannot be read keeps start type 0, delayed start false and an
// empty account.
class ServiceConfigQuery {
public:
    explicit ServiceConfigQuery(const std::wstring& serviceName);
    ServiceConfigQuery(const ServiceConfigQuery&) = delete;
    ServiceConfigQuery& operator=(const ServiceConfigQuery&) = delete;

    // The service exists: it could be opened.
    [[nodiscard]] bool Exists() const { return service_.valid(); }
    [[nodiscard]] const std::wstring& ServiceName() const { return serviceName_; }
    // 2 automatic, 3 on demand, 4 disabled (Windows codes); 0 until read.
    [[nodiscard]] int StartType() const { return startType_; }
    [[nodiscard]] bool DelayedStart() const { return delayedStart_; }
    // Without a leading ".\"; empty until read.
    [[nodiscard]] const std::wstring& LogonAccount() const { return logonAccount_; }
    [[nodiscard]] ServiceConfigSnapshot Snapshot() const;

private:
    void ReadConfig();
    void ReadDelayedStart();

    // Declared in this order so that the service handle closes first.
    support::UniqueServiceHandle manager_;
    support::UniqueServiceHandle service_;
    std::wstring serviceName_;
    int startType_ = 0;
    bool delayedStart_ = false;
    std::wstring logonAccount_;
};

// The ServiceConfigSource of the running system.
class ScmServiceConfigSource : public ServiceConfigSource {
public:
    [[nodiscard]] ServiceConfigSnapshot Query(const std::wstring& serviceName) override;
};

} // namespace servers
