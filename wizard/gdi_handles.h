// Move-only owners of the GDI and user objects the wizard creates: fonts,
// bitmaps and brushes (DeleteObject) and icons (DestroyIcon). Windows build
// only.
#pragma once

#include <windows.h>

#include "support/win_handle.h"

namespace wizard {

template <typename H>
struct GdiObjectTraits {
    static H Invalid() { return nullptr; }
    static void Close(H h) { ::DeleteObject(h); }
};
struct IconTraits {
    static HICON Invalid() { return nullptr; }
    static void Close(HICON h) { ::DestroyIcon(h); }
};

using UniqueFont = support::UniqueHandle<HFONT, GdiObjectTraits<HFONT>>;
using UniqueBitmap = support::UniqueHandle<HBITMAP, GdiObjectTraits<HBITMAP>>;
using UniqueBrush = support::UniqueHandle<HBRUSH, GdiObjectTraits<HBRUSH>>;
using UniqueIcon = support::UniqueHandle<HICON, IconTraits>;

} // namespace wizard
