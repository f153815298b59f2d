/*
 * Implements three modal dialogs on one base. ServiceDialogBase runs a dialog template in the
 * selected language and routes WM_INITDIALOG and WM_COMMAND to the OnInit and OnCommand hooks of
 * its subclasses. It ends the dialog on a Cancel that no subclass handles, and a white dialog
 * paints its own, static and button backgrounds with a white brush. CConnectionDetailsDlg edits a
 * server entry's web or SSL switch and port, and in SSL mode the certificate and private-key paths
 * held on a partner entry. CServiceDetailsDlg edits the start type and logon account, and
 * CPasswordDialog asks for one password. Each dialog fills its controls in OnInit and writes back
 * only on OK, so Cancel leaves every entry untouched.
 */
#include "servers/service_dialogs.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "launcher/property_vocabulary.h"
#include "resources/string_ids.h"
#include "support/text.h"

namespace servers {
namespace {

using namespace string_ids;

// The open-file dialog's name buffer, in characters.
constexpr DWORD kPathBufferLength = 512;

// Reads a control's whole text into a buffer with room for the terminator. An empty or failed read
// gives an empty string, and the result is cut to the count GetWindowTextW actually copied.
std::wstring WindowTextOf(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const int copied = ::GetWindowTextW(window, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void Show(HWND control, bool visible) {
    ::ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

} // namespace

// ------------------------------------------------------------------ base

ServiceDialogBase::ServiceDialogBase(launcher::LanguageTable& languages, bool white)
    : languages_(languages) {
    // Only a white dialog gets a brush; without one, Dispatch leaves control colours to the
    // system.
    if (white) {
        whiteBrush_.reset(::CreateSolidBrush(RGB(255, 255, 255)));
    }
}

ServiceDialogBase::~ServiceDialogBase() = default;

// The template is loaded in the language the table has selected, narrowed to a LANGID.
INT_PTR ServiceDialogBase::Run(UINT templateId, HWND parent) {
    return RunTemplate(::GetModuleHandleW(nullptr), templateId,
                       static_cast<LANGID>(languages_.SelectedLanguageId()), parent);
}

std::wstring ServiceDialogBase::Text(unsigned id) const {
    return languages_.LoadText(id);
}

void ServiceDialogBase::SetText(int control, unsigned id) const {
    ::SetWindowTextW(Control(control), Text(id).c_str());
}

// TRUE means the message was handled here; FALSE hands it to the default dialog handling.
INT_PTR ServiceDialogBase::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // OnInit's result is the answer to WM_INITDIALOG. TRUE lets the system focus the first
        // control; FALSE means OnInit set the focus itself, as CPasswordDialog does.
        return OnInit() ? TRUE : FALSE;
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam), HIWORD(wParam))) {
            return TRUE;
        }
        // The subclass sees Cancel first. Only when it declines does the dialog end here, so the
        // Cancel button and Escape close every dialog without storing anything.
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(Window(), IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Children paint on the dialog's white, edits keep their own colours.
        if (whiteBrush_) {
            ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
            // The system fills the background with the returned brush; the brush stays owned by
            // whiteBrush_.
            return reinterpret_cast<INT_PTR>(whiteBrush_.get());
        }
        return FALSE;
    default:
        (void)lParam;
        return FALSE;
    }
}

// ------------------------------------------------------ web-server dialog

CConnectionDetailsDlg::CConnectionDetailsDlg(launcher::LanguageTable& languages,
                                             ServerServiceEntry& entry, ServerServiceEntry& partner,
                                             HFONT pathFont, ConnectionMode mode,
                                             std::wstring messageCaption)
    : ServiceDialogBase(languages, true), entry_(entry), partner_(partner), pathFont_(pathFont),
      mode_(mode), messageCaption_(std::move(messageCaption)) {}

// The same layout serves both modes. Caption, instruction, box and port show the SSL or the web
// values, and the certificate and key rows appear only in SSL mode.
bool CConnectionDetailsDlg::OnInit() {
    const bool ssl = mode_ == ConnectionMode::Ssl;
    ::SetWindowTextW(Window(), Text(ssl ? kStrServiceSslHeading : kStrServiceWebHeading).c_str());
    SetText(kIdcConnectionEnabled, kStrWebDialogEnabled);
    SetText(kIdcConnectionPortLabel, kStrWebDialogPort);
    SetText(kIdcConnectionCertificateLabel, kStrWebDialogCertificate);
    SetText(kIdcConnectionBrowseCertificate, kStrWebDialogBrowseCertificate);
    SetText(kIdcConnectionPrivateKeyLabel, kStrWebDialogPrivateKey);
    SetText(kIdcConnectionBrowsePrivateKey, kStrWebDialogBrowsePrivateKey);
    SetText(IDOK, kStrWebDialogOk);
    SetText(IDCANCEL, kStrWebDialogCancel);
    ::SetWindowTextW(Control(kIdcConnectionLabel), entry_.label.c_str());
    SetText(kIdcConnectionInstruction, ssl ? kStrSslDialogInstruction : kStrWebDialogInstruction);

    const HWND enabled = Control(kIdcConnectionEnabled);
    const HWND port = Control(kIdcConnectionPort);
    if (ssl) {
        ::SendMessageW(enabled, BM_SETCHECK, entry_.sslEnabled ? BST_CHECKED : BST_UNCHECKED, 0);
        ::SetWindowTextW(port, support::FormatInt(entry_.sslPort).c_str());
        // Both SSL paths belong to partner_, not to entry_. The optional path font is applied
        // before the text is set.
        for (const auto& [control, path] :
             {std::pair{kIdcConnectionCertificate, &partner_.certificatePath},
              std::pair{kIdcConnectionPrivateKey, &partner_.privateKeyPath}}) {
            if (pathFont_ != nullptr) {
                ::SendMessageW(Control(control), WM_SETFONT, reinterpret_cast<WPARAM>(pathFont_),
                               FALSE);
            }
            ::SetWindowTextW(Control(control), path->c_str());
        }
    } else {
        // Only a server with SSL settings may switch its plain web server
        // off; some cannot switch it at all and do not offer the box.
        ::EnableWindow(enabled, entry_.sslSettings ? TRUE : FALSE);
        // A hidden box still gets its check state, and Store reads it back, so a hidden or
        // disabled box leaves webEnabled as it was.
        Show(enabled, !entry_.webSwitchHidden);
        ::SendMessageW(enabled, BM_SETCHECK, entry_.webEnabled ? BST_CHECKED : BST_UNCHECKED, 0);
        ::SetWindowTextW(port, support::FormatInt(entry_.webPort).c_str());
    }
    // Every control id from the certificate label to the private-key browse button is taken as one
    // range and shown only in SSL mode.
    for (int id = kIdcConnectionCertificateLabel; id <= kIdcConnectionBrowsePrivateKey; ++id) {
        Show(Control(id), ssl);
    }
    return true;
}

// Only button clicks are handled here; other notifications and the Cancel button fall through to
// the base.
bool CConnectionDetailsDlg::OnCommand(WORD id, WORD notifyCode) {
    if (notifyCode != BN_CLICKED) {
        return false;
    }
    switch (id) {
    case kIdcConnectionBrowseCertificate:
        Browse(kIdcConnectionCertificate);
        return true;
    case kIdcConnectionBrowsePrivateKey:
        Browse(kIdcConnectionPrivateKey);
        return true;
    case IDOK:
        // A refused port keeps the dialog open. True is returned either way, so the base never
        // acts on OK.
        if (Store()) {
            ::EndDialog(Window(), IDOK);
        }
        return true;
    default:
        return false;
    }
}

// Puts the chosen file's path into the given edit. The picker opens with an empty name and no
// filter, and cancelling it, or a path too long for the buffer, leaves the edit unchanged.
void CConnectionDetailsDlg::Browse(int pathControl) {
    std::vector<wchar_t> name(kPathBufferLength, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Window();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = kPathBufferLength;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (::GetOpenFileNameW(&dialog)) {
        ::SetWindowTextW(Control(pathControl), name.data());
    }
}

// Nothing is written until the port passes, so a refused port leaves entry_ and partner_ as they
// were.
bool CConnectionDetailsDlg::Store() {
    // A port that is no number, or none a server can listen on, is refused
    // here rather than stored as its numeric prefix or 0.
    const std::optional<int> port = ParsePortNumber(WindowTextOf(Control(kIdcConnectionPort)));
    // On refusal a message is shown, focus returns to the port edit, and its whole text is
    // selected (0 to -1) for retyping.
    if (!port) {
        ::MessageBoxW(Window(), Text(kStrServicePortInvalid).c_str(), messageCaption_.c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        ::SetFocus(Control(kIdcConnectionPort));
        ::SendMessageW(Control(kIdcConnectionPort), EM_SETSEL, 0, -1);
        return false;
    }
    // In web mode a disabled or hidden box still returns the state OnInit gave it.
    const bool checked =
        ::SendMessageW(Control(kIdcConnectionEnabled), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (mode_ == ConnectionMode::Ssl) {
        entry_.sslEnabled = checked;
        entry_.sslPort = *port;
        // The paths are stored as typed, without checks; an empty edit clears the partner's path.
        partner_.certificatePath = WindowTextOf(Control(kIdcConnectionCertificate));
        partner_.privateKeyPath = WindowTextOf(Control(kIdcConnectionPrivateKey));
    } else {
        entry_.webEnabled = checked;
        entry_.webPort = *port;
    }
    return true;
}

// --------------------------------------------------------- service dialog

CServiceDetailsDlg::CServiceDetailsDlg(launcher::LanguageTable& languages,
                                       ServerServiceEntry& entry)
    : ServiceDialogBase(languages, true), entry_(entry) {}

// The tip text is stored in a member before its buffer is handed to the control. The user-name
// control uses userNameTip_, and every other control uses startTypeTip_.
void CServiceDetailsDlg::AddToolTip(int control, unsigned textId) {
    std::wstring& text = control == kIdcServiceUserName ? userNameTip_ : startTypeTip_;
    text = Text(textId);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool-tip control watches the tool's mouse messages itself
    // (subclassing), so no message needs relaying to it.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window();
    // With TTF_IDISHWND, uId carries the control's window handle, so the tip belongs to that whole
    // control.
    tool.uId = reinterpret_cast<UINT_PTR>(Control(control));
    tool.lpszText = text.data();
    ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool CServiceDetailsDlg::OnInit() {
    // The tool-tip class is registered before the window is created from it. If creation fails,
    // the dialog still opens, only without tips.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 Window(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (toolTip_ != nullptr) {
        AddToolTip(kIdcServiceUserName, kStrServiceDialogUserNameTip);
        AddToolTip(kIdcServiceStartType, kStrServiceDialogStartTypeTip);
        ::SendMessageW(toolTip_, TTM_ACTIVATE, TRUE, 0);
    }

    ::SetWindowTextW(Window(), Text(kStrServiceHeading).c_str());
    SetText(kIdcServiceNameLabel, kStrServiceDialogServiceName);
    SetText(kIdcServiceDisplayNameLabel, kStrServiceDialogDisplayName);
    SetText(kIdcServiceStartTypeLabel, kStrServiceDialogStartType);
    SetText(kIdcServiceAccountLabel, kStrServiceDialogLogonUser);
    SetText(kIdcServiceLocalSystem, kStrServiceDialogLocalSystem);
    SetText(kIdcServiceLocalService, kStrServiceDialogLocalService);
    SetText(kIdcServiceNetworkService, kStrServiceDialogNetworkService);
    SetText(kIdcServiceOtherUser, kStrServiceDialogOtherUser);
    SetText(kIdcServiceUserNameLabel, kStrServiceDialogUserName);
    SetText(kIdcServicePasswordLabel, kStrServiceDialogPassword);
    SetText(IDOK, kStrServiceDialogOk);
    SetText(IDCANCEL, kStrServiceDialogCancel);
    SetText(kIdcServiceInstruction, kStrServiceDialogInstruction);

    const HWND list = Control(kIdcServiceStartType);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // Each item carries its ServiceStartType as item data. The data is set at the index
    // CB_ADDSTRING returns, so the value stays right even if the list sorts its items.
    const std::pair<unsigned, ServiceStartType> items[] = {
        {kStrStartTypeAuto, ServiceStartType::Auto},
        {kStrStartTypeDemand, ServiceStartType::Demand},
        {kStrStartTypeAutoDelayed, ServiceStartType::AutoDelayed},
        {kStrStartTypeDisabled, ServiceStartType::Disabled},
    };
    for (const auto& [textId, startType] : items) {
        const LRESULT index =
            ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(textId).c_str()));
        ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index),
                       static_cast<LPARAM>(startType));
    }
    const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
    // Searching from the end selects the last match. With no match nothing is selected, and Store
    // then keeps the entry's start type.
    for (LRESULT i = count - 1; i >= 0; --i) {
        if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) ==
            static_cast<LRESULT>(entry_.startType)) {
            ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }

    ::SetWindowTextW(Control(kIdcServiceName), entry_.serviceName.c_str());
    ::SetWindowTextW(Control(kIdcServiceDisplayName), entry_.displayName.c_str());
    ::SetWindowTextW(Control(kIdcServiceUserName), entry_.userName.c_str());
    ::SetWindowTextW(Control(kIdcServicePassword), entry_.password.c_str());
    ::CheckRadioButton(Window(), kIdcServiceLocalSystem, kIdcServiceOtherUser,
                       kIdcServiceLocalSystem + static_cast<int>(entry_.account));
    // The radio id is kIdcServiceLocalSystem plus the account kind's value, the same offset Store
    // reverses. The user fields are then enabled to match that checked button.
    EnableUserFields();
    return true;
}

// Every control from the user-name label to the password edit is enabled only while the other-user
// button is checked.
void CServiceDetailsDlg::EnableUserFields() {
    const BOOL otherUser = ::IsDlgButtonChecked(Window(), kIdcServiceOtherUser) == BST_CHECKED;
    for (int id = kIdcServiceUserNameLabel; id <= kIdcServicePassword; ++id) {
        ::EnableWindow(Control(id), otherUser);
    }
}

bool CServiceDetailsDlg::OnCommand(WORD id, WORD notifyCode) {
    // Any click on an account button enables or disables the user fields again.
    if (id >= kIdcServiceLocalSystem && id <= kIdcServiceOtherUser && notifyCode == BN_CLICKED) {
        EnableUserFields();
        return true;
    }
    if (id == IDOK && notifyCode == BN_CLICKED) {
        // OK always stores and closes; unlike the connection dialog, nothing is checked first.
        Store();
        ::EndDialog(Window(), IDOK);
        return true;
    }
    return false;
}

void CServiceDetailsDlg::Store() {
    const HWND list = Control(kIdcServiceStartType);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    // With no selection (CB_ERR), the start type stays; otherwise the item data is cast back to
    // ServiceStartType.
    if (selected != CB_ERR) {
        entry_.startType = static_cast<ServiceStartType>(
            ::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    }
    // The name and password are stored even when another account is chosen; the disabled edits
    // still hold what OnInit put in them.
    entry_.userName = WindowTextOf(Control(kIdcServiceUserName));
    entry_.password = WindowTextOf(Control(kIdcServicePassword));
    // The checked button's offset from kIdcServiceLocalSystem becomes the account kind; with none
    // checked, the account stays as it was.
    for (int id = kIdcServiceLocalSystem; id <= kIdcServiceOtherUser; ++id) {
        if (::IsDlgButtonChecked(Window(), id) == BST_CHECKED) {
            entry_.account = static_cast<ServiceAccountKind>(id - kIdcServiceLocalSystem);
        }
    }
}

// -------------------------------------------------------- password prompt

CPasswordDialog::CPasswordDialog(launcher::LanguageTable& languages, std::wstring displayName,
                                 std::wstring userName)
    : ServiceDialogBase(languages, false), displayName_(std::move(displayName)),
      userName_(std::move(userName)) {}

bool CPasswordDialog::OnInit() {
    // Cleared on each init, so a cancelled run returns an empty password.
    password_.clear();
    ::SetWindowTextW(Window(), Text(kStrPasswordDialogTitle).c_str());
    SetText(kIdcPasswordInstruction, kStrPasswordDialogInstruction);
    SetText(kIdcPasswordDisplayNameLabel, kStrPasswordDialogServiceName);
    SetText(kIdcPasswordUserNameLabel, kStrPasswordDialogAccount);
    SetText(kIdcPasswordValueLabel, kStrPasswordDialogPassword);
    ::SetWindowTextW(Control(kIdcPasswordDisplayName), displayName_.c_str());
    ::SetWindowTextW(Control(kIdcPasswordUserName), userName_.c_str());
    ::SetWindowTextW(Control(kIdcPasswordValue), L"");
    ::SetFocus(Control(kIdcPasswordValue));
    // Returns false because focus was set on the password edit above; true would let the system
    // move it to the first control.
    return false;
}

bool CPasswordDialog::OnCommand(WORD id, WORD notifyCode) {
    if (id == IDOK && notifyCode == BN_CLICKED) {
        // Only OK copies the typed text; Cancel ends through the base with password_ still empty.
        password_ = WindowTextOf(Control(kIdcPasswordValue));
        ::EndDialog(Window(), IDOK);
        return true;
    }
    return false;
}

} // namespace servers
