/*
 * Gives the Windows test programs under Wine one place to find build-tree paths, build launchers
 * from a manifest, run child programs with captured output, and inspect the registry, installed
 * products, files, resources and file security. Every path starts from the SETUP_BUILD_DIR and
 * SETUP_SOURCE_DIR environment variables, turned into Z: drive paths, and fixtures, transforms,
 * scratch folders and the packer all sit below the build tree. BuildLauncher writes the text from
 * ManifestText next to its output and hands it to RunPacker, which runs through RunProgram;
 * RunLauncher adds a log option and reads the UTF-16LE log back. The registry and installer
 * helpers read what a fixture install leaves behind, and UninstallAllFixtures clears it between
 * tests.
 */
#include "tests/common/test_support.h"

#include "tests/common/quote_argument.h"

#include "support/msi_handle.h"
#include "support/win_handle.h"

#include <aclapi.h>
#include <msi.h>
#include <msiquery.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {

namespace {

// The table is filled from an included catalog at compile time; AllFixtures copies it once into a
// vector.
const FixturePackage kFixtures[] = {
#include "fixture_catalog.inc"
};

// Unset or empty variables give an empty string, so paths built on it lose their build-tree
// prefix.
std::wstring EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return {};
    }
    std::wstring path = ToWindowsPath(value);
    // Trailing backslashes are stripped, but a drive root keeps its own: "/build/" becomes
    // "Z:\build\" and then "Z:\build", while "/" becomes "Z:\", which has three characters and
    // stays.
    while (path.size() > 3 && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

// Relative paths below the build tree, fixed by CMake at configure time.
std::wstring BuildRelative(const char* relative) {
    // Example: with the build dir Z:\b, "bin/launcher.exe" gives Z:\b\bin\launcher.exe.
    return BuildDir() + L"\\" + ToWindowsPath(relative);
}

// Every path key in ManifestText goes through here, so all of them are written the same way: the
// Windows path as UTF-8.
std::string ManifestPath(const std::wstring& path) {
    return Narrow(path);
}

// Reads a pipe to its end on a thread of its own, so a chatty child never
// blocks on a full pipe while the parent waits for it.
class PipeReader {
public:
    // Must come before WriteEnd and Start. Both ends are created inheritable through the shared
    // attributes.
    bool Open(SECURITY_ATTRIBUTES& inheritable) {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, &inheritable, 0)) {
            return false;
        }
        read_.reset(read);
        write_.reset(write);
        // Inheritance is then cleared on the read end, so only the write end reaches the child.
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        return true;
    }
    [[nodiscard]] HANDLE WriteEnd() const { return write_.get(); }
    void Start() {
        // Dropping the parent's write end lets ReadFile report end of file once the child's copies
        // close; if it stayed open, the reader thread would wait forever.
        write_.reset(); // the child holds its own copy now
        thread_ = std::thread([this] {
            char buffer[4096];
            DWORD done = 0;
            // The loop ends when ReadFile fails, which is the broken pipe once every write end is
            // closed, or when a read returns zero bytes.
            while (ReadFile(read_.get(), buffer, sizeof buffer, &done, nullptr) && done > 0) {
                text_.append(buffer, done);
            }
        });
    }
    // Joins the reader so that text_ is complete, then moves it out; call it after the child has
    // ended.
    std::string Finish() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return std::move(text_);
    }
    // When Finish was never called, the read end is closed before joining so that the thread's
    // next ReadFile fails and its loop ends.
    ~PipeReader() {
        if (thread_.joinable()) {
            read_.reset();
            thread_.join();
        }
    }

private:
    // read_ is used only by the reader thread, write_ is held only until Start, and text_ is
    // filled by the thread and read only after the join in Finish.
    support::UniqueObject read_;
    support::UniqueObject write_;
    std::thread thread_;
    std::string text_;
};

// Gives the current path of a CSIDL shell folder, or an empty string when the shell cannot resolve
// it.
std::wstring KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) {
        return {};
    }
    return path;
}

} // namespace

// ---------------------------------------------------------------- paths

std::wstring ToWindowsPath(std::string_view unixPath) {
    // Converts from UTF-8 and swaps the slashes; only a leading slash gets the Z: prefix, because
    // Wine's Z: drive maps the Unix root. "/tmp/a b" becomes "Z:\tmp\a b", and "rel/x" becomes
    // "rel\x".
    std::wstring path = Widen(unixPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (!unixPath.empty() && unixPath.front() == '/') {
        path.insert(0, L"Z:");
    }
    return path;
}

std::wstring BuildDir() {
    return EnvironmentPath("SETUP_BUILD_DIR");
}

std::wstring SourceDir() {
    return EnvironmentPath("SETUP_SOURCE_DIR");
}

std::wstring LauncherExe() {
    return BuildRelative(SETUP_LAUNCHER_RELATIVE);
}

std::wstring PackerExe() {
    return BuildRelative(SETUP_PACKER_RELATIVE);
}

std::wstring FixtureDir() {
    return BuildDir() + L"\\fixtures";
}

// Example: language 1036 gives <build>\fixtures\transforms\placeholder_1036.mst.
std::wstring PlaceholderTransform(int language) {
    return FixtureDir() + L"\\transforms\\placeholder_" + std::to_wstring(language) + L".mst";
}

// Example: ("basic", 1041) gives <build>\fixtures\translations\basic_1041.msi.
std::wstring TranslatedPackage(std::string_view file, int language) {
    return FixtureDir() + L"\\translations\\" + Widen(file) + L"_" + std::to_wstring(language) +
           L".msi";
}

// Gives the expected greeting for each of the four languages that ManifestText fills in for
// multi-language launchers; any other language gives an empty string.
std::wstring TranslatedGreeting(int language) {
    switch (language) {
    case 1031:
        return L"Grüß Gott";
    case 1034:
        return L"¡Hola!";
    case 1036:
        return L"Bonjour à tous";
    case 1041:
        return L"こんにちは";
    default:
        return {};
    }
}

std::wstring PropertyWithTransform(const std::wstring& msi, const std::wstring& mst,
                                   const std::wstring& property) {
    support::UniqueMsiHandle database;
    if (MsiOpenDatabaseW(msi.c_str(), MSIDBOPEN_READONLY, database.put()) != ERROR_SUCCESS ||
        MsiDatabaseApplyTransformW(database.get(), mst.c_str(), 0) != ERROR_SUCCESS) {
        return L"<no transform>";
    }
    support::UniqueMsiHandle view;
    support::UniqueMsiHandle query;
    support::UniqueMsiHandle record;
    *query.put() = MsiCreateRecord(1);
    // Field 1 of the record binds the ? in the query, so the property name never becomes part of
    // the SQL text.
    MsiRecordSetStringW(query.get(), 1, property.c_str());
    if (MsiDatabaseOpenViewW(database.get(), L"SELECT `Value` FROM `Property` WHERE `Property`=?",
                             view.put()) != ERROR_SUCCESS ||
        MsiViewExecute(view.get(), query.get()) != ERROR_SUCCESS ||
        MsiViewFetch(view.get(), record.put()) != ERROR_SUCCESS) {
        return L"<none>";
    }
    // size counts characters, not bytes, and allows room for the terminator.
    wchar_t value[1024] = {};
    DWORD size = 1024;
    MsiRecordGetStringW(record.get(), 1, value, &size);
    return value;
}

// Creates a unique folder named <build>\scratch\name-pid-counter. The process id keeps parallel
// test processes apart, and the shared atomic counter keeps the folders of one process apart. If
// all 1000 attempts fail, path_ stays empty and the destructor deletes nothing.
ScratchFolder::ScratchFolder(std::wstring_view name) {
    static std::atomic<int> counter{0};
    const std::wstring base = BuildDir() + L"\\scratch";
    // The base folder may already exist; its result is ignored because creating the candidate
    // below shows whether the path works.
    CreateDirectoryW(base.c_str(), nullptr);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::wstring candidate = base + L"\\" + std::wstring(name) + L"-" +
                                 std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(counter++);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = std::move(candidate);
            return;
        }
    }
}

// Removes the folder and everything the test left in it; an empty path_ means that no folder was
// ever created.
ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) {
        DeleteFolderTree(path_);
    }
}

std::wstring ScratchFolder::File(std::wstring_view name) const {
    return path_ + L"\\" + std::wstring(name);
}

// ---------------------------------------------------------- fixtures

std::wstring FixturePackage::MsiPath() const {
    return FixtureDir() + L"\\" + Widen(file) + L".msi";
}

// The HKEY_LOCAL_MACHINE key where the fixture records its properties; RecordedProperties reads
// it, and UninstallAllFixtures deletes its shared parent.
std::wstring FixturePackage::RegistryKey() const {
    return L"Software\\TarsynTest\\" + Widen(key);
}

std::wstring FixturePackage::ProductCode() const {
    return Widen(productCode);
}

std::wstring FixturePackage::PackageCode() const {
    return Widen(packageCode);
}

std::wstring FixturePackage::ProductName() const {
    return Widen(productName);
}

// Built once on first use; since C++11, the initialisation of a function-local static is thread
// safe.
const std::vector<FixturePackage>& AllFixtures() {
    static const std::vector<FixturePackage> all(std::begin(kFixtures), std::end(kFixtures));
    return all;
}

// Searches by file name in a linear pass; an unknown name is printed and the program aborts, so a
// misspelt fixture stops the run at once instead of yielding a wrong path.
const FixturePackage& Fixture(std::string_view file) {
    for (const FixturePackage& package : AllFixtures()) {
        if (file == package.file) {
            return package;
        }
    }
    std::fprintf(stderr, "test support: no fixture package named %.*s\n",
                 static_cast<int>(file.size()), file.data());
    std::abort();
}

// ---------------------------------------------------- building launchers

PackageSpec PackageSpec::FromFixture(std::string_view file) {
    // Only msi is set; cabinet, the codes and transforms stay empty, so ManifestText leaves out
    // their keys.
    PackageSpec spec;
    spec.msi = Fixture(file).MsiPath();
    return spec;
}

// Emits a key = value manifest: a header, then the launcher-wide keys, then one [package] section
// per package in spec order. The single-language and legacy forms also carry language, and
// properties is written whenever it is set, even when it is empty.
std::string ManifestText(const LauncherSpec& spec) {
    std::string text = "# made by the test support library\n";
    switch (spec.form) {
    case LauncherForm::MultiLanguage:
        text += "form = multi-language\n";
        break;
    case LauncherForm::SingleLanguage:
        text += "form = single-language\nlanguage = " + std::to_string(spec.language) + "\n";
        break;
    case LauncherForm::Legacy:
        text += "form = legacy\nlanguage = " + std::to_string(spec.language) + "\n";
        break;
    }
    text += "os = " + spec.os + "\n";
    text += "minimum-msi = " + spec.minimumMsi + "\n";
    if (spec.properties) {
        text += "properties = " + Narrow(*spec.properties) + "\n";
    }
    if (!spec.icon.empty()) {
        text += "icon = " + ManifestPath(spec.icon) + "\n";
    }
    for (const PackageSpec& package : spec.packages) {
        text += "\n[package]\nmsi = " + ManifestPath(package.msi) + "\n";
        if (!package.cabinet.empty()) {
            text += "cabinet = " + ManifestPath(package.cabinet) + "\n";
        }
        if (!package.productName.empty()) {
            text += "product-name = " + Narrow(package.productName) + "\n";
        }
        if (!package.productCode.empty()) {
            text += "product-code = " + Narrow(package.productCode) + "\n";
        }
        if (!package.packageCode.empty()) {
            text += "package-code = " + Narrow(package.packageCode) + "\n";
        }
        // Works on a copy, so the default transforms added below do not change the spec.
        std::map<int, std::wstring> transforms = package.transforms;
        // Default transforms apply only to multi-language launchers that ask for language
        // transforms and list none of their own. For each of the four languages, the translated
        // package is used when it exists, otherwise the placeholder transform.
        if (transforms.empty() && spec.languageTransforms &&
            spec.form == LauncherForm::MultiLanguage) {
            // Takes the stem of the file name: "Z:\b\fixtures\basic.msi" gives "basic.msi" and
            // then "basic". When there is no separator, npos + 1 wraps to 0, so a bare name is
            // taken whole.
            const std::wstring name = package.msi.substr(package.msi.find_last_of(L"\\/") + 1);
            const std::wstring stem = name.substr(0, name.rfind(L'.'));
            for (const int language : {1031, 1034, 1036, 1041}) {
                const std::wstring translated = TranslatedPackage(Narrow(stem), language);
                transforms[language] =
                    FileExists(translated) ? translated : PlaceholderTransform(language);
            }
        }
        // std::map keeps the transforms in language order, so equal specs always produce the same
        // manifest text.
        for (const auto& [language, path] : transforms) {
            text += "transform " + std::to_string(language) + " = " + ManifestPath(path) + "\n";
        }
    }
    return text;
}

// Passes three arguments in order, launcher, manifest and output, each one quoted so that the
// child splits them back exactly.
ProcessResult RunPacker(const std::wstring& manifest, const std::wstring& output,
                        const std::wstring& launcher) {
    return RunProgram(PackerExe(), QuoteArgument(launcher) + L" " + QuoteArgument(manifest) + L" " +
                                       QuoteArgument(output));
}

// Writes the manifest as output + ".manifest" and runs the packer on it. Success needs the packer
// to start, exit with 0 and leave the output file behind. When diagnostics is given, it receives
// the start-failure text followed by the packer's standard error and standard output, on success
// as well as on failure.
bool BuildLauncher(const LauncherSpec& spec, const std::wstring& output, std::string* diagnostics) {
    const std::wstring manifest = output + L".manifest";
    if (!WriteFileBytes(manifest, ManifestText(spec))) {
        if (diagnostics != nullptr) {
            *diagnostics = "cannot write " + Narrow(manifest);
        }
        return false;
    }
    const ProcessResult result = RunPacker(manifest, output);
    // Checking for the file as well catches a packer that exits with 0 without writing one.
    const bool ok = result.started && result.exitCode == 0 && FileExists(output);
    if (diagnostics != nullptr) {
        *diagnostics = result.diagnostics + result.standardError + result.standardOutput;
    }
    return ok;
}

// ---------------------------------------------------- running programs

ProcessResult RunProgram(const std::wstring& exe, const std::wstring& arguments, DWORD timeoutMs) {
    // arguments is passed unchanged, so the caller must quote it already. Standard output and
    // error go through pipes drained by two reader threads while the wait lasts up to timeoutMs.
    ProcessResult result;
    // The handles are inheritable so that CreateProcessW, with bInheritHandles TRUE, hands the
    // write ends to the child.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    PipeReader out;
    PipeReader err;
    if (!out.Open(inheritable) || !err.Open(inheritable)) {
        result.diagnostics = "cannot create pipes";
        return result;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // The child gets the parent's own standard input, passed through.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.WriteEnd();
    startup.hStdError = err.WriteEnd();
    // The program path is quoted as argv[0], so a path with blanks still splits correctly in the
    // child.
    std::wstring commandLine = QuoteArgument(exe) + L" " + arguments;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        result.diagnostics =
            "cannot start " + Narrow(exe) + " (error " + std::to_string(GetLastError()) + ")";
        return result;
    }
    // Taking ownership at once closes both handles on every path below.
    support::UniqueObject processHandle(process.hProcess);
    support::UniqueObject threadHandle(process.hThread);
    // The readers start only after CreateProcessW, because Start closes the parent's write end,
    // which the child must inherit first.
    out.Start();
    err.Start();
    result.started = true;
    // Any result other than WAIT_OBJECT_0, WAIT_FAILED included, is handled as a timeout: the
    // process is killed and exitCode is set to WAIT_TIMEOUT.
    if (WaitForSingleObject(processHandle.get(), timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(processHandle.get(), WAIT_TIMEOUT);
        // Waits up to ten seconds for the kill to take effect, so the pipes close and the readers
        // reach end of file before Finish.
        WaitForSingleObject(processHandle.get(), 10000);
        result.diagnostics = Narrow(exe) + " did not end within " + std::to_string(timeoutMs) +
                             " ms and was terminated";
        result.exitCode = WAIT_TIMEOUT;
    } else {
        GetExitCodeProcess(processHandle.get(), &result.exitCode);
    }
    result.standardOutput = out.Finish();
    result.standardError = err.Finish();
    return result;
}

ProcessResult RunLauncher(const std::wstring& exe, const std::wstring& arguments,
                          const std::wstring& logOption, DWORD timeoutMs) {
    if (logOption.empty()) {
        return RunProgram(exe, arguments, timeoutMs);
    }
    // The log is written beside the launcher as exe + ".log". Deleting it first keeps a log from
    // an earlier run from being taken for this one, and logFound stays false when the launcher
    // writes none.
    const std::wstring logFile = exe + L".log";
    DeleteFileW(logFile.c_str());
    ProcessResult result =
        RunProgram(exe, arguments + L" " + logOption + L" " + QuoteArgument(logFile), timeoutMs);
    if (const auto bytes = ReadFileBytes(logFile)) {
        result.logFound = true;
        std::vector<std::uint8_t> text = *bytes;
        // A UTF-16LE byte-order mark (FF FE) is dropped before decoding, so it does not show up as
        // a character in log.
        if (text.size() >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
            text.erase(text.begin(), text.begin() + 2);
        }
        result.log = DecodeUtf16Le(text);
    }
    return result;
}

// ------------------------------------------------------------ registry

std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& key,
                                               const std::wstring& value) {
    // Makes two calls: the first gets the size in bytes, the second reads into a buffer one
    // character larger. RRF_NOEXPAND returns REG_EXPAND_SZ values unexpanded.
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(root, key.c_str(), value.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, nullptr,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Example: 10 bytes, which is four characters and a terminator, give 10 / 2 + 1 = 6
    // characters.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(root, key.c_str(), value.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, data.data(),
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Cuts the string at the first terminator, since the returned size includes it and the buffer
    // has spare zeros.
    data.resize(wcsnlen(data.c_str(), data.size()));
    return data;
}

// Lists the value names and types, then reads each string again through ReadRegistryString. Values
// that are not strings are skipped, and a key that cannot be opened gives an empty map.
std::map<std::wstring, std::wstring> ReadRegistryStrings(HKEY root, const std::wstring& key) {
    std::map<std::wstring, std::wstring> values;
    support::UniqueRegKey opened;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) {
        return values;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD nameLength = ARRAYSIZE(name);
        DWORD type = 0;
        // Enumeration ends at the first failing index, which at the end of the list is
        // ERROR_NO_MORE_ITEMS.
        if (RegEnumValueW(opened.get(), index, name, &nameLength, nullptr, &type, nullptr,
                          nullptr) != ERROR_SUCCESS) {
            break;
        }
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            if (auto data = ReadRegistryString(root, key, name)) {
                values[name] = std::move(*data);
            }
        }
    }
    return values;
}

bool RegistryKeyExists(HKEY root, const std::wstring& key) {
    support::UniqueRegKey opened;
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

bool DeleteRegistryTree(HKEY root, const std::wstring& key) {
    // With a subkey name, RegDeleteTreeW removes that key itself as well.
    const LSTATUS status = RegDeleteTreeW(root, key.c_str());
    // A key that is already gone counts as success, so cleanup can run any number of times.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value) {
    const LSTATUS status = RegDeleteKeyValueW(root, key.c_str(), value.c_str());
    // As with keys, a value or key that is already gone counts as success.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool WriteRegistryString(HKEY root, const std::wstring& key, const std::wstring& value,
                         const std::wstring& data) {
    // The size is in bytes and includes the terminating null, as REG_SZ data expects.
    return RegSetKeyValueW(root, key.c_str(), value.c_str(), REG_SZ, data.c_str(),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

// Empty values and ProductKey are left out, so tests compare only the properties that carry a
// value.
std::map<std::wstring, std::wstring> RecordedProperties(const FixturePackage& package) {
    std::map<std::wstring, std::wstring> recorded;
    for (auto& [name, value] : ReadRegistryStrings(HKEY_LOCAL_MACHINE, package.RegistryKey())) {
        if (!value.empty() && name != L"ProductKey") {
            recorded[name] = value;
        }
    }
    return recorded;
}

// ------------------------------------------------- installed products

std::vector<std::wstring> InstalledProducts() {
    std::vector<std::wstring> products;
    // A product code is a braced GUID of 38 characters, plus the terminator. Enumeration stops at
    // the first non-success result.
    wchar_t code[39] = {};
    for (DWORD index = 0; MsiEnumProductsW(index, code) == ERROR_SUCCESS; ++index) {
        products.emplace_back(code);
    }
    return products;
}

// Only INSTALLSTATE_DEFAULT counts, so advertised or broken products read as not installed.
bool IsProductInstalled(const std::wstring& productCode) {
    return MsiQueryProductStateW(productCode.c_str()) == INSTALLSTATE_DEFAULT;
}

std::optional<std::wstring> ProductInfo(const std::wstring& productCode,
                                        const std::wstring& property) {
    wchar_t buffer[1024] = {};
    DWORD size = ARRAYSIZE(buffer);
    // On success, size holds the number of characters copied without the terminator, which is the
    // length the string is built from. A value that does not fit gives a non-success code and
    // reads as absent.
    if (MsiGetProductInfoW(productCode.c_str(), property.c_str(), buffer, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer, size);
}

UINT InstallPackage(const std::wstring& msi, const std::wstring& properties) {
    // The UI level is set to none before each call, so an unattended run never shows an installer
    // dialog.
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    return MsiInstallProductW(msi.c_str(), properties.c_str());
}

UINT UninstallProduct(const std::wstring& productCode) {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    // REMOVE=ALL as the command line takes out every feature.
    return MsiConfigureProductExW(productCode.c_str(), INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                  L"REMOVE=ALL");
}

// Uninstalls each installed fixture, goes on after a failure, then deletes the shared registry
// parent. Returns false if any uninstall failed; the result of the registry deletion is ignored.
bool UninstallAllFixtures() {
    bool ok = true;
    for (const FixturePackage& package : AllFixtures()) {
        if (IsProductInstalled(package.ProductCode())) {
            // The call comes before && ok, so it still runs after an earlier failure.
            ok = UninstallProduct(package.ProductCode()) == ERROR_SUCCESS && ok;
        }
    }
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, L"Software\\TarsynTest");
    return ok;
}

// --------------------------------------------------------------- files

bool FileExists(const std::wstring& path) {
    // Folders do not count as files here; FolderExists is the mirror test.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Returns entry names only, sorted and without "." and "..". A missing folder gives an empty list.
std::vector<std::wstring> ListFolder(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    support::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) {
        return names;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(find.get(), &data));
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the file with every share mode, so a file that another process still holds open can be
// read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::wstring& path) {
    support::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    // Files larger than 0x40000000 bytes (1 GiB) are refused.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x40000000) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        // Reads in chunks of at most 16 MiB, since ReadFile takes a DWORD count. A zero-byte read
        // before the end means the file shrank, which gives nullopt.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 24));
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr) || read == 0) {
            return std::nullopt;
        }
        done += read;
    }
    return bytes;
}

// CREATE_ALWAYS truncates an existing file, and success needs every byte written in a single call.
// Empty bytes produce an empty file.
bool WriteFileBytes(const std::wstring& path, const std::string_view bytes) {
    support::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

// Works depth first and clears attributes such as read-only before deleting each file. Only the
// final RemoveDirectoryW decides the result, so any entry left behind shows up as false. A folder
// that does not exist counts as deleted.
bool DeleteFolderTree(const std::wstring& folder) {
    if (!FolderExists(folder)) {
        return true;
    }
    for (const std::wstring& name : ListFolder(folder)) {
        const std::wstring path = folder + L"\\" + name;
        if (FolderExists(path)) {
            DeleteFolderTree(path);
        } else {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
    }
    return RemoveDirectoryW(folder.c_str()) != FALSE;
}

std::wstring ProgramFilesFolder() {
    return KnownFolder(CSIDL_PROGRAM_FILES);
}

std::wstring CommonAppDataFolder() {
    return KnownFolder(CSIDL_COMMON_APPDATA);
}

// ----------------------------------------------- resources of a launcher

namespace {

// Context for OnLanguage: the list to fill and the resource name shared by all of its languages.
struct Enumeration {
    std::vector<ResourceId>* out;
    std::wstring name;
};

// Called once per language of one resource name; it appends a (name, language) pair and returns
// TRUE to keep the enumeration going.
BOOL CALLBACK OnLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR context) {
    auto* enumeration = reinterpret_cast<Enumeration*>(context);
    enumeration->out->push_back({enumeration->name, language});
    return TRUE;
}

// Integer IDs are spelled "#" plus the number and other names are kept as given, so both kinds
// compare as strings. Every language of the name is then listed through OnLanguage.
BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR context) {
    auto* out = reinterpret_cast<std::vector<ResourceId>*>(context);
    Enumeration enumeration{out, IS_INTRESOURCE(name)
                                     ? L"#" + std::to_wstring(reinterpret_cast<UINT_PTR>(name))
                                     : std::wstring(name)};
    EnumResourceLanguagesW(module, type, name, OnLanguage,
                           reinterpret_cast<LONG_PTR>(&enumeration));
    return TRUE;
}

// Loads the executable as a data file, so its resources can be read without its code running.
support::UniqueLibrary LoadAsData(const std::wstring& exe) {
    return support::UniqueLibrary(LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

} // namespace

// Lists every (name, language) pair of one resource type, sorted. A file that cannot be loaded
// gives an empty list.
std::vector<ResourceId> ListResources(const std::wstring& exe, LPCWSTR type) {
    std::vector<ResourceId> resources;
    const support::UniqueLibrary module = LoadAsData(exe);
    if (module) {
        EnumResourceNamesW(module.get(), type, OnName, reinterpret_cast<LONG_PTR>(&resources));
    }
    std::sort(resources.begin(), resources.end());
    return resources;
}

std::optional<std::vector<std::uint8_t>> ReadResource(const std::wstring& exe, LPCWSTR type,
                                                      LPCWSTR name, LANGID language) {
    // The bytes are copied out before the module is unloaded on return, since the pointer from
    // LockResource is valid only while the module stays loaded.
    const support::UniqueLibrary module = LoadAsData(exe);
    if (!module) {
        return std::nullopt;
    }
    HRSRC found = FindResourceExW(module.get(), type, name, language);
    if (found == nullptr) {
        return std::nullopt;
    }
    HGLOBAL loaded = LoadResource(module.get(), found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (data == nullptr) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(data, data + SizeofResource(module.get(), found));
}

// ---------------------------------------------------------------- text

std::wstring Widen(std::string_view utf8) {
    // Converts in two passes: the first measures in wide characters, the second fills the string.
    // A failed measurement gives 0 and so an empty string.
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

// ---------------------------------------------------------------- security

namespace {

// Backup semantics allow folders to be opened, and the reparse-point flag opens a link itself
// rather than its target, so the security that is read is the link's own.
support::UniqueFile OpenForSecurity(const std::wstring& path, DWORD access) {
    return support::UniqueFile(::CreateFileW(
        path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Gives a SID in its S-1-... text form, copied out of the buffer, which is then freed with
// LocalFree. A null SID or a failed conversion gives an empty string.
std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) {
        return {};
    }
    std::wstring result = text;
    ::LocalFree(text);
    return result;
}

} // namespace

// Returns one line for each allow entry that belongs to one of the listed standard-user groups and
// carries a changing right; empty means none was found. Only ACCESS_ALLOWED_ACE_TYPE entries are
// examined, so deny entries are not weighed. A path whose security cannot be read gives a message,
// which is non-empty just like a finding.
std::string UserWritableGrants(const std::wstring& path) {
    const support::UniqueFile file = OpenForSecurity(path, READ_CONTROL);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!file || ::GetSecurityInfo(file.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "cannot read the security of " + Narrow(path);
    }
    const support::UniqueLocal owned(descriptor);
    // A null access list grants everyone all access, so it is reported as a finding.
    if (dacl == nullptr) {
        return "no access list: everyone has full access";
    }
    // World, Users, Authenticated Users, INTERACTIVE, CREATOR OWNER.
    const wchar_t* const standardUsers[] = {L"S-1-1-0", L"S-1-5-32-545", L"S-1-5-11", L"S-1-5-4",
                                            L"S-1-3-0"};
    // These are the rights that let a holder change the file or its protection. The generic bits
    // are included because an entry may carry them unmapped.
    constexpr DWORD kChanging = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    std::string findings;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(dacl, index, &entry)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        const std::wstring sid = SidText(&allowed->SidStart);
        const bool standardUser = std::any_of(std::begin(standardUsers), std::end(standardUsers),
                                              [&sid](const wchar_t* user) { return sid == user; });
        if (standardUser && (allowed->Mask & kChanging) != 0) {
            // Example line: "S-1-5-11 may change it (mask 0x001f01ff, flags 0x03)".
            char line[128];
            std::snprintf(line, sizeof(line), "%s may change it (mask 0x%08lx, flags 0x%02x)\n",
                          Narrow(sid).c_str(), static_cast<unsigned long>(allowed->Mask),
                          static_cast<unsigned>(header->AceFlags));
            findings += line;
        }
    }
    return findings;
}

// Gives the owner as SID text, or an empty string when the path cannot be opened or its security
// read.
std::wstring OwnerSid(const std::wstring& path) {
    const support::UniqueFile file = OpenForSecurity(path, READ_CONTROL);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!file || ::GetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                   nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    const support::UniqueLocal owned(descriptor);
    return SidText(owner);
}

// Returns a Win32 error code, ERROR_SUCCESS when the owner is set. The handle is opened with
// WRITE_OWNER, since changing the owner needs it.
DWORD SetOwnerSid(const std::wstring& path, const std::wstring& sid) {
    PSID owner = nullptr;
    if (!::ConvertStringSidToSidW(sid.c_str(), &owner)) {
        return ::GetLastError();
    }
    const support::UniqueLocal owned(owner);
    const support::UniqueFile file = OpenForSecurity(path, WRITE_OWNER | READ_CONTROL);
    if (!file) {
        return ::GetLastError();
    }
    return ::SetSecurityInfo(file.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr,
                             nullptr, nullptr);
}

// Creates a probe folder, sets its owner to a fixed group SID and reads it back; a mismatch means
// the file system does not keep owners. A probe that cannot be created gives true, and the probe
// is removed in every other case.
bool FileSystemKeepsOwners(const std::wstring& folder) {
    const std::wstring probe =
        folder + L"\\owner-probe-" + std::to_wstring(::GetCurrentProcessId());
    if (!::CreateDirectoryW(probe.c_str(), nullptr)) {
        return true;
    }
    const bool kept =
        SetOwnerSid(probe, L"S-1-5-32-544") == ERROR_SUCCESS && OwnerSid(probe) == L"S-1-5-32-544";
    ::RemoveDirectoryW(probe.c_str());
    return kept;
}

// Reads the token user into a 256-byte buffer; if the data does not fit, GetTokenInformation fails
// and the result is an empty string.
std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    const support::UniqueObject owned(token);
    BYTE buffer[256] = {};
    DWORD size = 0;
    if (!::GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)) {
        return {};
    }
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

} // namespace testsupport
