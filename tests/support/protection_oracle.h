// An independent model of the password protection, built without CryptoAPI:
// SHA-1 of the pass phrase, RC4 keyed with the first 16 bytes of that hash
// (the provider's 40-bit key plus its 11-byte salt taken from the following
// hash bytes), Base64 in lines of 64 characters, each ending in CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace oracle {

using Bytes = std::vector<std::uint8_t>;

[[nodiscard]] std::array<std::uint8_t, 20> Sha1(const Bytes& message);
// RC4 is its own inverse: the same call encrypts and decrypts.
[[nodiscard]] Bytes Rc4(const Bytes& key, const Bytes& data);
[[nodiscard]] std::wstring Base64Lines(const Bytes& data);
[[nodiscard]] Bytes FromBase64Lines(const std::wstring& text);
// UTF-16LE bytes of `text` (code units taken as 16 bits).
[[nodiscard]] Bytes Utf16Le(const std::wstring& text);
[[nodiscard]] std::wstring FromUtf16Le(const Bytes& bytes);
// The 16-byte RC4 key of the pass phrase.
[[nodiscard]] Bytes ProtectionKey(const std::string& passPhrase);
// The whole protected form of `text`.
[[nodiscard]] std::wstring Protect(const std::wstring& text, const std::string& passPhrase);

} // namespace oracle
