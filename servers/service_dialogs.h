// The three dialogs of the service configuration page: the web-server
// dialog (plain or SSL), the service dialog and the password prompt. Each
// runs modally from its template in the selected UI language; every text it
// shows comes from the string table in that language. Windows build only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "launcher/language_table.h"
#include "servers/server_settings.h"
#include "support/win_handle.h"
#include "wizard/dialog_base.h"
#include "wizard/gdi_handles.h"

namespace servers {

// Dialog templates.
inline constexpr UINT kConnectionDialogTemplate = 1192;
inline constexpr UINT kServiceDialogTemplate = 1210;
inline constexpr UINT kPasswordDialogTemplate = 158;

// Controls of the web-server dialog.
inline constexpr int kIdcConnectionLabel = 1193;
inline constexpr int kIdcConnectionEnabled = 1194;
inline constexpr int kIdcConnectionPortLabel = 1195;
inline constexpr int kIdcConnectionPort = 1196;
inline constexpr int kIdcConnectionCertificateLabel = 1197;
inline constexpr int kIdcConnectionCertificate = 1198;
inline constexpr int kIdcConnectionBrowseCertificate = 1199;
inline constexpr int kIdcConnectionPrivateKeyLabel = 1200;
inline constexpr int kIdcConnectionPrivateKey = 1201;
inline constexpr int kIdcConnectionBrowsePrivateKey = 1202;
inline constexpr int kIdcConnectionInstruction = 1203;

// Controls of the service dialog.
inline constexpr int kIdcServiceNameLabel = 1211;
inline constexpr int kIdcServiceName = 1212;
inline constexpr int kIdcServiceDisplayNameLabel = 1213;
inline constexpr int kIdcServiceDisplayName = 1214;
inline constexpr int kIdcServiceStartTypeLabel = 1215;
inline constexpr int kIdcServiceStartType = 1216;
inline constexpr int kIdcServiceAccountLabel = 1221;
inline constexpr int kIdcServiceLocalSystem = 1222; // first of the four account radio buttons
inline constexpr int kIdcServiceLocalService = 1223;
inline constexpr int kIdcServiceNetworkService = 1224;
inline constexpr int kIdcServiceOtherUser = 1225;
inline constexpr int kIdcServiceUserNameLabel = 1226;
inline constexpr int kIdcServiceUserName = 1227;
inline constexpr int kIdcServicePasswordLabel = 1228;
inline constexpr int kIdcServicePassword = 1229;
inline constexpr int kIdcServiceInstruction = 1230;

// Controls of the password prompt.
inline constexpr int kIdcPasswordInstruction = 1247;
inline constexpr int kIdcPasswordDisplayName = 1248;
inline constexpr int kIdcPasswordUserName = 1249;
inline constexpr int kIdcPasswordValue = 1250;
inline constexpr int kIdcPasswordDisplayNameLabel = 1252;
inline constexpr int kIdcPasswordUserNameLabel = 1253;
inline constexpr int kIdcPasswordValueLabel = 1254;

// A modal dialog from a template of this module in the selected UI language,
// optionally painted white. The base of the three dialogs.
class ServiceDialogBase : public wizard::ModalDialog {
public:
    ServiceDialogBase(launcher::LanguageTable& languages, bool white);
    ~ServiceDialogBase() override;

protected:
    // Runs template `templateId` modally, owned by `parent`; IDOK, IDCANCEL,
    // or -1 when the template is missing or the dialog cannot be created.
    INT_PTR Run(UINT templateId, HWND parent);
    // Text `id` of the string table in the selected UI language.
    [[nodiscard]] std::wstring Text(unsigned id) const;
    void SetText(int control, unsigned id) const;

    // The dialog's initialisation; true lets the system give the focus to
    // the first control, false when it set the focus itself.
    virtual bool OnInit() = 0;
    // A WM_COMMAND; true when handled. IDOK and IDCANCEL reach it too.
    virtual bool OnCommand(WORD id, WORD notifyCode) = 0;

private:
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;

    launcher::LanguageTable& languages_;
    wizard::UniqueBrush whiteBrush_;
};

// Which web server the connection dialog edits.
enum class ConnectionMode { Plain, Ssl };

// The web-server dialog (template 1192). Plain mode edits the entry's plain
// web server; SSL mode its SSL web server and the certificate and key of
// `partner` (the entry at the entry's partnerIndex, possibly the entry
// itself). OK stores only when the port is a number from 1 to 65535;
// otherwise a message says so and the dialog stays open. Cancel changes
// nothing.
class CConnectionDetailsDlg : public ServiceDialogBase {
public:
    // `entry` and `partner` must outlive the dialog; `pathFont` (the
    // wizard's small font, may be null) shows the two paths.
    CConnectionDetailsDlg(launcher::LanguageTable& languages, ServerServiceEntry& entry,
                          ServerServiceEntry& partner, HFONT pathFont, ConnectionMode mode,
                          std::wstring messageCaption);

    INT_PTR DoModal(HWND parent) { return Run(kConnectionDialogTemplate, parent); }

protected:
    bool OnInit() override;
    bool OnCommand(WORD id, WORD notifyCode) override;

private:
    void Browse(int pathControl);
    [[nodiscard]] bool Store();

    ServerServiceEntry& entry_;
    ServerServiceEntry& partner_;
    HFONT pathFont_;
    ConnectionMode mode_;
    std::wstring messageCaption_;
};

// The service dialog (template 1210): start type and logon account of the
// entry's service. Cancel changes nothing.
class CServiceDetailsDlg : public ServiceDialogBase {
public:
    CServiceDetailsDlg(launcher::LanguageTable& languages, ServerServiceEntry& entry);

    INT_PTR DoModal(HWND parent) { return Run(kServiceDialogTemplate, parent); }

protected:
    bool OnInit() override;
    bool OnCommand(WORD id, WORD notifyCode) override;

private:
    void AddToolTip(int control, unsigned textId);
    // The user-name and password fields are enabled only for another user.
    void EnableUserFields();
    void Store();

    ServerServiceEntry& entry_;
    // Destroyed with the dialog, its owner.
    HWND toolTip_ = nullptr;
    // The tool texts must live as long as the tool-tip control.
    std::wstring userNameTip_, startTypeTip_;
};

// The password prompt (template 158) for a service that runs as another
// user.
class CPasswordDialog : public ServiceDialogBase {
public:
    CPasswordDialog(launcher::LanguageTable& languages, std::wstring displayName,
                    std::wstring userName);

    INT_PTR DoModal(HWND parent) { return Run(kPasswordDialogTemplate, parent); }
    // What was typed when the dialog ended with OK; empty before.
    [[nodiscard]] const std::wstring& Password() const { return password_; }

protected:
    bool OnInit() override;
    bool OnCommand(WORD id, WORD notifyCode) override;

private:
    std::wstring displayName_;
    std::wstring userName_;
    std::wstring password_;
};

} // namespace servers
