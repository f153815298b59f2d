// Readers for the configuration files of installed server products.
//
// ZEDEIniFileBase is the read interface both file kinds share, so that a
// caller looks up "section::key" in an INI file and "section.key" in an XML
// file the same way. ZEDEIniFile is the INI reader.
//
// Everything here is plain logic over bytes and builds on every platform; the
// only platform contact is opening the file by its path (standard file
// streams, wide paths on Windows). Files are read, never required: a missing,
// unreadable or empty file gives an empty object and no report.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/paths.h"
#include "support/text.h"

namespace support {

// The read interface of a configuration file. The virtual operations are
// declared in a fixed order that the implementations keep.
class ZEDEIniFileBase {
public:
    virtual ~ZEDEIniFileBase() = default;

    // The file gave any content.
    [[nodiscard]] virtual bool IsLoaded() const = 0;
    // Some line of the file did not parse.
    [[nodiscard]] virtual bool HasParseErrors() const = 0;
    // The content differs from what was loaded.
    [[nodiscard]] virtual bool IsModified() const = 0;
    [[nodiscard]] virtual bool HasKey(const std::wstring& section,
                                      const std::wstring& key) const = 0;
    // `address` names section and key in the file kind's own notation.
    [[nodiscard]] virtual bool HasKey(const std::wstring& address) const = 0;
    // The value, or an empty text when the key is absent.
    [[nodiscard]] virtual std::wstring GetValue(const std::wstring& section,
                                                const std::wstring& key) const = 0;
    [[nodiscard]] virtual std::wstring GetValue(const std::wstring& address) const = 0;
    // In-memory update; true when the content changed.
    virtual bool SetValue(const std::wstring& section, const std::wstring& key,
                          const std::wstring& value) = 0;
    virtual bool SetValue(const std::wstring& address, const std::wstring& value) = 0;
    // Writes the content back to the file when it was modified; true when
    // nothing needed writing or the write succeeded.
    virtual bool Save() = 0;
};

// Helpers shared by both readers ------------------------------------------------

// The lines of a configuration file's bytes, without their line ends. Each
// byte becomes the character of the same value (0 to 255). A line ends at a
// line feed; a carriage return right before it belongs to the line end. A
// final line without line end counts; nothing after the last line end does.
[[nodiscard]] std::vector<std::wstring> SplitConfigLines(std::string_view bytes);

// Reads the whole file at `path` (a Windows path on Windows). False when it
// does not exist, is a folder or cannot be read; `bytes` is then empty.
[[nodiscard]] bool ReadConfigFileBytes(const std::wstring& path, std::string& bytes);
// Replaces the file at `path` with `bytes`. False when it cannot be written.
[[nodiscard]] bool WriteConfigFileBytes(const std::wstring& path, std::string_view bytes);

// INI file ----------------------------------------------------------------------

struct IniEntry {
    std::wstring key;
    std::wstring value; // never empty
};

struct IniSection {
    std::wstring name; // may be empty: the nameless section, always first
    std::vector<IniEntry> entries;
};

// An INI file in memory. Lines are trimmed; lines starting with "//" or ";"
// are comments; "[name]" starts a section; "key=value" sets a key (the value
// keeps its spaces after "="); a line without "=" continues the previous
// value on a new line ("\r\n\t" + line); "key=" removes the key. Sections and
// keys are found ignoring ASCII case; repeated ones merge into the first.
// Addresses have the form "section::key"; without "::" they address the key
// in the nameless section.
class ZEDEIniFile : public ZEDEIniFileBase {
public:
    // An empty file object without a path (Save writes nothing).
    ZEDEIniFile() = default;
    // Loads the file at `path`; a missing or unreadable file gives an empty
    // object.
    explicit ZEDEIniFile(const std::wstring& path);
    // A file object whose content is `bytes`, as if read from a file; it has
    // no path, so Save cannot write it.
    [[nodiscard]] static ZEDEIniFile FromBytes(std::string_view bytes);

    // One object owns the pending changes of a file: a copy would write the
    // file a second time when it is destroyed.
    ZEDEIniFile(const ZEDEIniFile&) = delete;
    ZEDEIniFile& operator=(const ZEDEIniFile&) = delete;
    // The moved-from object is left empty, without path and unmodified, so
    // only the new owner saves.
    ZEDEIniFile(ZEDEIniFile&& other) noexcept;
    // Saves this object's own changes first, as its destruction would, then
    // takes over `other` as the move constructor does.
    ZEDEIniFile& operator=(ZEDEIniFile&& other) noexcept;
    // Saves a modified content (see Save); nothing is written otherwise.
    ~ZEDEIniFile() override;

    // At least one section exists (a header with nothing under it makes none).
    [[nodiscard]] bool IsLoaded() const override;
    // Every line of an INI file means something: always false.
    [[nodiscard]] bool HasParseErrors() const override;
    [[nodiscard]] bool IsModified() const override;
    [[nodiscard]] bool HasKey(const std::wstring& section, const std::wstring& key) const override;
    [[nodiscard]] bool HasKey(const std::wstring& address) const override;
    [[nodiscard]] std::wstring GetValue(const std::wstring& section,
                                        const std::wstring& key) const override;
    [[nodiscard]] std::wstring GetValue(const std::wstring& address) const override;
    // Finds the section and key ignoring ASCII case. An existing key takes
    // the new value, or is removed by an empty value; a new key is appended,
    // creating its section when needed (the nameless section at the front).
    // An empty key creates only the section. An empty value never creates
    // anything. True when the content changed.
    bool SetValue(const std::wstring& section, const std::wstring& key,
                  const std::wstring& value) override;
    bool SetValue(const std::wstring& address, const std::wstring& value) override;
    // When modified, writes Serialize() to the path the object was loaded
    // from and clears the modified flag. True when nothing needed writing or
    // the write succeeded; false without a path or when writing failed.
    bool Save() override;

    // The file text of the content: the nameless section's entries, then
    // every named section as "[name]" and its entries as "key=value", each
    // line ending in "\r\n". For content that was loaded, loading this text
    // gives the same sections and entries again (sections without entries
    // excepted). Characters above 255, which only SetValue can bring in, are
    // written as "?".
    [[nodiscard]] std::string Serialize() const;

    [[nodiscard]] const FilePath& Path() const { return path_; }
    [[nodiscard]] const std::vector<IniSection>& Sections() const { return sections_; }

private:
    void Load(std::string_view bytes);
    [[nodiscard]] const IniEntry* FindEntry(const std::wstring& section,
                                            const std::wstring& key) const;

    FilePath path_;
    bool modified_ = false;
    std::vector<IniSection> sections_;
};

// Splits an INI address at its first "::" into section and key; without
// "::" the section is empty and the key is the whole address.
void SplitIniAddress(const std::wstring& address, std::wstring& section, std::wstring& key);

} // namespace support
