/*
 * Takes a length-prefixed cabinet from a resource block and serves it to the decompressor as a
 * seekable in-memory stream that reports read progress. It also turns names stored in the cabinet
 * into output paths. ParseCabinetResource yields the CabinetBytes that MemoryCabinetReader reads,
 * and Seek keeps the position within 0..length. ExtractionOutputPath keeps the last name segment,
 * refuses names that Windows would alter or map to a device, and joins the name to the folder
 * within a length limit.
 */
#include "extract/cabinet_stream.h"

#include <cstring>
#include <string_view>

namespace extract {

namespace {

constexpr std::size_t kPrefixSize = 4;

std::uint32_t ReadLittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

} // namespace

bool ParseCabinetResource(const void* resource, std::size_t size, CabinetBytes& cabinet) {
    if (resource == nullptr || size < kPrefixSize) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(resource);
    const std::uint32_t length = ReadLittleEndian32(bytes);
    // With a size of 10, six bytes follow the prefix, so a stated 7 fails and 6 passes.
    // Subtracting the prefix cannot wrap, because the size was already checked to be at least 4.
    if (length == 0 || length > size - kPrefixSize) {
        return false;
    }
    cabinet.data = bytes + kPrefixSize;
    cabinet.length = length;
    return true;
}

unsigned ReadPercent(std::uint32_t position, std::uint32_t length) {
    if (length == 0) {
        return 0;
    }
    return static_cast<unsigned>(static_cast<double>(position) * 100.0 /
                                 static_cast<double>(length));
}

unsigned MemoryCabinetReader::Read(void* buffer, unsigned count) {
    // The position can sit at the end but never beyond it (Seek refuses), so
    // the remainder cannot underflow.
    const std::uint32_t remaining = cabinet_.length - position_;
    const unsigned n = count < remaining ? count : remaining;
    if (n > 0) {
        std::memcpy(buffer, cabinet_.data + position_, n);
        position_ += n;
    }
    if (sink_ != nullptr) {
        // The sink gets the absolute position, not this call's count. It is still told when a read
        // at the end returns nothing.
        sink_->OnBytesRead(position_);
        sink_->OnProgressPercent(ReadPercent(position_, cabinet_.length));
    }
    return n;
}

long MemoryCabinetReader::Seek(long distance, int origin) {
    long long target = 0;
    switch (origin) {
    case 0:
        target = distance;
        break;
    case 1:
        target = static_cast<long long>(position_) + distance;
        break;
    case 2:
        target = static_cast<long long>(cabinet_.length) + distance;
        break;
    default:
        return -1;
    }
    // The target is worked out in 64 bits, so a negative distance or a large one is checked before
    // the position changes. A refused seek leaves the position as it was.
    if (target < 0 || target > static_cast<long long>(cabinet_.length)) {
        return -1;
    }
    position_ = static_cast<std::uint32_t>(target);
    return static_cast<long>(position_);
}

bool IsDeviceName(const std::wstring& name) {
    // Windows maps these names to devices whatever extension follows, and
    // after dropping the blanks before that extension ("NUL .txt").
    std::wstring base = name.substr(0, name.find(L'.'));
    // A base of only blanks gives npos here, and npos + 1 wraps to 0, which empties the base.
    base.erase(base.find_last_not_of(L' ') + 1);
    for (wchar_t& c : base) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
        base == L"CONOUT$") {
        return true;
    }
    // Apart from the fixed names, only a four-character COM or LPT name can be a device, so
    // "COM10" passes.
    if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) {
        return false;
    }
    const wchar_t digit = base[3];
    // Superscript one, two and three count as digits here too.
    return (digit >= L'0' && digit <= L'9') || digit == L'\x00B9' || digit == L'\x00B2' ||
           digit == L'\x00B3';
}

bool IsSafeFileName(const std::wstring& name) {
    if (name.empty() || name.back() == L'.' || name.back() == L' ') {
        // Windows drops a final dot or blank, so such a name would write a
        // file of another name ("a.msi." becomes "a.msi"); "." and ".." too.
        return false;
    }
    for (const wchar_t c : name) {
        if (c < 0x20 || std::wstring_view(L"<>\"|?*").find(c) != std::wstring_view::npos) {
            return false;
        }
    }
    return !IsDeviceName(name);
}

std::wstring CabinetEntryFileName(const std::wstring& nameInCabinet) {
    // The colon cuts too, so "C:x.msi" gives "x.msi".
    const std::size_t cut = nameInCabinet.find_last_of(L"\\/:");
    std::wstring name = cut == std::wstring::npos ? nameInCabinet : nameInCabinet.substr(cut + 1);
    return IsSafeFileName(name) ? name : std::wstring{};
}

std::wstring ExtractionOutputPath(const std::wstring& folder, const std::wstring& nameInCabinet) {
    const std::wstring name = CabinetEntryFileName(nameInCabinet);
    if (name.empty()) {
        return {};
    }
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') {
        path += L'\\';
    }
    path += name;
    // The limit applies to the joined folder, separator and name together.
    if (path.size() > kMaxOutputPath) {
        return {};
    }
    return path;
}

} // namespace extract
