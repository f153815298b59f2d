/*
 * Parses the packer's line-based manifest text into a Manifest, checking each line as it is read
 * and then the file as a whole. ParseManifest resets the output and runs a one-shot Parser. The
 * Parser strips a UTF-8 byte-order mark and walks the lines. Settings before the first [package]
 * header go to the top-level fields, and later ones go to the newest package. Whole-file rules on
 * form, language, packages and duplicates then run. Each check stops at the first problem,
 * recording file, line and message in the caller's ManifestError, and relative paths are resolved
 * against the base folder as they are stored.
 */
#include "tools/packer/manifest.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace packer {

namespace {

// Languages accepted for the top-level 'language' setting; 1033, the Manifest default, appears
// here but not among the transform languages below.
constexpr std::array<std::uint16_t, 5> kUiLanguages = {1033, 1031, 1034, 1036, 1041};
constexpr std::array<std::uint16_t, 4> kTransformLanguages = {1031, 1034, 1036, 1041};

// Strips spaces, tabs and carriage returns from both ends, so CRLF line endings and padding around
// '=' disappear; newlines never reach here because Run splits on them first.
std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// True only for a non-empty run of ASCII digits; the unsigned char cast keeps std::isdigit defined
// for bytes above 127, which UTF-8 text can contain.
bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// Language ids are small decimal numbers; anything else reads as 0.
std::uint16_t ParseLanguage(std::string_view text) {
    // The five-character cap keeps std::stoul well inside its range. A rejected text yields 0,
    // which is in neither language list, so the caller's lookup then fails; "70000" passes the cap
    // but exceeds 0xFFFF and also yields 0.
    if (!IsDigits(text) || text.size() > 5) {
        return 0;
    }
    const unsigned long value = std::stoul(std::string(text));
    return value <= 0xFFFF ? static_cast<std::uint16_t>(value) : 0;
}

// Minimum Windows version: 1 to 4 decimal numbers joined by '.', optionally
// followed by '/' and a word (the restriction the launcher understands).
bool IsOsText(std::string_view text) {
    // For "6.1/Server" the slash is at 3, the numbers are "6.1" and the word "Server"; without a
    // slash substr takes the whole text as numbers.
    const auto slash = text.find('/');
    const std::string_view numbers = text.substr(0, slash);
    if (slash != std::string_view::npos) {
        const std::string_view word = text.substr(slash + 1);
        if (word.empty() || std::any_of(word.begin(), word.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) == 0;
            })) {
            return false;
        }
    }
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = numbers.find('.', start);
        // When no dot is left, dot - start is huge and substr clamps it to the rest of the text;
        // an empty piece, as in "6..1" or a trailing '.', fails IsDigits.
        if (!IsDigits(numbers.substr(start, dot - start))) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts <= 4;
}

// A leading slash or backslash, or a letter followed by ':', counts as absolute, so "C:x" is left
// unresolved too.
bool IsAbsolute(std::string_view path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        return true;
    }
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
           path[1] == ':';
}

// Example: base "C:\work" and "a.msi" give "C:\work\a.msi"; base "C:\work\" gives the same without
// doubling the separator; "D:\b.msi" is returned unchanged.
std::string Resolve(const std::string& baseFolder, std::string_view path) {
    if (IsAbsolute(path) || baseFolder.empty()) {
        return std::string(path);
    }
    const char last = baseFolder.back();
    if (last == '\\' || last == '/') {
        return baseFolder + std::string(path);
    }
    return baseFolder + "\\" + std::string(path);
}

// A translated package is named by its ".msi" extension, in any case.
bool IsPackagePath(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".msi";
}

// Message text matching the values ParseSetting accepts for 'form'; the empty return covers enum
// values outside the three cases.
std::string FormName(LauncherForm form) {
    switch (form) {
    case LauncherForm::MultiLanguage:
        return "multi-language";
    case LauncherForm::SingleLanguage:
        return "single-language";
    case LauncherForm::Legacy:
        return "legacy";
    }
    return {};
}

// Parser state: one pass over the lines, then the whole-file checks.
class Parser {
public:
    // Holds references to the caller's strings and outputs, so a Parser must not outlive the
    // ParseManifest call that builds it.
    Parser(const std::string& fileName, const std::string& baseFolder, Manifest& manifest,
           ManifestError& error)
        : fileName_(fileName), baseFolder_(baseFolder), manifest_(manifest), error_(error) {}

    bool Run(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") {
            text.remove_prefix(3);
        }
        int lineNumber = 0;
        // The lineNumber == 0 clause lets an empty text pass through one blank iteration; a last
        // line without '\n' is still read, since text becomes empty only after it.
        while (!text.empty() || lineNumber == 0) {
            ++lineNumber;
            const auto end = text.find('\n');
            const std::string_view line = Trim(text.substr(0, end));
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            // Blank and '#' lines are skipped but still counted, so reported numbers match the
            // file; a '#' after a value is not a comment and stays part of the value.
            if (!line.empty() && line[0] != '#' && !ParseLine(line, lineNumber)) {
                return false;
            }
            if (text.empty()) {
                break;
            }
        }
        return CheckWhole();
    }

private:
    bool Fail(int line, std::string message) {
        error_.file = fileName_;
        error_.line = line;
        error_.message = std::move(message);
        return false;
    }

    bool ParseLine(std::string_view line, int number) {
        if (line == "[package]") {
            manifest_.packages.push_back(PackageEntry{});
            manifest_.packages.back().line = number;
            return true;
        }
        // Any other bracketed line is rejected, so a misspelled header cannot merge its settings
        // into the previous package.
        if (line.front() == '[') {
            return Fail(number, "unknown section " + std::string(line) + " (only [package])");
        }
        // Splits at the first '=', so a value may itself contain '=', as in properties = A=1 B="x
        // y".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return Fail(number, "expected 'name = value'");
        }
        const std::string key(Trim(line.substr(0, equals)));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (value.empty()) {
            return Fail(number, "'" + key + "' has no value");
        }
        // After the first [package] header, every setting belongs to the newest package, so
        // top-level settings placed later are reported as unknown package settings.
        if (manifest_.packages.empty()) {
            return ParseSetting(key, value, number);
        }
        return ParsePackageSetting(manifest_.packages.back(), key, value, number);
    }

    // Tracks top-level keys only; package keys are kept unique by the slot checks in
    // ParsePackageSetting and ParseTransform.
    bool Once(const std::string& key, int number) {
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) {
            return Fail(number, "'" + key + "' is given twice");
        }
        seen_.push_back(key);
        return true;
    }

    bool ParseSetting(const std::string& key, std::string_view value, int number) {
        // The duplicate check runs before the key is recognised or its value checked.
        if (!Once(key, number)) {
            return false;
        }
        if (key == "form") {
            if (value == "multi-language") {
                manifest_.form = LauncherForm::MultiLanguage;
            } else if (value == "single-language") {
                manifest_.form = LauncherForm::SingleLanguage;
            } else if (value == "legacy") {
                manifest_.form = LauncherForm::Legacy;
            } else {
                return Fail(number, "form must be multi-language, single-language or legacy");
            }
            // formLine_ and languageLine_ stay 0 until set, and CheckWhole uses them both as "not
            // given" and as the line to report.
            formLine_ = number;
        } else if (key == "language") {
            // An unparseable text becomes 0, which is not in kUiLanguages; the field is
            // overwritten before the check, but a failure ends the parse.
            manifest_.language = ParseLanguage(value);
            if (std::find(kUiLanguages.begin(), kUiLanguages.end(), manifest_.language) ==
                kUiLanguages.end()) {
                return Fail(number, "language must be one of 1033, 1031, 1034, 1036, 1041");
            }
            languageLine_ = number;
        } else if (key == "os") {
            if (!IsOsText(value)) {
                return Fail(number, "os must be up to four numbers joined by '.', optionally "
                                    "followed by '/' and a word, for example 6.1");
            }
            manifest_.os = std::string(value);
        } else if (key == "minimum-msi") {
            if (!IsDigits(value)) {
                return Fail(number, "minimum-msi must be a decimal number, for example 200");
            }
            manifest_.minimumMsi = std::string(value);
        } else if (key == "properties") {
            manifest_.properties = std::string(value);
        } else if (key == "icon") {
            manifest_.icon = LineValue{Resolve(baseFolder_, value), number};
        } else {
            // Package keys get a hint, since finding them here means they came before any
            // [package] header.
            return Fail(number, "unknown setting '" + key + "'" +
                                    (IsPackageKey(key) ? " before the first [package]" : ""));
        }
        return true;
    }

    static bool IsPackageKey(const std::string& key) {
        // rfind(prefix, 0) == 0 is a starts-with test, so any key beginning with "transform"
        // counts.
        return key == "msi" || key == "cabinet" || key == "product-name" || key == "product-code" ||
               key == "package-code" || key.rfind("transform", 0) == 0;
    }

    bool ParsePackageSetting(PackageEntry& package, const std::string& key, std::string_view value,
                             int number) {
        if (key.rfind("transform", 0) == 0) {
            return ParseTransform(package, key, value, number);
        }
        // An optional slot that is already set marks a duplicate; the message names the key being
        // parsed.
        auto setOnce = [&](std::optional<LineValue>& slot, std::string text) {
            if (slot) {
                return Fail(number, "'" + key + "' is given twice in this package");
            }
            slot = LineValue{std::move(text), number};
            return true;
        };
        if (key == "msi") {
            // msi is not optional, so empty text stands for "not given yet"; CheckWhole uses the
            // same test to report a package without one.
            if (!package.msi.text.empty()) {
                return Fail(number, "'msi' is given twice in this package");
            }
            package.msi = LineValue{Resolve(baseFolder_, value), number};
            return true;
        }
        if (key == "cabinet") {
            return setOnce(package.cabinet, Resolve(baseFolder_, value));
        }
        if (key == "product-name") {
            return setOnce(package.productName, std::string(value));
        }
        if (key == "product-code") {
            if (!IsBracedGuid(value, true)) {
                return Fail(number, "product code " + std::string(value) +
                                        " is not a braced upper-case GUID");
            }
            return setOnce(package.productCode, std::string(value));
        }
        if (key == "package-code") {
            if (!IsBracedGuid(value, false)) {
                return Fail(number, "package code " + std::string(value) + " is not a braced GUID");
            }
            return setOnce(package.packageCode, std::string(value));
        }
        return Fail(number, "unknown package setting '" + key + "'");
    }

    bool ParseTransform(PackageEntry& package, const std::string& key, std::string_view value,
                        int number) {
        // The language follows the 9-character "transform" prefix: "transform 1031" yields "1031",
        // and "transform1031" works the same.
        const std::string_view languageText = Trim(std::string_view(key).substr(9));
        const std::uint16_t language = ParseLanguage(languageText);
        if (std::find(kTransformLanguages.begin(), kTransformLanguages.end(), language) ==
            kTransformLanguages.end()) {
            return Fail(number, "transform language '" + std::string(languageText) +
                                    "' is not one of 1031, 1034, 1036, 1041");
        }
        for (const TransformEntry& existing : package.transforms) {
            if (existing.language == language) {
                return Fail(number, "transform " + std::string(languageText) +
                                        " is given twice in this package");
            }
        }
        const std::string path = Resolve(baseFolder_, value);
        package.transforms.push_back({language, path, number, IsPackagePath(path)});
        return true;
    }

    // Runs after every line has parsed; the checks run in a fixed order, so a missing 'os' is
    // reported before a missing package.
    bool CheckWhole() {
        if (manifest_.os.empty()) {
            return Fail(0, "no 'os' setting (minimum Windows version, for example os = 6.1)");
        }
        if (manifest_.packages.empty()) {
            return Fail(0, "no [package]");
        }
        const LauncherForm form = manifest_.form;
        // Form defaults to multi-language when no 'form' line is given, so a bare 'language'
        // setting fails here with its own line number.
        if (form == LauncherForm::MultiLanguage && languageLine_ != 0) {
            return Fail(languageLine_, "'language' applies to single-language and legacy forms; "
                                       "a multi-language setup keeps its strings in 1033");
        }
        if (form == LauncherForm::SingleLanguage && languageLine_ == 0) {
            // A single-language form comes only from an explicit 'form' line, so formLine_ is
            // non-zero here.
            return Fail(formLine_, "a single-language setup needs 'language'");
        }
        if (form == LauncherForm::Legacy && manifest_.packages.size() != 1) {
            // packages is non-empty at this point, so a size other than 1 means packages[1]
            // exists; the error points at the second [package] header.
            return Fail(manifest_.packages[1].line, "a legacy setup carries exactly one package");
        }
        for (std::size_t i = 0; i < manifest_.packages.size(); ++i) {
            const PackageEntry& package = manifest_.packages[i];
            if (package.msi.text.empty()) {
                return Fail(package.line, "package " + std::to_string(i) + " has no 'msi'");
            }
            if (form != LauncherForm::MultiLanguage && !package.transforms.empty()) {
                return Fail(package.transforms.front().line,
                            "transforms belong to multi-language setups, not to " + FormName(form) +
                                " ones");
            }
            // Each package is compared only with those before it, so a duplicate pair is reported
            // once, at the later package.
            if (!CheckDuplicates(i)) {
                return false;
            }
        }
        if (form == LauncherForm::MultiLanguage) {
            // Only package 0 is checked for the 1031 transform; later packages may carry any
            // subset of transform languages.
            const auto& first = manifest_.packages.front();
            const bool hasGerman = std::any_of(first.transforms.begin(), first.transforms.end(),
                                               [](const auto& t) { return t.language == 1031; });
            // The launcher recognises a multi-language setup by package 0's
            // German transform; without it the setup would read as single-language.
            if (!hasGerman) {
                return Fail(first.line, "a multi-language setup needs 'transform 1031' in "
                                        "package 0");
            }
        }
        return true;
    }

    static std::string Lower(std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }

    bool CheckDuplicates(std::size_t index) {
        const PackageEntry& package = manifest_.packages[index];
        for (std::size_t j = 0; j < index; ++j) {
            const PackageEntry& earlier = manifest_.packages[j];
            // Resolved msi paths compare after lower-casing, so "A.MSI" and "a.msi" in the same
            // folder count as the same package.
            if (Lower(earlier.msi.text) == Lower(package.msi.text)) {
                return Fail(package.msi.line, "duplicate package: " + package.msi.text +
                                                  " is already package " + std::to_string(j));
            }
            // Product codes are compared only when both packages give one; they were accepted only
            // as upper-case GUIDs, so plain equality suffices.
            if (package.productCode && earlier.productCode &&
                package.productCode->text == earlier.productCode->text) {
                return Fail(package.productCode->line,
                            "duplicate package: product code " + package.productCode->text +
                                " is already package " + std::to_string(j));
            }
        }
        return true;
    }

    const std::string& fileName_;
    const std::string& baseFolder_;
    Manifest& manifest_;
    ManifestError& error_;
    std::vector<std::string> seen_;
    int formLine_ = 0;
    int languageLine_ = 0;
};

} // namespace

std::string ManifestError::Format() const {
    if (line > 0) {
        return file + ":" + std::to_string(line) + ": " + message;
    }
    return file + ": " + message;
}

bool ParseManifest(std::string_view text, const std::string& fileName,
                   const std::string& baseFolder, Manifest& manifest, ManifestError& error) {
    // Resetting first makes defaults such as minimumMsi "200" and language 1033 apply; on failure
    // the manifest keeps what was parsed before the problem.
    manifest = Manifest{};
    return Parser(fileName, baseFolder, manifest, error).Run(text);
}

bool IsBracedGuid(std::string_view text, bool upperCaseOnly) {
    // 38 characters: two braces, 32 hex digits and four dashes.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    for (std::size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        // Positions count the opening brace as 0, so the dashes fall after groups of 8, 4, 4 and 4
        // digits, leaving 12 for the last group.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') ||
                     (!upperCaseOnly && c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    // The last separator of either kind ends the folder: "C:\work\m.txt" gives "C:\work" with no
    // trailing separator, and "m.txt" gives "", which Resolve treats as no base.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace packer
