// Local time stamp of the setup log. Windows build only.
#pragma once

#include <string>

namespace support {

// The current local time as "YYYY-MM-DD hh:mm:ss" (GetLocalTime).
[[nodiscard]] std::wstring LocalTimestamp();

} // namespace support
