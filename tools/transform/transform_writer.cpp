/*
 * Builds a transform file that turns one installer database into another. Both packages are opened
 * read-only, and every table except _Streams and _Storages is read into memory as rows keyed by
 * their primary key values. TransformBuilder then takes each table of the changed package: tables
 * new to it become full inserts, and shared tables are diffed into delete, insert and update
 * records. Only after all tables are added does Streams lay out the record, binary and string pool
 * streams. WriteStorage writes them to a compound file with the transform class id and a summary
 * property set, and the first failure leaves its message in the caller's problem string.
 */
#include "tools/transform/transform_writer.h"

#include <windows.h>

#include <msi.h>
#include <msiquery.h>
#include <objbase.h>
#include <wtypes.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "support/msi_handle.h"
#include "tools/transform/transform_format.h"

namespace transform {

namespace {

// The class id that marks a compound file as a transform.
const CLSID kTransformClass = {
    0x000C1082, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Summary information property ids.
constexpr UINT kPidTitle = 2;
constexpr UINT kPidTemplate = 7;
// Generate fills this with the changed package's template text, not an author name.
constexpr UINT kPidLastAuthor = 8;
// Generate fills this with the base product code and version, then the changed product code and
// version, then the changed upgrade code, separated by semicolons.
constexpr UINT kPidRevision = 9;
// Generate stores the larger of the two packages' page counts here.
constexpr UINT kPidPageCount = 14;
// Generate packs the validation flags into the high 16 bits of this number and the suppressed
// error flags into the low 16 bits.
constexpr UINT kPidCharCount = 16;

using support::UniqueMsiHandle;

// Deleter for ComPointer, so the one reference an out-parameter hands over is released on every
// return path, early failures included.
struct ComRelease {
    void operator()(IUnknown* object) const {
        if (object != nullptr) {
            object->Release();
        }
    }
};
template <typename T>
using ComPointer = std::unique_ptr<T, ComRelease>;

// Converts to UTF-8 for error messages in two calls: the first measures the output, the second
// fills a string of exactly that size. Empty input returns at once, so both calls always see at
// least one character.
std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
    return text;
}

// One value of a row as msi.dll reads it.
struct Value {
    bool null = true;
    int number = 0;
    std::wstring text;
    Bytes data; // binary columns

    bool operator==(const Value& other) const {
        return null == other.null && number == other.number && text == other.text &&
               data == other.data;
    }
};

struct Column {
    std::wstring name;
    // The 16-bit column type produced by ColumnTypeFromText, including the key flag. Compare
    // requires it to match exactly between the packages.
    std::uint16_t type = 0;
    bool operator==(const Column& other) const { return name == other.name && type == other.type; }
};

struct Row {
    std::vector<Value> values;
    // For key values "Icon" and 3 this becomes "Icon.3".
    std::wstring streamKey; // key values joined by '.', for binary streams
};

struct Table {
    std::wstring name;
    std::vector<Column> columns;
    // For the same keys the map key is "Icon\t3\t". Map order therefore sets the order in which
    // records are emitted.
    std::map<std::wstring, Row> rows; // by key values joined by a tab
};

// First asks with an empty buffer: a non-empty string yields ERROR_MORE_DATA and its length
// without the terminator. An empty or null field returns ERROR_SUCCESS there and comes back as an
// empty string.
std::wstring RecordString(MSIHANDLE record, UINT field) {
    wchar_t none[1] = {L'\0'};
    DWORD length = 0;
    if (::MsiRecordGetStringW(record, field, none, &length) != ERROR_MORE_DATA) {
        return {};
    }
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD size = length + 1;
    if (::MsiRecordGetStringW(record, field, buffer.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    return std::wstring(buffer.data(), std::min<DWORD>(size, length));
}

// Reads exactly MsiRecordDataSize bytes. A failed call or a short read gives false, while a zero
// size skips the read and leaves data empty.
bool ReadStream(MSIHANDLE record, UINT field, Bytes& data) {
    const UINT size = ::MsiRecordDataSize(record, field);
    data.assign(size, 0);
    DWORD read = size;
    if (size > 0 && (::MsiRecordReadStream(record, field, reinterpret_cast<char*>(data.data()),
                                           &read) != ERROR_SUCCESS ||
                     read != size)) {
        return false;
    }
    return true;
}

// Reads whole packages into Table values. Every failure goes through Fail, which writes into the
// caller's problem string that Generate also uses.
class Reader {
public:
    explicit Reader(std::string& problem) : problem_(problem) {}

    bool Open(const std::wstring& path, UniqueMsiHandle& database) {
        if (::MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_READONLY, database.put()) != ERROR_SUCCESS) {
            return Fail("cannot open the package " + Narrow(path));
        }
        return true;
    }

    // Appends to names and sorts them, so tables are read and later emitted in a stable order
    // whatever order _Tables returns.
    bool TableNames(MSIHANDLE database, std::vector<std::wstring>& names) {
        UniqueMsiHandle view;
        if (::MsiDatabaseOpenViewW(database, L"SELECT `Name` FROM `_Tables`", view.put()) !=
                ERROR_SUCCESS ||
            ::MsiViewExecute(view.get(), 0) != ERROR_SUCCESS) {
            return Fail("cannot list the tables");
        }
        UniqueMsiHandle record;
        while (::MsiViewFetch(view.get(), record.put()) == ERROR_SUCCESS) {
            const std::wstring name = RecordString(record.get(), 1);
            // Streams and storages are no tables a transform can carry.
            if (name != L"_Streams" && name != L"_Storages") {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return true;
    }

    // Record fields are 1-based, hence i + 1. Column info must be read before rows, because each
    // value's storage kind comes from its column type.
    bool ReadTable(MSIHANDLE database, const std::wstring& name, Table& table) {
        table.name = name;
        UniqueMsiHandle view;
        const std::wstring sql = L"SELECT * FROM `" + name + L"`";
        if (::MsiDatabaseOpenViewW(database, sql.c_str(), view.put()) != ERROR_SUCCESS ||
            ::MsiViewExecute(view.get(), 0) != ERROR_SUCCESS) {
            return Fail("cannot read table " + Narrow(name));
        }
        if (!ReadColumns(database, view.get(), table)) {
            return false;
        }
        UniqueMsiHandle record;
        while (::MsiViewFetch(view.get(), record.put()) == ERROR_SUCCESS) {
            Row row;
            std::wstring key;
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                const UINT field = static_cast<UINT>(i + 1);
                Value value;
                // Null is recorded separately. A null key still contributes to the key text as ""
                // or "0", so it collides with an empty string or a zero key.
                value.null = ::MsiRecordIsNull(record.get(), field) != FALSE;
                const ColumnStorage storage = StorageOf(table.columns[i].type);
                if (!value.null) {
                    if (storage == ColumnStorage::String) {
                        value.text = RecordString(record.get(), field);
                    } else if (storage == ColumnStorage::Binary) {
                        if (!ReadStream(record.get(), field, value.data)) {
                            return Fail("cannot read a binary value of table " + Narrow(name));
                        }
                    } else {
                        value.number = ::MsiRecordGetInteger(record.get(), field);
                    }
                }
                // Key text joins the key column values in column order. Strings are used as they
                // are and numbers in decimal, so keys "A" and 7 give the map key "A\t7\t" and the
                // stream key "A.7".
                if ((table.columns[i].type & kTypeKey) != 0) {
                    const std::wstring text = storage == ColumnStorage::String
                                                  ? value.text
                                                  : std::to_wstring(value.number);
                    key += text + L'\t';
                    row.streamKey += (row.streamKey.empty() ? L"" : L".") + text;
                }
                row.values.push_back(std::move(value));
            }
            // A later row whose key text equals an earlier one replaces it.
            table.rows[key] = std::move(row);
        }
        return true;
    }

    bool Fail(const std::string& message) {
        problem_ = message;
        return false;
    }

private:
    // Names and types come from the open view, keys from the primary key record. A column counts
    // as a key when its name appears among the key names, and that flag is folded into the type by
    // ColumnTypeFromText.
    bool ReadColumns(MSIHANDLE database, MSIHANDLE view, Table& table) {
        UniqueMsiHandle names;
        UniqueMsiHandle types;
        UniqueMsiHandle keys;
        if (::MsiViewGetColumnInfo(view, MSICOLINFO_NAMES, names.put()) != ERROR_SUCCESS ||
            ::MsiViewGetColumnInfo(view, MSICOLINFO_TYPES, types.put()) != ERROR_SUCCESS ||
            ::MsiDatabaseGetPrimaryKeysW(database, table.name.c_str(), keys.put()) !=
                ERROR_SUCCESS) {
            return Fail("cannot read the columns of table " + Narrow(table.name));
        }
        std::vector<std::wstring> keyNames;
        // Fields 1 to n of the primary key record hold the key column names.
        const UINT keyCount = ::MsiRecordGetFieldCount(keys.get());
        for (UINT i = 1; i <= keyCount; ++i) {
            keyNames.push_back(RecordString(keys.get(), i));
        }
        const UINT count = ::MsiRecordGetFieldCount(names.get());
        for (UINT i = 1; i <= count; ++i) {
            Column column;
            column.name = RecordString(names.get(), i);
            const bool isKey =
                std::find(keyNames.begin(), keyNames.end(), column.name) != keyNames.end();
            const std::wstring typeText = RecordString(types.get(), i);
            // A type text that ColumnTypeFromText rejects stops the whole read with a message
            // naming the table, column and type text.
            if (!ColumnTypeFromText(typeText, isKey, column.type)) {
                return Fail("column " + Narrow(table.name) + "." + Narrow(column.name) +
                            " has a type a transform cannot carry (" + Narrow(typeText) + ")");
            }
            table.columns.push_back(std::move(column));
        }
        return true;
    }

    std::string& problem_;
};

// The database's code page, from its _ForceCodepage export (0: neutral).
std::uint32_t CodePageOf(MSIHANDLE database) {
    // MsiDatabaseExportW writes a table to a file, given a folder and a file name separately.
    // GetTempFileNameW creates a unique empty file, and its name is split off the full path below.
    // Failure to get that file yields 0, the same as a neutral code page.
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t file[MAX_PATH + 1] = {};
    if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, L"cp", 0, file) == 0) {
        return 0;
    }
    const std::wstring path(file);
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    std::uint32_t codePage = 0;
    if (::MsiDatabaseExportW(database, L"_ForceCodepage", folder, name.c_str()) == ERROR_SUCCESS) {
        std::ifstream in(path.c_str(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            // The exported _ForceCodepage file has a line of the form "1252\t_ForceCodepage".
            // strtoul reads the leading digits and stops at the tab, giving 1252.
            const auto tab = line.find("\t_ForceCodepage");
            if (tab != std::string::npos) {
                codePage = static_cast<std::uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
                break;
            }
        }
    }
    ::DeleteFileW(path.c_str());
    return codePage;
}

// Opens the summary stream for each call and uses the same two-call length pattern as
// RecordString. A missing property, a non-text property or any failing call yields an empty
// string.
std::wstring SummaryText(MSIHANDLE database, UINT property) {
    UniqueMsiHandle summary;
    if (::MsiGetSummaryInformationW(database, nullptr, 0, summary.put()) != ERROR_SUCCESS) {
        return {};
    }
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    wchar_t none[1] = {L'\0'};
    DWORD length = 0;
    if (::MsiSummaryInfoGetPropertyW(summary.get(), property, &type, &number, &time, none,
                                     &length) != ERROR_MORE_DATA) {
        return {};
    }
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD size = length + 1;
    if (::MsiSummaryInfoGetPropertyW(summary.get(), property, &type, &number, &time, buffer.data(),
                                     &size) != ERROR_SUCCESS) {
        return {};
    }
    return std::wstring(buffer.data(), std::min<DWORD>(size, length));
}

// Passes no text buffer, so only the integer out-parameter is used. Any failure returns 0.
int SummaryNumber(MSIHANDLE database, UINT property) {
    UniqueMsiHandle summary;
    if (::MsiGetSummaryInformationW(database, nullptr, 0, summary.put()) != ERROR_SUCCESS) {
        return 0;
    }
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    DWORD length = 0;
    if (::MsiSummaryInfoGetPropertyW(summary.get(), property, &type, &number, &time, nullptr,
                                     &length) != ERROR_SUCCESS) {
        return 0;
    }
    return number;
}

// The Property table has a single key column, so a row's map key is the property name followed by
// a tab. Its text value sits in the second column. A missing table or row, or a row with fewer
// than two values, gives an empty string.
std::wstring PropertyOf(const Table* properties, const std::wstring& name) {
    if (properties == nullptr) {
        return {};
    }
    const auto found = properties->rows.find(name + L'\t');
    return found == properties->rows.end() || found->second.values.size() < 2
               ? std::wstring()
               : found->second.values[1].text;
}

// Collects the records of every table and their texts, then lays out the
// streams once the size of a string reference is known.
class TransformBuilder {
public:
    // codePage is the changed package's code page, where 0 means neutral. facts and problem refer
    // to the caller's objects and are updated in place as records are added.
    TransformBuilder(std::uint32_t codePage, TransformFacts& facts, std::string& problem)
        : codePage_(codePage), facts_(facts), problem_(problem) {}

    // Used for a table present only in the changed package. It registers the name in _Tables,
    // writes one _Columns record per column with a 1-based position and the full type, and then
    // inserts every row.
    bool AddTable(const Table& table) {
        facts_.tablesAdded += 1;
        PendingTable& tables = Pending(L"_Tables", {kTypeString | kTypePersistent | kTypeKey | 64});
        Record record;
        record.fields.push_back(StringField(table.name));
        // StringField reports an unencodable name only through ok_, so ok_ is checked before the
        // record is kept.
        if (!ok_) {
            return false;
        }
        tables.records.push_back(std::move(record));
        PendingTable& columns = Pending(L"_Columns", {kTypeString | kTypePersistent | kTypeKey | 64,
                                                      kTypeShort | kTypePersistent | kTypeKey | 2,
                                                      kTypeString | kTypePersistent | 64,
                                                      kTypeShort | kTypePersistent | 2});
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            Record column;
            column.fields.push_back(StringField(table.name));
            column.fields.push_back(Field{false, static_cast<std::int32_t>(i + 1)});
            column.fields.push_back(StringField(table.columns[i].name));
            column.fields.push_back(Field{false, table.columns[i].type});
            columns.records.push_back(std::move(column));
        }
        for (const auto& [key, row] : table.rows) {
            if (!Insert(table, row)) {
                return false;
            }
        }
        return ok_;
    }

    bool Compare(const Table& base, const Table& changed) {
        // Columns must match in order, name and type, because both tables' rows are encoded with
        // one set of types.
        if (!(base.columns == changed.columns)) {
            return Fail("table " + Narrow(changed.name) +
                        " has other columns in the changed package; a transform made here "
                        "cannot change a table's columns");
        }
        // Rows of the base whose key is absent from the changed package are deleted. Rows in both
        // packages are updated, and rows only in the changed package are inserted.
        for (const auto& [key, row] : base.rows) {
            if (changed.rows.count(key) == 0 && !Delete(changed, row)) {
                return false;
            }
        }
        for (const auto& [key, row] : changed.rows) {
            const auto old = base.rows.find(key);
            if (old == base.rows.end()) {
                if (!Insert(changed, row)) {
                    return false;
                }
            } else if (!Update(changed, old->second, row)) {
                return false;
            }
        }
        return ok_;
    }

    // The streams of the transform, by their stored names.
    bool Streams(std::map<std::wstring, Bytes>& streams) {
        // The string pool decides its reference size only now, after every string has been added.
        // Each record is therefore encoded only after all Compare and AddTable calls.
        const int referenceBytes = pool_.BytesPerReference();
        for (const auto& [name, table] : tables_) {
            // Tables without records produce no stream. Only the emitted tables other than _Tables
            // and _Columns count as changed.
            if (table.records.empty()) {
                continue;
            }
            Bytes bytes;
            for (const Record& record : table.records) {
                if (!AppendRecord(table.types, record, referenceBytes, bytes)) {
                    return Fail("a record of table " + Narrow(name) + " does not fit the table");
                }
            }
            if (!AddStream(streams, EncodeStreamName(name, true), std::move(bytes))) {
                return false;
            }
            if (name != L"_Tables" && name != L"_Columns") {
                facts_.tablesChanged += 1;
            }
        }
        // Binary data is moved out of binaries_ here, so after this loop binaries_ holds
        // moved-from byte vectors.
        for (auto& [name, data] : binaries_) {
            if (!AddStream(streams, EncodeStreamName(name, false), std::move(data))) {
                return false;
            }
        }
        // The pool stream also carries the code page. Both string streams are written after the
        // table streams that reference them.
        return AddStream(streams, EncodeStreamName(L"_StringPool", true),
                         pool_.PoolStream(codePage_)) &&
               AddStream(streams, EncodeStreamName(L"_StringData", true), pool_.DataStream());
    }

private:
    // The column types used to encode every record of one table, with the records in the order
    // they were added.
    struct PendingTable {
        std::vector<std::uint16_t> types;
        std::vector<Record> records;
    };

    // Only the first failure's message is kept. ok_ stays false from then on, so later Insert,
    // Compare and AddTable calls also report failure.
    bool Fail(const std::string& message) {
        if (ok_) {
            problem_ = message;
        }
        ok_ = false;
        return false;
    }

    // The length limit applies to the encoded name, and the message decodes it so it names the
    // table or binary key.
    bool AddStream(std::map<std::wstring, Bytes>& streams, const std::wstring& name, Bytes bytes) {
        if (name.size() > kMaxStreamNameLength) {
            return Fail("the stream name for " + Narrow(DecodeStreamName(name)) +
                        " is too long for a transform");
        }
        streams[name] = std::move(bytes);
        return true;
    }

    // Creates the entry on first use. The types given on that first call stay, and types given on
    // later calls are ignored.
    PendingTable& Pending(const std::wstring& name, std::vector<std::uint16_t> types) {
        PendingTable& table = tables_[name];
        if (table.types.empty()) {
            table.types = std::move(types);
        }
        return table;
    }

    static std::vector<std::uint16_t> TypesOf(const Table& table) {
        std::vector<std::uint16_t> types;
        for (const Column& column : table.columns) {
            types.push_back(column.type);
        }
        return types;
    }

    // An empty text becomes a null field instead of a pool entry. Code page 0 falls back to the
    // system ANSI code page. For other code pages, best-fit mapping is turned off and the lost
    // flag reports any character that cannot be encoded. UTF-8 conversion requires flags of 0 and
    // a null lost pointer.
    Field StringField(const std::wstring& text) {
        if (text.empty()) {
            return Field{};
        }
        const UINT codePage = codePage_ == 0 ? CP_ACP : codePage_;
        BOOL lost = FALSE;
        const bool utf = codePage == CP_UTF8;
        const int size = ::WideCharToMultiByte(codePage, utf ? 0 : WC_NO_BEST_FIT_CHARS,
                                               text.data(), static_cast<int>(text.size()), nullptr,
                                               0, nullptr, utf ? nullptr : &lost);
        std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
        if (size > 0) {
            ::WideCharToMultiByte(codePage, utf ? 0 : WC_NO_BEST_FIT_CHARS, text.data(),
                                  static_cast<int>(text.size()), bytes.data(), size, nullptr,
                                  utf ? nullptr : &lost);
        }
        // On failure this returns a null field but sets ok_ false, and the Insert, Delete and
        // Update callers return that flag.
        if (size <= 0 || lost) {
            Fail("the text \"" + Narrow(text) + "\" cannot be written in code page " +
                 std::to_string(codePage_) + " of the changed package");
            return Field{};
        }
        return Field{false, static_cast<std::int32_t>(pool_.Reference(bytes))};
    }

    // A binary value goes into its own stream named after the table and stream key, for example
    // "Binary.Icon" for key "Icon". The record field then holds 1 in place of the data.
    Field FieldOf(const Table& table, const Row& row, std::size_t column) {
        const Value& value = row.values[column];
        if (value.null) {
            return Field{};
        }
        switch (StorageOf(table.columns[column].type)) {
        case ColumnStorage::String:
            return StringField(value.text);
        case ColumnStorage::Binary:
            binaries_[table.name + L"." + row.streamKey] = value.data;
            return Field{false, 1};
        case ColumnStorage::Short:
        case ColumnStorage::Long:
            return Field{false, value.number};
        }
        return Field{};
    }

    // An insert record carries every column of the row. Null values are null fields.
    bool Insert(const Table& table, const Row& row) {
        PendingTable& pending = Pending(table.name, TypesOf(table));
        Record record;
        record.kind = RecordKind::Insert;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            record.fields.push_back(FieldOf(table, row, i));
        }
        pending.records.push_back(std::move(record));
        facts_.rowsInserted += 1;
        return ok_;
    }

    // A delete record needs only the key columns to find the row, so all other fields are left
    // null.
    bool Delete(const Table& table, const Row& row) {
        PendingTable& pending = Pending(table.name, TypesOf(table));
        Record record;
        record.kind = RecordKind::Delete;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const bool key = (table.columns[i].type & kTypeKey) != 0;
            record.fields.push_back(key ? FieldOf(table, row, i) : Field{});
        }
        pending.records.push_back(std::move(record));
        facts_.rowsDeleted += 1;
        return ok_;
    }

    // Bit i of the mask marks column i as changed. Because the record's mask is 16 bits, a change
    // in column 17 or later cannot be expressed and fails. If columns 0 and 2 differ, the mask is
    // 0b101, which is 5.
    bool Update(const Table& table, const Row& old, const Row& row) {
        std::uint32_t changed = 0;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (!(old.values[i] == row.values[i])) {
                if (i >= 16) {
                    return Fail("table " + Narrow(table.name) +
                                " changes a column beyond the 16th, which a transform "
                                "record cannot name");
                }
                changed |= 1U << i;
            }
        }
        // An identical row produces no record and is not counted as updated.
        if (changed == 0) {
            return true;
        }
        PendingTable& pending = Pending(table.name, TypesOf(table));
        Record record;
        record.kind = RecordKind::Update;
        record.changed = static_cast<std::uint16_t>(changed);
        // Key columns are always written so the row can be found. Unchanged non-key columns are
        // left null.
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const bool key = (table.columns[i].type & kTypeKey) != 0;
            const bool present = key || (changed & (1U << i)) != 0;
            record.fields.push_back(present ? FieldOf(table, row, i) : Field{});
        }
        pending.records.push_back(std::move(record));
        facts_.rowsUpdated += 1;
        return ok_;
    }

    std::uint32_t codePage_;
    TransformFacts& facts_;
    std::string& problem_;
    bool ok_ = true;
    StringPool pool_;
    // Keyed by table name, so Streams emits tables in name order.
    std::map<std::wstring, PendingTable> tables_;
    // Keyed by table name plus "." plus the row's stream key. A later value for the same name
    // replaces the earlier one.
    std::map<std::wstring, Bytes> binaries_;
};

// The summary information of the transform: texts and numbers by property
// id.
struct Summary {
    // Values keyed by summary property id. The std::map keeps each set sorted by id when
    // WriteSummary builds its arrays.
    std::map<UINT, std::wstring> texts;
    std::map<UINT, int> numbers;
};

// Writes the summary information property set into the open storage. Texts
// are stored as 8-bit strings in code page 1252, the set's code page.
bool WriteSummary(IStorage& storage, const Summary& summary, std::string& problem) {
    // Property 1, the code page of the set, is written first as 1252, matching the conversion used
    // for every text below.
    IPropertySetStorage* rawSets = nullptr;
    if (FAILED(
            storage.QueryInterface(IID_IPropertySetStorage, reinterpret_cast<void**>(&rawSets)))) {
        problem = "cannot open the property sets of the transform";
        return false;
    }
    const ComPointer<IPropertySetStorage> sets(rawSets);
    IPropertyStorage* rawProperties = nullptr;
    if (FAILED(sets->Create(FMTID_SummaryInformation, nullptr, PROPSETFLAG_ANSI,
                            STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &rawProperties))) {
        problem = "cannot create the summary information of the transform";
        return false;
    }
    const ComPointer<IPropertyStorage> properties(rawProperties);
    std::vector<std::string> texts; // kept alive until written
    // Reserving the full size means pushes never reallocate. A reallocation would move the strings
    // and could leave the earlier pszVal pointers dangling.
    texts.reserve(summary.texts.size());
    std::vector<PROPSPEC> specs;
    std::vector<PROPVARIANT> values;
    PROPSPEC spec{};
    spec.ulKind = PRSPEC_PROPID;
    PROPVARIANT value{};
    spec.propid = 1; // code page of the set
    value.vt = VT_I2;
    value.iVal = 1252;
    specs.push_back(spec);
    values.push_back(value);
    for (const auto& [property, text] : summary.texts) {
        // A length of -1 makes the count include the terminator. A failed conversion gets a 1-byte
        // buffer that holds only the terminator.
        const int size =
            ::WideCharToMultiByte(1252, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        ::WideCharToMultiByte(1252, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
        texts.push_back(std::move(bytes));
        spec.propid = property;
        value = PROPVARIANT{};
        value.vt = VT_LPSTR;
        value.pszVal = texts.back().data();
        specs.push_back(spec);
        values.push_back(value);
    }
    for (const auto& [property, number] : summary.numbers) {
        spec.propid = property;
        value = PROPVARIANT{};
        value.vt = VT_I4;
        value.lVal = number;
        specs.push_back(spec);
        values.push_back(value);
    }
    // The final argument is the lowest id for properties given by name. Every spec here uses a
    // property id, so it has no effect.
    if (FAILED(properties->WriteMultiple(static_cast<ULONG>(specs.size()), specs.data(),
                                         values.data(), 2)) ||
        FAILED(properties->Commit(STGC_DEFAULT))) {
        problem = "cannot write the summary information of the transform";
        return false;
    }
    return true;
}

// Creates or overwrites the file in direct mode and stamps the transform class id. It then creates
// one stream per map entry in name order, writing bytes only when there are any, and finally adds
// the summary set.
bool WriteStorage(const std::wstring& path, const std::map<std::wstring, Bytes>& streams,
                  const Summary& summary, std::string& problem) {
    IStorage* raw = nullptr;
    if (FAILED(::StgCreateDocfile(path.c_str(),
                                  STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DIRECT,
                                  0, &raw))) {
        problem = "cannot create " + Narrow(path);
        return false;
    }
    const ComPointer<IStorage> storage(raw);
    if (FAILED(storage->SetClass(kTransformClass))) {
        problem = "cannot mark " + Narrow(path) + " as a transform";
        return false;
    }
    for (const auto& [name, bytes] : streams) {
        IStream* rawStream = nullptr;
        if (FAILED(storage->CreateStream(
                name.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &rawStream))) {
            problem = "cannot create the stream " + Narrow(DecodeStreamName(name));
            return false;
        }
        const ComPointer<IStream> stream(rawStream);
        ULONG written = 0;
        if (!bytes.empty() &&
            (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) ||
             written != bytes.size())) {
            problem = "cannot write the stream " + Narrow(DecodeStreamName(name));
            return false;
        }
    }
    return WriteSummary(*storage, summary, problem);
}

// Returns a pointer into the vector. It stays valid only while the vector is not resized.
const Table* FindTable(const std::vector<Table>& tables, const std::wstring& name) {
    for (const Table& table : tables) {
        if (table.name == name) {
            return &table;
        }
    }
    return nullptr;
}

// Stops at the first table that cannot be read, leaving the tables read so far in the vector.
bool ReadAll(Reader& reader, MSIHANDLE database, std::vector<Table>& tables) {
    std::vector<std::wstring> names;
    if (!reader.TableNames(database, names)) {
        return false;
    }
    for (const std::wstring& name : names) {
        Table table;
        if (!reader.ReadTable(database, name, table)) {
            return false;
        }
        tables.push_back(std::move(table));
    }
    return true;
}

// Both packages are read fully before anything is built. Tables are then processed in the changed
// package's sorted name order, and streams are laid out only after the last table.
bool Generate(const std::wstring& basePath, const std::wstring& changedPath,
              const std::wstring& outputPath, const TransformOptions& options,
              TransformFacts& facts, std::string& problem) {
    Reader reader(problem);
    UniqueMsiHandle base;
    UniqueMsiHandle changed;
    std::vector<Table> baseTables;
    std::vector<Table> changedTables;
    if (!reader.Open(basePath, base) || !reader.Open(changedPath, changed) ||
        !ReadAll(reader, base.get(), baseTables) ||
        !ReadAll(reader, changed.get(), changedTables)) {
        return false;
    }
    // A base table absent from the changed package is refused, because no removal record is
    // produced.
    for (const Table& table : baseTables) {
        if (FindTable(changedTables, table.name) == nullptr) {
            problem = "table " + Narrow(table.name) +
                      " is missing from the changed package; a transform made here cannot "
                      "remove a table";
            return false;
        }
    }
    const std::uint32_t baseCodePage = CodePageOf(base.get());
    facts.codePage = CodePageOf(changed.get());
    TransformBuilder builder(facts.codePage, facts, problem);
    for (const Table& table : changedTables) {
        const Table* old = FindTable(baseTables, table.name);
        if (!(old != nullptr ? builder.Compare(*old, table) : builder.AddTable(table))) {
            return false;
        }
    }
    std::map<std::wstring, Bytes> streams;
    if (!builder.Streams(streams)) {
        return false;
    }

    const Table* baseProperties = FindTable(baseTables, L"Property");
    const Table* changedProperties = FindTable(changedTables, L"Property");
    std::uint16_t suppressed = options.suppressedErrors;
    // When the two code pages differ, the change-code-page error is added to the flags the caller
    // chose to suppress.
    if (baseCodePage != facts.codePage) {
        suppressed |= kErrorChangeCodePage;
    }
    Summary summary;
    summary.texts = {
        {kPidTitle, L"Transform"},
        {kPidTemplate, SummaryText(base.get(), kPidTemplate)},
        {kPidLastAuthor, SummaryText(changed.get(), kPidTemplate)},
        {kPidRevision, PropertyOf(baseProperties, L"ProductCode") +
                           PropertyOf(baseProperties, L"ProductVersion") + L";" +
                           PropertyOf(changedProperties, L"ProductCode") +
                           PropertyOf(changedProperties, L"ProductVersion") + L";" +
                           PropertyOf(changedProperties, L"UpgradeCode")},
    };
    // Validation 0x0005 with suppressed errors 0x0020 gives 0x00050020.
    summary.numbers = {
        {kPidPageCount, std::max(SummaryNumber(base.get(), kPidPageCount),
                                 SummaryNumber(changed.get(), kPidPageCount))},
        {kPidCharCount,
         static_cast<int>(static_cast<std::uint32_t>(options.validation) << 16 | suppressed)},
    };
    return WriteStorage(outputPath, streams, summary, problem);
}

} // namespace

// facts is reset first, so counts from an earlier call never leak in. Any failure deletes whatever
// output file exists, which may be partial or absent. If the file attributes cannot be read
// afterwards, size stays 0 but the call still succeeds.
bool WriteTransform(const std::wstring& basePath, const std::wstring& changedPath,
                    const std::wstring& outputPath, const TransformOptions& options,
                    TransformFacts& facts, std::string& problem) {
    facts = TransformFacts{};
    if (!Generate(basePath, changedPath, outputPath, options, facts, problem)) {
        ::DeleteFileW(outputPath.c_str());
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(outputPath.c_str(), GetFileExInfoStandard, &data)) {
        // Combines the two 32-bit halves into the file's byte size.
        facts.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return true;
}

} // namespace transform
