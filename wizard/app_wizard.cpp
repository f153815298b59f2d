/*
 * Adapts the launcher's application object to the wizard. SetupAppWizardContext forwards each
 * WizardContext question to CSetupApp. WizardSessionFactory::Create builds a Session that owns one
 * context and one wizard dialog over it. PumpMessage runs one turn of a message loop, with dialog
 * keyboard navigation, for code that waits while the wizard is up.
 */
#include "wizard/app_wizard.h"

#include "launcher/setup_log.h"

namespace wizard {
namespace {

// One constructed wizard: the context lives as long as the dialog that
// asks it.
class Session : public launcher::WizardSession {
public:
    // context_ is declared before dialog_, so it is built first and the dialog receives a finished
    // context; swapping the two members would hand it an unconstructed one.
    Session(launcher::CSetupApp& app, const PageFactory& pages, const std::wstring& title)
        : context_(app), dialog_(context_, pages, title, nullptr) {}

    // False only for -1, the missing-template or creation-failure value; any other ending, Cancel
    // included, counts as a run.
    bool RunModal() override { return dialog_.DoModal() != -1; }

private:
    SetupAppWizardContext context_;
    CWizardDialog dialog_;
};

} // namespace

const launcher::CSetupAppCommandLineInfo& SetupAppWizardContext::CommandLine() const {
    return app_.CommandLine();
}
launcher::LanguageTable& SetupAppWizardContext::Languages() {
    return app_.Languages();
}
bool SetupAppWizardContext::IsMultiLanguage() const {
    return app_.IsMultiLanguage();
}
std::wstring SetupAppWizardContext::ProductName() const {
    return app_.PackageCount() > 0 ? app_.Package(0).ProductName() : std::wstring();
}
int SetupAppWizardContext::PackageCount() const {
    return app_.PackageCount();
}
launcher::PackageState& SetupAppWizardContext::Package(int index) {
    return app_.Package(index);
}
bool SetupAppWizardContext::IsProductInstalled(int index) const {
    return app_.Products().IsProductInstalled(app_.Package(index));
}
launcher::SetupError SetupAppWizardContext::Error() const {
    return app_.Error();
}
void SetupAppWizardContext::SetError(const launcher::SetupError& error) {
    app_.SetSetupError(error.code, error.detail, error.reported);
}
void SetupAppWizardContext::SetSetupResult(std::uint32_t code) {
    (void)app_.SetSetupResult(code);
}
void SetupAppWizardContext::ReportSetupError() {
    app_.ReportSetupError();
}
void SetupAppWizardContext::WriteLog(int level, const std::wstring& line) {
    app_.Log().Write(level, line);
}

bool SetupAppWizardContext::PumpMessage() {
    MSG message{};
    // GetMessageW returns 0 on WM_QUIT and -1 on error; both stop the pumping with false.
    if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
        return false;
    }
    // Keyboard navigation (Tab, Enter, Escape) in whichever dialog the
    // message is meant for.
    const HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // Thread messages without a window, and messages the root dialog does not take for navigation,
    // are translated and dispatched normally.
    if (root == nullptr || !::IsDialogMessageW(root, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

std::unique_ptr<launcher::WizardSession> WizardSessionFactory::Create(launcher::CSetupApp& app,
                                                                      const std::wstring& title) {
    return std::make_unique<Session>(app, *pages_, title);
}

} // namespace wizard
