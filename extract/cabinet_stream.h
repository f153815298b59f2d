// The platform-free parts of cabinet extraction: the layout of a package
// resource, reading a cabinet from memory, the small-integer handle table the
// decompressor works with, and the names of the files written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "extract/cabinet_progress.h"

namespace extract {

// The cabinet inside a package resource. The resource is a 4-byte
// little-endian length followed by the cabinet bytes; `data` points at the
// first cabinet byte and `length` is the length the prefix states.
struct CabinetBytes {
    const unsigned char* data = nullptr;
    std::uint32_t length = 0;
};

// Reads the length prefix of a resource of `size` bytes. False when the
// resource is too short to hold the prefix, when the prefix states no bytes,
// or when it states more bytes than follow it (a damaged resource: reading it
// would run past its end). A prefix smaller than what follows is valid and
// limits the cabinet to that many bytes.
[[nodiscard]] bool ParseCabinetResource(const void* resource, std::size_t size,
                                        CabinetBytes& cabinet);

// A read position in an in-memory cabinet, as the decompressor's file
// callbacks see it. Position 0 is the first cabinet byte.
class MemoryCabinetReader {
public:
    // `sink` may be null; not owned.
    MemoryCabinetReader(CabinetBytes cabinet, ZEDECabinetProgressCallbacks* sink)
        : cabinet_(cabinet), sink_(sink) {}

    // Copies up to `count` bytes from the position, never past the stated
    // length, and advances. Reports the new position to the sink as bytes
    // read and as whole percent of the length. Returns the bytes copied.
    unsigned Read(void* buffer, unsigned count);
    // origin 0 (SEEK_SET), 1 (SEEK_CUR) or 2 (SEEK_END) as in <cstdio>.
    // Returns the new position, or -1 (position unchanged) for an unknown
    // origin or a target outside 0..length.
    long Seek(long distance, int origin);

    [[nodiscard]] std::uint32_t Position() const { return position_; }

private:
    CabinetBytes cabinet_;
    ZEDECabinetProgressCallbacks* sink_;
    std::uint32_t position_ = 0;
};

// Whole percent of `length` that `position` is: position * 100 / length in
// double precision, truncated. 0 for a zero length.
[[nodiscard]] unsigned ReadPercent(std::uint32_t position, std::uint32_t length);

// Handles 0 to kCapacity-1 for the decompressor's open files. A new handle
// is the smallest one not in use. Not synchronised: the owner locks.
template <typename Record>
class HandleSlots {
public:
    static constexpr int kCapacity = 200;

    // Takes the record and returns its handle, or -1 when every slot is used.
    [[nodiscard]] int Insert(std::unique_ptr<Record> record) {
        for (int handle = 0; handle < kCapacity; ++handle) {
            if (!slots_[handle]) {
                slots_[handle] = std::move(record);
                return handle;
            }
        }
        return -1;
    }
    // The record of `handle`, null when it is not in use. The pointer stays
    // valid until the handle is removed.
    [[nodiscard]] Record* Find(std::intptr_t handle) const {
        return InRange(handle) ? slots_[handle].get() : nullptr;
    }
    // Frees the slot and hands the record back (null when not in use).
    [[nodiscard]] std::unique_ptr<Record> Remove(std::intptr_t handle) {
        return InRange(handle) ? std::move(slots_[handle]) : nullptr;
    }
    [[nodiscard]] int Count() const {
        int count = 0;
        for (const auto& slot : slots_) {
            count += slot ? 1 : 0;
        }
        return count;
    }

private:
    static bool InRange(std::intptr_t handle) { return handle >= 0 && handle < kCapacity; }
    std::array<std::unique_ptr<Record>, kCapacity> slots_{};
};

// A DOS device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$,
// any letter case), also with an extension or blanks before it ("nul.txt",
// "CON .msi"): opening such a name opens the device, not a file.
[[nodiscard]] bool IsDeviceName(const std::wstring& name);

// `name` (one path component) names a plain file in a folder: not empty,
// not ending in a dot or a blank (Windows would drop them and write another
// name), no control character or any of < > " | ? *, no device name.
[[nodiscard]] bool IsSafeFileName(const std::wstring& name);

// The name a file stored in a cabinet gets in the destination folder: its
// last component, after any folder part ("sub\\a.msi" gives "a.msi"). Both
// separators count, and so does a drive colon, so that no stored name can
// reach outside the destination. Empty (the entry is refused: not written)
// for a last component that is not IsSafeFileName ("", ".", "..", "sub\\",
// "CON", "a.msi.").
[[nodiscard]] std::wstring CabinetEntryFileName(const std::wstring& nameInCabinet);

// Folder + "\\" + CabinetEntryFileName(name). Empty when the entry name is
// unusable or the path would be longer than kMaxOutputPath characters: such
// a file is skipped rather than written under a shortened name.
inline constexpr std::size_t kMaxOutputPath = 259;
[[nodiscard]] std::wstring ExtractionOutputPath(const std::wstring& folder,
                                                const std::wstring& nameInCabinet);

} // namespace extract
