// The transform writer under Wine: for each pair of a base package and a
// changed copy of it, the written transform applied to the base with
// msi.dll must give the changed package back, table for table and row for
// row. The pairs are made from the tiny test package (built with wixl) by
// SQL through msi.dll. The transforms stay in the build tree
// (transform-roundtrip/<case>.mst) for the independent compound-file check
// that runs after this test.
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/build_tree.h"
#include "tools/transform/transform_writer.h"

namespace transform {
namespace {

namespace fs = std::filesystem;

// Every path the tests touch is under this directory; SetUp and the refusal test assert it is
// non-empty before using it.
fs::path BuildDir() {
    return testsupport::BuildTreePath();
}

// Owns one MSIHANDLE and closes it on destruction only when it is non-zero. Copying is deleted so
// each handle is closed exactly once. Put hands the address to MSI functions that return a handle
// through an out-parameter.
class Handle {
public:
    Handle() = default;
    ~Handle() {
        if (handle_ != 0) {
            MsiCloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    MSIHANDLE* Put() { return &handle_; }
    [[nodiscard]] MSIHANDLE Get() const { return handle_; }

private:
    MSIHANDLE handle_ = 0;
};

// Runs one SQL statement, with an optional record of parameters.
void Execute(MSIHANDLE database, const std::wstring& sql, MSIHANDLE parameters = 0) {
    // Both asserts sit in a void helper, so a failure returns from Execute only and the calling
    // test keeps running. The SQL text is printed with the failure, narrowed to char.
    Handle view;
    ASSERT_EQ(MsiDatabaseOpenViewW(database, sql.c_str(), view.Put()), 0u)
        << std::string(sql.begin(), sql.end());
    ASSERT_EQ(MsiViewExecute(view.Get(), parameters), 0u) << std::string(sql.begin(), sql.end());
}

// Writes an IDT file with two empty header lines and then the code page followed by the
// _ForceCodepage marker. Importing that file sets the database code page instead of adding a
// table.
void SetCodePage(MSIHANDLE database, const fs::path& folder, int codePage) {
    std::ofstream(folder / "codepage.idt", std::ios::binary) << "\r\n\r\n"
                                                             << codePage << "\t_ForceCodepage\r\n";
    ASSERT_EQ(MsiDatabaseImportW(database, folder.wstring().c_str(), L"codepage.idt"), 0u);
}

// A row of the Artwork table (a binary column) whose `name` holds `content`.
void PutBinary(MSIHANDLE database, const fs::path& folder, const wchar_t* name,
               const std::string& content) {
    // Each call overwrites the same binary.bin in the case folder. The record binds field 1 to the
    // first ? and field 2, the stream, to the second.
    const fs::path file = folder / "binary.bin";
    std::ofstream(file, std::ios::binary) << content;
    Handle record;
    *record.Put() = MsiCreateRecord(2);
    MsiRecordSetStringW(record.Get(), 1, name);
    ASSERT_EQ(MsiRecordSetStreamW(record.Get(), 2, file.wstring().c_str()), 0u);
    Execute(database, L"INSERT INTO `Artwork` (`Name`, `Data`) VALUES (?, ?)", record.Get());
}

// The first call passes an empty buffer so MSI reports the needed length, without the terminator,
// and returns ERROR_MORE_DATA. For "red" the length is 3, the buffer holds 4 and the resize trims
// back to 3. Any other return, such as for an empty field, gives an empty string.
std::wstring FieldText(MSIHANDLE record, UINT field) {
    DWORD length = 0;
    wchar_t none[1] = {};
    if (MsiRecordGetStringW(record, field, none, &length) != ERROR_MORE_DATA) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    ++length;
    MsiRecordGetStringW(record, field, text.data(), &length);
    text.resize(length);
    return text;
}

// Every row of a table as text, sorted: fields joined by tabs, null as
// "<null>", binary values as their bytes.
std::vector<std::wstring> TableRows(MSIHANDLE database, const std::wstring& table) {
    // A table that cannot be opened yields the single row "<no table>", so comparing against a
    // package that does have the table fails visibly instead of matching two empty lists.
    std::vector<std::wstring> rows;
    Handle view;
    const std::wstring sql = L"SELECT * FROM `" + table + L"`";
    if (MsiDatabaseOpenViewW(database, sql.c_str(), view.Put()) != 0 ||
        MsiViewExecute(view.Get(), 0) != 0) {
        rows.push_back(L"<no table>");
        return rows;
    }
    Handle types;
    // The types record holds one type string per column, such as "s72" or "V0"; its lowered first
    // letter tells the loop which columns are binary.
    MsiViewGetColumnInfo(view.Get(), MSICOLINFO_TYPES, types.Put());
    const UINT count = MsiRecordGetFieldCount(types.Get());
    while (true) {
        Handle record;
        if (MsiViewFetch(view.Get(), record.Put()) != 0) {
            break;
        }
        std::wstring row;
        for (UINT i = 1; i <= count; ++i) {
            // An empty type string indexes the wstring's terminating null, so kind becomes L'\0'
            // and the field is read as text.
            const wchar_t kind = static_cast<wchar_t>(towlower(FieldText(types.Get(), i)[0]));
            if (MsiRecordIsNull(record.Get(), i)) {
                row += L"<null>";
            } else if (kind == L'v') {
                // For a stream field MsiRecordDataSize gives the byte count. Each byte is then
                // widened to one wchar_t, so binary contents compare exactly.
                std::string data(MsiRecordDataSize(record.Get(), i), '\0');
                DWORD size = static_cast<DWORD>(data.size());
                MsiRecordReadStream(record.Get(), i, data.data(), &size);
                row += std::wstring(data.begin(), data.end());
            } else {
                row += FieldText(record.Get(), i);
            }
            // A tab follows every field, including the last, so a trailing null and an empty row
            // still differ.
            row += L'\t';
        }
        rows.push_back(row);
    }
    // Sorting removes any dependence on the order in which MSI returns rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::wstring> TableNames(MSIHANDLE database) {
    std::vector<std::wstring> names;
    // _Tables rows carry the table name as their first field; everything before the first tab is
    // kept. A failed view gives "<no table>" as the only name.
    for (const std::wstring& row : TableRows(database, L"_Tables")) {
        names.push_back(row.substr(0, row.find(L'\t')));
    }
    return names;
}

struct RoundTripCase {
    const char* name;
    // Applied to both packages first (what the base already has).
    std::function<void(MSIHANDLE, const fs::path&)> common;
    // Applied to the changed package only.
    std::function<void(MSIHANDLE, const fs::path&)> change;
};

class TransformRoundTripTest : public testing::TestWithParam<RoundTripCase> {
protected:
    // The case folder is wiped first because fs::copy_file in MakePackage throws if base.msi or
    // changed.msi already exists from an earlier run.
    void SetUp() override {
        ASSERT_FALSE(BuildDir().empty()) << "SETUP_BUILD_DIR is not set";
        folder = BuildDir() / "transform-roundtrip" / GetParam().name;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // A copy of the tiny package with `steps` applied and committed.
    fs::path
    MakePackage(const char* name,
                std::initializer_list<std::function<void(MSIHANDLE, const fs::path&)>> steps) {
        // Steps run in list order on a direct-mode database, and empty std::function entries are
        // skipped, so a case with a null common step gets an unmodified copy. The open and commit
        // use EXPECT, so a failure still returns the path.
        const fs::path path = folder / name;
        fs::copy_file(BuildDir() / "tests" / "engine" / "packages" / "tiny.msi", path);
        Handle database;
        EXPECT_EQ(MsiOpenDatabaseW(path.wstring().c_str(), MSIDBOPEN_DIRECT, database.Put()), 0u);
        for (const auto& step : steps) {
            if (step) {
                step(database.Get(), folder);
            }
        }
        EXPECT_EQ(MsiDatabaseCommit(database.Get()), 0u);
        return path;
    }

    fs::path folder;
};

TEST_P(TransformRoundTripTest, AppliedToTheBaseGivesTheChangedPackage) {
    const RoundTripCase& c = GetParam();
    const fs::path base = MakePackage("base.msi", {c.common});
    const fs::path changed = MakePackage("changed.msi", {c.common, c.change});
    // The transform goes one level above the case folder, as transform-roundtrip/<case>.mst, so
    // the next SetUp's remove_all of the case folder does not delete it.
    const fs::path mst = folder.parent_path() / (std::string(c.name) + ".mst");

    TransformFacts facts;
    std::string problem;
    ASSERT_TRUE(
        WriteTransform(base.wstring(), changed.wstring(), mst.wstring(), {}, facts, problem))
        << problem;
    // The size reported in facts must match the bytes actually on disk.
    EXPECT_EQ(facts.size, fs::file_size(mst));

    Handle result;
    ASSERT_EQ(MsiOpenDatabaseW(base.wstring().c_str(), MSIDBOPEN_DIRECT, result.Put()), 0u);
    // The transform is applied to an opened copy of base. The result is then compared table by
    // table with the changed package opened read-only.
    ASSERT_EQ(MsiDatabaseApplyTransformW(result.Get(), mst.wstring().c_str(), 0), 0u);
    Handle target;
    ASSERT_EQ(MsiOpenDatabaseW(changed.wstring().c_str(), MSIDBOPEN_READONLY, target.Put()), 0u);

    const std::vector<std::wstring> tables = TableNames(target.Get());
    EXPECT_EQ(TableNames(result.Get()), tables);
    for (const std::wstring& table : tables) {
        // The _Streams and _Storages system tables are left out of the row comparison. Binary
        // values are still checked through the columns that hold them, as in Artwork.
        if (table == L"_Streams" || table == L"_Storages") {
            continue;
        }
        EXPECT_EQ(TableRows(result.Get(), table), TableRows(target.Get(), table))
            << "table " << std::string(table.begin(), table.end());
    }
}

// Exercises all three record kinds on one table: one update, one insert and one delete.
const auto kProperties = [](MSIHANDLE db, const fs::path&) {
    Execute(db, L"UPDATE `Property` SET `Value`='red' WHERE `Property`='COLOUR'");
    Execute(db, L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('FOO', 'from transform')");
    Execute(db, L"DELETE FROM `Property` WHERE `Property`='SHAPE'");
};

// Adds three rows in different tables that refer to one another by key ('Extra', 'extra.txt',
// 'Main'). The transform must therefore carry related inserts across tables.
const auto kNewFile = [](MSIHANDLE db, const fs::path&) {
    Execute(db, L"INSERT INTO `Component` (`Component`, `ComponentId`, `Directory_`, "
                L"`Attributes`, `KeyPath`) VALUES ('Extra', "
                L"'{1B4A5C2E-9D3F-4E61-8A7B-0C2D3E4F5A6B}', 'INSTALLDIR', 0, 'extra.txt')");
    Execute(db, L"INSERT INTO `File` (`File`, `Component_`, `FileName`, `FileSize`, "
                L"`Attributes`, `Sequence`) VALUES ('extra.txt', 'Extra', "
                L"'EXTRA~1.TXT|extra file.txt', 12, 8192, 12)");
    Execute(db, L"INSERT INTO `FeatureComponents` (`Feature_`, `Component_`) "
                L"VALUES ('Main', 'Extra')");
};

// Creates a table only the changed package has. The -3 gives a negative short, 100000 needs a
// long, and the second row leaves three columns null.
const auto kNewTable = [](MSIHANDLE db, const fs::path&) {
    Execute(db, L"CREATE TABLE `Extra` (`Name` CHAR(72) NOT NULL, `Count` SHORT, "
                L"`Size` LONG, `Note` LONGCHAR LOCALIZABLE PRIMARY KEY `Name`)");
    Execute(db, L"INSERT INTO `Extra` (`Name`, `Count`, `Size`, `Note`) "
                L"VALUES ('one', -3, 100000, 'first')");
    Execute(db, L"INSERT INTO `Extra` (`Name`) VALUES ('two')");
};

// Used as the common step, so both packages already hold Logo and Kept. This makes the changes
// below edits rather than new tables.
const auto kBinaryTable = [](MSIHANDLE db, const fs::path& folder) {
    Execute(db, L"CREATE TABLE `Artwork` (`Name` CHAR(72) NOT NULL, `Data` OBJECT NOT NULL "
                L"PRIMARY KEY `Name`)");
    PutBinary(db, folder, L"Logo", "old picture");
    PutBinary(db, folder, L"Kept", "unchanged");
};

// Logo is deleted and re-inserted with longer content, which is a changed binary value. Kept stays
// the same and Added is new.
const auto kChangedBinary = [](MSIHANDLE db, const fs::path& folder) {
    Execute(db, L"DELETE FROM `Artwork` WHERE `Name`='Logo'");
    PutBinary(db, folder, L"Logo", "new picture, longer than before");
    PutBinary(db, folder, L"Added", "another one");
};

// A translation: the code page of the language and texts only it holds.
std::function<void(MSIHANDLE, const fs::path&)> Translation(int codePage, std::wstring name) {
    // The code page is set before the texts are written. The same text goes into two properties,
    // so a single string is referenced twice.
    return [codePage, name](MSIHANDLE db, const fs::path& folder) {
        SetCodePage(db, folder, codePage);
        Handle record;
        *record.Put() = MsiCreateRecord(1);
        MsiRecordSetStringW(record.Get(), 1, name.c_str());
        Execute(db, L"UPDATE `Property` SET `Value`=? WHERE `Property`='ProductName'",
                record.Get());
        Execute(db, L"UPDATE `Property` SET `Value`=? WHERE `Property`='COLOUR'", record.Get());
    };
}

// Each case name becomes the test name, the case folder and the .mst file name, so names must be
// valid in all three places.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TransformRoundTripTest,
    testing::Values(RoundTripCase{"properties", nullptr, kProperties},
                    RoundTripCase{"new_file", nullptr, kNewFile},
                    RoundTripCase{"new_table", nullptr, kNewTable},
                    RoundTripCase{"changed_binary", kBinaryTable, kChangedBinary},
                    RoundTripCase{"german_1252", nullptr,
                                  Translation(1252, L"Größe Äpfel Übung ß")},
                    RoundTripCase{"japanese_932", nullptr, Translation(932, L"テスト製品 日本語")}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// A change the writer cannot express is refused with its reason, and no
// file is left behind.
struct RefusalCase {
    const char* name;
    std::function<void(MSIHANDLE, const fs::path&)> change;
    const char* reason; // part of the problem text
};

class TransformRefusalTest : public testing::TestWithParam<RefusalCase> {};

// The base here is tiny.msi itself, not a copy; only the changed copy is edited and committed. The
// committed edit is closed before WriteTransform reads it.
TEST_P(TransformRefusalTest, NamesTheReasonAndWritesNothing) {
    ASSERT_FALSE(BuildDir().empty());
    const RefusalCase& c = GetParam();
    const fs::path folder = BuildDir() / "transform-roundtrip" / "refused" / c.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path tiny = BuildDir() / "tests" / "engine" / "packages" / "tiny.msi";
    const fs::path changed = folder / "changed.msi";
    fs::copy_file(tiny, changed);
    {
        Handle db;
        ASSERT_EQ(MsiOpenDatabaseW(changed.wstring().c_str(), MSIDBOPEN_DIRECT, db.Put()), 0u);
        c.change(db.Get(), folder);
        ASSERT_EQ(MsiDatabaseCommit(db.Get()), 0u);
    }
    TransformFacts facts;
    std::string problem;
    const fs::path mst = folder / "refused.mst";
    EXPECT_FALSE(
        WriteTransform(tiny.wstring(), changed.wstring(), mst.wstring(), {}, facts, problem));
    // Only a substring of the problem text is required, so the reason can sit inside a longer
    // message.
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    // A refused transform must leave no file at the output path.
    EXPECT_FALSE(fs::exists(mst));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TransformRefusalTest,
    testing::Values(RefusalCase{"removed_table",
                                [](MSIHANDLE db, const fs::path&) {
                                    // Removing a whole table is one of the changes the writer
                                    // refuses.
                                    Execute(db, L"DROP TABLE `Registry`");
                                },
                                "table Registry is missing"},
                    RefusalCase{"added_column",
                                [](MSIHANDLE db, const fs::path&) {
                                    // Adding a column changes the table's schema, which the writer
                                    // refuses; only row changes to matching columns pass.
                                    Execute(db, L"ALTER TABLE `Property` ADD `Note` CHAR(20)");
                                },
                                "table Property has other columns"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

} // namespace
} // namespace transform
