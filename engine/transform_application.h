// Command-line transforms: the TRANSFORMS= list of the command line is
// applied to the extracted package database itself before each package run,
// and the files and cabinets the transforms add are copied from the folder
// the launcher was started in next to the package. Windows build only; runs
// on the UI thread inside a package run.
//
// ICBSMSIDatabase::ApplyTransforms (declared with the database) is defined
// here as well.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Writes one setup log line at `level`.
using TransformLog = std::function<void(int level, const std::wstring& line)>;

// Opens `packageFile` in direct mode, applies the ';'-separated `transforms`
// with ApplyTransforms (source folder `sourceFolder`, target folder the
// package's folder) and logs the outcome; the database is committed when at
// least one transform was applied. Nothing is applied to a package that does
// not open. No result: every failure is logged and the package still runs.
void ApplyCommandLineTransforms(const std::wstring& packageFile, const std::wstring& transforms,
                                const std::wstring& sourceFolder, const TransformLog& log);

} // namespace engine
