/*
 * Connects the wizard's page slots to page objects and bundles one wizard run.
 * LauncherWizardFactory::Create builds the extraction job, install sequence and server page maker
 * for the application object and passes them to a LauncherSession. The session's members are built
 * in declaration order: the context, the owned work objects, the page factory (which keeps raw
 * pointers to that work in PageSettings) and last the dialog over context and factory.
 * LauncherPageFactory::CreatePage maps each PageKind to its page. It routes the three server slots
 * through ServerPageOrPassThrough, where a missing server page becomes a PassThroughPage that
 * advances at once.
 */
#include "wizard/page_factory.h"

#include "launcher/setup_app.h"
#include "wizard/app_wizard.h"
#include "wizard/finish_page.h"
#include "wizard/install_page.h"
#include "wizard/subpackages_page.h"
#include "wizard/unpack_page.h"
#include "wizard/welcome_page.h"

namespace wizard {
namespace {

// Stands in the slot of a server settings page this launcher does not
// provide: it shows nothing and hands on to the page after it.
class PassThroughPage : public WizardPageBase {
public:
    PassThroughPage(CWizardDialog& wizard, std::wstring name)
        : WizardPageBase(wizard, std::move(name)) {}

    void Activate() override {
        LogDetail(L"Page " + Name() + L" is not part of this build");
        // Calling GoNext during its own activation moves the wizard past this slot, so arriving
        // here by Next or by Back both end up moving forward again.
        Wizard().GoNext();
    }
    void CreateControls(HWND, int, int) override {}
    void UpdateTexts() override {}
};

// One run of the launcher's wizard: the context, the work behind the pages
// and the dialog, destroyed in reverse order.
class LauncherSession : public launcher::WizardSession {
public:
    // pages_ receives extraction_.get() and install_.get(), which are ready only because those
    // members are declared above pages_; reordering the fields would hand the pages null pointers.
    LauncherSession(launcher::CSetupApp& app, const std::wstring& title,
                    std::unique_ptr<ExtractionJob> extraction,
                    std::unique_ptr<InstallSequence> install, ServerPageMaker serverPages)
        : context_(app), extraction_(std::move(extraction)), install_(std::move(install)),
          pages_(PageSettings{app.WelcomeTextId(), app.Module(), extraction_.get(), install_.get()},
                 std::move(serverPages)),
          dialog_(context_, pages_, title, nullptr) {}

    // DoModal returns -1 when the dialog could not be shown; any other result, Cancel included,
    // counts as a completed run.
    bool RunModal() override { return dialog_.DoModal() != -1; }

private:
    SetupAppWizardContext context_;
    std::unique_ptr<ExtractionJob> extraction_;
    std::unique_ptr<InstallSequence> install_;
    LauncherPageFactory pages_;
    // Declared last, so it is destroyed first, before the page factory and the work objects its
    // pages point into.
    CWizardDialog dialog_;
};

} // namespace

std::unique_ptr<WizardPageBase> LauncherPageFactory::CreatePage(PageKind kind,
                                                                CWizardDialog& wizard) const {
    switch (kind) {
    case PageKind::Welcome:
        return std::make_unique<WelcomeWizardPage>(wizard, settings_);
    case PageKind::SubPackages:
        return std::make_unique<SubPackagesWizardPage>(wizard);
    case PageKind::Unpack:
        return std::make_unique<UnpackWizardPage>(wizard, settings_);
    case PageKind::Install:
        return std::make_unique<InstallWizardPage>(wizard, settings_);
    case PageKind::Finish:
        return std::make_unique<FinishWizardPage>(wizard, settings_);
    case PageKind::Backup:
        // The name passed here is only the page name the pass-through page logs.
        return ServerPageOrPassThrough(kind, wizard, L"BackupSettings");
    case PageKind::ServiceConfiguration:
        return ServerPageOrPassThrough(kind, wizard, L"ServiceConfiguration");
    case PageKind::ClusterConfiguration:
        return ServerPageOrPassThrough(kind, wizard, L"ClusterConfiguration");
    case PageKind::Empty:
        break;
    }
    // Empty, and any value outside the listed kinds, yields null: that slot has no page object.
    return nullptr;
}

std::unique_ptr<WizardPageBase>
LauncherPageFactory::ServerPageOrPassThrough(PageKind kind, CWizardDialog& wizard,
                                             const wchar_t* name) const {
    if (serverPages_) {
        // A maker that returns null for this kind falls through to the pass-through page, just
        // like an absent maker.
        if (auto page = serverPages_(kind, wizard)) {
            return page;
        }
    }
    return std::make_unique<PassThroughPage>(wizard, name);
}

std::unique_ptr<launcher::WizardSession> LauncherWizardFactory::Create(launcher::CSetupApp& app,
                                                                       const std::wstring& title) {
    // Each maker is optional: an empty one gives null work, so that page logs and moves on, or an
    // empty ServerPageMaker, which turns every server slot into a pass-through page.
    return std::make_unique<LauncherSession>(app, title, extraction_ ? extraction_(app) : nullptr,
                                             install_ ? install_(app) : nullptr,
                                             serverPages_ ? serverPages_(app) : ServerPageMaker{});
}

} // namespace wizard
