/*
 * Holds the fixed five-language table and the index of the chosen entry, and loads every text
 * through the StringSource in that entry's language. Selecting by name or by language id changes
 * the index and then reloads every entry's localized name. The name match therefore compares
 * against the names from the previous load, and those are English until the first load. Accessors
 * fall back to the English entry while nothing is selected, so texts load in 1033 before the first
 * selection.
 */
#include "launcher/language_table.h"

#include "support/text.h"

namespace launcher {

// English is first because SelectedOrEnglish falls back to entries_.front(); only English has an
// empty transform suffix.
LanguageTable::LanguageTable()
    : entries_{
          {L"English", L"English", 50, kLanguageEnglish, L"1033", L"", L"en"},
          {L"German", L"German", 51, kLanguageGerman, L"1031", L"_de", L"de"},
          {L"Spanish", L"Spanish", 52, kLanguageSpanish, L"1034", L"_es", L"es"},
          {L"French", L"French", 65, kLanguageFrench, L"1036", L"_fr", L"fr"},
          {L"Japanese", L"Japanese", 53, kLanguageJapanese, L"1041", L"_ja", L"ja"},
      } {}

template <typename Predicate>
int LanguageTable::FindEntry(Predicate matches) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (matches(entries_[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool LanguageTable::SelectByName(const std::wstring& name) {
    // Compares localized names as they are now, so a name from the current UI language matches,
    // but one from a language not yet loaded does not.
    const int match = FindEntry([&](const SetupLanguage& entry) {
        return support::EqualsText(entry.englishName, name, false) ||
               support::EqualsText(entry.localizedName, name, false);
    });
    if (match >= 0) {
        selected_ = match;
    }
    // Reloads even without a match, so a first call that fails still leaves the localized names
    // unchanged only while nothing is selected.
    ReloadLocalizedNames();
    return match >= 0;
}

bool LanguageTable::SelectByLanguageId(int languageId) {
    int match =
        FindEntry([&](const SetupLanguage& entry) { return entry.languageId == languageId; });
    // Example: 2055 & 0x3FF = 7, the same as 1031 & 0x3FF, so 2055 selects the German entry.
    if (match < 0) {
        // A regional variant (Swiss German, Mexican Spanish, ...) falls back
        // to the entry of its primary language.
        match = FindEntry([&](const SetupLanguage& entry) {
            return PrimaryLanguageOf(entry.languageId) == PrimaryLanguageOf(languageId);
        });
    }
    if (match >= 0) {
        selected_ = match;
    }
    ReloadLocalizedNames();
    return match >= 0;
}

void LanguageTable::ReloadLocalizedNames() {
    if (selected_ < 0) {
        return;
    }
    for (SetupLanguage& entry : entries_) {
        // A name string missing in the selected language leaves that entry's localized name empty.
        entry.localizedName = LoadText(entry.nameStringId);
    }
}

std::vector<std::wstring> LanguageTable::LocalizedNames() const {
    std::vector<std::wstring> names;
    names.reserve(entries_.size());
    for (const SetupLanguage& entry : entries_) {
        names.push_back(entry.localizedName);
    }
    return names;
}

const SetupLanguage& LanguageTable::SelectedOrEnglish() const {
    const SetupLanguage* selected = Selected();
    return selected != nullptr ? *selected : entries_.front();
}

int LanguageTable::SelectedLanguageId() const {
    return SelectedOrEnglish().languageId;
}

const std::wstring& LanguageTable::SelectedEnglishName() const {
    return SelectedOrEnglish().englishName;
}

const std::wstring& LanguageTable::SelectedLocalizedName() const {
    return SelectedOrEnglish().localizedName;
}

const std::wstring& LanguageTable::SelectedCode() const {
    return SelectedOrEnglish().code;
}

std::wstring LanguageTable::LoadText(unsigned id) const {
    if (source_ == nullptr) {
        return {};
    }
    // Before any selection this loads in 1033, the English entry's id.
    return source_->LoadText(id, SelectedLanguageId());
}

std::wstring LanguageTable::LoadSetupString(unsigned id, ...) const {
    va_list args;
    va_start(args, id);
    std::wstring text = LoadSetupStringV(id, args);
    va_end(args);
    return text;
}

std::wstring LanguageTable::LoadSetupStringV(unsigned id, va_list args) const {
    // The arguments are passed on unchanged to FormatV, so their types must match the pattern's
    // format specifiers; an empty pattern gives whatever FormatV makes of an empty format.
    const std::wstring pattern = LoadText(id);
    return support::FormatV(pattern.c_str(), args);
}

} // namespace launcher
