// Package database access over msi.dll, on small packages built with wixl
// at build time (tiny.wxs, once for x86 and once for x64).
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>
#include <msiquery.h>
#include <wtypes.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/msi_database.h"
#include "tests/common/build_tree.h"
#include "tests/common/test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Empty when the build tree is unknown, which SetUp turns into a failure with the reason.
fs::path PackageDir() {
    const fs::path build = testsupport::BuildTreePath();
    return build.empty() ? build : build / "tests" / "engine" / "packages";
}

// Each test works on its own copy of a built package.
class MsiDatabaseTest : public testing::Test {
protected:
    // The folder name includes the process id, so test processes running at once use separate
    // folders. remove_all first clears what an earlier run left. These filesystem calls throw on
    // error, which fails the test.
    void SetUp() override {
        ASSERT_FALSE(PackageDir().empty()) << "SETUP_BUILD_DIR is not set";
        folder = fs::temp_directory_path() /
                 ("msi-database-test-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        package = CopyOf("tiny.msi");
    }
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Overwrites, so a package copied a second time in one test, as TemplateTest does with
    // tiny.msi, starts fresh.
    std::wstring CopyOf(const char* name) {
        const fs::path copy = folder / name;
        fs::copy_file(PackageDir() / name, copy, fs::copy_options::overwrite_existing);
        return copy.wstring();
    }
    // Reads one column of the first row straight through msi.dll.
    static std::wstring FirstValue(const std::wstring& path, const wchar_t* sql) {
        ICBSMSIDatabaseQuery query(path, sql);
        return query.Fetch() ? query.GetString(1) : L"<no row>";
    }

    fs::path folder;
    std::wstring package;
};

// Summary information -----------------------------------------------------------

struct TemplateCase {
    const char* package;
    bool readOnly;
    const wchar_t* expected;
};

// Parameterised by package and open mode: the template must read the same whether the database is
// opened read-only or not.
class TemplateTest : public MsiDatabaseTest, public testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateTest, ReadsThePlatformAndLanguages) {
    const TemplateCase& c = GetParam();
    ICBSMSIDatabase database(CopyOf(c.package), false, c.readOnly);
    ASSERT_TRUE(database.IsOpen());
    // The first read opens the summary information that the second read reuses.
    EXPECT_EQ(database.GetSummaryProperty(kSummaryTemplate), c.expected);
    // The summary information stays open for further properties.
    EXPECT_EQ(database.GetSummaryProperty(kSummaryTemplate), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Packages, TemplateTest,
                         testing::Values(TemplateCase{"tiny.msi", false, L"Intel;1033"},
                                         TemplateCase{"tiny.msi", true, L"Intel;1033"},
                                         TemplateCase{"tiny64.msi", false, L"x64;1033"},
                                         TemplateCase{"tiny64.msi", true, L"x64;1033"}));

// Writes a template of at least 3000 characters directly through msi.dll and commits it. Starting
// at 10 characters and adding 20 per round, the loop stops at 3010. ICBSMSIDatabase must return
// the whole value.
TEST_F(MsiDatabaseTest, TemplateLongerThanAnyFixedBufferIsReadWhole) {
    std::wstring longTemplate = L"Intel;1033";
    while (longTemplate.size() < 3000) {
        longTemplate += L",1031,1034,1036,1041";
    }
    {
        MSIHANDLE database = 0;
        MSIHANDLE summary = 0;
        ASSERT_EQ(::MsiOpenDatabaseW(package.c_str(), MSIDBOPEN_DIRECT, &database), 0u);
        ASSERT_EQ(::MsiGetSummaryInformationW(database, nullptr, 1, &summary), 0u);
        // Only the string argument carries the value for VT_LPSTR; the integer and time arguments
        // stay 0 and null.
        EXPECT_EQ(::MsiSummaryInfoSetPropertyW(summary, kSummaryTemplate, VT_LPSTR, 0, nullptr,
                                               longTemplate.c_str()),
                  0u);
        EXPECT_EQ(::MsiSummaryInfoPersist(summary), 0u);
        ::MsiCloseHandle(summary);
        EXPECT_EQ(::MsiDatabaseCommit(database), 0u);
        ::MsiCloseHandle(database);
    }
    ICBSMSIDatabase database(package, false);
    EXPECT_EQ(database.GetSummaryProperty(kSummaryTemplate), longTemplate);
}

// Properties stored as a number or a time give empty text, not a formatted value. Property 3 holds
// text and is read as written in the package.
TEST_F(MsiDatabaseTest, PropertiesThatAreNoTextGiveEmptyText) {
    ICBSMSIDatabase database(package, false);
    EXPECT_EQ(database.GetSummaryProperty(14), L""); // page count: a number
    EXPECT_EQ(database.GetSummaryProperty(12), L""); // created: a time
    EXPECT_EQ(database.GetSummaryProperty(3), L"Tiny database for tests");
}

// A missing file leaves the database unopened, and any read gives empty text.
TEST_F(MsiDatabaseTest, UnopenedDatabaseAnswersEmpty) {
    ICBSMSIDatabase database((folder / "missing.msi").wstring(), false);
    EXPECT_FALSE(database.IsOpen());
    EXPECT_EQ(database.GetSummaryProperty(kSummaryTemplate), L"");
}

// Reading the template must not mark the database changed. After reopening read-only, the
// template, revision property 9 and the COLOUR row are all as before.
TEST_F(MsiDatabaseTest, ReadingTheTemplateLeavesThePackageIntact) {
    std::wstring revision;
    {
        ICBSMSIDatabase database(package, false);
        ASSERT_EQ(database.GetSummaryProperty(kSummaryTemplate), L"Intel;1033");
        revision = database.GetSummaryProperty(9);
        EXPECT_FALSE(database.IsChanged());
    }
    {
        ICBSMSIDatabase reopened(package, false, true);
        ASSERT_TRUE(reopened.IsOpen());
        EXPECT_EQ(reopened.GetSummaryProperty(kSummaryTemplate), L"Intel;1033");
        EXPECT_EQ(reopened.GetSummaryProperty(9), revision);
    }
    EXPECT_EQ(FirstValue(package, L"SELECT `Value` FROM `Property` WHERE `Property`='COLOUR'"),
              L"blue");
}

// Commit on close -------------------------------------------------------------------

struct CommitCase {
    // markChanged tells whether MarkChanged is called; rowKept tells whether the inserted row must
    // survive the close.
    bool markChanged;
    bool rowKept;
};

class CommitTest : public MsiDatabaseTest, public testing::WithParamInterface<CommitCase> {};

// The database is committed on close only after MarkChanged; without it the insert is discarded.
TEST_P(CommitTest, OnlyChangedDatabasesAreCommitted) {
    {
        ICBSMSIDatabase database(package, false);
        ICBSMSIDatabaseSQLStatement insert(
            database.Handle(), L"INSERT INTO `Property` (`Property`, `Value`) VALUES (?, ?)",
            L"%s%s", L"ADDED", L"yes");
        ASSERT_EQ(insert.Status(), 0u);
        if (GetParam().markChanged) {
            database.MarkChanged();
        }
    }
    EXPECT_EQ(FirstValue(package, L"SELECT `Value` FROM `Property` WHERE `Property`='ADDED'"),
              GetParam().rowKept ? L"yes" : L"<no row>");
}

INSTANTIATE_TEST_SUITE_P(Cases, CommitTest,
                         testing::Values(CommitCase{true, true}, CommitCase{false, false}));

// A newly created database counts as changed from the start, so its table and row are committed on
// close without MarkChanged.
TEST_F(MsiDatabaseTest, CreatedDatabaseIsCommitted) {
    const std::wstring path = (folder / "new.msi").wstring();
    {
        ICBSMSIDatabase database(path, true);
        ASSERT_TRUE(database.IsOpen());
        EXPECT_TRUE(database.IsChanged());
        ICBSMSIDatabaseSQLStatement create(
            database.Handle(), L"CREATE TABLE `Note` (`Key` CHAR(20) NOT NULL PRIMARY KEY `Key`)");
        ASSERT_EQ(create.Status(), 0u);
        ICBSMSIDatabaseSQLStatement insert(database.Handle(),
                                           L"INSERT INTO `Note` (`Key`) VALUES (?)", L"%s", L"k1");
        ASSERT_EQ(insert.Status(), 0u);
    }
    EXPECT_EQ(FirstValue(path, L"SELECT `Key` FROM `Note`"), L"k1");
}

// A database built on an outside handle neither commits nor closes it, even when marked changed.
// The handle stays usable and closes with 0 afterward.
TEST_F(MsiDatabaseTest, WrappedHandleIsNeitherCommittedNorClosed) {
    MSIHANDLE handle = 0;
    ASSERT_EQ(::MsiOpenDatabaseW(package.c_str(), MSIDBOPEN_DIRECT, &handle), 0u);
    {
        ICBSMSIDatabase database(handle);
        EXPECT_EQ(database.GetSummaryProperty(kSummaryTemplate), L"Intel;1033");
        database.MarkChanged();
    }
    ICBSMSIDatabaseQuery query(handle, L"SELECT `Value` FROM `Property` WHERE `Property`=?", L"%s",
                               L"SHAPE");
    ASSERT_TRUE(query.Fetch());
    EXPECT_EQ(query.GetString(1), L"round");
    EXPECT_EQ(::MsiCloseHandle(handle), 0u);
}

// Statements and parameters --------------------------------------------------------

class StatementTest : public MsiDatabaseTest {
protected:
    // Each statement test gets an open database on its own copy of the package.
    void SetUp() override {
        MsiDatabaseTest::SetUp();
        database = std::make_unique<ICBSMSIDatabase>(package, false);
        ASSERT_TRUE(database->IsOpen());
    }
    void TearDown() override {
        // Reset before the base TearDown, so the database is closed before its folder is removed.
        database.reset();
        MsiDatabaseTest::TearDown();
    }
    std::unique_ptr<ICBSMSIDatabase> database;
};

// The second Fetch fails because only one COLOUR row exists.
TEST_F(StatementTest, OneStringParameterBindsTheSingleQuestionMark) {
    ICBSMSIDatabaseQuery query(
        database->Handle(), L"SELECT `Value` FROM `Property` WHERE `Property`=?", L"%s", L"COLOUR");
    EXPECT_EQ(query.Status(), 0u);
    ASSERT_TRUE(query.Fetch());
    EXPECT_EQ(query.GetString(1), L"blue");
    EXPECT_FALSE(query.Fetch());
}

// %d binds the integer 3 as a number, and GetInteger reads the numeric column.
TEST_F(StatementTest, IntegerParametersBindAsNumbers) {
    ICBSMSIDatabaseQuery query(
        database->Handle(), L"SELECT `Feature`, `Level` FROM `Feature` WHERE `Level`=?", L"%d", 3);
    ASSERT_TRUE(query.Fetch());
    EXPECT_EQ(query.GetString(1), L"Extra");
    EXPECT_EQ(query.GetInteger(2), 3);
}

struct ListCase {
    // Texts bound in the order of the format letters.
    support::TextList parameters;
    const wchar_t* expected; // nullptr: no row
};

class ParameterListTest : public StatementTest, public testing::WithParamInterface<ListCase> {};

// Each text is bound by its matching format letter, so "1" under %d binds as a number. The third
// case has no matching row.
TEST_P(ParameterListTest, TextsBindByTheFormat) {
    ICBSMSIDatabaseQuery query(database->Handle(),
                               L"SELECT `Feature` FROM `Feature` WHERE `Feature`=? AND `Level`=?",
                               L"%s%d", GetParam().parameters);
    if (GetParam().expected == nullptr) {
        EXPECT_FALSE(query.Fetch());
        return;
    }
    EXPECT_EQ(query.Status(), 0u);
    ASSERT_TRUE(query.Fetch());
    EXPECT_EQ(query.GetString(1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterListTest,
                         testing::Values(ListCase{{L"Main", L"1"}, L"Main"},
                                         ListCase{{L"Extra", L"3"}, L"Extra"},
                                         ListCase{{L"Main", L"3"}, nullptr}));

// With a list of the wrong length the statement runs without parameters.
TEST_F(StatementTest, TextListOfTheWrongLengthBindsNothing) {
    // Both an empty list and a two-item list fail to match the single %s. The SQL has no '?', so
    // it runs without parameters and still returns Extra.
    for (const support::TextList& texts : {support::TextList{}, support::TextList{L"1", L"2"}}) {
        ICBSMSIDatabaseQuery query(
            database->Handle(), L"SELECT `Feature` FROM `Feature` WHERE `Level`=3", L"%s", texts);
        EXPECT_EQ(query.Status(), 0u);
        ASSERT_TRUE(query.Fetch());
        EXPECT_EQ(query.GetString(1), L"Extra");
    }
}

// One text against two format letters binds nothing, so the two '?' have no values. Execution then
// fails with a nonzero status and no row is fetched.
TEST_F(StatementTest, QuestionMarksWithoutParametersFailToExecute) {
    if (testsupport::RunningUnderWine()) {
        GTEST_SKIP() << "Wine's msi.dll crashes executing a view whose '?' have no record";
    }
    ICBSMSIDatabaseQuery query(database->Handle(),
                               L"SELECT `Feature` FROM `Feature` WHERE `Feature`=? AND `Level`=?",
                               L"%s%d", support::TextList{L"Main"});
    EXPECT_NE(query.Status(), 0u);
    EXPECT_FALSE(query.Fetch());
}

// Reading before any fetch and after a failed fetch gives empty text and 0.
TEST_F(StatementTest, EmptyQueriesGiveEmptyTextAndZero) {
    ICBSMSIDatabaseQuery query(database->Handle(),
                               L"SELECT `Value`, `Property` FROM `Property` WHERE `Property`=?",
                               L"%s", L"NO_SUCH_PROPERTY");
    EXPECT_EQ(query.Status(), 0u);
    EXPECT_EQ(query.GetString(1), L""); // before any fetch
    EXPECT_EQ(query.GetInteger(1), 0);
    EXPECT_FALSE(query.Fetch());
    EXPECT_EQ(query.GetString(1), L""); // after fetching nothing
    EXPECT_EQ(query.GetInteger(2), 0);
}

// The package has two features. Once Fetch returns false there is no row, so reads give 0.
TEST_F(StatementTest, RowEndsAfterTheLastFetch) {
    ICBSMSIDatabaseQuery query(database->Handle(), L"SELECT `Level` FROM `Feature`");
    int rows = 0;
    while (query.Fetch()) {
        EXPECT_GT(query.GetInteger(1), 0);
        ++rows;
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(query.GetInteger(1), 0);
}

// A statement that does not prepare reports ERROR_INVALID_HANDLE. Fetch fails, and reads give
// empty text and 0.
TEST_F(StatementTest, SqlThatDoesNotPrepareReportsAnInvalidHandle) {
    ICBSMSIDatabaseQuery query(database->Handle(), L"SELECT FROM WHERE");
    EXPECT_EQ(query.Status(), static_cast<UINT>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(query.Fetch());
    EXPECT_EQ(query.GetString(1), L"");
    EXPECT_EQ(query.GetInteger(1), 0);
}

// Handle 0 and a path to a missing file both give kStatusNoDatabase.
TEST_F(MsiDatabaseTest, StatementsWithoutADatabaseKeepStatus1009) {
    ICBSMSIDatabaseSQLStatement byHandle(0, L"SELECT `Value` FROM `Property`");
    EXPECT_EQ(byHandle.Status(), kStatusNoDatabase);
    ICBSMSIDatabaseQuery byPath((folder / "missing.msi").wstring(),
                                L"SELECT `Value` FROM `Property`");
    EXPECT_EQ(byPath.Status(), kStatusNoDatabase);
    EXPECT_FALSE(byPath.Fetch());
}

// A value of 10000 characters is inserted and committed with MarkChanged, then read back through a
// query opened by path.
TEST_F(MsiDatabaseTest, ValuesLongerThanEightThousandCharactersAreReadWhole) {
    const std::wstring longValue(10000, L'v');
    {
        ICBSMSIDatabase database(package, false);
        ICBSMSIDatabaseSQLStatement insert(
            database.Handle(), L"INSERT INTO `Property` (`Property`, `Value`) VALUES (?, ?)",
            L"%s%s", L"LONG_VALUE", longValue.c_str());
        ASSERT_EQ(insert.Status(), 0u);
        database.MarkChanged();
    }
    // The TextList form, with one text for the single %s.
    ICBSMSIDatabaseQuery query(package, L"SELECT `Value` FROM `Property` WHERE `Property`=?", L"%s",
                               support::TextList{L"LONG_VALUE"});
    ASSERT_TRUE(query.Fetch());
    EXPECT_EQ(query.GetString(1), longValue);
}

} // namespace
} // namespace engine
