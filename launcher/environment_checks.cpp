/*
 * Gathers facts about the running system and answers the launcher's environment questions through
 * the Windows API: the OS version facts, Direct2D 1.1 support, the single-instance mutex and the
 * install-rights test. Functions that older systems may lack (GetNativeSystemInfo,
 * AttachConsole-style lookups such as D2D1CreateFactory and the advapi32 entries) are fetched by
 * name, so a missing export gives a negative answer or a fallback. These functions only gather
 * inputs; the decisions come from EvaluateOsCheck, DecideInstallRights and the other rules in
 * environment_rules. The mutex taken by IsAnotherInstanceRunning is parked in a never-destroyed
 * owner, so it stays open until the process ends.
 */
#include "launcher/environment_checks.h"

#include <windows.h>

#include <unknwn.h>

#include <utility>
#include <vector>

#include "engine/registry_data.h"
#include "support/system_libraries.h"
#include "support/win_handle.h"

namespace launcher {

namespace {

// IIDs of ID2D1Factory and ID2D1Factory1 (d2d1.h, d2d1_1.h), spelled out so
// that the check needs no Direct2D headers.
constexpr GUID kIidD2D1Factory = {
    0x06152247, 0x6f50, 0x465a, {0x92, 0x45, 0x11, 0x8b, 0xfd, 0x3b, 0x60, 0x07}};
constexpr GUID kIidD2D1Factory1 = {
    0xbb12d362, 0xdaee, 0x4b9a, {0xaa, 0x1d, 0x14, 0xba, 0x40, 0x1c, 0xfa, 0x1f}};
// Passed as the factory-type argument of D2D1CreateFactory in IsDirect2D11Available.
constexpr int kD2D1FactoryTypeSingleThreaded = 0;

using D2D1CreateFactoryFn = HRESULT(WINAPI*)(int factoryType, REFIID riid,
                                             const void* factoryOptions, void** factory);
using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);

constexpr WORD kSuiteStorageServer = 0x2000; // VER_SUITE_STORAGE_SERVER
constexpr WORD kSuiteHomeServer = 0x8000;    // VER_SUITE_WH_SERVER
constexpr int kMetricServerR2 = 89;          // SM_SERVERR2
constexpr WORD kArchitectureAmd64 = 9;       // PROCESSOR_ARCHITECTURE_AMD64

// The owner of the single-instance mutex. Never destroyed: the mutex must
// stay open until the process ends, also while static objects are torn down.
support::UniqueObject& InstanceMutex() {
    // Allocated with new and never deleted, so no static destructor closes the handle; the
    // function-local static creates the owner on the first call.
    static auto* owner = new support::UniqueObject();
    return *owner;
}

// Returns null when `module` has no export called `name`; the cast through void* turns the FARPROC
// into the requested function-pointer type.
template <typename Fn>
Fn LookUp(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

} // namespace

// When GetVersionExW fails, the version and suite fields keep their defaults, but the R2 metric
// and the processor architecture are still read.
RunningSystemFacts ReadRunningSystem() {
    RunningSystemFacts facts;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
        facts.version.major = info.dwMajorVersion;
        facts.version.minor = info.dwMinorVersion;
        facts.version.servicePackMajor = info.wServicePackMajor;
        facts.version.servicePackMinor = info.wServicePackMinor;
        // The build field holds 16 bits, so any higher bits of dwBuildNumber are dropped.
        facts.version.build = static_cast<std::uint16_t>(info.dwBuildNumber & 0xFFFF);
        // Any product type other than workstation, so domain controllers as well as servers,
        // counts as server.
        facts.kind.server = info.wProductType != VER_NT_WORKSTATION;
        facts.kind.storageServerSuite = (info.wSuiteMask & kSuiteStorageServer) != 0;
        facts.kind.homeServerSuite = (info.wSuiteMask & kSuiteHomeServer) != 0;
    }
    facts.kind.serverR2Metric = ::GetSystemMetrics(kMetricServerR2) != 0;

    SYSTEM_INFO system{};
    // GetNativeSystemInfo reports the real architecture to a 32-bit process running under WOW64,
    // where GetSystemInfo would report x86; GetSystemInfo is only the fallback for kernels without
    // that export.
    const auto native =
        LookUp<GetNativeSystemInfoFn>(::GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo");
    if (native != nullptr) {
        native(&system);
    } else {
        ::GetSystemInfo(&system);
    }
    facts.kind.nativeAmd64 = system.wProcessorArchitecture == kArchitectureAmd64;
    return facts;
}

// Reads the system facts afresh on every call; the evaluation and any log lines come from
// EvaluateOsCheck.
OsCheckResult CheckOperatingSystem(const std::wstring& osText, const LogSink& log) {
    const RunningSystemFacts facts = ReadRunningSystem();
    return EvaluateOsCheck(facts.version, facts.kind, osText, log);
}

// True only when both the base factory is created and it answers the ID2D1Factory1 query; a system
// with just the base factory gives false. The library handle is freed by UniqueLibrary on every
// return path.
bool IsDirect2D11Available() {
    support::UniqueLibrary library(support::LoadSystemLibrary(L"d2d1.dll"));
    if (!library) {
        return false;
    }
    const auto create = LookUp<D2D1CreateFactoryFn>(library.get(), "D2D1CreateFactory");
    if (create == nullptr) {
        return false;
    }
    IUnknown* factory = nullptr;
    const HRESULT created = create(kD2D1FactoryTypeSingleThreaded, kIidD2D1Factory, nullptr,
                                   reinterpret_cast<void**>(&factory));
    if (FAILED(created) || factory == nullptr) {
        return false;
    }
    IUnknown* factory1 = nullptr;
    const HRESULT queried =
        factory->QueryInterface(kIidD2D1Factory1, reinterpret_cast<void**>(&factory1));
    const bool available = SUCCEEDED(queried) && factory1 != nullptr;
    // Only a pointer that QueryInterface actually handed back is released; the base factory is
    // released right after, on both outcomes.
    if (factory1 != nullptr) {
        factory1->Release();
    }
    factory->Release();
    return available;
}

// Reads the value twice: the first call, with no buffer, only learns the type and the size in
// bytes, and the second fills the buffer. A missing key, a missing value or any type other than
// REG_MULTI_SZ gives false.
bool IsTerminalServer() {
    support::UniqueRegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\ProductOptions",
                        0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), L"ProductSuite", nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_MULTI_SZ) {
        return false;
    }
    // One extra zero-filled wchar_t beyond the reported size keeps the list terminated even if the
    // stored data lacks its final null; the search is bounded by the size from the second read.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key.get(), L"ProductSuite", nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ) {
        return false;
    }
    return engine::MultiStringContains(data.data(), size / sizeof(wchar_t), L"Terminal Server");
}

// The registry query runs only when NeedsTerminalServerQuery allows it, so from major version 5 on
// IsTerminalServer is never called.
bool IsAnotherInstanceRunning(unsigned runningMajor) {
    const bool terminalServer = NeedsTerminalServerQuery(runningMajor) && IsTerminalServer();
    const wchar_t* name = SingleInstanceMutexName(runningMajor, terminalServer);
    ::SetLastError(ERROR_SUCCESS); // a stale error must not read as "existed"
    support::UniqueObject mutex(::CreateMutexW(nullptr, FALSE, name));
    // When the name is already taken, CreateMutexW still returns a valid handle to the existing
    // mutex and sets ERROR_ALREADY_EXISTS, so `existed` and `created` can both be true.
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    const bool created = mutex.valid();
    // A repeated check keeps the first handle; the new one closes here.
    if (created && !InstanceMutex()) {
        InstanceMutex() = std::move(mutex);
    }
    return AnotherInstanceRuns(created, existed);
}

namespace {

using AllocateAndInitializeSidFn = BOOL(WINAPI*)(PSID_IDENTIFIER_AUTHORITY, BYTE, DWORD, DWORD,
                                                 DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, PSID*);
using FreeSidFn = PVOID(WINAPI*)(PSID);
using CheckTokenMembershipFn = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);

// Maps the group to its relative identifier under the built-in domain; every value other than
// Administrators maps to Power Users.
DWORD GroupRid(BuiltinGroup group) {
    return group == BuiltinGroup::Administrators ? DOMAIN_ALIAS_RID_ADMINS
                                                 : DOMAIN_ALIAS_RID_POWER_USERS;
}

} // namespace

// Uses the statically linked API and a null token handle, so the caller's own token is tested. If
// the SID cannot be built, both answer fields stay false; `member` is true only when the check
// itself succeeded.
MembershipAnswer TestCurrentTokenMembership(BuiltinGroup group) {
    MembershipAnswer answer;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID allocated = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, GroupRid(group), 0, 0, 0,
                                    0, 0, 0, &allocated)) {
        return answer;
    }
    const support::UniqueSid sid(allocated);
    BOOL member = FALSE;
    answer.succeeded = ::CheckTokenMembership(nullptr, sid.get(), &member) != FALSE;
    answer.member = answer.succeeded && member != FALSE;
    return answer;
}

// OpenProcessToken, GetTokenInformation and EqualSid are only checked for presence and never
// called. A missing CheckTokenMembership reaches DecideInstallRights as `canTestMembership` false,
// which refuses before any test runs, so systemTest never calls a null pointer.
bool HasInstallRights(const MembershipTest& membershipOverride) {
    support::UniqueLibrary advapi(support::LoadSystemLibrary(L"advapi32.dll"));
    if (!advapi) {
        return false;
    }
    const auto allocateSid =
        LookUp<AllocateAndInitializeSidFn>(advapi.get(), "AllocateAndInitializeSid");
    const bool requiredFound = allocateSid != nullptr &&
                               LookUp<FARPROC>(advapi.get(), "OpenProcessToken") != nullptr &&
                               LookUp<FARPROC>(advapi.get(), "GetTokenInformation") != nullptr &&
                               LookUp<FARPROC>(advapi.get(), "EqualSid") != nullptr &&
                               LookUp<FARPROC>(advapi.get(), "FreeSid") != nullptr;
    if (!requiredFound) {
        return false;
    }
    const auto freeSid = LookUp<FreeSidFn>(advapi.get(), "FreeSid");
    const auto checkMembership =
        LookUp<CheckTokenMembershipFn>(advapi.get(), "CheckTokenMembership");

    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    PSID powerUsers = nullptr;
    // The Power Users SID is built only after the Administrators SID succeeded; whichever was
    // built is freed below, whether or not the decision ran.
    const bool sidsBuilt =
        allocateSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                    &administrators) != FALSE &&
        allocateSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_POWER_USERS, 0, 0, 0, 0,
                    0, 0, &powerUsers) != FALSE;

    bool allowed = false;
    if (sidsBuilt) {
        // Captures by reference and is called only inside DecideInstallRights, while both SIDs are
        // still alive.
        const MembershipTest systemTest = [&](BuiltinGroup group) {
            MembershipAnswer answer;
            BOOL member = FALSE;
            PSID sid = group == BuiltinGroup::Administrators ? administrators : powerUsers;
            answer.succeeded = checkMembership(nullptr, sid, &member) != FALSE;
            answer.member = answer.succeeded && member != FALSE;
            return answer;
        };
        // The first argument is fixed to true because a missing required function already returned
        // false above.
        allowed = DecideInstallRights(true, checkMembership != nullptr,
                                      membershipOverride ? membershipOverride : systemTest);
    }
    if (administrators != nullptr) {
        freeSid(administrators);
    }
    if (powerUsers != nullptr) {
        freeSid(powerUsers);
    }
    return allowed;
}

} // namespace launcher
