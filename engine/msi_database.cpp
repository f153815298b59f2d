/*
 * Wraps msi.dll handles so that each database, view, parameter record and row is closed by the
 * object that holds it. ICBSMSIDatabase opens or wraps a database and reads summary properties
 * through a summary handle it opens on first use. On close it persists that summary before
 * committing, so the commit includes it. A statement borrows a database handle or opens one for
 * itself, prepares the SQL, binds a parameter record from the format, executes, and keeps the
 * status. A query is a statement whose rows are fetched one at a time; each string is read with a
 * length probe before the real read.
 */
#include "engine/msi_database.h"

#include <wtypes.h>

#include <vector>

#include "engine/msi_parameter_format.h"

namespace engine {

namespace {

// Update count asked for when the summary information is opened.
constexpr UINT kSummaryUpdateCount = 8;
// The error text is for diagnosis only; a longer one is cut.
constexpr DWORD kErrorTextSize = 1024;

// Formats the thread's last Windows Installer error record into a fixed buffer. On ERROR_MORE_DATA
// the size is the full length, so the text is cut to the 1023 characters that fit before the
// terminator; a 2000-character message keeps its first 1023.
std::wstring LastErrorRecordText() {
    UniqueMsiHandle record(::MsiGetLastErrorRecord());
    if (!record) {
        return {};
    }
    std::wstring text(kErrorTextSize, L'\0');
    DWORD size = kErrorTextSize;
    const UINT result = ::MsiFormatRecordW(0, record.get(), text.data(), &size);
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) {
        return {};
    }
    text.resize(size < kErrorTextSize ? size : kErrorTextSize - 1);
    return text;
}

} // namespace

// Database ---------------------------------------------------------------------

ICBSMSIDatabase::ICBSMSIDatabase(const std::wstring& path, bool create) : changed_(create) {
    Open(path, create ? MSIDBOPEN_CREATEDIRECT : MSIDBOPEN_DIRECT);
}

ICBSMSIDatabase::ICBSMSIDatabase(const std::wstring& path, bool create, bool readOnly)
    : changed_(create), readOnly_(readOnly && !create) {
    // MSIDBOPEN_READONLY replaces either mode when readOnly is set.
    LPCWSTR mode = create ? MSIDBOPEN_CREATEDIRECT : MSIDBOPEN_DIRECT;
    if (readOnly) {
        mode = MSIDBOPEN_READONLY;
    }
    Open(path, mode);
}

ICBSMSIDatabase::ICBSMSIDatabase(MSIHANDLE database) : database_(database) {}

ICBSMSIDatabase::~ICBSMSIDatabase() {
    Close();
}

// A failed open leaves owned_ empty and database_ at 0, so IsOpen() is false and later reads
// return empty; the error record's text is kept for LastError().
void ICBSMSIDatabase::Open(const std::wstring& path, LPCWSTR persistMode) {
    path_ = path;
    MSIHANDLE opened = 0;
    if (::MsiOpenDatabaseW(path_.c_str(), persistMode, &opened) != ERROR_SUCCESS) {
        lastError_ = LastErrorRecordText();
        return;
    }
    owned_.reset(opened);
    database_ = opened;
}

// Only an owned database is written back or committed; a wrapped handle is just dropped. changed_
// is cleared only by a successful commit, so a failed commit keeps the flag and records its error
// text.
void ICBSMSIDatabase::Close() {
    if (owned_) {
        // The summary information was opened for update: write it back.
        if (summaryOpen_ && summary_ && !readOnly_) {
            ::MsiSummaryInfoPersist(summary_.get());
        }
        // A database that was only read is not committed.
        if (changed_) {
            if (::MsiDatabaseCommit(database_) == ERROR_SUCCESS) {
                changed_ = false;
            } else {
                lastError_ = LastErrorRecordText();
            }
        }
    }
    // The summary handle is closed before the database it came from.
    summary_.reset();
    owned_.reset();
    database_ = 0;
}

std::wstring ICBSMSIDatabase::GetSummaryProperty(UINT propertyId) {
    if (!IsOpen()) {
        return {};
    }
    // summary_ is opened once and reused for later properties; a read-only database asks for no
    // update count, so nothing can be written through it.
    if (!summary_) {
        // A read-only database is only read: its summary too.
        if (::MsiGetSummaryInformationW(database_, nullptr, readOnly_ ? 0 : kSummaryUpdateCount,
                                        summary_.put()) != ERROR_SUCCESS) {
            return {};
        }
        summaryOpen_ = true;
    }
    // Ask for the length first, so that no value is too long to read.
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    wchar_t none[1] = {L'\0'};
    DWORD length = 0;
    // The probe passes a zero-length buffer; for a string it answers ERROR_MORE_DATA and puts the
    // length, without the terminator, in length. Any other answer ends here with empty text. A
    // Template of Intel;1033 probes as 10 and gets an 11-slot buffer.
    if (::MsiSummaryInfoGetPropertyW(summary_.get(), propertyId, &type, &number, &time, none,
                                     &length) != ERROR_MORE_DATA) {
        return {};
    }
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD size = length + 1;
    // The type is checked again on the real read, so only VT_LPSTR values are returned, and the
    // returned length never exceeds the probed one.
    if (::MsiSummaryInfoGetPropertyW(summary_.get(), propertyId, &type, &number, &time,
                                     buffer.data(), &size) != ERROR_SUCCESS ||
        type != VT_LPSTR) {
        return {};
    }
    return std::wstring(buffer.data(), size < length ? size : length);
}

std::wstring ReadSummaryText(const std::wstring& packageFile, UINT propertyId) {
    // Opened read-only and not created, so the summary is read without an update count and nothing
    // is persisted or committed on close.
    ICBSMSIDatabase database(packageFile, /*create=*/false, /*readOnly=*/true);
    return database.GetSummaryProperty(propertyId);
}

// Statement ----------------------------------------------------------------------

ICBSMSIDatabaseSQLStatement::ICBSMSIDatabaseSQLStatement(Deferred, MSIHANDLE database,
                                                         const std::wstring* path)
    : database_(database) {
    // database_ is cleared before the open, so a failed open leaves no database and Run reports
    // kStatusNoDatabase; the owned handle is closed with the statement and never committed.
    if (path != nullptr) {
        MSIHANDLE opened = 0;
        database_ = 0;
        if (::MsiOpenDatabaseW(path->c_str(), MSIDBOPEN_DIRECT, &opened) == ERROR_SUCCESS) {
            ownedDatabase_.reset(opened);
            database_ = opened;
        }
    }
}

ICBSMSIDatabaseSQLStatement::ICBSMSIDatabaseSQLStatement(MSIHANDLE database, const wchar_t* sql,
                                                         const wchar_t* format, ...)
    : ICBSMSIDatabaseSQLStatement(Deferred{}, database, nullptr) {
    // va_start must run in the variadic constructor itself, so the delegated constructor only sets
    // up the database and Run is called here with the argument list.
    va_list args;
    va_start(args, format);
    Run(sql, format, Arguments{&args, nullptr});
    va_end(args);
}

ICBSMSIDatabaseSQLStatement::ICBSMSIDatabaseSQLStatement(MSIHANDLE database, const wchar_t* sql,
                                                         const wchar_t* format,
                                                         const support::TextList& parameters)
    : ICBSMSIDatabaseSQLStatement(Deferred{}, database, nullptr) {
    Run(sql, format, Arguments{nullptr, &parameters});
}

ICBSMSIDatabaseSQLStatement::ICBSMSIDatabaseSQLStatement(const std::wstring& path,
                                                         const wchar_t* sql, const wchar_t* format,
                                                         ...)
    : ICBSMSIDatabaseSQLStatement(Deferred{}, 0, &path) {
    va_list args;
    va_start(args, format);
    Run(sql, format, Arguments{&args, nullptr});
    va_end(args);
}

ICBSMSIDatabaseSQLStatement::ICBSMSIDatabaseSQLStatement(const std::wstring& path,
                                                         const wchar_t* sql, const wchar_t* format,
                                                         const support::TextList& parameters)
    : ICBSMSIDatabaseSQLStatement(Deferred{}, 0, &path) {
    Run(sql, format, Arguments{nullptr, &parameters});
}

// The members close in reverse order: parameters, view, then a database
// opened for this statement.
ICBSMSIDatabaseSQLStatement::~ICBSMSIDatabaseSQLStatement() = default;

void ICBSMSIDatabaseSQLStatement::Run(const wchar_t* sql, const wchar_t* format,
                                      Arguments arguments) {
    if (database_ == 0) {
        status_ = kStatusNoDatabase;
        return;
    }
    // A statement that does not prepare leaves the view at 0; executing that
    // reports the invalid handle as the status.
    if (::MsiDatabaseOpenViewW(database_, sql, view_.put()) != ERROR_SUCCESS) {
        // Resetting after a failed prepare leaves the view at 0, so Fetch and the getters treat it
        // as having no view.
        view_.reset();
    }
    // The parameter record is kept in a member and closed with the statement; with no record,
    // MsiViewExecute runs the view without parameters.
    parameters_ = BindParameters(format, arguments);
    status_ = ::MsiViewExecute(view_.get(), parameters_.get());
}

UniqueMsiHandle ICBSMSIDatabaseSQLStatement::BindParameters(const wchar_t* format,
                                                            Arguments arguments) const {
    // A format with no items gives no record. A text list whose size differs from the item count
    // also binds nothing: two texts for three items give no record.
    const std::vector<ParameterKind> kinds = ParseParameterFormat(format);
    if (kinds.empty()) {
        return UniqueMsiHandle();
    }
    if (arguments.texts != nullptr && arguments.texts->size() != kinds.size()) {
        return UniqueMsiHandle();
    }
    UniqueMsiHandle record(::MsiCreateRecord(static_cast<UINT>(kinds.size())));
    if (!record) {
        return record;
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Record fields count from 1, so item i fills field i + 1; va_arg takes the arguments in
        // item order, one per String or Integer item.
        const UINT field = static_cast<UINT>(i + 1);
        switch (kinds[i]) {
        case ParameterKind::String: {
            const wchar_t* text = arguments.variable != nullptr
                                      ? va_arg(*arguments.variable, const wchar_t*)
                                      : (*arguments.texts)[i].c_str();
            ::MsiRecordSetStringW(record.get(), field, text);
            break;
        }
        case ParameterKind::Integer: {
            const int number = arguments.variable != nullptr
                                   ? va_arg(*arguments.variable, int)
                                   : support::ParseInt((*arguments.texts)[i]);
            ::MsiRecordSetInteger(record.get(), field, number);
            break;
        }
        case ParameterKind::Unknown:
            break; // the field stays null; no argument is taken for it
        }
    }
    return record;
}

// Query ----------------------------------------------------------------------------

ICBSMSIDatabaseQuery::ICBSMSIDatabaseQuery(MSIHANDLE database, const wchar_t* sql,
                                           const wchar_t* format, ...)
    : ICBSMSIDatabaseSQLStatement(Deferred{}, database, nullptr) {
    va_list args;
    va_start(args, format);
    Run(sql, format, Arguments{&args, nullptr});
    va_end(args);
}

ICBSMSIDatabaseQuery::ICBSMSIDatabaseQuery(MSIHANDLE database, const wchar_t* sql,
                                           const wchar_t* format,
                                           const support::TextList& parameters)
    : ICBSMSIDatabaseSQLStatement(database, sql, format, parameters) {}

ICBSMSIDatabaseQuery::ICBSMSIDatabaseQuery(const std::wstring& path, const wchar_t* sql,
                                           const wchar_t* format, ...)
    : ICBSMSIDatabaseSQLStatement(Deferred{}, 0, &path) {
    va_list args;
    va_start(args, format);
    Run(sql, format, Arguments{&args, nullptr});
    va_end(args);
}

ICBSMSIDatabaseQuery::ICBSMSIDatabaseQuery(const std::wstring& path, const wchar_t* sql,
                                           const wchar_t* format,
                                           const support::TextList& parameters)
    : ICBSMSIDatabaseSQLStatement(path, sql, format, parameters) {}

// The row goes before the statement's view and database.
ICBSMSIDatabaseQuery::~ICBSMSIDatabaseQuery() {
    row_.reset();
}

// The previous row is released first, so after the last row or a failed fetch GetString and
// GetInteger see no current row.
bool ICBSMSIDatabaseQuery::Fetch() {
    row_.reset();
    if (View() == 0) {
        return false;
    }
    if (::MsiViewFetch(View(), row_.put()) != ERROR_SUCCESS) {
        row_.reset();
        return false;
    }
    return true;
}

std::wstring ICBSMSIDatabaseQuery::GetString(UINT column) const {
    if (View() == 0 || !row_) {
        return {};
    }
    // Length first: a value is never cut to a fixed buffer.
    wchar_t none[1] = {L'\0'};
    DWORD length = 0;
    // The zero-length probe answers ERROR_MORE_DATA with the length without the terminator; the
    // buffer gets one slot more, so a length of 5 gives 6 slots.
    if (::MsiRecordGetStringW(row_.get(), column, none, &length) != ERROR_MORE_DATA) {
        return {}; // empty, or no such column
    }
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD size = length + 1;
    if (::MsiRecordGetStringW(row_.get(), column, buffer.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    return std::wstring(buffer.data(), size < length ? size : length);
}

int ICBSMSIDatabaseQuery::GetInteger(UINT column) const {
    if (View() == 0 || !row_) {
        return 0;
    }
    return ::MsiRecordGetInteger(row_.get(), column);
}

} // namespace engine
