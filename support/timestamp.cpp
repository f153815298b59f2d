// Local time stamp of the setup log's start and stop lines.
#include "support/timestamp.h"

#include <windows.h>

#include "support/text.h"

namespace support {

std::wstring LocalTimestamp() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return Format(L"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
}

} // namespace support
