// Loads arbitrary bytes as an INI file and checks what must hold for any
// content: unique sections and keys, no empty value, the nameless section
// first, every stored entry found by both lookup forms, the same content as
// the rules applied one line at a time, and writing the content out and
// loading it again gives the same entries.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "support/ini_file.h"
#include "tests/fuzz/fuzz_check.h"

using support::EqualsIgnoringAsciiCase;
using support::IniSection;
using support::ZEDEIniFile;

namespace {

void CheckInvariants(const ZEDEIniFile& file) {
    const auto& sections = file.Sections();
    FUZZ_CHECK(file.IsLoaded() == !sections.empty());
    FUZZ_CHECK(!file.IsModified());
    FUZZ_CHECK(!file.HasParseErrors());
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& section = sections[s];
        FUZZ_CHECK(s == 0 || !section.name.empty());
        for (std::size_t other = s + 1; other < sections.size(); ++other) {
            FUZZ_CHECK(!EqualsIgnoringAsciiCase(section.name, sections[other].name));
        }
        for (std::size_t e = 0; e < section.entries.size(); ++e) {
            const auto& entry = section.entries[e];
            FUZZ_CHECK(!entry.key.empty());
            FUZZ_CHECK(!entry.value.empty());
            for (std::size_t other = e + 1; other < section.entries.size(); ++other) {
                FUZZ_CHECK(!EqualsIgnoringAsciiCase(entry.key, section.entries[other].key));
            }
            FUZZ_CHECK(file.HasKey(section.name, entry.key));
            FUZZ_CHECK(file.GetValue(section.name, entry.key) == entry.value);
            // The address form reaches the entry whenever the address splits
            // back into these names (a ":" next to the separator can move it).
            const auto address =
                section.name.empty() ? entry.key : section.name + L"::" + entry.key;
            std::wstring addressSection;
            std::wstring addressKey;
            support::SplitIniAddress(address, addressSection, addressKey);
            if (addressSection == section.name && addressKey == entry.key) {
                FUZZ_CHECK(file.HasKey(address));
                FUZZ_CHECK(file.GetValue(address) == entry.value);
            }
        }
    }
}

std::vector<IniSection> WithEntries(const std::vector<IniSection>& sections) {
    std::vector<IniSection> kept;
    for (const auto& section : sections) {
        if (!section.entries.empty()) {
            kept.push_back(section);
        }
    }
    return kept;
}

bool SameContent(const std::vector<IniSection>& a, const std::vector<IniSection>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t s = 0; s < a.size(); ++s) {
        if (a[s].name != b[s].name || a[s].entries.size() != b[s].entries.size()) {
            return false;
        }
        for (std::size_t e = 0; e < a[s].entries.size(); ++e) {
            if (a[s].entries[e].key != b[s].entries[e].key ||
                a[s].entries[e].value != b[s].entries[e].value) {
                return false;
            }
        }
    }
    return true;
}

// The loading rules applied line by line, each step stored at once; the
// reader must end with the same content.
ZEDEIniFile LoadStepByStep(std::string_view bytes) {
    ZEDEIniFile file;
    std::wstring section;
    std::wstring previousKey;
    std::wstring previousValue;
    for (auto line : support::SplitConfigLines(bytes)) {
        const auto first = line.find_first_not_of(L" \t\r\n");
        if (first == std::wstring::npos) {
            continue;
        }
        line = line.substr(first, line.find_last_not_of(L" \t\r\n") + 1 - first);
        if (line.rfind(L"//", 0) == 0 || line[0] == L';') {
            continue;
        }
        if (line[0] == L'[') {
            const auto begin = line.find_first_not_of(L"[]");
            section = begin == std::wstring::npos
                          ? std::wstring()
                          : line.substr(begin, line.find_last_not_of(L"[]") + 1 - begin);
            continue;
        }
        std::wstring key;
        std::wstring value;
        const auto equals = line.find(L'=');
        if (equals == std::wstring::npos) {
            key = previousKey;
            value = previousValue + L"\r\n\t" + line;
        } else {
            key = line.substr(0, equals);
            const auto keyBegin = key.find_first_not_of(L" \t");
            key = keyBegin == std::wstring::npos
                      ? std::wstring()
                      : key.substr(keyBegin, key.find_last_not_of(L" \t") + 1 - keyBegin);
            value = line.substr(equals + 1);
        }
        (void)file.SetValue(section, key, value);
        previousKey = key;
        previousValue = value;
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = ZEDEIniFile::FromBytes(bytes);
    CheckInvariants(file);
    FUZZ_CHECK(SameContent(file.Sections(), LoadStepByStep(bytes).Sections()));

    const auto reloaded = ZEDEIniFile::FromBytes(file.Serialize());
    CheckInvariants(reloaded);
    FUZZ_CHECK(SameContent(WithEntries(file.Sections()), WithEntries(reloaded.Sections())));
    return 0;
}
