// Shared helpers of the Windows end-to-end tests (run under Wine here, on
// Windows as they are). One place for: the build's paths, the fixture
// packages, building a fixture launcher with the packer, running a launcher
// and collecting what it left (exit code, standard output, setup log), and
// looking at the machine afterwards (registry, installed products, files).
//
// Conventions:
// - Paths are Windows paths (std::wstring). Paths of the build tree come
//   from the environment variables SETUP_BUILD_DIR and SETUP_SOURCE_DIR
//   (Unix paths, which ctest sets) and are mapped to drive Z:.
// - Nothing here throws. Failures come back as empty / false / std::nullopt
//   and, where the reason matters, as text in a `diagnostics` field that a
//   test can stream into its assertion message.
// - Helpers never skip or fail a test themselves, except that a missing
//   fixture name is a programming error and aborts with a message.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/text_helpers.h"

namespace testsupport {

// ---------------------------------------------------------------- paths

// "/a/b" -> "Z:\a\b"; a path that is not absolute Unix comes back with its
// '/' turned into '\'.
[[nodiscard]] std::wstring ToWindowsPath(std::string_view unixPath);

// The build tree and the source tree (from SETUP_BUILD_DIR and
// SETUP_SOURCE_DIR), as Windows paths without a trailing '\'. Empty when the
// variable is not set.
[[nodiscard]] std::wstring BuildDir();
[[nodiscard]] std::wstring SourceDir();

// The launcher as built (setup.exe, no packages) and the packer.
[[nodiscard]] std::wstring LauncherExe();
[[nodiscard]] std::wstring PackerExe();

// The folder of the fixture packages and the placeholder transform of a
// language (1031, 1034, 1036 or 1041). Placeholder transforms carry only the
// compound-file signature and a note: Windows Installer cannot apply them.
[[nodiscard]] std::wstring FixtureDir();
[[nodiscard]] std::wstring PlaceholderTransform(int language);
// The translated copy of fixture package `file` (for example "recorder-a")
// for `language` (1031, 1034, 1036, 1041): code page, ProductName
// ("<name> (Deutsch)", "(Español)", "(Français)", "(日本語)"),
// ProductLanguage and the property GREETING ("Grüß Gott", "¡Hola!",
// "Bonjour à tous", "こんにちは") changed. Named as a transform in a
// manifest, the packer makes the real language transform from it.
[[nodiscard]] std::wstring TranslatedPackage(std::string_view file, int language);
// The GREETING a translated install records, by language.
[[nodiscard]] std::wstring TranslatedGreeting(int language);
// The value of `property` in package `msi` with transform `mst` applied
// (in memory; both files stay as they are). "<no transform>" when the
// transform does not apply, "<none>" without such a property.
[[nodiscard]] std::wstring PropertyWithTransform(const std::wstring& msi, const std::wstring& mst,
                                                 const std::wstring& property);

// A new empty folder below BuildDir()\scratch, removed with everything in it
// when the object goes. `name` only makes it recognisable.
class ScratchFolder {
public:
    explicit ScratchFolder(std::wstring_view name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::wstring& path() const { return path_; }
    // path() + '\' + name
    [[nodiscard]] std::wstring File(std::wstring_view name) const;

private:
    std::wstring path_;
};

// ---------------------------------------------------------- fixtures

// One fixture package built by tests/fixtures (a recorder product). At
// install it writes every recorded property as a value of the same name
// under HKLM\<RegistryKey()> and installs "recorder.txt" into
// [ProgramFilesFolder]TarsynTest\<key>. It ends with 1603 when
// `failProperty` (FAIL_<KEY>) is set to anything but 0 at install; set to
// "remove" it refuses only its removal (REMOVE=ALL).
struct FixturePackage {
    const char* file;        // "recorder-a" (the .msi is file + ".msi")
    const char* key;         // "RecorderA"
    const char* productName; // "Tarsyn Recorder A 1.0"
    const char* productCode; // braced upper-case GUID
    const char* packageCode; // braced upper-case GUID
    const char* failProperty;
    bool x64;         // summary Template "x64;1033"
    bool customSetup; // install leaves CurrentInstallationType = Custom

    [[nodiscard]] std::wstring MsiPath() const;
    // "Software\TarsynTest\<key>" below HKEY_LOCAL_MACHINE.
    [[nodiscard]] std::wstring RegistryKey() const;
    [[nodiscard]] std::wstring ProductCode() const;
    [[nodiscard]] std::wstring PackageCode() const;
    [[nodiscard]] std::wstring ProductName() const;
};

// Every fixture package, and one by file name (aborts on an unknown name).
// Recorder products: recorder-a, recorder-b, recorder-c; recorder-a-rebuild
// (recorder-a's product with another package code); custom-setup;
// recorder-x64; server-shaped names: strandel ("Tarsyn Strandel Server
// Advanced Edition 2019 rel. 3"), strandel-standard, pellucor ("Tarsyn
// Pellucor Server 7.2"), halvern, corvelle, mirrant.
[[nodiscard]] const std::vector<FixturePackage>& AllFixtures();
[[nodiscard]] const FixturePackage& Fixture(std::string_view file);

// ---------------------------------------------------- building launchers

enum class LauncherForm { MultiLanguage, SingleLanguage, Legacy };

struct PackageSpec {
    std::wstring msi;
    std::wstring cabinet;                   // optional ready-made cabinet
    std::map<int, std::wstring> transforms; // language -> .mst file
    std::wstring productName;               // optional overrides
    std::wstring productCode;
    std::wstring packageCode;

    // A fixture package; in a multi-language launcher it gets the
    // transforms of all four languages, made by the packer from its
    // translations, unless `transforms` is filled by the caller.
    [[nodiscard]] static PackageSpec FromFixture(std::string_view file);
};

struct LauncherSpec {
    LauncherForm form = LauncherForm::MultiLanguage;
    int language = 1033;    // single-language and legacy forms
    std::string os = "5.1"; // minimum Windows
    std::string minimumMsi = "200";
    std::optional<std::wstring> properties; // the PROPERTIES resource
    std::wstring icon;                      // optional .ico file
    std::vector<PackageSpec> packages;
    // Multi-language form: give each package without transforms the four
    // language transforms (from its translations; a package that is no
    // fixture gets the placeholders).
    bool languageTransforms = true;
};

// The manifest text the packer reads for `spec` (UTF-8).
[[nodiscard]] std::string ManifestText(const LauncherSpec& spec);

struct ProcessResult {
    bool started = false;       // the process could be created
    DWORD exitCode = 0;         // valid when started
    std::string standardOutput; // raw bytes of the process's stdout
    std::string standardError;  // raw bytes of the process's stderr
    std::wstring log;           // RunLauncher: the setup log, decoded
    bool logFound = false;      // RunLauncher: the log file existed
    std::string diagnostics;    // what went wrong starting or waiting
};

// Runs packer.exe on `manifest` with `launcher` and writes `output`.
[[nodiscard]] ProcessResult RunPacker(const std::wstring& manifest, const std::wstring& output,
                                      const std::wstring& launcher = LauncherExe());

// Builds a fixture launcher in one call: writes the manifest for `spec`
// next to `output` (output + ".manifest") and runs the packer on a copy of
// the plain launcher. Returns true when the packer succeeded and `output`
// exists; otherwise false with the packer's messages in `diagnostics`.
[[nodiscard]] bool BuildLauncher(const LauncherSpec& spec, const std::wstring& output,
                                 std::string* diagnostics = nullptr);

// ---------------------------------------------------- running programs

// Runs `exe` with `arguments` (the command line after the program name),
// collecting stdout and stderr through pipes, and waits at most
// `timeoutMs`; a process still running then is terminated and reported in
// `diagnostics` with exitCode = WAIT_TIMEOUT.
[[nodiscard]] ProcessResult RunProgram(const std::wstring& exe, const std::wstring& arguments,
                                       DWORD timeoutMs = 180000);

// Runs a launcher. With a non-empty `logOption` (for example L"/L*v") it
// appends `logOption "<log file>"` to the arguments, with the log file
// beside the launcher, deletes any old log first and afterwards decodes the
// log (UTF-16LE, no byte-order mark expected; a BOM is dropped) into `log`.
[[nodiscard]] ProcessResult RunLauncher(const std::wstring& exe, const std::wstring& arguments,
                                        const std::wstring& logOption = L"/L*v",
                                        DWORD timeoutMs = 180000);

// ------------------------------------------------------------ registry

// A REG_SZ / REG_EXPAND_SZ value, unexpanded; std::nullopt when the key or
// value is missing or of another type.
[[nodiscard]] std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& key,
                                                             const std::wstring& value);
// All string values of a key by name (empty map when the key is missing).
[[nodiscard]] std::map<std::wstring, std::wstring> ReadRegistryStrings(HKEY root,
                                                                       const std::wstring& key);
[[nodiscard]] bool RegistryKeyExists(HKEY root, const std::wstring& key);
// Removes a key with its subkeys; true also when it did not exist.
bool DeleteRegistryTree(HKEY root, const std::wstring& key);
// Removes one value; true also when it did not exist.
bool DeleteRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value);
[[nodiscard]] bool WriteRegistryString(HKEY root, const std::wstring& key,
                                       const std::wstring& value, const std::wstring& data);

// The properties a recorder package recorded at its last install: the
// non-empty values under its key, by upper-case property name, without the
// "ProductKey" marker. Empty when the package is not installed.
[[nodiscard]] std::map<std::wstring, std::wstring>
RecordedProperties(const FixturePackage& package);

// ------------------------------------------------- installed products

// Product codes Windows Installer lists as installed (MsiEnumProductsW).
[[nodiscard]] std::vector<std::wstring> InstalledProducts();
[[nodiscard]] bool IsProductInstalled(const std::wstring& productCode);
// MsiGetProductInfoW (for example L"PackageCode", L"InstallSource");
// std::nullopt when Windows Installer answers with an error.
[[nodiscard]] std::optional<std::wstring> ProductInfo(const std::wstring& productCode,
                                                      const std::wstring& property);

// Installs a package directly through msi.dll without UI, with `properties`
// as the command line (MsiInstallProductW); returns its result code.
[[nodiscard]] UINT InstallPackage(const std::wstring& msi, const std::wstring& properties = L"");
// Removes an installed product without UI; returns the result code
// (ERROR_UNKNOWN_PRODUCT when it was not installed).
UINT UninstallProduct(const std::wstring& productCode);
// Removes every installed fixture product, so a test starts and leaves the
// prefix clean. Returns false when a removal failed.
bool UninstallAllFixtures();

// Tests that install products take ctest's RESOURCE_LOCK "msi"; this guard
// additionally removes every fixture product when it is made and when it
// goes, so a failed assertion does not leave a product behind.
class CleanProducts {
public:
    CleanProducts() { UninstallAllFixtures(); }
    ~CleanProducts() { UninstallAllFixtures(); }
    CleanProducts(const CleanProducts&) = delete;
    CleanProducts& operator=(const CleanProducts&) = delete;
};

// --------------------------------------------------------------- files

[[nodiscard]] bool FileExists(const std::wstring& path);
[[nodiscard]] bool FolderExists(const std::wstring& path);
// Names (not paths) of the entries of a folder, sorted; empty when missing.
[[nodiscard]] std::vector<std::wstring> ListFolder(const std::wstring& folder);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::wstring& path);
[[nodiscard]] bool WriteFileBytes(const std::wstring& path, const std::string_view bytes);
// Deletes a folder with everything in it; true also when it did not exist.
bool DeleteFolderTree(const std::wstring& folder);
// How long a test waits for the self-deleting batch to finish after the launcher has
// ended, in milliseconds. The batch runs detached through the command
// interpreter, which starts slowly on a loaded machine (and under Wine); a
// generous limit keeps a slow start from reading as a leftover folder.
inline constexpr DWORD kSelfDeleteWaitMs = 60000;
// The program-files and all-users application-data folders of the machine.
[[nodiscard]] std::wstring ProgramFilesFolder();
[[nodiscard]] std::wstring CommonAppDataFolder();

// ------------------------------------------------------------ security

// What in the security of `path` (opened without following links) lets a
// standard user change it, one line each: an allowing entry for World,
// Users, Authenticated Users, INTERACTIVE or CREATOR OWNER that carries a
// write, append, delete, WRITE_DAC or WRITE_OWNER right (or a generic right
// that includes one), or a missing access list. Empty when there is none;
// "cannot read ..." when the security cannot be read.
[[nodiscard]] std::string UserWritableGrants(const std::wstring& path);
// The owner of `path` as a SID string ("S-1-5-32-544"); empty when it
// cannot be read.
[[nodiscard]] std::wstring OwnerSid(const std::wstring& path);
// Sets the owner of `path` to the SID string `sid` (the caller must be
// allowed to); the Windows error, 0 on success.
[[nodiscard]] DWORD SetOwnerSid(const std::wstring& path, const std::wstring& sid);
// Whether the file system of `folder` keeps owners and access lists: a
// probe folder made inside with owner Administrators reads back so. Wine
// keeps neither on its drives; it reports every entry as the running
// account's, with an access list derived from the Unix file mode.
[[nodiscard]] bool FileSystemKeepsOwners(const std::wstring& folder);
// The SID string of the account this process runs as.
[[nodiscard]] std::wstring CurrentUserSid();

// ----------------------------------------------- resources of a launcher

struct ResourceId {
    std::wstring name; // the name, or "#<id>" for numeric names
    LANGID language = 0;
    friend bool operator==(const ResourceId&, const ResourceId&) = default;
    friend auto operator<=>(const ResourceId&, const ResourceId&) = default;
};

// Every resource of `type` in `exe` with its languages, sorted.
[[nodiscard]] std::vector<ResourceId> ListResources(const std::wstring& exe, LPCWSTR type);
// The bytes of one resource (FindResourceExW with exactly that language);
// std::nullopt when it is missing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
ReadResource(const std::wstring& exe, LPCWSTR type, LPCWSTR name, LANGID language);

// ------------------------------------------------------------ test bed

// The test runs under Wine (its loader exports wine_get_version), for the
// checks that differ from Windows. Inline, so that tests not linked with
// this library can ask too.
[[nodiscard]] inline bool RunningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// ---------------------------------------------------------------- text

[[nodiscard]] std::wstring Widen(std::string_view utf8);
// Narrow, DecodeUtf16Le and EncodeUtf16Le: tests/common/text_helpers.h.

} // namespace testsupport
