#include "launcher/help_text.h"

namespace launcher {

namespace {

// Where the word starting at `position` ends: before the next blank after its
// first character, a line feed, a "%s", a double quote or the end. A word
// thus carries the blank that separated it from the previous one.
std::size_t WordEnd(const std::wstring& text, std::size_t position) {
    std::size_t end = position + 1;
    while (end < text.size()) {
        const wchar_t c = text[end];
        if (c == L' ' || c == L'\n' || c == L'"' || text.compare(end, 2, L"%s") == 0) {
            break;
        }
        ++end;
    }
    return end;
}

// A quoted phrase runs through its closing quote (or to the end of the text)
// so that it is never broken.
std::size_t QuotedEnd(const std::wstring& text, std::size_t position) {
    const std::size_t close = text.find(L'"', position + 1);
    return close == std::wstring::npos ? text.size() : close + 1;
}

class Wrapper {
public:
    explicit Wrapper(std::size_t indent) : indent_(indent), column_(indent) {
        out_.append(indent, L' ');
    }

    void NewLine() {
        out_ += L'\n';
        out_.append(indent_, L' ');
        column_ = indent_;
    }

    // A tab right after a line feed indents that line by four more blanks.
    void TabIndent() {
        out_.append(4, L' ');
        column_ = indent_ + 4;
    }

    void Token(const std::wstring& token) {
        if (column_ + token.size() > kHelpLineWidth) {
            NewLine();
        }
        // The separating blank is dropped at the start of a line.
        const bool dropBlank = column_ == indent_ && !token.empty() && token[0] == L' ';
        const std::size_t skip = dropBlank ? 1 : 0;
        out_.append(token, skip);
        column_ += token.size() - skip;
    }

    [[nodiscard]] std::wstring Result() && { return std::move(out_); }

private:
    std::size_t indent_;
    std::size_t column_;
    std::wstring out_;
};

} // namespace

std::wstring WrapText(const std::wstring& text, std::size_t indent,
                      const std::wstring* substitution) {
    if (text.empty()) {
        return {};
    }
    Wrapper wrapper(indent);
    std::size_t position = 0;
    while (position < text.size()) {
        if (text[position] == L'\n') {
            while (position < text.size() && text[position] == L'\n') {
                wrapper.NewLine();
                ++position;
                if (position < text.size() && text[position] == L'\t') {
                    wrapper.TabIndent();
                    ++position;
                }
            }
            continue;
        }
        if (text.compare(position, 2, L"%s") == 0) {
            wrapper.Token(substitution != nullptr ? *substitution : std::wstring());
            position += 2;
            continue;
        }
        const std::size_t end =
            text[position] == L'"' ? QuotedEnd(text, position) : WordEnd(text, position);
        wrapper.Token(text.substr(position, end - position));
        position = end;
    }
    return std::move(wrapper).Result();
}

std::wstring LauncherFileName(const std::wstring& launcherPath) {
    std::size_t separator = launcherPath.rfind(L'\\');
    if (separator == std::wstring::npos) {
        separator = launcherPath.rfind(L'/');
    }
    return separator == std::wstring::npos ? launcherPath : launcherPath.substr(separator + 1);
}

std::wstring ComposeHelpText(const HelpModel& model, const std::wstring& launcherFileName,
                             const StringLoader& loadString) {
    const auto load = [&loadString](unsigned id) {
        return loadString ? loadString(id) : std::wstring();
    };
    const std::wstring& e = launcherFileName;
    std::wstring out = L"\r\n" + e + L" - " + load(kStringHelpTitle) + L"\r\n\r\n";

    for (const HelpCommand& command : model.commands) {
        out += e + L" " + command.syntax + L"\n";
        out += WrapText(load(command.descriptionId), 4, &e);
        out += L"\r\n\r\n";
    }

    out += load(kStringHelpOptions) + L"\r\n";
    // Options are shared between commands; each is described once, where it
    // first appears.
    std::vector<bool> printed(model.options.size(), false);
    for (const HelpCommand& command : model.commands) {
        for (const std::size_t index : command.optionIndexes) {
            if (index >= model.options.size() || printed[index]) {
                continue;
            }
            printed[index] = true;
            const HelpOption& option = model.options[index];
            out += L"    " + option.syntax + L"\n";
            out += WrapText(load(option.descriptionId), 8, &e);
            out += L"\r\n\r\n";
        }
    }

    out += WrapText(load(kStringHelpProperties), 0) + L"\r\n\r\n";
    for (const PropertyHelpGroup& group : model.propertyGroups) {
        out += WrapText(load(group.headingId), 4) + L"\r\n";
        for (const PropertyHelp& property : group.properties) {
            out += L"        " + property.name + L"=" + load(property.placeholderId) + L"\n";
            out += WrapText(load(property.descriptionId), 12);
            out += L"\r\n\r\n";
        }
    }
    return out;
}

} // namespace launcher
