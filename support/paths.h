// Parsed folder and file paths. Pure logic, no Win32: the host build tests
// the same code. "Separator" means a backslash or a slash.
#pragma once

#include <string>
#include <vector>

namespace support {

class FolderPath {
public:
    FolderPath() = default;
    // Parses `text` (see Assign).
    explicit FolderPath(const std::wstring& text) { (void)Assign(text); }

    // Replaces the path by `text`. Root: "" (relative or rooted), a drive
    // "C:", or a UNC root "\\server". ".." removes the component before it;
    // leading ".." stay ("..\..\x" keeps both). A ".." with nothing before it
    // (other than at the start) makes the path invalid, as does a drive not
    // followed by a separator. Answers whether the text was a valid path.
    bool Assign(const std::wstring& text);

    // Root, a backslash when absolute, the components joined by backslashes;
    // with `trailingSeparator`, a final backslash unless empty or present.
    [[nodiscard]] std::wstring Text(bool trailingSeparator = false) const;
    [[nodiscard]] FolderPath Parent() const;
    // Appends a relative path whose root is empty or equal to ours (ASCII
    // case ignored); its leading ".." climb out of our components. An
    // absolute or invalid text, another root, or a climb above an absolute
    // root changes nothing and answers false.
    bool Append(const std::wstring& relative);

    [[nodiscard]] const std::wstring& OriginalText() const { return text_; }
    [[nodiscard]] const std::wstring& Root() const { return root_; }
    [[nodiscard]] bool IsAbsolute() const { return absolute_; }
    [[nodiscard]] const std::vector<std::wstring>& Components() const { return components_; }
    [[nodiscard]] bool Empty() const { return root_.empty() && !absolute_ && components_.empty(); }

private:
    std::wstring text_;
    std::wstring root_;
    bool absolute_ = false;
    std::vector<std::wstring> components_;
};

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(const std::wstring& text) { Assign(text); }

    // Cuts `text` at its last separator into folder and file name, and the
    // file name at its last "." into base name and extension. The folder of
    // "\x" is "\" and that of "C:\x" is "C:\"; without a separator it is empty.
    void Assign(const std::wstring& text);
    // `folder` plus `name`; a folder part inside `name` is appended by the
    // FolderPath::Append rule. With a non-empty `extension`, the file name is
    // name + "." + extension.
    [[nodiscard]] static FilePath Combine(const FolderPath& folder, const std::wstring& name,
                                          const std::wstring& extension = {});

    // The folder text with a trailing separator, then the file name.
    [[nodiscard]] std::wstring Text() const;
    [[nodiscard]] const std::wstring& OriginalText() const { return text_; }
    [[nodiscard]] const std::wstring& FileName() const { return fileName_; }
    [[nodiscard]] const std::wstring& BaseName() const { return baseName_; }
    [[nodiscard]] const std::wstring& Extension() const { return extension_; }
    [[nodiscard]] const FolderPath& Folder() const { return folder_; }

private:
    std::wstring text_;
    std::wstring fileName_;
    std::wstring baseName_;
    std::wstring extension_;
    FolderPath folder_;
};

// The extended-length form of an absolute path, which lifts the MAX_PATH
// limit of the file functions: "\\?\C:\x" for a drive path, "\\?\UNC\srv\share"
// for a share path, slashes turned into backslashes (the system takes such
// a path literally). A path already in that form comes back unchanged; a
// relative or drive-relative path has no such form and gives an empty text.
[[nodiscard]] std::wstring ExtendedLengthForm(const std::wstring& absolutePath);

} // namespace support
