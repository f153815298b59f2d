#include "engine/transform_application.h"

#include <set>

#include "engine/msi_database.h"
#include "engine/transform_names.h"
#include "support/file_utilities.h"

namespace engine {

namespace {

// File table columns (from 1) and attribute bits.
constexpr UINT kFileNameColumn = 3;
constexpr UINT kFileAttributesColumn = 7;
constexpr UINT kFileSequenceColumn = 8;
constexpr int kAttributeNoncompressed = 8192;
constexpr int kAttributeCompressed = 16384;

// _TransformView columns (from 1).
constexpr UINT kViewTableColumn = 1;
constexpr UINT kViewColumnColumn = 2;
constexpr UINT kViewRowColumn = 3;

// A FileName may hold "short|long"; the file beside the package carries the
// long name.
std::wstring LongFileName(const std::wstring& fileName) {
    const auto bar = fileName.find(L'|');
    return bar == std::wstring::npos ? fileName : fileName.substr(bar + 1);
}

std::wstring FolderOfPath(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Copies what the transforms applied to `database` add to the File table:
// an uncompressed file by its name, a compressed one by the cabinet of the
// first Media row that reaches its sequence. Each cabinet is copied once,
// however many added files it holds. False when any lookup or copy failed;
// the scan goes on after a failure.
bool CopyAddedFiles(MSIHANDLE database, const std::wstring& sourceFolder,
                    const std::wstring& targetFolder) {
    const std::wstring sourcePrefix = sourceFolder + L"\\";
    const std::wstring targetPrefix = targetFolder + L"\\";
    std::set<std::wstring> cabinetsCopied;
    bool result = true;
    ICBSMSIDatabaseQuery view(database, L"SELECT * FROM `_TransformView`");
    while (view.Fetch()) {
        if (view.GetString(kViewTableColumn) != L"File" ||
            view.GetString(kViewColumnColumn) != L"INSERT") {
            continue;
        }
        const std::wstring key = view.GetString(kViewRowColumn);
        ICBSMSIDatabaseQuery file(database, L"SELECT * FROM `File` WHERE `File`=?", L"%s",
                                  key.c_str());
        if (!file.Fetch()) {
            result = false;
            continue;
        }
        const std::wstring name = LongFileName(file.GetString(kFileNameColumn));
        const int attributes = file.GetInteger(kFileAttributesColumn);
        if ((attributes & kAttributeNoncompressed) != 0) {
            result = support::CopyFileLong(sourcePrefix + name, targetPrefix + name,
                                           /*failIfExists=*/true) &&
                     result;
            continue;
        }
        if ((attributes & kAttributeCompressed) == 0) {
            result = false;
            continue;
        }
        // The cabinet of a sequence number is the one of the lowest
        // LastSequence that reaches it, whatever order the rows are stored in.
        const int sequence = file.GetInteger(kFileSequenceColumn);
        ICBSMSIDatabaseQuery media(
            database, L"SELECT `LastSequence`, `Cabinet` FROM `Media` ORDER BY `LastSequence`");
        bool found = false;
        while (!found && media.Fetch()) {
            if (media.GetInteger(1) < sequence) {
                continue;
            }
            found = true;
            const std::wstring cabinet = media.GetString(2);
            if (cabinetsCopied.count(cabinet) != 0) {
                break;
            }
            if (support::CopyFileLong(sourcePrefix + cabinet, targetPrefix + cabinet,
                                      /*failIfExists=*/true)) {
                cabinetsCopied.insert(cabinet);
            } else {
                result = false;
            }
        }
        result = found && result;
    }
    return result;
}

} // namespace

bool ICBSMSIDatabase::ApplyTransforms(const support::TextList& names,
                                      const std::wstring& sourceFolder,
                                      const std::wstring& targetFolder) {
    for (const std::wstring& entry : names) {
        const TransformName name = ReadTransformName(entry);
        if (name.kind == TransformNameKind::Empty) {
            continue;
        }
        if (name.kind == TransformNameKind::Embedded) {
            return false;
        }
        // The first application only lists the transform's contents in
        // _TransformView; the second one changes the tables.
        if (::MsiDatabaseApplyTransformW(database_, name.file.c_str(),
                                         MSITRANSFORM_ERROR_VIEWTRANSFORM) != ERROR_SUCCESS ||
            ::MsiDatabaseApplyTransformW(database_, name.file.c_str(), 0) != ERROR_SUCCESS) {
            return false;
        }
        MarkChanged();
    }
    return CopyAddedFiles(database_, sourceFolder, targetFolder);
}

void ApplyCommandLineTransforms(const std::wstring& packageFile, const std::wstring& transforms,
                                const std::wstring& sourceFolder, const TransformLog& log) {
    if (transforms.empty()) {
        return;
    }
    ICBSMSIDatabase database(packageFile, /*create=*/false);
    if (!database.IsOpen()) {
        // Runs on into the next log line, as the log has always read.
        log(2, L"KOV (c): Cannot open MIS database file " + packageFile +
                   L". No transformations applied.");
        return;
    }
    const support::TextList names = support::Split(transforms, L";", /*skipEmpty=*/false);
    log(2, L"KOV (c): Applying transformations: " + transforms + L"\r\n");
    if (database.ApplyTransforms(names, sourceFolder, FolderOfPath(packageFile))) {
        log(3, L"KOV (c): Transformations successfully applied\r\n");
    } else {
        log(2, L"KOV (c): Transformations failed\r\n");
    }
    // Closing the database commits the transforms that were applied.
}

} // namespace engine
