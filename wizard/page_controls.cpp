/*
 * Builds the child controls the launcher's pages share and loads the product icon they show.
 * CreatePageControl is the one creation point. CreateProductIconControl uses it and then hands the
 * control an icon from LoadProductIcon; the caller's UniqueIcon owns that icon and the control
 * only borrows it. In a multi-language build LoadProductIcon skips the image loader and walks the
 * icon resources itself: ResourceBits fetches the English icon group, LookupIconIdFromDirectoryEx
 * picks the image id nearest 48 x 48, and a second ResourceBits call fetches that image's bits.
 * CurrentModes packs the wizard's three mode answers into RunModes for the text functions.
 */
#include "wizard/page_controls.h"

#include <vector>

#include "wizard/wizard_dialog.h"

namespace wizard {
namespace {

constexpr wchar_t kProductImage[] = L"IDB_PRODUCT_IMAGE";
constexpr int kProductIconSize = 48;
constexpr WORD kIconLanguage = 1033;
constexpr DWORD kIconFormatVersion = 0x00030000;

// The bits of resource `name` of `type` in `language`; null when absent.
const BYTE* ResourceBits(HMODULE module, const wchar_t* type, const wchar_t* name, WORD language,
                         DWORD& size) {
    const HRSRC found = ::FindResourceExW(module, type, name, language);
    if (found == nullptr) {
        return nullptr;
    }
    const HGLOBAL loaded = ::LoadResource(module, found);
    if (loaded == nullptr) {
        return nullptr;
    }
    // `size` is written only after both lookups succeed; on a null return it keeps whatever the
    // caller passed in.
    size = ::SizeofResource(module, found);
    // The returned bits live in the loaded module's image, so they stay usable while `module`
    // stays loaded, and nothing is released here.
    return static_cast<const BYTE*>(::LockResource(loaded));
}

} // namespace

HWND CreatePageControl(HWND parent, const wchar_t* className, DWORD style, const PageRect& rect,
                       HFONT font, int id) {
    // The id travels in the HMENU argument, as Win32 expects for child windows; with the default
    // -1 every such control gets the same id.
    const HWND control = ::CreateWindowExW(
        0, className, L"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    // FALSE sets the font without a redraw; with a null font the control keeps the system font.
    if (control != nullptr && font != nullptr) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return control;
}

void SetControlText(HWND control, const std::wstring& text) {
    if (control != nullptr) {
        ::SetWindowTextW(control, text.c_str());
    }
}

std::wstring ControlText(HWND control) {
    if (control == nullptr) {
        return {};
    }
    const int length = ::GetWindowTextLengthW(control);
    // One extra element holds the terminator GetWindowTextW writes; for an empty control the
    // length is 0 and the buffer holds only that terminator.
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    // The string is taken up to the first terminator, so the result is still right when the
    // reported length exceeds the text actually copied.
    return text.data();
}

UniqueIcon LoadProductIcon(HMODULE module, bool multiLanguage) {
    if (!multiLanguage) {
        return UniqueIcon(static_cast<HICON>(::LoadImageW(module, kProductImage, IMAGE_ICON,
                                                          kProductIconSize, kProductIconSize, 0)));
    }
    // A multi-language launcher carries the icon group in English only; the
    // image loader would look in the thread's UI language.
    DWORD size = 0;
    const BYTE* group = ResourceBits(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */,
                                     kProductImage, kIconLanguage, size);
    if (group == nullptr) {
        return UniqueIcon();
    }
    // TRUE asks for an icon entry rather than a cursor; the result is the RT_ICON id of the entry
    // closest to 48 x 48, and 0 when none fits.
    const int iconId = ::LookupIconIdFromDirectoryEx(
        const_cast<BYTE*>(group), TRUE, kProductIconSize, kProductIconSize, LR_DEFAULTCOLOR);
    if (iconId == 0) {
        return UniqueIcon();
    }
    // The chosen image is looked up by that id, again in English only; `size` now becomes the
    // image's byte count that CreateIconFromResourceEx needs.
    const BYTE* image = ResourceBits(module, MAKEINTRESOURCEW(3) /* RT_ICON */,
                                     MAKEINTRESOURCEW(iconId), kIconLanguage, size);
    if (image == nullptr) {
        return UniqueIcon();
    }
    return UniqueIcon(::CreateIconFromResourceEx(const_cast<BYTE*>(image), size, TRUE,
                                                 kIconFormatVersion, kProductIconSize,
                                                 kProductIconSize, LR_DEFAULTCOLOR));
}

HWND CreateProductIconControl(HWND parent, HMODULE module, bool multiLanguage, UniqueIcon& icon) {
    // The 48 x 48 rectangle matches kProductIconSize, the size the icon is loaded at.
    const HWND control = CreatePageControl(parent, L"Static", SS_ICON, {0, 10, 48, 58}, nullptr);
    // A null module falls back to the launcher's own program file, matching a null
    // PageSettings.resources; a failed load leaves `icon` empty and the control blank.
    icon = LoadProductIcon(module != nullptr ? module : ::GetModuleHandleW(nullptr), multiLanguage);
    if (icon) {
        ::SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
    }
    return control;
}

RunModes CurrentModes(const CWizardDialog& wizard) {
    return RunModes{wizard.IsUninstall(), wizard.IsRepair(), wizard.IsProductInstalled()};
}

} // namespace wizard
