// Console output of a GUI-subsystem launcher: help text, warnings and
// errors about command-line properties. Windows build only.
#pragma once

#include "launcher/help_model.h"

#include <string>

namespace launcher {

// Writes `text` to the console of the process that started the launcher.
//
// On first use the launcher attaches to its parent's console (AttachConsole,
// looked up by name so that the launcher still starts where the function is
// missing). The standard output handle the process was started with wins
// when it is valid: a console handle gets the text as UTF-16
// (WriteConsoleW), so every language shows correctly; a file or pipe
// (redirected output) gets it in the console's output code page, or the OEM
// code page when no console is attached - the encoding the command
// interpreter and console tools use for redirected text. Without such a
// handle the text goes to the attached console. Started from the desktop
// there is no console: the text goes nowhere and the result is false;
// nothing is reported.
bool WriteToConsole(const std::wstring& text);

// Composes the help text for `model` with this program's own file name (of
// the module that started the process) and writes it with WriteToConsole.
bool PrintHelp(const HelpModel& model, const StringLoader& loadString);

} // namespace launcher
