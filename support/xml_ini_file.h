// The XML configuration file of the XML validation servers, seen through the
// read interface of the INI reader (support/ini_file.h).
//
// The file is not parsed as a document. It is read line by line, and a line
// is understood only when it holds one complete element on its own, such as
//     <http.socket-port>8080</http.socket-port>
// optionally inside a comment on the same line. An element name of the form
// section.key plays the part of an INI section and key. Every other line is
// kept as opaque text. Plain logic over bytes; builds on every platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/ini_file.h"

namespace support {

// One line of the file and what the line parser understood of it.
struct XmlConfigLine {
    std::wstring raw;        // as read, without the line end
    bool element = false;    // holds one complete element on its own
    bool comment = false;    // begins with "<!--"
    bool parseError = false; // did not parse
    bool modified = false;   // the element's value was changed in memory
    std::wstring section;    // element name before its first "."
    std::wstring key;        // the rest of the name (the whole name for "<name/>")
    std::wstring value;      // the element's content, unchanged (no entity decoding)
    // Where the value lies in `raw`; npos for an empty element ("<name/>").
    std::size_t valueOffset = std::wstring::npos;
};

// Parses one raw line into a line record (flags, section, key, value).
[[nodiscard]] XmlConfigLine ParseXmlConfigLine(std::wstring raw);

// White space of the line parser: tab, line feed, vertical tab, form feed,
// carriage return, space and no-break space (0xA0), the characters that the
// Windows C runtime's iswspace accepts among the values a byte can give.
[[nodiscard]] bool IsXmlLineSpace(wchar_t c);

// The three lines that stand for a missing, unreadable or empty file: the XML
// declaration, the start tag of the root element "config" and its end tag.
[[nodiscard]] const std::vector<std::wstring>& DefaultXmlConfigLines();

class ICBSXMLIniFile : public ZEDEIniFileBase {
public:
    // Loads the file at `path`; a missing, unreadable or empty file gives the
    // three default lines.
    explicit ICBSXMLIniFile(const std::wstring& path);
    // A file object whose content is `bytes`, as if read from a file; it has
    // no path, so Save cannot write it.
    [[nodiscard]] static ICBSXMLIniFile FromBytes(std::string_view bytes);

    // One object owns the pending changes of a file: a copy would write the
    // file a second time when it is destroyed.
    ICBSXMLIniFile(const ICBSXMLIniFile&) = delete;
    ICBSXMLIniFile& operator=(const ICBSXMLIniFile&) = delete;
    // The moved-from object is left without path and without lines, so only
    // the new owner saves.
    ICBSXMLIniFile(ICBSXMLIniFile&& other) noexcept;
    // Saves this object's own changes first, as its destruction would, then
    // takes over `other` as the move constructor does.
    ICBSXMLIniFile& operator=(ICBSXMLIniFile&& other) noexcept;
    // Saves a modified content (see Save); nothing is written otherwise.
    ~ICBSXMLIniFile() override;

    // The line list is not empty: always true after construction.
    [[nodiscard]] bool IsLoaded() const override;
    [[nodiscard]] bool HasParseErrors() const override;
    [[nodiscard]] bool IsModified() const override;
    // An element line outside a comment whose section and key equal the
    // given ones ignoring ASCII case.
    [[nodiscard]] bool HasKey(const std::wstring& section, const std::wstring& key) const override;
    // `address` is "section.key", split at its first "."; without "." the
    // section is empty and the key is the whole address.
    [[nodiscard]] bool HasKey(const std::wstring& address) const override;
    // The value of the first such line; empty when there is none.
    [[nodiscard]] std::wstring GetValue(const std::wstring& section,
                                        const std::wstring& key) const override;
    [[nodiscard]] std::wstring GetValue(const std::wstring& address) const override;
    // Replaces the content of the first such element in its line. Nothing is
    // added: false when no element with content matches or when the value is
    // already the same.
    bool SetValue(const std::wstring& section, const std::wstring& key,
                  const std::wstring& value) override;
    bool SetValue(const std::wstring& address, const std::wstring& value) override;
    // When modified, writes every line followed by "\r\n" to the path the
    // object was loaded from and clears the modified flags. True when nothing
    // needed writing or the write succeeded.
    bool Save() override;

    [[nodiscard]] const FilePath& Path() const { return path_; }
    [[nodiscard]] const std::vector<XmlConfigLine>& Lines() const { return lines_; }

private:
    ICBSXMLIniFile() = default;
    void Load(std::string_view bytes, bool fileRead);
    // Index of the first element line outside a comment with this section
    // and key; npos when there is none.
    [[nodiscard]] std::size_t FindLine(const std::wstring& section, const std::wstring& key) const;

    FilePath path_;
    std::vector<XmlConfigLine> lines_;
};

// Splits an XML address at its first "." into section and key; without "."
// the section is empty and the key is the whole address.
void SplitXmlAddress(const std::wstring& address, std::wstring& section, std::wstring& key);

} // namespace support
