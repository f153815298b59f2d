// The launcher's application object and its run sequence. Windows build
// only.
//
// SetupApplication is the small application framework the launcher runs on
// (plain Win32): it owns the application thread's identity and message
// queue, the application name that captions every message box, and the
// start-up / exit hooks. CSetupApp is the one application object: it owns
// the command line, the language table, the package records, the error
// record that becomes the exit code, the setup log and the help model, and
// runs the sequence: language, help model, property check, then validation,
// help, or the environment checks and the main path up to the wizard.
//
// Other subsystems of the launcher reach the running application object
// only through the free functions at the end of this header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "launcher/help_model.h"
#include "launcher/language_table.h"
#include "launcher/package_resources.h"
#include "launcher/package_state.h"
#include "launcher/setup_error.h"
#include "launcher/setup_hooks.h"
#include "launcher/setup_log.h"
#include "support/win_handle.h"

namespace launcher {

// Application framework: start-up hook, message loop, exit hook.
class SetupApplication {
public:
    // Binds the object to the calling thread, which becomes the application
    // thread, and makes sure that thread has a message queue (so that a quit
    // message can be posted to it before any window exists).
    explicit SetupApplication(HMODULE module);
    virtual ~SetupApplication() = default;
    SetupApplication(const SetupApplication&) = delete;
    SetupApplication& operator=(const SetupApplication&) = delete;

    // InitInstance; when it answers true, the message loop until WM_QUIT;
    // then ExitInstance, whose result is the process exit code.
    int Run();

    [[nodiscard]] HMODULE Module() const { return module_; }
    [[nodiscard]] DWORD ThreadId() const { return threadId_; }
    [[nodiscard]] bool IsApplicationThread() const { return ::GetCurrentThreadId() == threadId_; }
    // The caption of every message box.
    [[nodiscard]] const std::wstring& AppName() const { return appName_; }
    void SetAppName(const std::wstring& name) { appName_ = name; }

protected:
    virtual bool InitInstance() = 0;
    virtual int ExitInstance() = 0;
    // Dispatches messages until WM_QUIT is taken off the queue.
    void PumpUntilQuit();

private:
    HMODULE module_;
    DWORD threadId_;
    std::wstring appName_;
};

// Running system and minimum system, as the operating-system check records
// them.
struct SystemVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint16_t servicePackMajor = 0;
    std::uint16_t servicePackMinor = 0;
    std::uint16_t build = 0;
};

class CSetupApp : public SetupApplication {
public:
    // Parses `arguments` (the command line after the program name), opens
    // the setup log when /L names a file and writes the start banner.
    // `module` carries the string tables and the payload resources.
    CSetupApp(HMODULE module, const std::wstring& arguments, SetupComponents components);
    ~CSetupApp() override;

    // Posts WM_QUIT with `code` to the application thread and returns, on
    // any thread. A worker thread that calls it must then return from its
    // body; the page that started it joins it before the quit is taken.
    void QuitSetup(std::uint32_t code);

    // The error record -------------------------------------------------------
    [[nodiscard]] const SetupError& Error() const { return error_; }
    // Stores `code` with detail 0, not reported; returns the exit code for a
    // worker thread (1603 for a failure, else 0).
    std::uint32_t SetSetupResult(std::uint32_t code);
    // Stores a whole record (used where a detail is known or the code must
    // stay silent).
    void SetSetupError(std::uint32_t code, std::uint32_t detail, bool reported);
    // Logs and, unless quiet, shows the pending error once.
    void ReportSetupError();

    // Shared state ----------------------------------------------------------------
    [[nodiscard]] const CSetupAppCommandLineInfo& CommandLine() const { return commandLine_; }
    [[nodiscard]] CSetupAppCommandLineInfo& CommandLine() { return commandLine_; }
    [[nodiscard]] bool IsQuiet() const { return commandLine_.IsQuiet(); }
    [[nodiscard]] const LanguageTable& Languages() const { return languages_; }
    [[nodiscard]] LanguageTable& Languages() { return languages_; }
    [[nodiscard]] std::wstring LoadSetupString(unsigned id, ...) const;
    [[nodiscard]] SetupLog& Log() { return log_; }
    [[nodiscard]] const HelpModel& Help() const { return helpModel_; }
    [[nodiscard]] const PackageResources& Resources() const { return resources_; }
    [[nodiscard]] bool IsMultiLanguage() const { return multiLanguage_; }

    [[nodiscard]] int PackageCount() const { return static_cast<int>(packages_.size()); }
    [[nodiscard]] PackageState& Package(int index) { return *packages_.at(index); }
    [[nodiscard]] const PackageState& Package(int index) const { return *packages_.at(index); }
    [[nodiscard]] bool IsLegacy() const { return legacy_; }
    // The common data folder (empty until the first package record was
    // built, or when it cannot be determined).
    [[nodiscard]] const support::FolderPath& CommonDataFolder() const { return commonDataFolder_; }
    [[nodiscard]] const InstalledProductQuery& Products() const;

    // Reads a type-40 string resource by the lookup rule. When a
    // single-language launcher lacks it: shows string 2 unless quiet,
    // records the launcher as corrupted (code 1, already reported), posts
    // the quit with 1603 and answers with the empty text.
    [[nodiscard]] std::wstring ReadPackageString(const std::wstring& name);
    // Shows a message box captioned with the application name (callers
    // check IsQuiet first).
    int ShowMessage(const std::wstring& text, UINT type);

    // Results of the environment checks -------------------------------------------
    void SetSystemNames(const std::wstring& runningSystem, const std::wstring& minimumSystem) {
        runningSystemName_ = runningSystem;
        minimumSystemName_ = minimumSystem;
    }
    [[nodiscard]] const std::wstring& RunningSystemName() const { return runningSystemName_; }
    [[nodiscard]] const std::wstring& MinimumSystemName() const { return minimumSystemName_; }
    void SetSystemVersion(const SystemVersion& version) { systemVersion_ = version; }
    [[nodiscard]] const SystemVersion& RunningSystemVersion() const { return systemVersion_; }
    void SetWelcomeTextId(unsigned id) { welcomeTextId_ = id; }
    [[nodiscard]] unsigned WelcomeTextId() const { return welcomeTextId_; }
    void SetMachineIs64Bit(bool is64Bit) { machineIs64Bit_ = is64Bit; }
    [[nodiscard]] bool IsMachine64Bit() const { return machineIs64Bit_; }
    void SetPackageIs64Bit(bool is64Bit) { packageIs64Bit_ = is64Bit; }
    [[nodiscard]] bool IsPackage64Bit() const { return packageIs64Bit_; }

protected:
    // Runs the start-up sequence and always answers false.
    bool InitInstance() override;
    // Drains the queue, cleans up, writes the end banner, starts
    // the self-deleting batch after a package-set removal; answers the exit code.
    int ExitInstance() override;

private:
    class Sources;

    void ChooseUiLanguage();
    void BuildHelp();
    void RunValidation();
    void PrintHelp();
    void RunChecksAndMainPath(const PropertyCheckResult& properties);
    [[nodiscard]] bool PassesEnvironmentCheck(int step);
    void RunMainPath();
    void BuildPackages();
    void RunForeignInstallDecision();
    void StartWizard(const std::wstring& title);
    [[nodiscard]] int ReadPackageCount() const;
    [[nodiscard]] std::wstring MasterProductName();
    void WriteSelfDeleteBatch();
    [[nodiscard]] std::wstring StringLoaderText(unsigned id) const;

    // Members in the order the application object declares its state.
    HelpModel helpModel_;
    std::wstring runningSystemName_;
    std::wstring minimumSystemName_;
    SystemVersion systemVersion_;
    unsigned welcomeTextId_ = 35;
    SetupError error_;
    SetupLog log_;
    // Makes log_ the one WriteLog and friends write to, from construction
    // to destruction.
    std::optional<ProcessLogScope> processLogScope_;
    std::vector<std::unique_ptr<PackageState>> packages_;
    bool legacy_ = false;
    bool packageIs64Bit_ = false;
    bool machineIs64Bit_ = false;
    LanguageTable languages_;
    CSetupAppCommandLineInfo commandLine_;
    bool drainOnExit_ = false;
    bool multiLanguage_ = false;

    // Beyond that state: where texts and resources come from, the steps of
    // other subsystems, and what the run did.
    std::wstring arguments_;
    ModuleStringSource strings_;
    PackageResources resources_;
    SetupComponents components_;
    std::unique_ptr<InstalledProductQuery> defaultProducts_;
    support::FolderPath commonDataFolder_;
    bool commonDataFolderPrepared_ = false;
    support::UniqueLibrary richEdit_;
    std::atomic<bool> quitPosted_{false};
    // The wizard ran: only then can a removal have happened that the
    // self-deleting batch may clean up after.
    bool wizardRan_ = false;
    // Read once: every read of a missing name would tell the user again.
    std::optional<std::wstring> masterProductName_;
};

// Forwarders to the running application object, for the other subsystems of the
// launcher. They do nothing (and answer 0 or empty) when none runs.
std::uint32_t SetSetupResult(std::uint32_t code);
void ReportSetupError();
void QuitSetup(std::uint32_t code);
[[nodiscard]] std::wstring LoadSetupString(unsigned id, ...);
[[nodiscard]] std::wstring ReadPackageString(const std::wstring& name);

} // namespace launcher
