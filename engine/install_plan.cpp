/*
 * Builds the texts handed to Windows Installer: the operation choice, the platform from a
 * Template, the property string of each package and the command line of one call. Each builder
 * concatenates fixed fragments that each end in a blank, so the pieces join without separators.
 * The fragment order inside each string is fixed by the order of the appends.
 */
#include "engine/install_plan.h"

#include <utility>

#include "support/text.h"

namespace engine {

namespace {

// The language id that never receives a transform fragment.
constexpr int kEnglish = 1033;

// The marker and the dialog-hiding fragment a package of a set receives.
std::wstring PackageSetFragments(const PackageRequest& package, std::wstring_view subPackageUi) {
    // packageCount counts every package, so a set keeps its marker even when only one package is
    // selected; a lone package gets nothing.
    if (package.packageCount <= 1) {
        return {};
    }
    std::wstring text(kSubPackageMarker);
    // The master only hides its finish dialog; a sub-package gets the hiding fragment the caller
    // passes.
    text += package.index == 0 ? kHideFinishDialog : subPackageUi;
    return text;
}

// An absent page adds nothing. A present page adds its text and a blank, so an empty text yields a
// lone blank.
void AppendPage(std::wstring& text, const std::optional<std::wstring>& fragment) {
    if (fragment) {
        text += *fragment;
        text += L' ';
    }
}

} // namespace

// Example: repair and uninstall both set choose Repair; /u outranks every wizard mode.
InstallOperation ChooseOperation(const OperationModes& modes) {
    if (modes.extractOnly) {
        return InstallOperation::ExtractOnly;
    }
    if (modes.repair) {
        return InstallOperation::Repair;
    }
    if (modes.uninstall) {
        return InstallOperation::Uninstall;
    }
    if (modes.maintenance) {
        return InstallOperation::Modify;
    }
    return InstallOperation::Install;
}

std::wstring PlatformOfTemplate(const std::wstring& templateText) {
    // find returns npos when there is no ';', and substr then keeps the whole text. Example:
    // "Intel;1033" gives "Intel", and "" stays "".
    return templateText.substr(0, templateText.find(L';'));
}

bool IsTemplate64Bit(const std::wstring& templateText) {
    return PlatformOfTemplate(templateText) == L"x64";
}

std::wstring LanguageFragment(const LanguageChoice& language) {
    if (!language.multiLanguage) {
        return {};
    }
    return support::MsiPropertyFragment(L"INSTALLER_LANGUAGE", language.code);
}

std::wstring TransformFragment(const LanguageChoice& language, const std::wstring& transformFile) {
    if (!language.multiLanguage || language.languageId == kEnglish || transformFile.empty()) {
        return {};
    }
    return support::MsiPropertyFragment(L"TRANSFORMS", transformFile);
}

std::wstring InstallProperties(const PackageRequest& package, bool customSetup,
                               const LanguageChoice& language, const PageFragments& pages) {
    // A sub-package's hiding fragment depends on the custom-setup flag; the master's does not.
    std::wstring text = PackageSetFragments(package, customSetup ? kHideAllButCustomizeAndProgress
                                                                 : kHideAllButProgress);
    text += LanguageFragment(language);
    AppendPage(text, pages.backup);
    AppendPage(text, pages.service);
    AppendPage(text, pages.cluster);
    text += TransformFragment(language, package.transformFile);
    return text;
}

std::wstring ModifyProperties(const PackageRequest& package, bool showAgreement,
                              const LanguageChoice& language, const PageFragments& pages) {
    std::wstring text = PackageSetFragments(package, kHideAllButCustomizeAndProgress);
    // A single-package launcher never gets the agreement fragment, even with showAgreement.
    if (package.packageCount > 1 && showAgreement) {
        text += kShowLicenseAgreement;
    }
    text += LanguageFragment(language);
    // The backup page only matters before an upgrade, never in a modify.
    AppendPage(text, pages.service);
    AppendPage(text, pages.cluster);
    text += TransformFragment(language, package.transformFile);
    return text;
}

std::wstring UninstallProperties(int packageCount) {
    // Zero or one package yields an empty string.
    if (packageCount < 2) {
        return {};
    }
    return std::wstring(kSubPackageMarker) + std::wstring(kHideAllButProgress);
}

std::wstring RollBackProperties() {
    return std::wstring(kHideAllButProgress);
}

std::wstring CommandLinePropertyFragment(const std::wstring& item) {
    // Splits at the first '=', so later ones stay in the value: "A=b=c" gives name "A" and value
    // "b=c".
    const std::size_t equals = item.find(L'=');
    if (equals == std::wstring::npos) {
        return {};
    }
    return support::MsiPropertyFragment(item.substr(0, equals), item.substr(equals + 1));
}

std::wstring ComposeCommandLine(const CommandLineSettings& settings,
                                const std::wstring& propertyString) {
    std::wstring line;
    // /a outranks /x: with both, only ACTION=ADMIN is sent. The launcher marker is always present,
    // and the property string always comes last.
    if (settings.administrative) {
        line += kAdministrativeInstall;
    } else if (settings.remove) {
        line += kRemoveAll;
    }
    line += kLauncherMarker;
    if (settings.propertiesResource) {
        // The launcher's own resource, written by whoever built it as
        // installer command-line text: passed as it is.
        line += *settings.propertiesResource + L" ";
    }
    for (const std::wstring& property : settings.properties) {
        line += CommandLinePropertyFragment(property);
    }
    line += propertyString;
    return line;
}

} // namespace engine
