// The packer's manifest: a line-based text file that says which packages a
// setup carries and how. Plain data, no Win32; the packer's Windows layer
// reads the files it names.
//
//   # comment lines and blank lines are ignored
//   form = multi-language | single-language | legacy
//   language = 1031          (single-language and legacy: language of the strings)
//   os = 6.1                 (minimum Windows: up to four numbers, optional "/word")
//   minimum-msi = 200        (optional, default 200)
//   properties = A=1 B="x y" (optional, added to every installer command line)
//   icon = product.ico       (optional product image)
//
//   [package]                (one block per package, package 0 first)
//   msi = product.msi
//   cabinet = product.cab    (optional: a ready-made cabinet holding the .msi)
//   product-name = ...       (optional overrides of what the .msi says)
//   product-code = {GUID}
//   package-code = {GUID}
//   transform 1031 = de.mst  (multi-language only; 1031, 1034, 1036 or 1041)
//   transform 1041 = ja.msi  (a translated copy of the package: the packer
//                             makes the transform from the package to it)
//
// Text is UTF-8 (a byte-order mark is skipped). Relative paths are resolved
// against the manifest's folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

enum class LauncherForm { MultiLanguage, SingleLanguage, Legacy };

// A problem found in the manifest or in a file it names. `line` is the
// 1-based manifest line the problem belongs to, 0 when there is none.
struct ManifestError {
    std::string file;
    int line = 0;
    std::string message;

    // "file:line: message", or "file: message" without a line.
    [[nodiscard]] std::string Format() const;
};

struct TransformEntry {
    std::uint16_t language = 0;
    std::string path; // resolved
    int line = 0;
    // `path` ends in ".msi" (any case): a translated package, from which
    // the transform is generated; otherwise a ready transform.
    bool translatedPackage = false;
};

// A value given in the manifest with the line it came from.
struct LineValue {
    std::string text;
    int line = 0;
};

struct PackageEntry {
    int line = 0;                     // line of its "[package]" header
    LineValue msi;                    // resolved path
    std::optional<LineValue> cabinet; // resolved path
    std::optional<LineValue> productName;
    std::optional<LineValue> productCode;
    std::optional<LineValue> packageCode;
    std::vector<TransformEntry> transforms; // in manifest order
};

struct Manifest {
    LauncherForm form = LauncherForm::MultiLanguage;
    std::uint16_t language = 1033; // language of the string resources
    std::string os;
    std::string minimumMsi = "200";
    std::optional<std::string> properties;
    std::optional<LineValue> icon; // resolved path
    std::vector<PackageEntry> packages;
};

// Parses and checks a manifest. `fileName` is used in error messages only;
// `baseFolder` is prefixed to relative paths (with a '\' between, unless it
// is empty or already ends in a separator). Returns false and fills `error`
// with the first problem.
[[nodiscard]] bool ParseManifest(std::string_view text, const std::string& fileName,
                                 const std::string& baseFolder, Manifest& manifest,
                                 ManifestError& error);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits; with
// `upperCaseOnly` the letters must be A-F.
[[nodiscard]] bool IsBracedGuid(std::string_view text, bool upperCaseOnly);

// The folder part of a path ("" when it has none), for resolving against it.
[[nodiscard]] std::string FolderOf(const std::string& path);

} // namespace packer
