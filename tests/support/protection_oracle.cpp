/*
 * Reimplements password protection in plain C++, using no platform cryptography, so tests have an
 * independent expected result. Protect turns the text into UTF-16 bytes with the low byte first,
 * encrypts them with RC4 under the key from ProtectionKey, and Base64-encodes the result in CR
 * LF-terminated lines of at most 64 characters. ProtectionKey takes the first 16 bytes of the
 * SHA-1 digest of the pass phrase. FromBase64Lines and FromUtf16Le undo the last and first steps,
 * so a test can decrypt protected text and compare it with the input. No state is shared between
 * calls, and Rc4 builds a fresh key schedule each time, so every encryption starts at the
 * beginning of the key stream.
 */
#include "protection_oracle.h"

#include <utility>

namespace oracle {

namespace {

// Callers pass only 1, 5 or 30 as the bit count.
std::uint32_t RotateLeft(std::uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// The 64 encoding characters in order of their 6-bit value; FromBase64Lines searches it to decode.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::array<std::uint8_t, 20> Sha1(const Bytes& message) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // Padding adds a 0x80 byte, then zeros until the size is 56 modulo 64, then the bit length as
    // 8 big-endian bytes, so the total is a multiple of 64. For "abc", 3+1 bytes pad to 56 and the
    // length completes one 64-byte block; a 56-byte message grows to 57, pads to 120 and ends at
    // 128, two blocks.
    Bytes padded = message;
    const std::uint64_t bitLength = static_cast<std::uint64_t>(message.size()) * 8;
    padded.push_back(0x80);
    while (padded.size() % 64 != 56) {
        padded.push_back(0);
    }
    for (int shift = 56; shift >= 0; shift -= 8) {
        padded.push_back(static_cast<std::uint8_t>(bitLength >> shift));
    }
    for (std::size_t block = 0; block < padded.size(); block += 64) {
        std::uint32_t w[80];
        // The first 16 words are read big-endian from the block; the loop below expands them into
        // the remaining 64.
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* p = &padded[block + 4 * i];
            w[i] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                   (std::uint32_t{p[2]} << 8) | p[3];
        }
        for (int i = 16; i < 80; ++i) {
            w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        // 80 rounds in four groups of 20, each group with its own mixing function and constant.
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f = 0;
            std::uint32_t k = 0;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = next;
        }
        // Each block's result is added into the running state, with wraparound modulo 2^32.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<std::uint8_t, 20> digest{};
    // The digest is the five state words written out big-endian, four bytes each.
    for (int i = 0; i < 20; ++i) {
        digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
}

Bytes Rc4(const Bytes& key, const Bytes& data) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) {
        s[i] = static_cast<std::uint8_t>(i);
    }
    // The key schedule repeats the key cyclically across all 256 entries of the permutation.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    Bytes out(data.size());
    int i = 0;
    int j = 0;
    // Each output byte is the input byte XOR the next key-stream byte, so calling Rc4 again with
    // the same key decrypts.
    for (std::size_t n = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = data[n] ^ s[(s[i] + s[j]) & 0xFF];
    }
    return out;
}

std::wstring Base64Lines(const Bytes& data) {
    std::wstring encoded;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // Three bytes form a 24-bit group that is read as four 6-bit indices. In the last group,
        // missing bytes count as zero and their characters become '='. For example, "Ma" gives
        // group 0x4D6100 and "TWE=".
        const std::uint32_t group = (std::uint32_t{data[i]} << 16) |
                                    (i + 1 < data.size() ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                    (i + 2 < data.size() ? std::uint32_t{data[i + 2]} : 0);
        encoded += static_cast<wchar_t>(kAlphabet[(group >> 18) & 63]);
        encoded += static_cast<wchar_t>(kAlphabet[(group >> 12) & 63]);
        encoded += i + 1 < data.size() ? static_cast<wchar_t>(kAlphabet[(group >> 6) & 63]) : L'=';
        encoded += i + 2 < data.size() ? static_cast<wchar_t>(kAlphabet[group & 63]) : L'=';
    }
    std::wstring lines;
    // The text is split into 64-character lines, each ending in CR LF, including the last. 48
    // bytes give exactly one full line, and empty input gives an empty string.
    for (std::size_t i = 0; i < encoded.size(); i += 64) {
        lines += encoded.substr(i, 64) + L"\r\n";
    }
    return lines;
}

Bytes FromBase64Lines(const std::wstring& text) {
    Bytes out;
    std::uint32_t group = 0;
    int bits = 0;
    for (const wchar_t c : text) {
        int value = -1;
        // A linear search of the alphabet; '=', CR and LF are not in it, so they are skipped.
        for (int k = 0; k < 64; ++k) {
            if (static_cast<wchar_t>(kAlphabet[k]) == c) {
                value = k;
            }
        }
        if (value < 0) {
            continue; // line breaks and fill
        }
        group = (group << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        // Once at least 8 bits are pending, the top eight are emitted. The 2 or 4 bits left over
        // from a padded group never reach 8 and are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(group >> bits));
        }
    }
    return out;
}

Bytes Utf16Le(const std::wstring& text) {
    Bytes bytes;
    for (const wchar_t c : text) {
        // Each wchar_t is cut to 16 bits and written low byte first.
        const auto unit = static_cast<std::uint16_t>(c);
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

std::wstring FromUtf16Le(const Bytes& bytes) {
    std::wstring text;
    // Reads byte pairs low byte first; an odd final byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    return text;
}

Bytes ProtectionKey(const std::string& passPhrase) {
    // The key is the first 16 of the 20 digest bytes computed over the pass phrase's bytes.
    const auto digest = Sha1(Bytes(passPhrase.begin(), passPhrase.end()));
    return Bytes(digest.begin(), digest.begin() + 16);
}

std::wstring Protect(const std::wstring& text, const std::string& passPhrase) {
    return Base64Lines(Rc4(ProtectionKey(passPhrase), Utf16Le(text)));
}

} // namespace oracle
