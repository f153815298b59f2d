#include "servers/service_config_query.h"

#include <vector>

namespace servers {

namespace {

// The Service Control Manager's two-step queries: the first call, without a
// buffer, answers ERROR_INSUFFICIENT_BUFFER with the size needed; the second
// fills a buffer of that size. False when either step fails. The buffer is
// at least `minimum` bytes, so the fixed part of the answer can be read.
template <typename Call>
bool QueryTwoStep(Call call, std::size_t minimum, std::vector<BYTE>& buffer) {
    DWORD needed = 0;
    if (call(nullptr, 0, &needed) || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed < minimum) {
        return false;
    }
    // Heap memory from operator new is aligned for any of the answer types.
    buffer.resize(needed);
    return call(buffer.data(), needed, &needed);
}

} // namespace

ServiceConfigQuery::ServiceConfigQuery(const std::wstring& serviceName)
    : serviceName_(serviceName) {
    // Reading a configuration needs no more than these rights; asking for
    // all of them would fail for a service whose access list grants less.
    manager_.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager_) {
        return;
    }
    service_.reset(::OpenServiceW(manager_.get(), serviceName_.c_str(), SERVICE_QUERY_CONFIG));
    if (!service_) {
        return;
    }
    ReadConfig();
    ReadDelayedStart();
}

void ServiceConfigQuery::ReadConfig() {
    std::vector<BYTE> buffer;
    const auto query = [this](BYTE* data, DWORD size, DWORD* needed) {
        return ::QueryServiceConfigW(service_.get(), reinterpret_cast<QUERY_SERVICE_CONFIGW*>(data),
                                     size, needed) != FALSE;
    };
    if (!QueryTwoStep(query, sizeof(QUERY_SERVICE_CONFIGW), buffer)) {
        return;
    }
    const auto* config = reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(buffer.data());
    startType_ = static_cast<int>(config->dwStartType);
    if (config->lpServiceStartName != nullptr) {
        logonAccount_ = StripLocalAccountPrefix(config->lpServiceStartName);
    }
}

void ServiceConfigQuery::ReadDelayedStart() {
    delayedStart_ = false;
    std::vector<BYTE> buffer;
    const auto query = [this](BYTE* data, DWORD size, DWORD* needed) {
        return ::QueryServiceConfig2W(service_.get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, data,
                                      size, needed) != FALSE;
    };
    if (!QueryTwoStep(query, sizeof(SERVICE_DELAYED_AUTO_START_INFO), buffer)) {
        return;
    }
    const auto* info = reinterpret_cast<const SERVICE_DELAYED_AUTO_START_INFO*>(buffer.data());
    delayedStart_ = info->fDelayedAutostart != FALSE;
}

ServiceConfigSnapshot ServiceConfigQuery::Snapshot() const {
    return ServiceConfigSnapshot{Exists(), startType_, delayedStart_, logonAccount_};
}

ServiceConfigSnapshot ScmServiceConfigSource::Query(const std::wstring& serviceName) {
    return ServiceConfigQuery(serviceName).Snapshot();
}

} // namespace servers
