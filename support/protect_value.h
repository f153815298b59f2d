// Protection of password values before they are handed to Windows Installer.
// The launcher never decrypts them. Windows build only.
#pragma once

#include <string>

namespace support {

// RC4 (CryptoAPI, key derived from a fixed pass phrase on first use, kept for
// the process) over the text's UTF-16LE bytes, then Base64 in lines of 64
// characters each ending in CR LF. When no key can be made, or encryption
// or encoding fails, the result is empty: a password never travels in
// plain text. An empty text gives an empty result.
// UI thread only: the process-wide key is created without a lock.
[[nodiscard]] std::wstring ProtectValue(const std::wstring& text);

} // namespace support
