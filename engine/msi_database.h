// Access to Windows Installer package databases (msi.dll): an open
// database, an SQL statement with bound parameters, and a query that fetches
// rows. Windows build only. All handles are Windows Installer handles (0 is
// none) and are closed by the object that holds them. Nothing here throws,
// logs or shows anything: failures stay in the objects' state.
#pragma once

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <cstdarg>
#include <string>

#include "support/msi_handle.h"
#include "support/text.h"
#include "support/win_handle.h"

namespace engine {

using support::MsiHandleTraits;
using support::UniqueMsiHandle;

// Summary information property of the platform and languages ("Intel;1033").
inline constexpr UINT kSummaryTemplate = 7;
// Summary information property of the package code (a braced GUID).
inline constexpr UINT kSummaryPackageCode = 9;
// Status of a statement that had no database to work on.
inline constexpr UINT kStatusNoDatabase = 1009;

class ICBSMSIDatabase {
public:
    // Opens `path` in direct mode, or creates it (MSIDBOPEN_CREATEDIRECT)
    // when `create` is set. Owns the handle: commits (when changed) and
    // closes it on destruction. A failed open leaves IsOpen() false.
    ICBSMSIDatabase(const std::wstring& path, bool create);
    // As above, but read-only (MSIDBOPEN_READONLY) when `readOnly` is set.
    ICBSMSIDatabase(const std::wstring& path, bool create, bool readOnly);
    // Wraps an open database handle without owning it: nothing is written
    // back, committed or closed on destruction.
    explicit ICBSMSIDatabase(MSIHANDLE database);
    virtual ~ICBSMSIDatabase();
    ICBSMSIDatabase(const ICBSMSIDatabase&) = delete;
    ICBSMSIDatabase& operator=(const ICBSMSIDatabase&) = delete;

    [[nodiscard]] bool IsOpen() const { return database_ != 0; }
    [[nodiscard]] MSIHANDLE Handle() const { return database_; }
    [[nodiscard]] const std::wstring& Path() const { return path_; }

    // A summary information property as text, however long; empty when the
    // property is missing, not a string, or the database is not open. The
    // first call opens the summary information (for update, unless the
    // database was opened read-only), which is then written back when an
    // owned, writable database is closed.
    [[nodiscard]] std::wstring GetSummaryProperty(UINT propertyId);

    // Records a change (a transform applied, a row written): an owned
    // database is committed when it is closed. Only changed databases are.
    void MarkChanged() { changed_ = true; }
    [[nodiscard]] bool IsChanged() const { return changed_; }

    // Applies the transforms `names` in order (a leading '@' or '|' is
    // dropped, an empty name is skipped, a name starting with ':' stops the
    // list) and marks the database changed after each one; then copies what
    // they add to the File table from `sourceFolder` to `targetFolder`
    // without replacing anything there: an uncompressed file by its (long)
    // name, a compressed one by the cabinet of the lowest Media row that
    // reaches its sequence, each cabinet once. True when every transform was
    // applied and every copy made; after a failed transform nothing is
    // copied. Defined in transform_application.cpp.
    [[nodiscard]] bool ApplyTransforms(const support::TextList& names,
                                       const std::wstring& sourceFolder,
                                       const std::wstring& targetFolder);

    // The formatted Windows Installer error record of the last failed open
    // or commit; empty when there was none.
    [[nodiscard]] const std::wstring& LastError() const { return lastError_; }

private:
    void Open(const std::wstring& path, LPCWSTR persistMode);
    void Close();

    UniqueMsiHandle summary_;
    bool summaryOpen_ = false;
    std::wstring path_;
    // The database this object opened; empty when it wraps a handle it was
    // given, or when the open failed.
    UniqueMsiHandle owned_;
    // The database worked on: owned_'s handle or the wrapped one; 0 is none.
    MSIHANDLE database_ = 0;
    bool changed_ = false;
    bool readOnly_ = false;
    std::wstring lastError_;
};

// A text property of the summary information of `packageFile`, which is
// opened read-only and left unchanged; empty when the file is no package
// (missing, cut short, not a database) or the property is no text.
[[nodiscard]] std::wstring ReadSummaryText(const std::wstring& packageFile, UINT propertyId);

// One SQL statement, prepared and executed on construction. Parameters are
// given by a format of "%s" (a `const wchar_t*`, may be null) and "%d" (an
// `int`) items, one per '?' in the SQL text, either as further arguments or
// as a list of texts (a "%d" item then takes the number its text parses to;
// the list must hold one text per item, otherwise no parameters are bound).
class ICBSMSIDatabaseSQLStatement {
public:
    ICBSMSIDatabaseSQLStatement(MSIHANDLE database, const wchar_t* sql,
                                const wchar_t* format = nullptr, ...);
    ICBSMSIDatabaseSQLStatement(MSIHANDLE database, const wchar_t* sql, const wchar_t* format,
                                const support::TextList& parameters);
    // Open the database at `path` in direct mode for this statement alone; it
    // is closed (not committed) with the statement.
    ICBSMSIDatabaseSQLStatement(const std::wstring& path, const wchar_t* sql,
                                const wchar_t* format = nullptr, ...);
    ICBSMSIDatabaseSQLStatement(const std::wstring& path, const wchar_t* sql, const wchar_t* format,
                                const support::TextList& parameters);
    virtual ~ICBSMSIDatabaseSQLStatement();
    ICBSMSIDatabaseSQLStatement(const ICBSMSIDatabaseSQLStatement&) = delete;
    ICBSMSIDatabaseSQLStatement& operator=(const ICBSMSIDatabaseSQLStatement&) = delete;

    // The result of MsiViewExecute (ERROR_INVALID_HANDLE when the SQL text
    // could not be prepared), or kStatusNoDatabase without a database.
    [[nodiscard]] UINT Status() const { return status_; }

protected:
    // The argument source of a constructor: a va_list or a list of texts.
    struct Arguments {
        va_list* variable = nullptr;
        const support::TextList* texts = nullptr;
    };
    // Takes `database`, or opens `path` when it is not null; Run follows in
    // the constructor body of the derived class, where its arguments are.
    struct Deferred {};
    ICBSMSIDatabaseSQLStatement(Deferred, MSIHANDLE database, const std::wstring* path);
    void Run(const wchar_t* sql, const wchar_t* format, Arguments arguments);
    [[nodiscard]] MSIHANDLE View() const { return view_.get(); }

private:
    [[nodiscard]] UniqueMsiHandle BindParameters(const wchar_t* format, Arguments arguments) const;

    // The database opened for this statement alone, when it was given a
    // path; declared before the view and parameters, so that it is closed
    // after them.
    UniqueMsiHandle ownedDatabase_;
    // The database worked on: ownedDatabase_'s handle or the given one.
    MSIHANDLE database_ = 0;
    UniqueMsiHandle view_;
    UINT status_ = kStatusNoDatabase;
    UniqueMsiHandle parameters_;
};

// A statement whose rows are fetched one by one.
class ICBSMSIDatabaseQuery : public ICBSMSIDatabaseSQLStatement {
public:
    ICBSMSIDatabaseQuery(MSIHANDLE database, const wchar_t* sql, const wchar_t* format = nullptr,
                         ...);
    ICBSMSIDatabaseQuery(MSIHANDLE database, const wchar_t* sql, const wchar_t* format,
                         const support::TextList& parameters);
    ICBSMSIDatabaseQuery(const std::wstring& path, const wchar_t* sql,
                         const wchar_t* format = nullptr, ...);
    ICBSMSIDatabaseQuery(const std::wstring& path, const wchar_t* sql, const wchar_t* format,
                         const support::TextList& parameters);
    ~ICBSMSIDatabaseQuery() override;

    // Moves to the next row; false (and no current row) after the last one.
    bool Fetch();
    // Column `column` (from 1) of the current row as text, complete however
    // long; empty without a view or a current row.
    [[nodiscard]] std::wstring GetString(UINT column) const;
    // Column `column` of the current row as MsiRecordGetInteger reads it
    // (MSI_NULL_INTEGER for a null field); 0 without a view or a current row.
    [[nodiscard]] int GetInteger(UINT column) const;

private:
    UniqueMsiHandle row_;
};

} // namespace engine
