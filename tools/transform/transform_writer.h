// The transform writer: compares a base package database with a changed one
// (for example a translation of it) through msi.dll and writes the
// difference as a Windows Installer transform through ole32 structured
// storage. Windows build only.
//
// What a transform made here carries:
//   - rows inserted, updated (only the changed columns) and deleted, in
//     every table both databases have with the same columns;
//   - tables only the changed database has, with their columns and rows;
//   - binary values (stream columns) that were added or changed;
//   - its texts in the code page of the changed database, so a Japanese
//     (932) or German (1252) translation keeps its characters.
// What it refuses, with a reason: a table the changed database lacks, a
// table whose columns differ, a text the code page cannot hold, a name too
// long for a stream. The packages' own streams and storages (_Streams,
// _Storages, an embedded cabinet among them) are not compared: a transform
// made here does not carry them.
//
// Summary information of the transform:
//   Title "Transform"; Template = the base's Template (platform;language);
//   Last Saved By = the changed database's Template; Revision Number =
//   "{base ProductCode}base ProductVersion;{changed ProductCode}changed
//   ProductVersion;{changed UpgradeCode}"; Page Count = the higher minimum
//   installer version of the two; Character Count = validation flags << 16
//   | error-suppression flags (TransformOptions).
#pragma once

#include <cstdint>
#include <string>

namespace transform {

// Windows Installer's MSITRANSFORM_VALIDATE_* and MSITRANSFORM_ERROR_* bits.
inline constexpr std::uint16_t kValidateLanguage = 0x0001;
inline constexpr std::uint16_t kValidateProduct = 0x0002;
inline constexpr std::uint16_t kValidatePlatform = 0x0004;
inline constexpr std::uint16_t kValidateUpgradeCode = 0x0800;
inline constexpr std::uint16_t kErrorAddExistingRow = 0x0001;
inline constexpr std::uint16_t kErrorDeleteMissingRow = 0x0002;
inline constexpr std::uint16_t kErrorAddExistingTable = 0x0004;
inline constexpr std::uint16_t kErrorDeleteMissingTable = 0x0008;
inline constexpr std::uint16_t kErrorUpdateMissingRow = 0x0010;
inline constexpr std::uint16_t kErrorChangeCodePage = 0x0020;

struct TransformOptions {
    // The transform applies to the base's product only (its ProductCode).
    // A language transform must not ask for the base's language or its
    // platform to match: it exists to change the language.
    std::uint16_t validation = kValidateProduct;
    // No error is suppressed: the transform was made from this very base,
    // so each row it adds, changes or deletes is where it expects it. When
    // the two databases have different code pages kErrorChangeCodePage is
    // added, because applying the transform changes the code page.
    std::uint16_t suppressedErrors = 0;
};

// What was written, for the caller's report.
struct TransformFacts {
    std::uint64_t size = 0; // bytes of the .mst file
    int tablesChanged = 0;  // tables with at least one record
    int rowsInserted = 0;
    int rowsUpdated = 0;
    int rowsDeleted = 0;
    int tablesAdded = 0;
    std::uint32_t codePage = 0; // of the transform's texts
};

// Writes the transform from `basePath` to `changedPath` at `outputPath`
// (replaced when it exists). Returns false with a reason in `problem`;
// nothing is left at `outputPath` then.
[[nodiscard]] bool WriteTransform(const std::wstring& basePath, const std::wstring& changedPath,
                                  const std::wstring& outputPath, const TransformOptions& options,
                                  TransformFacts& facts, std::string& problem);

} // namespace transform
