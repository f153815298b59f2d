/*
 * Finds packages whose products another installer put on the machine, asks once whether they may
 * be removed, and removes them later. Decide runs first: it logs each foreign package, picks the
 * prompt from the quiet flag and the package count, stores the decision, and records an error when
 * the user declines. Remove runs later and does nothing unless Decide stored a decision that was
 * not declined. It uninstalls packages in the order ForeignRemovalOrder gives, with the uninstall
 * entry prepared and the setup log suspended around each removal. Afterwards it reselects each
 * package by whether its product is still installed.
 */
#include "app/foreign_installations.h"

#include <msi.h>

#include <string>
#include <vector>

#include "app/registration_inputs.h"
#include "engine/uninstall_registration.h"
#include "launcher/installed_products.h"
#include "launcher/log_policy.h"
#include "launcher/setup_app.h"
#include "launcher/setup_error.h"
#include "wizard/already_installed_dialog.h"

namespace launcher {

namespace {

constexpr unsigned kStringMasterInstalledElsewhere = 1047;

// One flag per package, in package order, so entry i of the result belongs to app.Package(i).
std::vector<bool> ForeignFlags(const CSetupApp& app) {
    std::vector<bool> flags;
    for (int i = 0; i < app.PackageCount(); ++i) {
        flags.push_back(app.Package(i).IsForeignInstall());
    }
    return flags;
}

} // namespace

ForeignInstallationSteps::ForeignInstallationSteps()
    : prepareRemove_(&ForeignInstallationSteps::PrepareRemoveEntry) {}

void ForeignInstallationSteps::PrepareRemoveEntry(CSetupApp& app, int index) {
    engine::UpdateInstallerRegistry(engine::InstallerRegistryAction::PrepareRemove,
                                    RegistrationInputs(app, index));
}

void ForeignInstallationSteps::Decide(CSetupApp& app) {
    // Cleared first, so a Decide that finds no foreign package leaves Decision() empty and makes
    // Remove do nothing, even after an earlier decision.
    decision_.reset();
    bool anyForeign = false;
    for (int i = 0; i < app.PackageCount(); ++i) {
        const PackageState& package = app.Package(i);
        if (package.IsForeignInstall()) {
            anyForeign = true;
            app.Log().WriteFormat(
                kLogDetail,
                L"KOV (c): Found package %s to be already installed form a differnt package.\r\n",
                package.ProductName().c_str());
        }
    }
    if (!anyForeign) {
        return;
    }
    const ForeignPrompt prompt = PromptFor(app.IsQuiet(), app.PackageCount());
    decision_ = DecideForeignRemoval(prompt, Ask(app, prompt));
    if (decision_->Declined()) {
        // The user said no: the run ends without the wizard and without a
        // further message.
        app.SetSetupError(kCodeRemovalDeclined, 0, true);
    }
}

ForeignAnswer ForeignInstallationSteps::Ask(CSetupApp& app, ForeignPrompt prompt) {
    switch (prompt) {
    case ForeignPrompt::None:
        // Nothing is shown, and both fields of the answer are true.
        return {true, true};
    case ForeignPrompt::Dialog: {
        wizard::CDialog_AlreadyInstalled dialog(app);
        const bool ok = dialog.DoModal() == IDOK;
        // The second field is true only when the dialog was confirmed and its check box state is
        // 1; cancelling clears both fields.
        return {ok, ok && dialog.CheckBoxState() == 1};
    }
    case ForeignPrompt::OkCancelBox: {
        const std::wstring text = app.LoadSetupString(kStringMasterInstalledElsewhere,
                                                      app.Package(0).ProductName().c_str());
        // The message box names package 0's product. Only OK counts, and the second field is
        // always false here.
        return {app.ShowMessage(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK, false};
    }
    }
    return {};
}

void ForeignInstallationSteps::Remove(CSetupApp& app) {
    if (!decision_.has_value() || decision_->Declined()) {
        return;
    }
    // RemovalUiLevel's value is cast to Windows Installer's UI level type for the uninstall calls.
    const auto uiLevel = static_cast<INSTALLUILEVEL>(RemovalUiLevel(app.IsQuiet()));
    for (const int index : ForeignRemovalOrder(ForeignFlags(app), *decision_)) {
        PackageState& package = app.Package(index);
        ForeignRemovalSteps steps;
        if (prepareRemove_) {
            // Left empty when no prepare step was given, so UninstallForeignProduct then gets an
            // empty prepareRemove.
            steps.prepareRemove = [this, &app, index] { prepareRemove_(app, index); };
        }
        steps.suspendLog = [&app] { app.Log().Suspend(); };
        steps.resumeLog = [&app] { app.Log().Resume(); };
        const UINT result = UninstallForeignProduct(package, uiLevel, steps);
        // Whatever the removal did, the package takes part in this run
        // exactly when its product is no longer there.
        package.SetSelected(!app.Products().IsProductInstalled(package));
        app.Log().WriteFormat(kLogDetail,
                              L"KOV (c): Removal of package %s installed from a different package "
                              L"ended with %u; package %s.\r\n",
                              package.ProductName().c_str(), result,
                              package.IsSelected() ? L"selected" : L"not selected");
    }
}

} // namespace launcher
