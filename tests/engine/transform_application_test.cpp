// Command-line transforms under Wine: real transforms, made by the transform
// writer from a copy of the tiny test package, applied to another copy the
// way a package run applies them, with the files they add copied from a
// source folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/msi_database.h"
#include "engine/transform_application.h"
#include "tests/common/build_tree.h"
#include "tests/common/test_support.h"
#include "tools/transform/transform_writer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The root of the build tree; SetUp asserts that it is not empty before any path is built from it.
fs::path BuildDir() {
    return testsupport::BuildTreePath();
}

// Runs one SQL statement and fails the test with the statement text when its status is nonzero;
// each wchar_t is narrowed to a char, which keeps the ASCII SQL here readable.
void Execute(MSIHANDLE database, const wchar_t* sql) {
    ICBSMSIDatabaseSQLStatement statement(database, sql);
    ASSERT_EQ(statement.Status(), 0u) << std::string(sql, sql + wcslen(sql));
}

using Change = std::function<void(MSIHANDLE)>;

// The package's media: cabinets for sequences up to 10 and up to 20.
void TwoCabinets(MSIHANDLE db) {
    // Replacing every Media row gives the package the known cabinet layout that the sequence tests
    // rely on.
    Execute(db, L"DELETE FROM `Media`");
    Execute(db, L"INSERT INTO `Media` (`DiskId`, `LastSequence`, `Cabinet`) "
                L"VALUES (1, 10, 'first.cab')");
    Execute(db, L"INSERT INTO `Media` (`DiskId`, `LastSequence`, `Cabinet`) "
                L"VALUES (2, 20, 'second.cab')");
}

// Wine 8 keeps every text that first reached the package through the
// transform view as a temporary text, and the commit drops it: a row that
// needs a new text is committed without it. So the transforms whose commit
// these tests check use texts the package already has ("COLOUR", "round").
void ColourRound(MSIHANDLE db) {
    Execute(db, L"UPDATE `Property` SET `Value`='round' WHERE `Property`='COLOUR'");
}

void SetsFoo(MSIHANDLE db) {
    // FOO is a text the package does not have yet, which is why the test that uses it skips under
    // Wine.
    Execute(db, L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('FOO', 'transformed')");
}

// A component with one file, added with `attributes` and `sequence`.
Change AddsFile(const wchar_t* key, const wchar_t* fileName, int attributes, int sequence) {
    // Captures by value because the lambda runs later, inside Copy or Transform; the component is
    // named C_ plus the key and uses the file as its key path.
    return [=](MSIHANDLE db) {
        const std::wstring component = std::wstring(L"C_") + key;
        // The component has an empty ComponentId and sits in INSTALLDIR; the File row carries the
        // attributes and sequence that the tests vary.
        const std::wstring sql =
            L"INSERT INTO `Component` (`Component`, `ComponentId`, `Directory_`, `Attributes`, "
            L"`KeyPath`) VALUES ('" +
            component + L"', '', 'INSTALLDIR', 0, '" + key + L"')";
        Execute(db, sql.c_str());
        const std::wstring file =
            L"INSERT INTO `File` (`File`, `Component_`, `FileName`, `FileSize`, `Attributes`, "
            L"`Sequence`) VALUES ('" +
            std::wstring(key) + L"', '" + component + L"', '" + fileName + L"', 4, " +
            std::to_wstring(attributes) + L", " + std::to_wstring(sequence) + L")";
        Execute(db, file.c_str());
    };
}

// These are the Windows Installer file attribute bits for an uncompressed and a compressed file;
// the tests expect the first to copy the file itself and the second its cabinet.
constexpr int kUncompressed = 8192;
constexpr int kCompressed = 16384;

class CommandLineTransformsTest : public testing::Test {
protected:
    // Each test works in a fresh folder named after it: the source folder receives the transforms
    // and their files, and the package folder holds the package copy they are applied to.
    void SetUp() override {
        ASSERT_FALSE(BuildDir().empty()) << "SETUP_BUILD_DIR is not set";
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root = BuildDir() / "scratch" / "command-line-transforms" / info->name();
        fs::remove_all(root);
        source = root / "source";
        packageFolder = root / "package";
        fs::create_directories(source);
        fs::create_directories(packageFolder);
        package = packageFolder / "product.msi";
        // Every test starts from the tiny package with the two-cabinet media layout.
        Copy(package, {TwoCabinets});
    }

    // The tiny package with `changes` committed, at `path`.
    static void Copy(const fs::path& path, std::initializer_list<Change> changes) {
        const fs::path tiny = BuildDir() / "tests" / "engine" / "packages" / "tiny.msi";
        // FALSE lets CopyFileW overwrite, so Copy can reset the package between passes of a loop.
        ASSERT_TRUE(CopyFileW(tiny.wstring().c_str(), path.wstring().c_str(), FALSE));
        ICBSMSIDatabase database(path.wstring(), false);
        ASSERT_TRUE(database.IsOpen());
        for (const Change& change : changes) {
            change(database.Handle());
        }
        database.MarkChanged();
    }

    // A transform in the source folder from the package as it is now to the
    // package with `changes`.
    std::wstring Transform(const char* name, std::initializer_list<Change> changes) {
        // The changed copy is taken from the package as it is at this call, so the transform holds
        // only the difference that `changes` make.
        const fs::path changed = root / (std::string(name) + ".msi");
        EXPECT_TRUE(CopyFileW(package.wstring().c_str(), changed.wstring().c_str(), FALSE));
        {
            ICBSMSIDatabase database(changed.wstring(), false);
            for (const Change& change : changes) {
                change(database.Handle());
            }
            database.MarkChanged();
        }
        const fs::path mst = source / (std::string(name) + ".mst");
        transform::TransformFacts facts;
        std::string problem;
        // problem receives the writer's message, which is printed when writing fails.
        EXPECT_TRUE(transform::WriteTransform(package.wstring(), changed.wstring(), mst.wstring(),
                                              {}, facts, problem))
            << problem;
        return mst.wstring();
    }

    static void Put(const fs::path& file, const std::string& content) {
        // Writes the content in binary mode; the temporary stream closes at the end of the
        // statement.
        std::ofstream(file, std::ios::binary) << content;
    }

    void Apply(const std::wstring& list) {
        // Each log line is kept with its level so a test can compare the whole sequence at once.
        ApplyCommandLineTransforms(
            package.wstring(), list, source.wstring(),
            [this](int level, const std::wstring& line) { log.emplace_back(level, line); });
    }

    // The committed package's value of a property; "<none>" without a row.
    std::wstring Property(const wchar_t* name) const {
        // Opens the package by its path for each read, so the value comes from what the apply step
        // left in the file.
        ICBSMSIDatabaseQuery query(
            package.wstring(), L"SELECT `Value` FROM `Property` WHERE `Property`=?", L"%s", name);
        return query.Fetch() ? query.GetString(1) : L"<none>";
    }

    [[nodiscard]] std::vector<std::pair<int, std::wstring>> Expected(const std::wstring& list,
                                                                     bool applied) const {
        // The expected log: the list at level 2, then success at level 3 or failure at level 2,
        // each line ending in CR LF.
        return {{2, L"KOV (c): Applying transformations: " + list + L"\r\n"},
                applied ? std::make_pair(
                              3, std::wstring(L"KOV (c): Transformations successfully applied\r\n"))
                        : std::make_pair(2, std::wstring(L"KOV (c): Transformations failed\r\n"))};
    }

    fs::path root;
    fs::path source;
    fs::path packageFolder;
    fs::path package;
    std::vector<std::pair<int, std::wstring>> log;
};

// The names a list may give for the same transform file.
TEST_F(CommandLineTransformsTest, ATransformWithoutFilesIsAppliedUnderEveryNameForm) {
    const std::wstring mst = Transform("round", {ColourRound});
    // The forms are a leading @, a leading |, a trailing semicolon and the plain path; each pass
    // resets the package and the log first.
    for (const std::wstring& list : {L"@" + mst, L"|" + mst, mst + L";", mst}) {
        SCOPED_TRACE(std::string(list.begin(), list.end()));
        Copy(package, {TwoCabinets});
        log.clear();
        Apply(list);
        EXPECT_EQ(log, Expected(list, true));
        EXPECT_EQ(Property(L"COLOUR"), L"round");
    }
}

TEST_F(CommandLineTransformsTest, NewTextsOfATransformAreCommitted) {
    if (testsupport::RunningUnderWine()) {
        GTEST_SKIP() << "Wine 8 drops the texts a transform brings when the same database had "
                        "the transform view made first (they stay temporary texts)";
    }
    const std::wstring mst = Transform("foo", {SetsFoo});
    Apply(mst);
    EXPECT_EQ(log, Expected(mst, true));
    EXPECT_EQ(Property(L"FOO"), L"transformed");
}

TEST_F(CommandLineTransformsTest, AnUncompressedFileIsCopiedUnderItsLongName) {
    const std::wstring mst =
        Transform("file", {AddsFile(L"extra", L"EXTRA~1.TXT|extra file.txt", kUncompressed, 11)});
    Put(source / "extra file.txt", "new!");
    Apply(mst);
    EXPECT_EQ(log, Expected(mst, true));
    // The File name holds a short and a long name split by |, and the copy uses the long one.
    EXPECT_TRUE(fs::exists(packageFolder / "extra file.txt"));
}

TEST_F(CommandLineTransformsTest, AnUncompressedFileAlreadyBesideThePackageFailsTheCopy) {
    const std::wstring mst =
        Transform("file", {ColourRound, AddsFile(L"extra", L"extra.txt", kUncompressed, 11)});
    Put(source / "extra.txt", "new!");
    // A file of the same name already beside the package makes the copy fail.
    Put(packageFolder / "extra.txt", "old");
    Apply(mst);
    EXPECT_EQ(log, Expected(mst, false));
    // The transform itself stays applied and committed; the old file stays.
    EXPECT_EQ(Property(L"COLOUR"), L"round");
    std::ifstream kept(packageFolder / "extra.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

TEST_F(CommandLineTransformsTest, ACompressedFileBringsTheCabinetOfItsSequence) {
    // Sequences 12 and 15 both lie in the second cabinet (LastSequence 20),
    // which is copied once.
    const std::wstring mst =
        Transform("cabinet", {AddsFile(L"twelve", L"twelve.txt", kCompressed, 12),
                              AddsFile(L"fifteen", L"fifteen.txt", kCompressed, 15)});
    Put(source / "first.cab", "MSCF one");
    Put(source / "second.cab", "MSCF two");
    Apply(mst);
    EXPECT_EQ(log, Expected(mst, true));
    // Only the cabinet that holds the added sequences is copied; first.cab, which ends at 10, is
    // not.
    EXPECT_TRUE(fs::exists(packageFolder / "second.cab"));
    EXPECT_FALSE(fs::exists(packageFolder / "first.cab"));
}

TEST_F(CommandLineTransformsTest, TheCabinetIsTheLowestThatReachesTheSequenceInAnyRowOrder) {
    // The disk numbers run against the sequences: disk 1 ends at 20, disk 2
    // at 10. Sequence 5 lies in disk 2's cabinet.
    Copy(package, {[](MSIHANDLE db) {
             Execute(db, L"DELETE FROM `Media`");
             Execute(db, L"INSERT INTO `Media` (`DiskId`, `LastSequence`, `Cabinet`) "
                         L"VALUES (1, 20, 'late.cab')");
             Execute(db, L"INSERT INTO `Media` (`DiskId`, `LastSequence`, `Cabinet`) "
                         L"VALUES (2, 10, 'early.cab')");
         }});
    const std::wstring mst = Transform("cabinet", {AddsFile(L"five", L"five.txt", kCompressed, 5)});
    Put(source / "early.cab", "MSCF early");
    Put(source / "late.cab", "MSCF late");
    Apply(mst);
    EXPECT_EQ(log, Expected(mst, true));
    // early.cab has the lowest LastSequence that reaches 5, and it is chosen even though its row
    // comes second and its disk number is higher.
    EXPECT_TRUE(fs::exists(packageFolder / "early.cab"));
    EXPECT_FALSE(fs::exists(packageFolder / "late.cab"));
}

TEST_F(CommandLineTransformsTest, FilesWithoutCabinetOrCopyFailButTheScanGoesOn) {
    // Sequence 30 lies past every cabinet's LastSequence, and neither missing.txt nor any cabinet
    // is in the source folder, so the run fails; good.txt is still copied, which shows the scan
    // continues past each failure.
    const std::wstring mst =
        Transform("broken", {AddsFile(L"late", L"late.txt", kCompressed, 30),
                             AddsFile(L"plain", L"plain.txt", 0, 5),
                             AddsFile(L"missing", L"missing.txt", kUncompressed, 6),
                             AddsFile(L"good", L"good.txt", kUncompressed, 7)});
    Put(source / "good.txt", "good");
    Apply(mst);
    EXPECT_EQ(log, Expected(mst, false));
    EXPECT_TRUE(fs::exists(packageFolder / "good.txt"));
}

TEST_F(CommandLineTransformsTest, AnEmbeddedTransformStopsTheListAfterTheFileTransform) {
    const std::wstring first = Transform("round", {ColourRound});
    // The colon names an embedded transform: the file transform before it is applied and kept, the
    // list stops there, and the run reports failure.
    const std::wstring list = first + L";:embedded.mst;" + first;
    Apply(list);
    EXPECT_EQ(log, Expected(list, false));
    EXPECT_EQ(Property(L"COLOUR"), L"round");
}

TEST_F(CommandLineTransformsTest, AMissingTransformFileFails) {
    const std::wstring list = (source / "none.mst").wstring();
    Apply(list);
    EXPECT_EQ(log, Expected(list, false));
    // "blue" is the value the tiny package has before any transform, so nothing was applied.
    EXPECT_EQ(Property(L"COLOUR"), L"blue");
}

TEST_F(CommandLineTransformsTest, APackageThatDoesNotOpenGetsNothing) {
    const std::wstring missing = (packageFolder / "none.msi").wstring();
    // When the package cannot be opened, the only log line is this message: there is no list line
    // and no result line.
    ApplyCommandLineTransforms(
        missing, L"a.mst", source.wstring(),
        [this](int level, const std::wstring& line) { log.emplace_back(level, line); });
    const std::vector<std::pair<int, std::wstring>> expected = {
        {2,
         L"KOV (c): Cannot open MIS database file " + missing + L". No transformations applied."}};
    EXPECT_EQ(log, expected);
}

} // namespace
} // namespace engine
