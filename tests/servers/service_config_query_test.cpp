// The service query against services that each test registers in the Service
// Control Manager and deletes again.
#include "servers/service_config_query.h"

#include <gtest/gtest.h>

#include <string>

#include "support/win_handle.h"

namespace {

using servers::ServiceConfigQuery;
using support::UniqueServiceHandle;

// Inputs for Register. Start type, account and password come first, so a test can brace-initialize
// just those three and keep the default path and display name.
struct ServiceSpec {
    DWORD startType;
    const wchar_t* account;  // null: LocalSystem
    const wchar_t* password; // null: none
    // No test here starts the service, so the binary only has to be a path the manager will store.
    std::wstring binaryPath = L"C:\\windows\\system32\\notepad.exe";
    std::wstring displayName = L"Setup test service";
};

// A service registered for one test; deleted when the test ends.
class ServiceConfigQueryTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp stops the test before its body runs, so every test body can rely
    // on manager_ holding a handle opened with full access.
    void SetUp() override {
        manager_.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ASSERT_TRUE(manager_) << "OpenSCManagerW failed: " << ::GetLastError();
    }
    // DeleteService only marks the service for deletion, and resetting the handle afterwards
    // closes it so the manager can remove the entry. Nothing is deleted when Register failed or
    // was never called, because service_ is then empty.
    void TearDown() override {
        if (service_) {
            EXPECT_TRUE(::DeleteService(service_.get())) << ::GetLastError();
            service_.reset();
        }
    }

    // Registers the service; answers the Windows error code (0 on success).
    DWORD Register(const ServiceSpec& spec) {
        // The name joins the process ID and a per-fixture counter so it does not clash with
        // services of another test process. For process 4242 the first call gives
        // SetupConfigTest4242_1.
        name_ = L"SetupConfigTest" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                std::to_wstring(++counter_);
        // Dependencies, load-order group and tag ID are null, and a null account registers the
        // service under LocalSystem.
        service_.reset(::CreateServiceW(
            manager_.get(), name_.c_str(), spec.displayName.c_str(), SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, spec.startType, SERVICE_ERROR_IGNORE,
            spec.binaryPath.c_str(), nullptr, nullptr, nullptr, spec.account, spec.password));
        // GetLastError is read directly after CreateServiceW, before any other call can overwrite
        // it.
        return service_ ? 0 : ::GetLastError();
    }

    // manager_ comes from SetUp; service_ stays empty when CreateServiceW fails, and TearDown
    // relies on that.
    UniqueServiceHandle manager_;
    UniqueServiceHandle service_;
    // The name the last Register used, which the tests hand to ServiceConfigQuery.
    std::wstring name_;
    int counter_ = 0;
};

// shownAccount is what LogonAccount should answer, and it can differ from the account passed at
// registration: ".\svcuser" is expected back as "svcuser".
struct QueryCase {
    const char* name;
    DWORD startType;
    const wchar_t* account;
    const wchar_t* password;
    const wchar_t* shownAccount;
};

class ServiceConfigQueryCases : public ServiceConfigQueryTest,
                                public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ServiceConfigQueryCases, ReadsStartTypeAndAccount) {
    const auto& c = GetParam();
    const auto error = Register({c.startType, c.account, c.password});
    // The case is skipped, not failed, when the manager rejects the account with this code, since
    // the local test account may not exist on the machine.
    if (error == ERROR_INVALID_SERVICE_ACCOUNT) {
        GTEST_SKIP() << "the account " << c.account << " does not exist on this machine";
    }
    ASSERT_EQ(error, 0u);

    const ServiceConfigQuery query(name_);
    EXPECT_TRUE(query.Exists());
    EXPECT_EQ(query.ServiceName(), name_);
    EXPECT_EQ(query.StartType(), static_cast<int>(c.startType));
    EXPECT_EQ(query.LogonAccount(), c.shownAccount);
    // No case sets delayed start, so the query must report it off.
    EXPECT_FALSE(query.DelayedStart());
}

const QueryCase kQueries[] = {
    {"LocalSystemOnDemand", SERVICE_DEMAND_START, nullptr, nullptr, L"LocalSystem"},
    {"LocalAccountLosesDotBackslash", SERVICE_AUTO_START, L".\\svcuser", L"secret", L"svcuser"},
    {"LocalServiceDisabled", SERVICE_DISABLED, L"NT AUTHORITY\\LocalService", L"",
     L"NT AUTHORITY\\LocalService"},
};

// The case name becomes the test-name suffix, e.g. ReadsStartTypeAndAccount/LocalSystemOnDemand.
INSTANTIATE_TEST_SUITE_P(Services, ServiceConfigQueryCases, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceConfigQueryTest, LargeConfigurationIsReadThroughTheSizeQuery) {
    // Long texts make the answer far larger than its fixed part, so only a
    // buffer of the size the first step asked for holds it.
    ServiceSpec spec{SERVICE_AUTO_START, L".\\svcuser", L"secret"};
    // The path is 3 + 400 + 11 = 414 characters, and the display name adds 200 more.
    spec.binaryPath = L"C:\\" + std::wstring(400, L'p') + L"\\server.exe";
    spec.displayName = std::wstring(200, L'd');
    const auto error = Register(spec);
    if (error == ERROR_INVALID_SERVICE_ACCOUNT) {
        GTEST_SKIP() << "the account .\\svcuser does not exist on this machine";
    }
    ASSERT_EQ(error, 0u);
    const ServiceConfigQuery query(name_);
    EXPECT_EQ(query.StartType(), SERVICE_AUTO_START);
    EXPECT_EQ(query.LogonAccount(), L"svcuser");
}

TEST_F(ServiceConfigQueryTest, UnregisteredServiceIsAbsent) {
    // For a name that was never registered, each accessor checked here falls back to its empty
    // value instead of failing.
    const ServiceConfigQuery query(L"SetupConfigTestNeverRegistered");
    EXPECT_FALSE(query.Exists());
    EXPECT_EQ(query.StartType(), 0);
    EXPECT_FALSE(query.DelayedStart());
    EXPECT_EQ(query.LogonAccount(), L"");

    // ScmServiceConfigSource must report the same absence in the snapshot its Query returns.
    servers::ScmServiceConfigSource source;
    const auto snapshot = source.Query(L"SetupConfigTestNeverRegistered");
    EXPECT_FALSE(snapshot.exists);
    EXPECT_EQ(snapshot.startType, 0);
}

TEST_F(ServiceConfigQueryTest, SourceAnswersWithTheQueryResult) {
    ASSERT_EQ(Register({SERVICE_DEMAND_START, nullptr, nullptr}), 0u);
    servers::ScmServiceConfigSource source;
    const auto snapshot = source.Query(name_);
    EXPECT_TRUE(snapshot.exists);
    EXPECT_EQ(snapshot.startType, SERVICE_DEMAND_START);
    EXPECT_FALSE(snapshot.delayedStart);
    EXPECT_EQ(snapshot.logonAccount, L"LocalSystem");
}

TEST_F(ServiceConfigQueryTest, DelayedAutomaticStart) {
    ASSERT_EQ(Register({SERVICE_AUTO_START, nullptr, nullptr}), 0u);
    // Delayed start only takes effect for automatic start, so the service is registered with
    // SERVICE_AUTO_START.
    SERVICE_DELAYED_AUTO_START_INFO delayed{TRUE};
    if (!::ChangeServiceConfig2W(service_.get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO,
                                 &delayed)) {
        GTEST_SKIP() << "cannot set delayed automatic start (error " << ::GetLastError()
                     << "); Wine does not support it";
    }
    const ServiceConfigQuery query(name_);
    EXPECT_EQ(query.StartType(), SERVICE_AUTO_START);
    EXPECT_TRUE(query.DelayedStart());
}

TEST_F(ServiceConfigQueryTest, FailedDelayedStartQueryLeavesItOff) {
    ASSERT_EQ(Register({SERVICE_AUTO_START, nullptr, nullptr}), 0u);
    DWORD needed = 0;
    // This is a size probe: success or ERROR_INSUFFICIENT_BUFFER means this level is supported, so
    // the case has nothing to test and skips.
    if (::QueryServiceConfig2W(service_.get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO, nullptr, 0,
                               &needed) ||
        ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        GTEST_SKIP() << "the delayed-start query works here; this case needs it to fail";
    }
    // Wine answers the query with ERROR_INVALID_LEVEL: the rest is still read.
    const ServiceConfigQuery query(name_);
    EXPECT_TRUE(query.Exists());
    EXPECT_EQ(query.StartType(), SERVICE_AUTO_START);
    EXPECT_FALSE(query.DelayedStart());
    EXPECT_EQ(query.LogonAccount(), L"LocalSystem");
}

} // namespace
