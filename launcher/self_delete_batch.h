// The batch file that removes the master's package folder, and with it the
// launcher copy that ran the removal, after the launcher has ended. Windows
// build only.
#pragma once

#include <string>

#include "support/win_handle.h"

namespace launcher {

struct SelfDeleteStart {
    bool started = false;
    std::wstring batchPath; // where the batch was written
    // The write end of the batch's standard input. The batch waits until
    // it is closed; the launcher keeps it open until its process ends.
    support::UniqueObject gate;
};

// Writes SelfDeleteBatchText(`folderName`) as
// `batchFolder`\SelfDelete-<32 random hex digits>.bat (a folder only
// administrators can change; the file is created new, never opened over an
// existing one, and not shared while it is written) and starts it with
// <System32>\cmd.exe as the program, the batch folder as current folder,
// and no window. The batch removes `batchFolder`\`folderName`. Not started
// (and no file left) when the name cannot be written in the ANSI code page
// a batch file is read in, or when a step fails.
[[nodiscard]] SelfDeleteStart StartSelfDeleteBatch(const std::wstring& batchFolder,
                                                   const std::wstring& folderName);

} // namespace launcher
