/*
 * Encodes the parts of a transform's storage: packed stream names, column type bits, the string
 * pool with its two streams, and table-stream records. EncodeStreamName and DecodeStreamName map
 * between plain and packed names through PackIndex and PackCharacter. ColumnTypeFromText builds
 * the type bits that StorageOf, WidthOf and StoredValue later read to decide how each field is
 * written. String fields carry ids from a StringPool whose BytesPerReference must be settled
 * before records are appended, since it sets the width of every string field.
 */
#include "tools/transform/transform_format.h"

namespace transform {

namespace {

// Pair codes span 0x3800 to 0x3800 + 63 + 63 * 64 = 0x47FF and single codes 0x4800 to 0x483F, so
// both ranges end below kTablePrefix and the three never overlap.
constexpr wchar_t kTablePrefix = 0x4840;
constexpr wchar_t kPairBase = 0x3800;
constexpr wchar_t kSingleBase = 0x4800;

// Index of a character in the 64 characters stream names pack, or -1.
int PackIndex(wchar_t c) {
    // Order: digits at 0-9, A-Z at 10-35, a-z at 36-61, '.' at 62 and '_' at 63; PackCharacter
    // inverts it.
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'A' && c <= L'Z') {
        return c - L'A' + 10;
    }
    if (c >= L'a' && c <= L'z') {
        return c - L'a' + 36;
    }
    if (c == L'.') {
        return 62;
    }
    if (c == L'_') {
        return 63;
    }
    return -1;
}

// DecodeStreamName only passes indexes 0 to 63 here.
wchar_t PackCharacter(int index) {
    if (index < 10) {
        return static_cast<wchar_t>(L'0' + index);
    }
    if (index < 36) {
        return static_cast<wchar_t>(L'A' + index - 10);
    }
    if (index < 62) {
        return static_cast<wchar_t>(L'a' + index - 36);
    }
    return index == 62 ? L'.' : L'_';
}

// Writes the low width bytes of value, lowest first; width 3 serves 3-byte string references.
void AppendLittleEndian(Bytes& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Width in a record: string ids take the pool's reference width (2 or 3), long integers 4, short
// integers and binary presence 2.
int WidthOf(std::uint16_t type, int bytesPerReference) {
    switch (StorageOf(type)) {
    case ColumnStorage::String:
        return bytesPerReference;
    case ColumnStorage::Long:
        return 4;
    case ColumnStorage::Short:
    case ColumnStorage::Binary:
        return 2;
    }
    return 2;
}

// A null field stores 0 in every storage. Shorts are offset by 0x8000, so -1 becomes 0x7FFF and 0
// becomes 0x8000; longs get bit 31 flipped, so 5 becomes 0x80000005.
std::uint32_t StoredValue(std::uint16_t type, const Field& field) {
    if (field.null) {
        return 0;
    }
    switch (StorageOf(type)) {
    case ColumnStorage::String:
        return static_cast<std::uint32_t>(field.number);
    case ColumnStorage::Binary:
        return 1;
    case ColumnStorage::Short:
        return static_cast<std::uint16_t>(field.number + 0x8000);
    case ColumnStorage::Long:
        return static_cast<std::uint32_t>(field.number) ^ 0x80000000U;
    }
    return 0;
}

} // namespace

std::wstring EncodeStreamName(std::wstring_view name, bool isTable) {
    std::wstring encoded;
    if (isTable) {
        encoded += kTablePrefix;
    }
    // Example: "Ab" packs A (10) and b (37) into 0x3800 + 10 + 37 * 64 = 0x414A; a trailing
    // packable character, or one followed by an unpackable one, becomes 0x4800 + its index.
    for (std::size_t i = 0; i < name.size();) {
        const int first = PackIndex(name[i]);
        // Characters outside the 64-character set are copied unchanged and break any pairing.
        if (first < 0) {
            encoded += name[i];
            ++i;
            continue;
        }
        const int second = i + 1 < name.size() ? PackIndex(name[i + 1]) : -1;
        if (second < 0) {
            encoded += static_cast<wchar_t>(kSingleBase + first);
            ++i;
        } else {
            encoded += static_cast<wchar_t>(kPairBase + first + (second << 6));
            i += 2;
        }
    }
    return encoded;
}

std::wstring DecodeStreamName(std::wstring_view encoded) {
    std::wstring name;
    for (const wchar_t c : encoded) {
        if (c >= kPairBase && c < kSingleBase) {
            // The low 6 bits hold the pair's first character and the high bits its second,
            // mirroring EncodeStreamName.
            const int packed = c - kPairBase;
            name += PackCharacter(packed & 0x3F);
            name += PackCharacter(packed >> 6);
        } else if (c >= kSingleBase && c < kTablePrefix) {
            name += PackCharacter(c - kSingleBase);
        } else {
            // kTablePrefix and every unpacked character are kept as they are.
            name += c;
        }
    }
    return name;
}

bool ColumnTypeFromText(std::wstring_view text, bool isKey, std::uint16_t& type) {
    if (text.size() < 2) {
        return false;
    }
    // Only digits may follow the type letter; the check inside the loop stops once size passes
    // 255, before the multiplication can overflow.
    unsigned size = 0;
    for (const wchar_t c : text.substr(1)) {
        if (c < L'0' || c > L'9' || size > 255) {
            return false;
        }
        size = size * 10 + static_cast<unsigned>(c - L'0');
    }
    if (size > 255) {
        return false;
    }
    const wchar_t letter = text.front();
    // An upper-case letter marks a nullable column; it is lowered before the switch.
    const bool nullable = letter >= L'A' && letter <= L'Z';
    std::uint16_t bits = 0;
    switch (nullable ? static_cast<wchar_t>(letter + (L'a' - L'A')) : letter) {
    // Example: "s72" gives 0x0C00 | 72 plus persistent 0x0100 = 0x0D48, and 0x2D48 as a key.
    case L's':
        bits = static_cast<std::uint16_t>(kTypeString | size);
        break;
    case L'l':
        bits = static_cast<std::uint16_t>(kTypeString | kTypeLocalizable | size);
        break;
    case L'i':
        // "i4" sets only the size 4, which StorageOf reads as a long; "i1" and "i2" both become
        // 2-byte shorts; "v" ignores its size.
        if (size == 4) {
            bits = 4;
        } else if (size == 2 || size == 1) {
            bits = static_cast<std::uint16_t>(kTypeShort | 2);
        } else {
            return false;
        }
        break;
    case L'v':
        bits = kTypeObject;
        break;
    default:
        return false; // temporary ("g", "j") and unknown columns
    }
    bits |= kTypePersistent;
    if (nullable) {
        bits |= kTypeNullable;
    }
    if (isKey) {
        bits |= kTypeKey;
    }
    type = bits;
    return true;
}

ColumnStorage StorageOf(std::uint16_t type) {
    // kTypeString is both the short and object bits, so it is tested first; object alone means
    // binary, the short bit alone a short, neither a long.
    if ((type & kTypeString) == kTypeString) {
        return ColumnStorage::String;
    }
    if ((type & kTypeString) == kTypeObject) {
        return ColumnStorage::Binary;
    }
    return (type & kTypeShort) != 0 ? ColumnStorage::Short : ColumnStorage::Long;
}

std::uint32_t StringPool::Reference(const std::string& text) {
    // Empty text maps to id 0 and is never stored or counted; new texts get id count + 1, so
    // strings_[id - 1] holds each entry.
    if (text.empty()) {
        return 0;
    }
    const auto found = ids_.find(text);
    if (found != ids_.end()) {
        Entry& entry = strings_[found->second - 1];
        // The count saturates; readers only tell used from unused entries.
        if (entry.references < 0xFFFF) {
            ++entry.references;
        }
        return found->second;
    }
    strings_.push_back({text, 1});
    const auto id = static_cast<std::uint32_t>(strings_.size());
    ids_.emplace(text, id);
    return id;
}

int StringPool::BytesPerReference() const {
    // More than 0xFFFF stored texts lets an id exceed 16 bits; e.g. the 65,536th text gets id
    // 0x10000 and needs 3 bytes.
    return strings_.size() > 0xFFFF ? 3 : 2;
}

Bytes StringPool::PoolStream(std::uint32_t codePage) const {
    Bytes bytes;
    // Bit 31 of the code page is cleared to leave room for the 3-byte flag.
    std::uint32_t header = codePage & 0x7FFFFFFF;
    if (BytesPerReference() == 3) {
        header |= 0x80000000U;
    }
    AppendLittleEndian(bytes, header, 4);
    for (const Entry& entry : strings_) {
        const auto length = static_cast<std::uint32_t>(entry.text.size());
        // Example: a 70,000-byte text (0x11170) writes (0, count) and then (0x1170, 0x0001).
        if (length > 0xFFFF) {
            AppendLittleEndian(bytes, 0, 2);
            AppendLittleEndian(bytes, entry.references, 2);
            AppendLittleEndian(bytes, length & 0xFFFF, 2);
            AppendLittleEndian(bytes, length >> 16, 2);
        } else {
            AppendLittleEndian(bytes, length, 2);
            AppendLittleEndian(bytes, entry.references, 2);
        }
    }
    return bytes;
}

Bytes StringPool::DataStream() const {
    Bytes bytes;
    // Texts are joined without separators in id order; the lengths in PoolStream locate each one.
    for (const Entry& entry : strings_) {
        bytes.insert(bytes.end(), entry.text.begin(), entry.text.end());
    }
    return bytes;
}

bool AppendRecord(const std::vector<std::uint16_t>& types, const Record& record,
                  int bytesPerReference, Bytes& stream) {
    // Every check runs before any byte is written, so a false return leaves stream unchanged; the
    // 255-column limit keeps the column count within the insert mask's high byte.
    if (record.fields.size() != types.size() || types.empty() || types.size() > 255) {
        return false;
    }
    std::uint16_t mask = 0;
    switch (record.kind) {
    case RecordKind::Insert:
        // Example: an insert into a three-column table gets mask 0x0301.
        mask = static_cast<std::uint16_t>(types.size() << 8 | 1);
        break;
    case RecordKind::Update:
        // Bit 0 would read as an insert, so column 0 must be a key; the mask
        // has room for 16 columns.
        if (record.changed == 0 || (types[0] & kTypeKey) == 0) {
            return false;
        }
        for (std::size_t i = 0; i < 16 && i < types.size(); ++i) {
            if ((record.changed & (1U << i)) != 0 && (types[i] & kTypeKey) != 0) {
                return false;
            }
        }
        // Bits at or above the column count name no column; e.g. a three-column table accepts only
        // changed values below 0x8.
        if (types.size() < 16 && (record.changed >> types.size()) != 0) {
            return false;
        }
        mask = record.changed;
        break;
    case RecordKind::Delete:
        mask = 0;
        break;
    }
    AppendLittleEndian(stream, mask, 2);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const bool key = (types[i] & kTypeKey) != 0;
        // Key columns are written for every kind, so a delete writes only its keys. Example: an
        // update with changed 0x0004 on (key string, short, long) writes mask 0x0004, the key's
        // string id and the 4-byte long.
        const bool written =
            record.kind == RecordKind::Insert || key ||
            (record.kind == RecordKind::Update && i < 16 && (record.changed & (1U << i)) != 0);
        if (written) {
            AppendLittleEndian(stream, StoredValue(types[i], record.fields[i]),
                               WidthOf(types[i], bytesPerReference));
        }
    }
    return true;
}

} // namespace transform
