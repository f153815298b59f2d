#include "support/ini_file.h"

#include <cstdio>
#include <memory>
#include <utility>

#ifdef _WIN32
#include <sys/stat.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace support {

namespace {

constexpr std::wstring_view kLineBlanks = L" \t\r\n";
constexpr std::wstring_view kKeyBlanks = L" \t";
constexpr std::wstring_view kBrackets = L"[]";

void TrimSet(std::wstring& text, std::wstring_view set) {
    const auto first = text.find_first_not_of(set);
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(set) + 1);
    text.erase(0, first);
}

} // namespace

std::vector<std::wstring> SplitConfigLines(std::string_view bytes) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) {
            end = bytes.size();
        }
        auto lineEnd = end;
        // Text-mode reading turns "\r\n" into "\n": the carriage return is part
        // of the line end, a lone one elsewhere stays in the line.
        if (!lastLine && lineEnd > start && bytes[lineEnd - 1] == '\r') {
            --lineEnd;
        }
        std::wstring line;
        line.reserve(lineEnd - start);
        for (auto i = start; i < lineEnd; ++i) {
            line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueStdFile = std::unique_ptr<std::FILE, FileCloser>;

#ifdef _WIN32

// msvcrt's stdio takes the wide path as it is. C++ file streams and
// std::filesystem would do the same but bring the whole C++ locale machinery
// into the launcher.
bool IsRegularFile(const std::wstring& path) {
    struct _stat64 info {};
    return _wstat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

UniqueStdFile OpenFile(const std::wstring& path, bool forWriting) {
    return UniqueStdFile(_wfopen(path.c_str(), forWriting ? L"wb" : L"rb"));
}

#else

// The path conversion can throw for characters the narrow encoding lacks;
// such a file counts as unreadable like any other.
bool IsRegularFile(const std::wstring& path) {
    try {
        std::error_code error;
        return std::filesystem::is_regular_file(std::filesystem::path(path), error);
    } catch (...) {
        return false;
    }
}

UniqueStdFile OpenFile(const std::wstring& path, bool forWriting) {
    try {
        return UniqueStdFile(
            std::fopen(std::filesystem::path(path).c_str(), forWriting ? "wb" : "rb"));
    } catch (...) {
        return nullptr;
    }
}

#endif

} // namespace

bool ReadConfigFileBytes(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    if (!IsRegularFile(path)) {
        return false;
    }
    // Binary mode: every byte is kept and line ends are handled by
    // SplitConfigLines the same way on every platform.
    const UniqueStdFile file = OpenFile(path, false);
    if (!file) {
        return false;
    }
    try {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
            bytes.append(buffer, count);
        }
    } catch (...) { // a file too large for memory counts as unreadable
        bytes.clear();
        return false;
    }
    if (std::ferror(file.get()) != 0) {
        bytes.clear();
        return false;
    }
    return true;
}

bool WriteConfigFileBytes(const std::wstring& path, std::string_view bytes) {
    UniqueStdFile file = OpenFile(path, true);
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Closing flushes: a failure there is a failed write too.
    return std::fclose(file.release()) == 0 && written;
}

void SplitIniAddress(const std::wstring& address, std::wstring& section, std::wstring& key) {
    const auto separator = address.find(L"::");
    if (separator == std::wstring::npos) {
        section.clear();
        key = address;
        return;
    }
    section = address.substr(0, separator);
    key = address.substr(separator + 2);
}

// ZEDEIniFile ---------------------------------------------------------------------

ZEDEIniFile::ZEDEIniFile(const std::wstring& path) : path_(path) {
    std::string bytes;
    if (ReadConfigFileBytes(path_.OriginalText(), bytes)) {
        Load(bytes);
    }
}

ZEDEIniFile ZEDEIniFile::FromBytes(std::string_view bytes) {
    ZEDEIniFile file;
    file.Load(bytes);
    return file;
}

ZEDEIniFile::ZEDEIniFile(ZEDEIniFile&& other) noexcept
    : path_(std::exchange(other.path_, FilePath())),
      modified_(std::exchange(other.modified_, false)),
      sections_(std::exchange(other.sections_, {})) {}

ZEDEIniFile& ZEDEIniFile::operator=(ZEDEIniFile&& other) noexcept {
    if (this != &other) {
        (void)Save();
        path_ = std::exchange(other.path_, FilePath());
        modified_ = std::exchange(other.modified_, false);
        sections_ = std::exchange(other.sections_, {});
    }
    return *this;
}

ZEDEIniFile::~ZEDEIniFile() {
    (void)Save();
}

void ZEDEIniFile::Load(std::string_view bytes) {
    sections_.clear();
    modified_ = false;

    // Carried from line to line: a line without "=" continues the previous
    // entry, also after a section header.
    std::wstring currentSection;
    std::wstring previousKey;
    std::wstring previousValue;
    // A run of continuation lines grows one value line by line. Storing it
    // once when the run ends leaves the same content as storing every step,
    // and keeps loading linear in the file size instead of copying the
    // growing value for each line.
    bool continuationPending = false;
    const auto storeContinuation = [&] {
        if (continuationPending) {
            (void)SetValue(currentSection, previousKey, previousValue);
            continuationPending = false;
        }
    };

    for (auto& line : SplitConfigLines(bytes)) {
        TrimSet(line, kLineBlanks);
        if (line.empty() || StartsWith(line, L"//") || StartsWith(line, L";")) {
            continue;
        }
        if (line.front() == L'[') {
            storeContinuation();
            // "[[A]]" names section A; the header alone creates nothing.
            TrimSet(line, kBrackets);
            currentSection = std::move(line);
            continue;
        }
        const auto equals = line.find(L'=');
        if (equals == std::wstring::npos) {
            previousValue += L"\r\n\t";
            previousValue += line;
            continuationPending = true;
            continue;
        }
        storeContinuation();
        auto key = line.substr(0, equals);
        TrimSet(key, kKeyBlanks);
        auto value = line.substr(equals + 1);
        (void)SetValue(currentSection, key, value);
        previousKey = std::move(key);
        previousValue = std::move(value);
    }
    storeContinuation();
    modified_ = false;
}

bool ZEDEIniFile::IsLoaded() const {
    return !sections_.empty();
}

bool ZEDEIniFile::HasParseErrors() const {
    return false;
}

bool ZEDEIniFile::IsModified() const {
    return modified_;
}

const IniEntry* ZEDEIniFile::FindEntry(const std::wstring& section, const std::wstring& key) const {
    for (const auto& candidate : sections_) {
        if (!EqualsIgnoringAsciiCase(candidate.name, section)) {
            continue;
        }
        // Section names are unique ignoring case: only this one can hold it.
        for (const auto& entry : candidate.entries) {
            if (EqualsIgnoringAsciiCase(entry.key, key)) {
                return &entry;
            }
        }
        return nullptr;
    }
    return nullptr;
}

bool ZEDEIniFile::HasKey(const std::wstring& section, const std::wstring& key) const {
    return FindEntry(section, key) != nullptr;
}

bool ZEDEIniFile::HasKey(const std::wstring& address) const {
    std::wstring section;
    std::wstring key;
    SplitIniAddress(address, section, key);
    return HasKey(section, key);
}

std::wstring ZEDEIniFile::GetValue(const std::wstring& section, const std::wstring& key) const {
    const auto* entry = FindEntry(section, key);
    return entry != nullptr ? entry->value : std::wstring();
}

std::wstring ZEDEIniFile::GetValue(const std::wstring& address) const {
    std::wstring section;
    std::wstring key;
    SplitIniAddress(address, section, key);
    return GetValue(section, key);
}

bool ZEDEIniFile::SetValue(const std::wstring& section, const std::wstring& key,
                           const std::wstring& value) {
    IniSection* target = nullptr;
    for (auto& candidate : sections_) {
        if (EqualsIgnoringAsciiCase(candidate.name, section)) {
            target = &candidate;
            break;
        }
    }
    if (target != nullptr) {
        for (auto entry = target->entries.begin(); entry != target->entries.end(); ++entry) {
            if (!EqualsIgnoringAsciiCase(entry->key, key)) {
                continue;
            }
            if (value.empty()) {
                target->entries.erase(entry);
                modified_ = true;
                return true;
            }
            if (entry->value == value) {
                return false;
            }
            entry->value = value;
            modified_ = true;
            return true;
        }
    }
    if (value.empty()) {
        return false;
    }
    if (target == nullptr) {
        // The nameless section holds what precedes the first header, so it
        // stays in front of every named one.
        const auto position = section.empty() ? sections_.begin() : sections_.end();
        target = &*sections_.insert(position, IniSection{section, {}});
        modified_ = true;
    }
    if (key.empty()) {
        return true;
    }
    target->entries.push_back(IniEntry{key, value});
    modified_ = true;
    return true;
}

bool ZEDEIniFile::SetValue(const std::wstring& address, const std::wstring& value) {
    std::wstring section;
    std::wstring key;
    SplitIniAddress(address, section, key);
    return SetValue(section, key, value);
}

std::string ZEDEIniFile::Serialize() const {
    std::string bytes;
    const auto append = [&bytes](const std::wstring& text) {
        for (const wchar_t c : text) {
            bytes.push_back(static_cast<unsigned>(c) <= 0xFF ? static_cast<char>(c) : '?');
        }
    };
    for (const auto& section : sections_) {
        if (!section.name.empty()) {
            bytes += '[';
            append(section.name);
            bytes += "]\r\n";
        }
        // A value continued over several lines already holds "\r\n\t" before
        // each further line, which loads back as a continuation.
        for (const auto& entry : section.entries) {
            append(entry.key);
            bytes += '=';
            append(entry.value);
            bytes += "\r\n";
        }
    }
    return bytes;
}

bool ZEDEIniFile::Save() {
    if (!modified_) {
        return true;
    }
    if (path_.OriginalText().empty() || !WriteConfigFileBytes(path_.OriginalText(), Serialize())) {
        return false;
    }
    modified_ = false;
    return true;
}

} // namespace support
