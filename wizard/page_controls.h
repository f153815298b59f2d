// What the launcher's pages share: their child controls are created at
// fixed pixel rectangles in a given font, and the Welcome and Finish pages
// show the product's 48 x 48 icon. Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "wizard/gdi_handles.h"
#include "wizard/page_plan.h"

namespace wizard {

class CWizardDialog;

// Left, top, right, bottom in the page's client pixels.
struct PageRect {
    int left, top, right, bottom;
};

// A visible child control of `parent` (WS_CHILD | WS_VISIBLE are added to
// `style`) with id `id`, no text, in `font`. Null when it cannot be
// created.
HWND CreatePageControl(HWND parent, const wchar_t* className, DWORD style, const PageRect& rect,
                       HFONT font, int id = -1);

// Sets the control's text (a null control is ignored).
void SetControlText(HWND control, const std::wstring& text);
// The control's text; empty for a null control.
[[nodiscard]] std::wstring ControlText(HWND control);

// The product's icon at 48 x 48 pixels from the resources of `module`: the
// icon "IDB_PRODUCT_IMAGE" through the image loader in a single-language
// launcher; in a multi-language launcher the best-fitting image of the
// English (1033) icon group of that name, created from its bits. Null when
// any step fails (the page's icon then stays empty).
[[nodiscard]] UniqueIcon LoadProductIcon(HMODULE module, bool multiLanguage);

// The icon control of the Welcome and Finish pages at (0, 10, 48, 58) of
// `parent`, showing LoadProductIcon's icon of `module` (the launcher itself
// when null). The icon goes into `icon`, which must outlive the control:
// the control only borrows it. Null when the control cannot be created.
HWND CreateProductIconControl(HWND parent, HMODULE module, bool multiLanguage, UniqueIcon& icon);

// The run modes as the wizard answers them (see CWizardDialog::Modes).
[[nodiscard]] RunModes CurrentModes(const CWizardDialog& wizard);

} // namespace wizard
