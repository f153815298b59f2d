// The console help text, composed as one plain string from the help model,
// and the word wrapping it uses. Free of Win32.
#pragma once

#include "launcher/help_model.h"

#include <cstddef>
#include <string>

namespace launcher {

// Width of a help line in characters.
inline constexpr std::size_t kHelpLineWidth = 79;

// Wraps `text` for the console help: every line starts with `indent`
// blanks, words are not broken, a quoted phrase stays on one line, "\n"
// starts a new line (a tab right after it indents that line by four more
// blanks) and "%s" is replaced by `substitution` (removed when null). Lines
// are separated by "\n" alone; no line end follows the last line. A word
// longer than the line stands alone on its own line. Empty text gives an
// empty result.
[[nodiscard]] std::wstring WrapText(const std::wstring& text, std::size_t indent,
                                    const std::wstring* substitution = nullptr);

// The file-name part of the launcher's own path: the text after the last
// backslash, or after the last slash when the path has no backslash.
[[nodiscard]] std::wstring LauncherFileName(const std::wstring& launcherPath);

// The complete help text for `model`, with `launcherFileName` (see
// LauncherFileName) in front of every command and in place of "%s" in the
// command and option descriptions. Line ends are "\r\n" and "\n" exactly
// as the help layout writes them.
[[nodiscard]] std::wstring ComposeHelpText(const HelpModel& model,
                                           const std::wstring& launcherFileName,
                                           const StringLoader& loadString);

} // namespace launcher
