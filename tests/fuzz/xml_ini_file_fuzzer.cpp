// Loads arbitrary bytes as an XML configuration file and checks what must
// hold for any content: one record per line with the raw text kept, the
// summary flags agree with the lines, every recognised element is found by
// its section and key, the recorded value position is right, and replacing a
// value in memory gives a line that parses to the new value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/xml_ini_file.h"
#include "tests/fuzz/fuzz_check.h"

using support::EqualsIgnoringAsciiCase;
using support::ICBSXMLIniFile;
using support::ParseXmlConfigLine;
using support::XmlConfigLine;

namespace {

void CheckLines(const ICBSXMLIniFile& file, std::string_view bytes) {
    const auto raws = support::SplitConfigLines(bytes);
    const auto& lines = file.Lines();
    FUZZ_CHECK(file.IsLoaded());
    FUZZ_CHECK(!file.IsModified());
    if (raws.empty()) {
        FUZZ_CHECK(lines.size() == support::DefaultXmlConfigLines().size());
        return;
    }
    FUZZ_CHECK(lines.size() == raws.size());
    bool anyError = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        FUZZ_CHECK(line.raw == raws[i]);
        anyError = anyError || line.parseError;
        if (line.valueOffset != std::wstring::npos) {
            FUZZ_CHECK(line.raw.compare(line.valueOffset, line.value.size(), line.value) == 0);
        }
        if (!line.element || line.comment) {
            continue;
        }
        FUZZ_CHECK(file.HasKey(line.section, line.key));
        // The lookup answers with the first matching line.
        for (std::size_t first = 0; first <= i; ++first) {
            const auto& candidate = lines[first];
            if (candidate.element && !candidate.comment &&
                EqualsIgnoringAsciiCase(candidate.section, line.section) &&
                EqualsIgnoringAsciiCase(candidate.key, line.key)) {
                FUZZ_CHECK(file.GetValue(line.section, line.key) == candidate.value);
                break;
            }
        }
    }
    FUZZ_CHECK(file.HasParseErrors() == anyError);
}

void CheckReplacement(ICBSXMLIniFile file) {
    for (const auto& line : file.Lines()) {
        if (!line.element || line.comment || line.valueOffset == std::wstring::npos) {
            continue;
        }
        const XmlConfigLine before = line;
        const std::wstring replacement = before.value == L"x" ? L"y" : L"x";
        const auto index = static_cast<std::size_t>(&line - file.Lines().data());
        // Only the first line with this section and key can change.
        if (!file.SetValue(before.section, before.key, replacement)) {
            continue;
        }
        const auto& changed = file.Lines()[index];
        FUZZ_CHECK(changed.modified && changed.value == replacement);
        const auto reparsed = ParseXmlConfigLine(changed.raw);
        FUZZ_CHECK(reparsed.element && reparsed.value == replacement);
        FUZZ_CHECK(reparsed.section == before.section && reparsed.key == before.key);
        FUZZ_CHECK(reparsed.parseError == before.parseError);
        FUZZ_CHECK(file.IsModified());
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = ICBSXMLIniFile::FromBytes(bytes);
    CheckLines(file, bytes);
    // The replacement works on a scratch object of the same bytes: file
    // objects are not copied.
    CheckReplacement(ICBSXMLIniFile::FromBytes(bytes));
    return 0;
}
