// Helpers shared by the quiet end-to-end tests of setup.exe: a launcher run
// with its setup log kept as raw bytes, searches in that log, and where a
// package set leaves its traces on the machine (package folders, the
// uninstall entry, the launcher copy). The log searches are in
// setup_log_bytes.h.
#pragma once

#include <windows.h>

#include <msi.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/test_support.h"
#include "tests/e2e/product_changes.h"
#include "tests/e2e/setup_log_bytes.h"

namespace quiet_e2e {

using testsupport::FixturePackage;

// The three recorder packages of the sets: master, package 1, package 2.
inline const FixturePackage& A() {
    return testsupport::Fixture("recorder-a");
}
inline const FixturePackage& B() {
    return testsupport::Fixture("recorder-b");
}
inline const FixturePackage& C() {
    return testsupport::Fixture("recorder-c");
}

// One launcher run: the process result and the setup log's bytes.
struct SetupRun : SetupLogBytes {
    testsupport::ProcessResult process;
};

// Runs `exe` with `arguments` and "/L*v <exe>.log"; keeps the log's bytes.
inline SetupRun RunSetup(const std::wstring& exe, const std::wstring& arguments) {
    SetupRun run;
    run.process = testsupport::RunLauncher(exe, arguments, L"/L*v");
    if (const auto bytes = testsupport::ReadFileBytes(exe + L".log")) {
        run.logBytes.assign(bytes->begin(), bytes->end());
    }
    return run;
}

// Watches the installed state of some products while a launcher runs and
// keeps every change in the order seen, with the time it was seen:
// "+<file>" when a product appeared, "-<file>" when it went. Each installer
// call takes longer than the polling interval, so the order of the calls is
// what the list shows; it needs no log, which Wine's installer overwrites in
// part (see CheckLogOrder). Within one call the registration may flicker while
// Windows Installer rewrites it (seen under Wine: a product being installed
// shows as present, absent, present); WithoutFlicker drops such an undo only
// when it falls within one call's time (see product_changes.h).
class ProductWatcher {
public:
    explicit ProductWatcher(std::vector<const FixturePackage*> packages)
        : packages_(std::move(packages)), installed_(States()) {
        thread_ = std::thread([this] {
            while (!stop_) {
                Poll();
                ::Sleep(2);
            }
            Poll();
        });
    }
    ~ProductWatcher() { Stop(); }
    ProductWatcher(const ProductWatcher&) = delete;
    ProductWatcher& operator=(const ProductWatcher&) = delete;

    // Stops watching and returns the changes seen, flicker removed.
    std::vector<std::string> Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return WithoutFlicker(changes_);
    }

    // Every change as seen, with its time, for assertion messages (after
    // Stop).
    [[nodiscard]] std::string Seen() const {
        std::string text;
        for (const ProductChange& change : changes_) {
            text += change.change + "@" + std::to_string(change.atMs) + " ";
        }
        return text;
    }

private:
    std::vector<bool> States() const {
        std::vector<bool> states;
        for (const FixturePackage* package : packages_) {
            states.push_back(::MsiQueryProductStateW(package->ProductCode().c_str()) ==
                             INSTALLSTATE_DEFAULT);
        }
        return states;
    }
    void Poll() {
        const std::vector<bool> now = States();
        const std::uint64_t at = ::GetTickCount64();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != installed_[i]) {
                changes_.push_back({(now[i] ? "+" : "-") + std::string(packages_[i]->file), at});
            }
        }
        installed_ = now;
    }

    std::vector<const FixturePackage*> packages_;
    std::vector<bool> installed_;
    std::vector<ProductChange> changes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline std::wstring LogLine(const std::wstring& text) {
    return L"KOV (c): " + text + L"\r\n";
}

// The folder the launcher extracts a package into: the common data folder
// "Tarsyn" below the all-users application data, then the package code.
inline std::wstring CommonDataFolder() {
    return testsupport::CommonAppDataFolder() + L"\\Tarsyn";
}
inline std::wstring PackageFolder(const FixturePackage& package) {
    return CommonDataFolder() + L"\\" + package.PackageCode();
}

// The Add/Remove Programs entry of a product.
inline std::wstring UninstallKey(const FixturePackage& package) {
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + package.ProductCode();
}

// A REG_DWORD value below HKEY_LOCAL_MACHINE; std::nullopt when missing.
inline std::optional<DWORD> ReadMachineDword(const std::wstring& key, const std::wstring& value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), RRF_RT_REG_DWORD, nullptr,
                       &data, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return data;
}

// The file-name part of a path.
inline std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The machine is 64-bit Windows (a 32-bit process may run on it).
inline bool IsMachine64Bit() {
    SYSTEM_INFO info{};
    ::GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64;
}

using testsupport::RunningUnderWine;

// Waits up to `timeoutMs` for `path` (file or folder) to disappear.
inline bool WaitUntilGone(const std::wstring& path, DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (::GetTickCount64() >= end) {
            return false;
        }
        ::Sleep(100);
    }
    return true;
}

// The self-deleting batch files ("SelfDelete-<random>.bat") in the common
// data folder, by name.
inline std::vector<std::wstring> SelfDeleteBatches() {
    std::vector<std::wstring> batches;
    for (const std::wstring& name : testsupport::ListFolder(CommonDataFolder())) {
        if (name.rfind(L"SelfDelete", 0) == 0) {
            batches.push_back(name);
        }
    }
    return batches;
}

// Waits up to `timeoutMs` until no self-deleting batch file is left.
inline bool WaitUntilNoBatchLeft(DWORD timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!SelfDeleteBatches().empty()) {
        if (::GetTickCount64() >= end) {
            return false;
        }
        ::Sleep(100);
    }
    return true;
}

inline std::wstring Wide(const char* text) {
    return testsupport::Widen(text);
}

} // namespace quiet_e2e
