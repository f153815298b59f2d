/*
 * Copies one package's code, name and folder, plus the application's language, platform, Windows
 * version and module, into the uninstall registration inputs.
 */
#include "app/registration_inputs.h"

#include <string>

namespace launcher {

engine::InstallerRegistryInputs RegistrationInputs(CSetupApp& app, int index) {
    const PackageState& package = app.Package(index);
    engine::InstallerRegistryInputs inputs;
    inputs.productCode = package.ProductCode();
    inputs.productName = package.ProductName();
    inputs.extractionFolder = package.ExtractionFolder().Text();
    inputs.multiLanguage = app.IsMultiLanguage();
    inputs.languageEnglishName = app.Languages().SelectedEnglishName();
    inputs.product64Bit = app.IsPackage64Bit();
    inputs.windowsMajor = app.RunningSystemVersion().major;
    inputs.windowsMinor = app.RunningSystemVersion().minor;
    inputs.launcherModule = app.Module();
    // Captures app by reference, so the log callback is valid only while app lives.
    inputs.log = [&app](int level, const std::wstring& line) { app.Log().Write(level, line); };
    return inputs;
}

} // namespace launcher
