#include "launcher/setup_app.h"

#include <windows.h>

#include <shlobj.h>

#include "engine/msi_database.h"
#include "launcher/console_output.h"
#include "launcher/help_text.h"
#include "launcher/log_policy.h"
#include "launcher/msi_product_query.h"
#include "launcher/package_model.h"
#include "launcher/resource_layout.h"
#include "launcher/run_decisions.h"
#include "launcher/self_delete_batch.h"
#include "support/encoding.h"
#include "support/file_utilities.h"
#include "support/resource_text.h"
#include "support/system_libraries.h"
#include "support/text.h"
#include "support/timestamp.h"

namespace launcher {
namespace {

// String-table ids of the texts the run sequence shows.
constexpr unsigned kStringAppTitle = 1;        // "%s - Installer Wizard"
constexpr unsigned kStringResourceMissing = 2; // "The required resource %s is missing."
constexpr unsigned kStringWindowsTooOld = 10;  // running system, minimum system
constexpr unsigned kStringDirect2DMissing = 66;
constexpr unsigned kStringMifNotSupported = 1400; // console error for /m <file>

constexpr const wchar_t* kCommonDataSubfolder = L"Tarsyn";

// The running application object, for the forwarders at the end of this
// file; null outside its lifetime.
std::atomic<CSetupApp*> currentApp{nullptr};

CSetupApp* TheSetupApp() {
    return currentApp.load();
}

// The system's message for a Windows or Windows Installer error number, in
// the system's default language; empty when there is none.
std::wstring SystemMessageText(DWORD number) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, number, MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const support::UniqueLocal owner(buffer);
    return length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring{};
}

// "<all users' application data>\Tarsyn", only located, not created.
support::FolderPath LocateCommonDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(
            ::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    support::FolderPath folder(path);
    (void)folder.Append(kCommonDataSubfolder);
    return folder;
}

} // namespace

// ---------------------------------------------------------------- framework

SetupApplication::SetupApplication(HMODULE module)
    : module_(module), threadId_(::GetCurrentThreadId()) {
    // A thread gets its message queue with its first message call; QuitSetup
    // may post to it before any window exists.
    MSG message;
    ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    appName_ = support::ModuleFilePath(module).BaseName();
}

int SetupApplication::Run() {
    if (InitInstance()) {
        PumpUntilQuit();
    }
    return ExitInstance();
}

void SetupApplication::PumpUntilQuit() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// ------------------------------------------------------- package sources

// What the package records read, answered by the application object.
class CSetupApp::Sources : public PackageSources {
public:
    explicit Sources(CSetupApp& app) : app_(app) {}

    std::wstring ReadPackageString(const std::wstring& name) override {
        return app_.ReadPackageString(name);
    }
    const InstalledProductQuery& Products() const override { return app_.Products(); }
    support::FolderPath CommonDataFolder() override {
        if (!app_.commonDataFolderPrepared_) {
            app_.commonDataFolderPrepared_ = true;
            app_.commonDataFolder_ = app_.components_.folders != nullptr
                                         ? app_.components_.folders->PrepareBaseFolder(app_)
                                         : LocateCommonDataFolder();
        }
        return app_.commonDataFolder_;
    }
    std::vector<std::wstring> FindFiles(const support::FolderPath& folder,
                                        const std::wstring& pattern) override {
        return support::FindFiles(folder, pattern);
    }
    bool PreparePackageFolder(const support::FolderPath& folder) override {
        return app_.components_.folders == nullptr ||
               app_.components_.folders->PreparePackageFolder(app_, folder);
    }
    std::wstring PackageCodeOf(const std::wstring& path) override {
        return engine::ReadSummaryText(path, engine::kSummaryPackageCode);
    }
    void DiscardFile(const std::wstring& path) override {
        app_.log_.WriteFormat(
            kLogDetail, L"KOV (c): Deleting %s: it is not the package this setup carries.\r\n",
            path.c_str());
        if (!::DeleteFileW(path.c_str())) {
            (void)::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            (void)::DeleteFileW(path.c_str());
        }
    }

private:
    CSetupApp& app_;
};

// -------------------------------------------------------------- construction

CSetupApp::CSetupApp(HMODULE module, const std::wstring& arguments, SetupComponents components)
    : SetupApplication(module), arguments_(arguments), strings_(module), resources_(module),
      components_(std::move(components)) {
    currentApp.store(this);
    languages_.SetStringSource(&strings_);
    if (components_.products == nullptr) {
        defaultProducts_ = std::make_unique<MsiProductQuery>();
    }

    commandLine_.ParseArguments(SplitArguments(arguments_));
    log_.Open(commandLine_.LogFileName(), LogLevelFromLogMode(commandLine_.LogMode()),
              commandLine_.LogMode(), commandLine_.LogAttributes());
    processLogScope_.emplace(log_);
    const std::wstring version = support::FileVersionText(support::ModuleFilePath(module).Text());
    log_.Write(kLogErrors, StartBanner(support::LocalTimestamp(), version));
}

CSetupApp::~CSetupApp() {
    processLogScope_.reset();
    currentApp.store(nullptr);
}

// --------------------------------------------------------------- start-up

bool CSetupApp::InitInstance() {
    log_.WriteFormat(kLogSteps, L"KOV (c): CommandLine: %s\r\n", arguments_.c_str());
    ChooseUiLanguage();
    BuildHelp();

    const PropertyCheckResult properties =
        CheckCommandLineProperties(commandLine_.Properties(), helpModel_,
                                   [this](unsigned id) { return StringLoaderText(id); });
    if (!properties.warningText.empty()) {
        // Unknown properties are still passed on; the user only learns of
        // a possible typing error.
        (void)WriteToConsole(properties.warningText);
    }

    if (commandLine_.IsValidationMode()) {
        RunValidation();
    } else if (commandLine_.IsHelpRequested() || commandLine_.HasParseError()) {
        PrintHelp();
    } else {
        RunChecksAndMainPath(properties);
    }

    ReportSetupError();
    QuitSetup(error_.code);
    drainOnExit_ = IsApplicationThread();
    return false;
}

void CSetupApp::ChooseUiLanguage() {
    multiLanguage_ = resources_.IsMultiLanguage();
    LanguageChoice choice;
    choice.multiLanguage = multiLanguage_;
    choice.languageArgument = commandLine_.LanguageName();
    choice.userUiLanguage = ::GetUserDefaultUILanguage();
    if (!multiLanguage_) {
        choice.osResourceLanguages = resources_.LanguagesOf(kResourceMinimumOs);
    }
    ChooseLanguage(languages_, choice);
    log_.WriteFormat(kLogDetail, L"KOV (c): UI language %s (%d).\r\n",
                     languages_.SelectedEnglishName().c_str(), languages_.SelectedLanguageId());
}

void CSetupApp::BuildHelp() {
    // Built on every run: its property groups are the server properties the
    // command line may set.
    HelpModelInputs inputs;
    inputs.multiLanguage = multiLanguage_;
    inputs.packageCount = ReadPackageCount();
    inputs.masterProductName = MasterProductName();
    helpModel_ = BuildHelpModel(inputs, [this](unsigned id) { return StringLoaderText(id); });
}

void CSetupApp::RunValidation() {
    log_.Write(kLogDetail, L"Validation if all necessary resources have been compiled into setup.");
    const int packageCount = ParsePackageCount(ReadPackageString(kResourcePackageCount));
    std::wstring missing;
    bool valid = false;
    if (packageCount > kMaxPackageCount) {
        // Checked first: the list of required resources grows with the count.
        log_.WriteFormat(kLogDetail, L"KOV (c): PACKAGE_COUNT %d is above the limit of %d.\r\n",
                         packageCount, kMaxPackageCount);
    } else if (!ValidatePackageResources(resources_, packageCount, &missing)) {
        log_.WriteFormat(kLogDetail, L"KOV (c): Missing resource %s.\r\n", missing.c_str());
    } else {
        valid = true;
    }
    if (!valid) {
        log_.Write(kLogErrors, L"Validation failed!");
        // Validation answers through the exit code alone.
        SetSetupError(kCodeInstallerCorrupted, 0, true);
    }
}

void CSetupApp::PrintHelp() {
    const std::wstring fileName = LauncherFileName(support::ModuleFilePath(Module()).Text());
    (void)WriteToConsole(ComposeHelpText(helpModel_, fileName,
                                         [this](unsigned id) { return StringLoaderText(id); }));
}

void CSetupApp::RunChecksAndMainPath(const PropertyCheckResult& properties) {
    EnvironmentChecks* checks = components_.environment.get();
    if (checks == nullptr) {
        log_.Write(kLogSteps, L"KOV (c): Environment checks are not part of this build: Windows "
                              L"version, Direct2D, other running launchers and user rights were "
                              L"not checked.\r\n");
    }
    if (checks != nullptr && !checks->CheckOperatingSystem(*this)) {
        log_.WriteFormat(kLogSteps, L"KOV (c): Setup not allowed to run on %s\r\n",
                         runningSystemName_.c_str());
        if (!IsQuiet()) {
            (void)ShowMessage(LoadSetupString(kStringWindowsTooOld, runningSystemName_.c_str(),
                                              minimumSystemName_.c_str()),
                              MB_OK | MB_ICONERROR);
        }
        SetSetupError(kCodeIncompatibleWindows, 0, false);
        return;
    }
    if (checks != nullptr && !checks->IsDirect2DAvailable(*this)) {
        log_.Write(kLogSteps, L"No Direct2D found on this machine.");
        if (!IsQuiet()) {
            (void)ShowMessage(LoadSetupString(kStringDirect2DMissing), MB_OK | MB_ICONERROR);
        }
        SetSetupError(kCodeDirect2DMissing, 0, false);
        return;
    }
    if (!properties.valid) {
        // A command-line mistake, told on the console; nothing ran, so the
        // exit code stays 0.
        (void)WriteToConsole(L"\r\n" + properties.errorText + L"\r\n");
        return;
    }
    if (!commandLine_.MifFileName().empty()) {
        // Windows Installer's programmatic interface writes no status MIF
        // file. Going on without it would leave a deployment tool waiting for
        // a status that never comes, so the run ends before it changes
        // anything, with Windows Installer's code for a bad command line.
        (void)WriteToConsole(L"\r\n" + LoadSetupString(kStringMifNotSupported) + L"\r\n");
        log_.Write(kLogErrors, L"KOV (c): The option /m (status MIF file) is not supported.\r\n");
        SetSetupError(kInstallerInvalidCommandLine, kInstallerInvalidCommandLine, false);
        return;
    }
    if (checks != nullptr && checks->IsAnotherInstanceRunning(*this)) {
        log_.Write(kLogErrors, L"KOV (c): Setup already in progress.\r\n");
        SetSetupError(kCodeAlreadyRunning, 0, false);
        return;
    }
    if (checks != nullptr && !checks->HasInstallRights(*this)) {
        log_.Write(kLogErrors, L"KOV (c): User has no sufficient rights to run setup.\r\n");
        SetSetupError(kCodeNoAdminRights, 0, false);
        return;
    }
    RunMainPath();
}

void CSetupApp::RunMainPath() {
    // The wizard's pages use the rich-edit control.
    richEdit_.reset(support::LoadSystemLibrary(L"riched20.dll"));
    SetAppName(LoadSetupString(kStringAppTitle, MasterProductName().c_str()));

    BuildPackages();
    if (packages_.empty()) {
        return; // the resources describe no usable package set
    }
    RunForeignInstallDecision();
    if (error_.code == kCodeSuccess) {
        StartWizard(AppName());
    }
}

void CSetupApp::BuildPackages() {
    log_.Write(kLogDetail, L"KOV (c): Reading package information.\r\n");
    Sources sources(*this);
    const SelectionModes modes{commandLine_.IsExtractMode(), commandLine_.IsReinstallMode(),
                               commandLine_.IsUninstallMode()};
    PackageModel model =
        BuildPackageModel(sources, ReadPackageCount(), modes, commandLine_.SubPackagePatterns(),
                          [this](int level, const std::wstring& line) { log_.Write(level, line); });
    packages_ = std::move(model.packages);
    legacy_ = model.legacy;
    if (model.code != kCodeSuccess) {
        (void)SetSetupResult(model.code);
    }
}

void CSetupApp::RunForeignInstallDecision() {
    if (components_.foreign != nullptr) {
        components_.foreign->Decide(*this);
        return;
    }
    for (const auto& package : packages_) {
        if (package->IsForeignInstall()) {
            log_.WriteFormat(kLogSteps,
                             L"KOV (c): Package %s was installed from a different package; "
                             L"removing such installations is not part of this build.\r\n",
                             package->ProductName().c_str());
        }
    }
}

void CSetupApp::StartWizard(const std::wstring& title) {
    if (components_.wizard == nullptr) {
        log_.Write(kLogSteps, L"KOV (c): The wizard is not part of this build: no package was "
                              L"extracted, installed or removed.\r\n");
        return;
    }
    log_.Write(kLogDetail, L"KOV (c): All information collected. Start processing.\r\n");
    // Constructed before the removals, so that the wizard sees the
    // installed state the run started with.
    std::unique_ptr<WizardSession> wizard = components_.wizard->Create(*this, title);
    if (components_.foreign != nullptr) {
        components_.foreign->Remove(*this);
    }
    wizardRan_ = true;
    if (wizard != nullptr && !wizard->RunModal()) {
        // Without its window nothing was extracted, installed or removed:
        // the run must not end as a success.
        const DWORD reason = ::GetLastError();
        log_.Write(kLogErrors, L"KOV (c): The wizard window could not be created.\r\n");
        SetSetupError(kCodeInstallationFailed, reason, false);
        ReportSetupError();
    }
}

// ------------------------------------------------------------------- exit

int CSetupApp::ExitInstance() {
    log_.Write(kLogDetail, L"KOV (c): entering ExitInstance \r\n");
    if (drainOnExit_ && quitPosted_.load()) {
        PumpUntilQuit();
    }

    const bool writesSelfDelete =
        wizardRan_ && ShouldWriteSelfDelete(PackageCount(), commandLine_.IsReinstallMode(),
                                            commandLine_.IsUninstallMode(), error_.code);
    const std::optional<int> firstFolder = FirstPackageFolderToDelete(
        commandLine_.IsReinstallMode(), commandLine_.IsUninstallMode(), writesSelfDelete);
    if (firstFolder && !packages_.empty()) {
        if (components_.folders != nullptr) {
            components_.folders->DeletePackageFolders(*this, *firstFolder);
        } else {
            log_.Write(kLogSteps,
                       L"KOV (c): Package folder clean-up is not part of this build.\r\n");
        }
    }

    log_.Write(kLogErrors, StopBanner(support::LocalTimestamp()));

    if (writesSelfDelete) {
        WriteSelfDeleteBatch();
    }
    return static_cast<int>(error_.code);
}

void CSetupApp::WriteSelfDeleteBatch() {
    // The master's package folder, below the common data folder, which
    // only administrators can change: the batch is written there too.
    const support::FolderPath& folder = Package(0).ExtractionFolder();
    if (commonDataFolder_.Empty() || folder.Components().empty()) {
        return;
    }
    SelfDeleteStart batch =
        StartSelfDeleteBatch(folder.Parent().Text(), folder.Components().back());
    if (!batch.started) {
        return;
    }
    // The batch waits for the end of its input, which is closed when this
    // process ends: only then is the launcher copy free to be deleted.
    (void)batch.gate.release();
}

// --------------------------------------------------------- shared services

void CSetupApp::QuitSetup(std::uint32_t code) {
    // Only posted: a worker that calls this returns its own result, so that
    // its stack unwinds and the page that started it can join it before the
    // quit is taken.
    if (::PostThreadMessageW(ThreadId(), WM_QUIT, code, 0)) {
        quitPosted_.store(true);
    }
}

std::uint32_t CSetupApp::SetSetupResult(std::uint32_t code) {
    error_ = FailureRecord(code);
    return ThreadExitCodeFor(code);
}

void CSetupApp::SetSetupError(std::uint32_t code, std::uint32_t detail, bool reported) {
    error_ = SetupError{code, detail, reported};
}

void CSetupApp::ReportSetupError() {
    if (!error_.IsPending()) {
        return;
    }
    const std::wstring systemText = error_.detail != 0 ? SystemMessageText(error_.detail) : L"";
    log_.WriteFormat(kLogDetail, L"KOV (c): ERROR: %s\r\n",
                     ComposeErrorText(error_.code, error_.detail, systemText).c_str());
    const unsigned messageId = LookUpErrorCode(error_.code).messageStringId;
    if (!IsQuiet() && messageId != 0) {
        (void)ShowMessage(LoadSetupString(messageId), MB_OK | MB_ICONEXCLAMATION);
    }
    error_.reported = true;
}

std::wstring CSetupApp::LoadSetupString(unsigned id, ...) const {
    va_list args;
    va_start(args, id);
    std::wstring text = languages_.LoadSetupStringV(id, args);
    va_end(args);
    return text;
}

std::wstring CSetupApp::StringLoaderText(unsigned id) const {
    return languages_.LoadText(id);
}

const InstalledProductQuery& CSetupApp::Products() const {
    return components_.products != nullptr ? *components_.products : *defaultProducts_;
}

std::wstring CSetupApp::ReadPackageString(const std::wstring& name) {
    std::wstring text;
    if (resources_.ReadString(name, text)) {
        return text;
    }
    log_.WriteFormat(kLogErrors, L"KOV (c): Required resource %s is missing.\r\n", name.c_str());
    if (!IsQuiet()) {
        const std::wstring pattern = support::LoadResourceString(Module(), kStringResourceMissing);
        (void)ShowMessage(support::Format(pattern.c_str(), name.c_str()),
                          MB_OK | MB_ICONEXCLAMATION);
    }
    // A launcher that lacks a resource cannot do its work: the run must not
    // end as a success. The user has been told already.
    SetSetupError(kCodeInstallerCorrupted, 0, true);
    QuitSetup(kThreadFailureExitCode);
    return {};
}

int CSetupApp::ShowMessage(const std::wstring& text, UINT type) {
    if (components_.messages != nullptr) {
        return components_.messages->Show(text, AppName(), type);
    }
    return ::MessageBoxW(nullptr, text.c_str(), AppName().c_str(), type);
}

int CSetupApp::ReadPackageCount() const {
    // A missing count is the normal mark of a legacy launcher, not an error.
    std::wstring text;
    (void)resources_.ReadString(kResourcePackageCount, text);
    return ParsePackageCount(text);
}

std::wstring CSetupApp::MasterProductName() {
    if (!masterProductName_.has_value()) {
        // A legacy launcher names its only product "PRODUCTNAME".
        masterProductName_ = ReadPackageString(
            ReadPackageCount() > 0 ? kResourceMasterProductName : LegacyPackageNames().productName);
    }
    return *masterProductName_;
}

// ------------------------------------------------------------- forwarders

std::uint32_t SetSetupResult(std::uint32_t code) {
    CSetupApp* app = TheSetupApp();
    return app != nullptr ? app->SetSetupResult(code) : ThreadExitCodeFor(code);
}

void ReportSetupError() {
    if (CSetupApp* app = TheSetupApp()) {
        app->ReportSetupError();
    }
}

void QuitSetup(std::uint32_t code) {
    if (CSetupApp* app = TheSetupApp()) {
        app->QuitSetup(code);
    }
}

std::wstring LoadSetupString(unsigned id, ...) {
    CSetupApp* app = TheSetupApp();
    if (app == nullptr) {
        return {};
    }
    va_list args;
    va_start(args, id);
    std::wstring text = app->Languages().LoadSetupStringV(id, args);
    va_end(args);
    return text;
}

std::wstring ReadPackageString(const std::wstring& name) {
    CSetupApp* app = TheSetupApp();
    return app != nullptr ? app->ReadPackageString(name) : std::wstring{};
}

} // namespace launcher
