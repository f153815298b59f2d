// Owner of a Windows Installer handle (databases, views, records, summary
// information): closed with MsiCloseHandle, 0 is none. Windows build only;
// the user links msi.
#pragma once

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include "support/win_handle.h"

namespace support {

struct MsiHandleTraits {
    static MSIHANDLE Invalid() { return 0; }
    static void Close(MSIHANDLE handle) { ::MsiCloseHandle(handle); }
};
using UniqueMsiHandle = UniqueHandle<MSIHANDLE, MsiHandleTraits>;

} // namespace support
