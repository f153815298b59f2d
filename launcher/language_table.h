// The launcher's five UI languages, the selected one, and the loading of
// every user-visible text in that language. Pure logic: the string table is
// reached through a StringSource, which the Windows layer implements over the
// module's resources and host tests implement with a map.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace launcher {

inline constexpr int kLanguageEnglish = 1033;
inline constexpr int kLanguageGerman = 1031;
inline constexpr int kLanguageSpanish = 1034;
inline constexpr int kLanguageFrench = 1036;
inline constexpr int kLanguageJapanese = 1041;

// The primary language of a Windows language id (its low 10 bits).
[[nodiscard]] constexpr int PrimaryLanguageOf(int languageId) {
    return languageId & 0x3FF;
}

// The string table of the launcher, read in an explicit language.
class StringSource {
public:
    virtual ~StringSource() = default;
    // String `id` in `languageId`; empty when that language has none.
    [[nodiscard]] virtual std::wstring LoadText(unsigned id, int languageId) const = 0;
};

struct SetupLanguage {
    std::wstring englishName;
    std::wstring localizedName; // the English name until reloaded
    unsigned nameStringId = 0;
    int languageId = 0;
    std::wstring languageIdText;  // "1031" ...
    std::wstring transformSuffix; // "_de" ...; empty for English
    std::wstring code;            // "de" ...
};

// Built on the application thread before any worker starts; read-only for
// workers afterwards.
class LanguageTable {
public:
    // The five entries in table order (English, German, Spanish, French,
    // Japanese); nothing is selected yet.
    LanguageTable();

    // Where texts come from; may be null (texts then load as empty). The
    // source must outlive the table's use.
    void SetStringSource(const StringSource* source) { source_ = source; }

    // Selects the first entry whose English name or current localized name
    // equals `name` ignoring case; without a match the selection stays.
    // Reloads the localized names either way. True when an entry matched.
    bool SelectByName(const std::wstring& name);
    // Selects the first entry with an equal language id, failing that the
    // first with the same primary language; without a match the selection
    // stays. Reloads the localized names either way. True when one matched.
    bool SelectByLanguageId(int languageId);
    // Every entry's localized name becomes its name string loaded in the
    // selected language (no effect before a selection).
    void ReloadLocalizedNames();

    [[nodiscard]] const std::vector<SetupLanguage>& Entries() const { return entries_; }
    // Localized names of all entries in table order.
    [[nodiscard]] std::vector<std::wstring> LocalizedNames() const;
    // Null before the first selection.
    [[nodiscard]] const SetupLanguage* Selected() const {
        return selected_ < 0 ? nullptr : &entries_[static_cast<std::size_t>(selected_)];
    }
    // Selected entry's fields; English values before the first selection.
    [[nodiscard]] int SelectedLanguageId() const;
    [[nodiscard]] const std::wstring& SelectedEnglishName() const;
    [[nodiscard]] const std::wstring& SelectedLocalizedName() const;
    [[nodiscard]] const std::wstring& SelectedCode() const;

    // String `id` in the selected language; empty when absent.
    [[nodiscard]] std::wstring LoadText(unsigned id) const;
    // String `id` used as a printf-style pattern (wide "%s", see
    // support/text.h) with the arguments.
    [[nodiscard]] std::wstring LoadSetupString(unsigned id, ...) const;
    [[nodiscard]] std::wstring LoadSetupStringV(unsigned id, va_list args) const;

private:
    [[nodiscard]] const SetupLanguage& SelectedOrEnglish() const;
    // Index of the first entry `matches` accepts, -1 when none does.
    template <typename Predicate>
    [[nodiscard]] int FindEntry(Predicate matches) const;

    std::vector<SetupLanguage> entries_;
    int selected_ = -1; // index into entries_
    const StringSource* source_ = nullptr;
};

} // namespace launcher
