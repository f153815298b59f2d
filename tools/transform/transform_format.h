// The storage layout of a Windows Installer transform, as plain data: stream
// names, the string pool, column types and the row records of a table's
// stream. No Win32; the writer (transform_writer.h) fills these from two
// package databases and puts the bytes into a compound file.
//
// A transform is a compound file of class {000C1082-0000-0000-C000-
// 000000000046} holding:
//   - "_StringPool" and "_StringData": every text the transform refers to,
//     in one code page;
//   - one stream per changed table, named after the table, holding its
//     insert, update and delete records;
//   - "_Tables" and "_Columns" records for the tables it adds;
//   - one stream per added or changed binary value, named "Table.Key".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace transform {

using Bytes = std::vector<std::uint8_t>;

// The name of a stream as the storage holds it: pairs of the characters
// 0-9 A-Z a-z . _ packed into one character each (single ones into one
// too), other characters kept. A table's stream starts with U+4840.
[[nodiscard]] std::wstring EncodeStreamName(std::wstring_view name, bool isTable);
// The reverse; a leading U+4840 is kept as it is.
[[nodiscard]] std::wstring DecodeStreamName(std::wstring_view encoded);
// Compound files allow stream names of at most 31 characters.
inline constexpr std::size_t kMaxStreamNameLength = 31;

// Column type bits as the _Columns table stores them.
inline constexpr std::uint16_t kTypeSizeMask = 0x00FF;
inline constexpr std::uint16_t kTypePersistent = 0x0100;
inline constexpr std::uint16_t kTypeLocalizable = 0x0200;
inline constexpr std::uint16_t kTypeShort = 0x0400;  // 2-byte integer
inline constexpr std::uint16_t kTypeObject = 0x0800; // binary stream
inline constexpr std::uint16_t kTypeString = 0x0C00; // short | object
inline constexpr std::uint16_t kTypeNullable = 0x1000;
inline constexpr std::uint16_t kTypeKey = 0x2000;

// The type bits of a column from the type text the view column info gives
// ("s72", "L0", "i2", "I4", "v0", ...) and whether it is a primary key
// column. False for a text that is not a persistent column type (temporary
// "g"/"j" columns among them).
[[nodiscard]] bool ColumnTypeFromText(std::wstring_view text, bool isKey, std::uint16_t& type);

enum class ColumnStorage { String, Short, Long, Binary };
[[nodiscard]] ColumnStorage StorageOf(std::uint16_t type);

// Texts of a transform, each stored once with the number of references to
// it. Id 0 is the empty text (null), which is never stored.
class StringPool {
public:
    // The id of `text` (bytes in the pool's code page), adding it or one
    // more reference to it.
    std::uint32_t Reference(const std::string& text);
    // Bytes of one string reference in the records: 2, or 3 once an id
    // needs more than 16 bits.
    [[nodiscard]] int BytesPerReference() const;
    // "_StringPool": the code page (with bit 31 set for 3-byte references)
    // and per id its length and reference count; a string of 64 KiB or more
    // takes two entries (0, count) and (length low, length high).
    [[nodiscard]] Bytes PoolStream(std::uint32_t codePage) const;
    // "_StringData": the texts one after another.
    [[nodiscard]] Bytes DataStream() const;
    [[nodiscard]] std::size_t Count() const { return strings_.size(); }

private:
    struct Entry {
        std::string text;
        std::uint16_t references = 0;
    };
    std::vector<Entry> strings_; // id = index + 1
    std::map<std::string, std::uint32_t> ids_;
};

// One field of a record: a string id, an integer, or a binary value's
// presence. `null` means no value.
struct Field {
    bool null = true;
    std::int32_t number = 0; // integer value or string id
};

enum class RecordKind { Insert, Update, Delete };

// One record of a table stream. `fields` holds every column of the table
// (in column order); which of them are written depends on the kind:
//   Insert: all columns; mask = column count << 8 | 1.
//   Update: the key columns and the columns whose bit is in `changed`
//           (bit i for column i); mask = changed.
//   Delete: the key columns only; mask = 0.
struct Record {
    RecordKind kind = RecordKind::Insert;
    std::uint16_t changed = 0;
    std::vector<Field> fields;
};

// Appends `record` to `stream` for a table whose columns have `types`.
// Integers are stored offset (2-byte: value + 0x8000, 4-byte: value with
// bit 31 flipped), null as 0; a binary value as 1 when present, 0 when null
// (its data is in its own stream). False when the record does not fit the
// table (field count, an update bit on a key column or beyond 16 columns,
// an update without a change).
[[nodiscard]] bool AppendRecord(const std::vector<std::uint16_t>& types, const Record& record,
                                int bytesPerReference, Bytes& stream);

} // namespace transform
