// Folder and file path parsing. Pure text work, shared by the host and the
// Windows build; nothing here touches the file system.
#include "support/paths.h"

#include <string_view>
#include <utility>

#include "support/text.h"

namespace support {

namespace {

constexpr wchar_t kSeparators[] = L"\\/";
constexpr std::wstring_view kParent = L"..";

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// One path text taken apart: root, absolute flag and components with ".."
// resolved, plus what made it invalid, if anything.
struct ParsedPath {
    std::wstring root;
    bool absolute = false;
    std::vector<std::wstring> components;
    bool driveWithoutSeparator = false; // "C:" followed by no separator
    bool parentAboveStart = false;      // a ".." with nothing left to remove

    [[nodiscard]] bool Valid() const { return !driveWithoutSeparator && !parentAboveStart; }
};

// Adds one component to `components`, resolving "..": it removes the folder
// before it. A ".." that opens the path stays, and so do the ones that
// follow such a leading "..": "..\..\x" climbs two levels and must not
// collapse to "x". Answers false for a ".." with nothing before it.
bool AddComponent(std::vector<std::wstring>& components, std::wstring piece, bool firstOfPath) {
    if (piece != kParent || firstOfPath) {
        components.push_back(std::move(piece));
        return true;
    }
    if (components.empty()) {
        return false;
    }
    if (components.back() == kParent) {
        components.push_back(std::move(piece));
    } else {
        components.pop_back();
    }
    return true;
}

// Cuts `text` at every separator (empty pieces dropped) into `parsed`.
void SplitComponents(std::wstring_view text, ParsedPath& parsed) {
    parsed.absolute = !text.empty() && IsSeparator(text.front());
    bool first = true;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(kSeparators, start);
        if (end == std::wstring_view::npos) {
            end = text.size();
        }
        if (end > start) {
            if (!AddComponent(parsed.components, std::wstring(text.substr(start, end - start)),
                              first)) {
                parsed.parentAboveStart = true;
            }
            first = false;
        }
        start = end + 1;
    }
}

ParsedPath ParseFolder(std::wstring_view text) {
    ParsedPath parsed;
    if (text.size() >= 2 && text[1] == L':') {
        parsed.root = std::wstring(text.substr(0, 2));
        const std::wstring_view rest = text.substr(2);
        parsed.driveWithoutSeparator = rest.empty() || !IsSeparator(rest.front());
        SplitComponents(rest, parsed);
    } else if (text.starts_with(L"\\\\") || text.starts_with(L"//")) {
        const std::wstring_view afterSlashes = text.substr(2);
        const std::size_t cut = afterSlashes.find_first_of(kSeparators);
        const std::wstring_view server = afterSlashes.substr(0, cut);
        parsed.root = L"\\\\" + std::wstring(server);
        SplitComponents(cut == std::wstring_view::npos ? std::wstring_view()
                                                       : afterSlashes.substr(cut),
                        parsed);
        parsed.absolute = true; // a share path always starts at its server
    } else {
        SplitComponents(text, parsed);
    }
    return parsed;
}

} // namespace

// FolderPath ----------------------------------------------------------------

bool FolderPath::Assign(const std::wstring& text) {
    ParsedPath parsed = ParseFolder(text);
    text_ = text;
    root_ = std::move(parsed.root);
    absolute_ = parsed.absolute;
    components_ = std::move(parsed.components);
    return parsed.Valid();
}

std::wstring FolderPath::Text(bool trailingSeparator) const {
    std::wstring text = root_;
    if (absolute_) {
        text += L'\\';
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (i > 0) {
            text += L'\\';
        }
        text += components_[i];
    }
    if (trailingSeparator && !text.empty() && text.back() != L'\\') {
        text += L'\\';
    }
    return text;
}

FolderPath FolderPath::Parent() const {
    FolderPath parent = *this;
    if (!parent.components_.empty()) {
        parent.components_.pop_back();
    }
    return parent;
}

bool FolderPath::Append(const std::wstring& relative) {
    const ParsedPath parsed = ParseFolder(relative);
    if (parsed.absolute || parsed.parentAboveStart) {
        return false;
    }
    if (!parsed.root.empty() && !EqualsIgnoringAsciiCase(parsed.root, root_)) {
        return false;
    }
    // Leading ".." of the appended text climb out of our own components, so
    // the result keeps ".." only where it cannot be resolved (relative paths).
    std::vector<std::wstring> components = components_;
    for (const std::wstring& piece : parsed.components) {
        const bool opensPath = components.empty() && !absolute_ && root_.empty();
        if (!AddComponent(components, piece, opensPath)) {
            return false; // above the root: nothing changes
        }
    }
    components_ = std::move(components);
    return true;
}

// FilePath ------------------------------------------------------------------

namespace {

void SplitFileName(const std::wstring& fileName, std::wstring& baseName, std::wstring& extension) {
    const std::size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos) {
        baseName = fileName;
        extension.clear();
    } else {
        baseName = fileName.substr(0, dot);
        extension = fileName.substr(dot + 1);
    }
}

} // namespace

void FilePath::Assign(const std::wstring& text) {
    text_ = text;
    const std::size_t cut = text.find_last_of(kSeparators);
    if (cut == std::wstring::npos) {
        folder_ = FolderPath();
        fileName_ = text;
    } else {
        // The folder keeps its separator: "\x" lies in the root folder "\"
        // and "C:\x" in "C:\", not in the relative "" or the drive-relative "C:".
        (void)folder_.Assign(text.substr(0, cut + 1));
        fileName_ = text.substr(cut + 1);
    }
    SplitFileName(fileName_, baseName_, extension_);
}

FilePath FilePath::Combine(const FolderPath& folder, const std::wstring& name,
                           const std::wstring& extension) {
    FilePath file;
    file.folder_ = folder;
    std::wstring leaf = name;
    const std::size_t cut = name.find_last_of(kSeparators);
    if (cut != std::wstring::npos) {
        // A folder part in the name joins the folder when it is relative to
        // it; an absolute one or one on another drive is ignored.
        (void)file.folder_.Append(name.substr(0, cut));
        leaf = name.substr(cut + 1);
    }
    if (!extension.empty()) {
        file.baseName_ = leaf;
        file.extension_ = extension;
        file.fileName_ = leaf + L'.' + extension;
    } else {
        file.fileName_ = leaf;
        SplitFileName(file.fileName_, file.baseName_, file.extension_);
    }
    file.text_ = file.Text();
    return file;
}

std::wstring FilePath::Text() const {
    return folder_.Text(true) + fileName_;
}

std::wstring ExtendedLengthForm(const std::wstring& absolutePath) {
    constexpr std::wstring_view kPrefix = L"\\\\?\\";
    if (absolutePath.starts_with(kPrefix)) {
        return absolutePath;
    }
    std::wstring path = absolutePath;
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
        return std::wstring(kPrefix) + path;
    }
    if (path.size() > 2 && path.starts_with(L"\\\\") && path[2] != L'\\') {
        return std::wstring(kPrefix) + L"UNC\\" + path.substr(2);
    }
    return {};
}

} // namespace support
