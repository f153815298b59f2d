/*
 * Keeps a line-oriented XML settings file as a list of parsed lines, so that values can be read
 * and rewritten in place without disturbing the rest of the text. ParseXmlConfigLine sorts each
 * raw line into one of four kinds: structure, a one-line element whose name is split at its first
 * dot into section and key, a commented-out element, or a parse error. ICBSXMLIniFile loads these
 * lines on construction, looks keys up over them and patches new values straight into the raw
 * line, marking it modified. Save writes every raw line back, and it also runs on move assignment
 * and destruction.
 */
#include "support/xml_ini_file.h"

#include <algorithm>
#include <utility>

namespace support {

namespace {

// True when `what` occurs at `position`; compare clamps the count, so near the end a shorter tail
// simply fails to match.
bool At(const std::wstring& text, std::size_t position, std::wstring_view what) {
    return text.compare(position, what.size(), what) == 0;
}

std::size_t SkipSpace(const std::wstring& text, std::size_t position) {
    while (position < text.size() && IsXmlLineSpace(text[position])) {
        ++position;
    }
    return position;
}

// Without a dot the section is empty; only the first dot splits, so "a.b.c" gives section "a" and
// key "b.c".
void SplitAtFirstDot(const std::wstring& name, std::wstring& section, std::wstring& key) {
    const auto dot = name.find(L'.');
    if (dot == std::wstring::npos) {
        section.clear();
        key = name;
        return;
    }
    section = name.substr(0, dot);
    key = name.substr(dot + 1);
}

// Reads the element that starts with the "<" at `position`. Answers false
// when the line is finished (with or without a parse error); otherwise
// `position` is moved past the element for the check of what follows it.
bool ParseElement(XmlConfigLine& line, std::size_t& position) {
    const std::wstring& text = line.raw;
    // The name runs from after "<" to the first "/", ">" or white space; reaching the end first
    // means the tag does not close on this line.
    const auto nameBegin = position + 1;
    auto nameEnd = nameBegin;
    while (nameEnd < text.size() && text[nameEnd] != L'/' && text[nameEnd] != L'>' &&
           !IsXmlLineSpace(text[nameEnd])) {
        ++nameEnd;
    }
    if (nameEnd == text.size()) {
        line.parseError = true;
        return false;
    }
    const auto name = text.substr(nameBegin, nameEnd - nameBegin);

    if (text[nameEnd] == L'/') {
        if (nameEnd + 1 < text.size() && text[nameEnd + 1] == L'>') {
            // An empty element keeps its whole name as key: "<a.b/>" is no
            // section "a" with key "b".
            line.element = true;
            line.key = name;
            // No valueOffset is set for an empty element, so SetValue has nowhere to write a value
            // into it.
            position = nameEnd + 2;
            return true;
        }
        line.parseError = true;
        return false;
    }

    SplitAtFirstDot(name, line.section, line.key);
    auto contentBegin = nameEnd + 1;
    if (text[nameEnd] != L'>') {
        // White space ended the name: attributes follow and are skipped.
        const auto tagEnd = text.find(L'>', nameEnd);
        if (tagEnd == std::wstring::npos) {
            line.parseError = true;
            return false;
        }
        contentBegin = tagEnd + 1;
    }
    // The closing tag repeats the full dotted name: "<db.port>5432</db.port>" gives section "db",
    // key "port" and value "5432", with valueOffset just past the first ">".
    const auto closingTag = L"</" + name + L">";
    const auto closing = text.find(closingTag, contentBegin);
    if (closing == std::wstring::npos) {
        // Content that goes on in the following lines is not understood,
        // which is no error.
        return false;
    }
    line.element = true;
    line.value = text.substr(contentBegin, closing - contentBegin);
    line.valueOffset = contentBegin;
    position = closing + closingTag.size();
    return true;
}

void CheckRest(XmlConfigLine& line, std::size_t position) {
    const std::wstring& text = line.raw;
    position = SkipSpace(text, position);
    if (!line.comment) {
        // Outside a comment only white space may follow, so "<a>1</a> x" is a parse error, as is
        // plain text on a line that does not start with "<".
        line.parseError = position < text.size();
        return;
    }
    // In a comment, an element counts only when the comment closes right
    // after it; a comment without an element closes later or never.
    line.element = At(text, position, L"-->");
    const auto closer = text.find(L"-->", position);
    // A comment that does not close on this line, or that has text after its "-->", is a parse
    // error.
    if (closer == std::wstring::npos || SkipSpace(text, closer + 3) < text.size()) {
        line.parseError = true;
    }
}

} // namespace

bool IsXmlLineSpace(wchar_t c) {
    // Counts as white space the blank, the controls from tab through carriage return, and the
    // no-break space 0xA0.
    return c == L' ' || (c >= L'\t' && c <= L'\r') || c == static_cast<wchar_t>(0xA0);
}

XmlConfigLine ParseXmlConfigLine(std::wstring raw) {
    XmlConfigLine line;
    line.raw = std::move(raw);
    const std::wstring& text = line.raw;

    // Blank lines and any line whose first text starts with "<confi" stay without a section, key
    // or error.
    auto position = SkipSpace(text, 0);
    // The declaration and the root element's tags are structure, not settings.
    if (position == text.size() || At(text, position, L"<?xml") || At(text, position, L"<confi") ||
        At(text, position, L"</config")) {
        return line;
    }
    if (At(text, position, L"<!--")) {
        line.comment = true;
        // After "<!--" the line is parsed like a live one, so a commented element is read fully
        // but flagged, and FindLine then skips it.
        position = SkipSpace(text, position + 4);
    }
    // A line not starting with "<" goes straight to CheckRest; a false result from ParseElement
    // means the line is already finished.
    if (position < text.size() && text[position] == L'<' && !ParseElement(line, position)) {
        return line;
    }
    CheckRest(line, position);
    return line;
}

const std::vector<std::wstring>& DefaultXmlConfigLines() {
    // These are the declaration and the root's opening and closing tags, all of which
    // ParseXmlConfigLine treats as structure.
    static const std::vector<std::wstring> lines = {
        L"<?xml version=\"1.0\" encoding=\"utf - 8\"?>",
        L"<config xmlns=\"http://www.tarsyn.example/schemas/server-config\" "
        L"xsi:schemaLocation=\"http://www.tarsyn.example/schemas/server-config "
        L"http://www.tarsyn.example/schemas/server-config/server_config.xsd\" "
        L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        L"xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">",
        L"</config>",
    };
    return lines;
}

void SplitXmlAddress(const std::wstring& address, std::wstring& section, std::wstring& key) {
    SplitAtFirstDot(address, section, key);
}

// ICBSXMLIniFile ----------------------------------------------------------------

ICBSXMLIniFile::ICBSXMLIniFile(const std::wstring& path) : path_(path) {
    std::string bytes;
    const bool read = ReadConfigFileBytes(path_.OriginalText(), bytes);
    // A failed read is handled like an empty file, ending in the default document, so IsLoaded
    // still answers true.
    Load(bytes, read);
}

ICBSXMLIniFile ICBSXMLIniFile::FromBytes(std::string_view bytes) {
    ICBSXMLIniFile file;
    file.Load(bytes, true);
    return file;
}

ICBSXMLIniFile::ICBSXMLIniFile(ICBSXMLIniFile&& other) noexcept
    : path_(std::exchange(other.path_, FilePath())), lines_(std::exchange(other.lines_, {})) {}

ICBSXMLIniFile& ICBSXMLIniFile::operator=(ICBSXMLIniFile&& other) noexcept {
    if (this != &other) {
        (void)Save();
        path_ = std::exchange(other.path_, FilePath());
        lines_ = std::exchange(other.lines_, {});
    }
    return *this;
}

// Pending changes are written on destruction; a failure is dropped silently.
ICBSXMLIniFile::~ICBSXMLIniFile() {
    (void)Save();
}

void ICBSXMLIniFile::Load(std::string_view bytes, bool fileRead) {
    lines_.clear();
    if (fileRead) {
        for (auto& raw : SplitConfigLines(bytes)) {
            lines_.push_back(ParseXmlConfigLine(std::move(raw)));
        }
    }
    if (lines_.empty()) {
        // An empty document, so that callers always see a loaded file and
        // keep their defaults for every key.
        for (const auto& raw : DefaultXmlConfigLines()) {
            XmlConfigLine line;
            // Default lines keep only their raw text with element false, so no key is found and
            // every GetValue answers empty.
            line.raw = raw;
            lines_.push_back(std::move(line));
        }
    }
}

bool ICBSXMLIniFile::IsLoaded() const {
    return !lines_.empty();
}

bool ICBSXMLIniFile::HasParseErrors() const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [](const XmlConfigLine& line) { return line.parseError; });
}

bool ICBSXMLIniFile::IsModified() const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [](const XmlConfigLine& line) { return line.modified; });
}

// A linear scan that returns the first live match. An empty element "<a.b/>" has section "" and
// key "a.b", so HasKey(L"", L"a.b") finds it, while the address "a.b" does not, since it splits
// into "a" and "b".
std::size_t ICBSXMLIniFile::FindLine(const std::wstring& section, const std::wstring& key) const {
    for (std::size_t index = 0; index < lines_.size(); ++index) {
        const auto& line = lines_[index];
        // An element inside a comment is switched off.
        if (line.element && !line.comment && EqualsIgnoringAsciiCase(line.section, section) &&
            EqualsIgnoringAsciiCase(line.key, key)) {
            return index;
        }
    }
    return std::wstring::npos;
}

bool ICBSXMLIniFile::HasKey(const std::wstring& section, const std::wstring& key) const {
    return FindLine(section, key) != std::wstring::npos;
}

bool ICBSXMLIniFile::HasKey(const std::wstring& address) const {
    std::wstring section;
    std::wstring key;
    SplitXmlAddress(address, section, key);
    return HasKey(section, key);
}

std::wstring ICBSXMLIniFile::GetValue(const std::wstring& section, const std::wstring& key) const {
    const auto index = FindLine(section, key);
    // A missing key and an element with empty content both give empty text; HasKey tells the two
    // apart.
    return index != std::wstring::npos ? lines_[index].value : std::wstring();
}

std::wstring ICBSXMLIniFile::GetValue(const std::wstring& address) const {
    std::wstring section;
    std::wstring key;
    SplitXmlAddress(address, section, key);
    return GetValue(section, key);
}

bool ICBSXMLIniFile::SetValue(const std::wstring& section, const std::wstring& key,
                              const std::wstring& value) {
    const auto index = FindLine(section, key);
    if (index == std::wstring::npos) {
        return false;
    }
    auto& line = lines_[index];
    if (line.valueOffset == std::wstring::npos || line.value == value) {
        return false;
    }
    // Only the old value's code units are replaced, and the closing tag shifts along. Example:
    // with raw "  <db.port>5432</db.port>" and valueOffset 11, setting "80" replaces the 4 units
    // from position 11.
    line.raw.replace(line.valueOffset, line.value.size(), value);
    line.value = value;
    line.modified = true;
    return true;
}

bool ICBSXMLIniFile::SetValue(const std::wstring& address, const std::wstring& value) {
    std::wstring section;
    std::wstring key;
    SplitXmlAddress(address, section, key);
    return SetValue(section, key, value);
}

bool ICBSXMLIniFile::Save() {
    // Without changes nothing is written; with changes but no path, false is answered and the
    // flags stay, so a later Save tries again.
    if (!IsModified()) {
        return true;
    }
    if (path_.OriginalText().empty()) {
        return false;
    }
    std::string bytes;
    for (const auto& line : lines_) {
        for (const wchar_t c : line.raw) {
            // One byte per code unit: units up to 0xFF keep their low byte and higher ones become
            // '?'; every line ends with CR LF.
            bytes.push_back(static_cast<unsigned>(c) <= 0xFF ? static_cast<char>(c) : '?');
        }
        bytes += "\r\n";
    }
    if (!WriteConfigFileBytes(path_.OriginalText(), bytes)) {
        return false;
    }
    // The flags are cleared only after a successful write.
    for (auto& line : lines_) {
        line.modified = false;
    }
    return true;
}

} // namespace support
