#include "engine/install_engine.h"

#include "support/text.h"

#include <utility>

namespace engine {

namespace {

constexpr int kLogSteps = 2;
constexpr int kLogDetail = 3;

std::wstring LogLine(const std::wstring& text) {
    return L"KOV (c): " + text + L"\r\n";
}

} // namespace

InstallSequence::InstallSequence(InstallerHost& host, InstallRunSettings settings)
    : host_(host), settings_(std::move(settings)) {}

std::uint32_t InstallSequence::Run() {
    host_.WriteLog(kLogDetail, LogLine(L"determine installer platform"));
    const bool product64Bit = DecidePlatform();
    if (product64Bit && !host_.IsMachine64Bit()) {
        host_.RecordOutcome(kInstallerPlatformUnsupported);
        return kInstallerPlatformUnsupported;
    }

    const bool packageSet = host_.PackageCount() > 1;
    host_.WriteLog(kLogDetail, LogLine(L"rest custom installer registry"));
    if (packageSet && settings_.commandLine.remove) {
        host_.UpdateInstallerRegistry(InstallerRegistryAction::PrepareRemove, 0);
    }

    host_.WriteLog(kLogDetail, LogLine(L"Starting the real work"));
    // A value left by an earlier run must not make this one a custom setup.
    host_.DeleteInstallationType();

    host_.WriteLog(kLogDetail, LogLine(L"Determine install sequence"));
    const InstallOperation operation = ChooseOperation(settings_.modes);
    const std::uint32_t result = RunOperation(operation);

    host_.DeleteInstallationType();
    if (packageSet) {
        UpdateRegistrationAfter(operation, result);
    }
    host_.RecordOutcome(result);
    if (IsShownByInstaller(result)) {
        host_.MarkOutcomeReported();
    }
    return result;
}

bool InstallSequence::DecidePlatform() {
    const std::wstring templateText = host_.PackageCount() > 0
                                          ? host_.ReadPackageTemplate(host_.Package(0).packageFile)
                                          : std::wstring();
    const bool is64Bit = IsTemplate64Bit(templateText);
    host_.SetProduct64Bit(is64Bit);
    host_.WriteLog(kLogDetail,
                   LogLine(is64Bit ? L"dedected 64-bit platform" : L"dedected 32-bit platform"));
    return is64Bit;
}

std::uint32_t InstallSequence::RunOperation(InstallOperation operation) {
    switch (operation) {
    case InstallOperation::ExtractOnly:
        return ExtractProducts();
    case InstallOperation::Repair:
        return ReinstallProducts();
    case InstallOperation::Uninstall:
        return UninstallProducts();
    case InstallOperation::Modify:
        return ModifyProducts();
    case InstallOperation::Install:
        break;
    }
    return InstallProducts();
}

void InstallSequence::UpdateRegistrationAfter(InstallOperation operation, std::uint32_t result) {
    switch (operation) {
    case InstallOperation::Install:
        if (result == 0) {
            host_.UpdateInstallerRegistry(InstallerRegistryAction::Perform, 0);
        }
        break;
    case InstallOperation::Repair:
    case InstallOperation::Modify:
        host_.UpdateInstallerRegistry(InstallerRegistryAction::RedoAfterModify, 0);
        break;
    case InstallOperation::Uninstall:
        if (result != 0) {
            host_.UpdateInstallerRegistry(InstallerRegistryAction::RollBackPrepareRemove, 0);
        }
        break;
    case InstallOperation::ExtractOnly:
        break;
    }
}

void InstallSequence::LogProduct(int level, const wchar_t* text, int index) {
    host_.WriteLog(level, LogLine(text + host_.Package(index).productName));
}

void InstallSequence::LogFailure(std::uint32_t result) {
    // The log shows the result as the signed number Windows Installer's
    // documentation uses.
    host_.WriteLog(kLogSteps, LogLine(L"Failure: return code = " +
                                      support::FormatInt(static_cast<int>(result))));
}

std::uint32_t InstallSequence::RunPackage(int index, const std::wstring& propertyString) {
    return host_.InstallPackage(index, ComposeCommandLine(settings_.commandLine, propertyString));
}

std::uint32_t InstallSequence::ExtractProducts() {
    for (int i = 0; i < host_.PackageCount(); ++i) {
        if (!host_.Package(i).selected) {
            continue;
        }
        LogProduct(kLogSteps, L"Extracting product ", i);
        host_.CopyPackageToWorkingDirectory(i);
    }
    return 0;
}

std::uint32_t InstallSequence::InstallProducts() {
    const int count = host_.PackageCount();
    bool customSetup = false;
    for (int i = 0; i < count; ++i) {
        const PackageInfo package = host_.Package(i);
        if (!package.selected) {
            continue;
        }
        LogProduct(kLogSteps, L"Installing product ", i);
        // The main package has just run its own dialogs: a custom setup
        // there lets every later sub-package offer its customisation too.
        if (count > 1 && i == 1) {
            customSetup = host_.ReadInstallationType() == kCustomInstallationType;
        }
        const std::wstring properties = InstallProperties(
            {i, count, package.transformFile}, customSetup, settings_.language, settings_.pages);
        const std::uint32_t result = RunPackage(i, properties);
        if (result != 0) {
            LogFailure(result);
            RollBackInstall(i);
            return result;
        }
    }
    return 0;
}

void InstallSequence::RollBackInstall(int failed) {
    // The failing package undid itself; the ones before it are removed again
    // in reverse order. Their results cannot change the outcome.
    settings_.commandLine.remove = !settings_.commandLine.remove;
    for (int j = failed - 1; j >= 0; --j) {
        if (!host_.Package(j).selected) {
            continue;
        }
        LogProduct(kLogSteps, L"Rolling back product ", j);
        (void)RunPackage(j, RollBackProperties());
    }
    settings_.commandLine.remove = !settings_.commandLine.remove;
}

std::uint32_t InstallSequence::ModifyProducts() {
    const int count = host_.PackageCount();
    bool showAgreement = false;
    for (int i = 1; i < count; ++i) {
        const PackageInfo package = host_.Package(i);
        showAgreement = showAgreement || (package.selected && !package.installed);
    }
    std::uint32_t first = 0;
    for (int i = 0; i < count; ++i) {
        const PackageInfo package = host_.Package(i);
        if (!package.selected) {
            continue;
        }
        LogProduct(kLogSteps, L"Modifying product ", i);
        const std::uint32_t result =
            RunPackage(i, ModifyProperties({i, count, package.transformFile}, showAgreement,
                                           settings_.language, settings_.pages));
        if (result == 0) {
            continue;
        }
        LogFailure(result);
        // The user cancelled: the rest of the set is not touched either.
        if (result == kInstallerUserExit) {
            return result;
        }
        if (first == 0) {
            first = result;
        }
    }
    return first;
}

std::uint32_t InstallSequence::ReinstallProducts() {
    std::uint32_t first = 0;
    for (int i = 0; i < host_.PackageCount(); ++i) {
        const PackageInfo package = host_.Package(i);
        if (!package.selected) {
            continue;
        }
        LogProduct(kLogSteps, L"Reinstalling product ", i);
        const std::uint32_t result =
            package.productCode.empty() ? kInstallerFailure : host_.ReinstallProduct(i);
        if (result == 0) {
            continue;
        }
        LogFailure(result);
        if (first == 0) {
            first = result;
        }
    }
    return first;
}

std::uint32_t InstallSequence::UninstallProducts() {
    const int count = host_.PackageCount();
    if (count > 0) {
        const PackageInfo master = host_.Package(0);
        if (master.selected && !master.installed) {
            return kInstallerFailure;
        }
    }
    for (int i = count - 1; i >= 0; --i) {
        const PackageInfo package = host_.Package(i);
        if (!package.selected || !package.installed) {
            continue;
        }
        if (i > 0) {
            host_.UpdateInstallerRegistry(InstallerRegistryAction::PrepareRemove, i);
        }
        LogProduct(kLogSteps, L"Uninstalling product ", i);
        const std::uint32_t result = RunPackage(i, UninstallProperties(count));
        if (result != 0) {
            LogFailure(result);
            RollBackUninstall(i);
            return result;
        }
    }
    return 0;
}

void InstallSequence::RollBackUninstall(int failed) {
    // The packages after the failing one are gone already: extract and
    // install them again, in forward order, so the set stays whole. Only
    // what this run removed comes back; a selected package whose product
    // was never installed is not installed by a failed removal.
    settings_.commandLine.remove = !settings_.commandLine.remove;
    for (int j = failed + 1; j < host_.PackageCount(); ++j) {
        const PackageInfo package = host_.Package(j);
        if (!package.selected || !package.installed || host_.IsProductInstalled(j)) {
            continue;
        }
        LogProduct(kLogSteps, L"Rolling back product ", j);
        // The installer call still runs: it reports the missing package in
        // its own way; the log says why the package file is missing.
        if (const std::uint32_t extracted = host_.ExtractPackageAgain(j); extracted != 0) {
            host_.WriteLog(kLogSteps, LogLine(L"Extracting product " + package.productName +
                                              L" again failed: return code = " +
                                              support::Format(L"%u", extracted)));
        }
        (void)RunPackage(j, RollBackProperties());
    }
    settings_.commandLine.remove = !settings_.commandLine.remove;
}

} // namespace engine
