/*
 * Connects the extraction progress handler to a Win32 progress bar by posting each position to the
 * bar's parent window.
 */
#include "extract/progress_window.h"

#include <commctrl.h>

namespace extract {

ProgressBarTarget::ProgressBarTarget(HWND progressBar) : progressBar_(progressBar) {
    if (progressBar_ != nullptr) {
        ::SendMessageW(progressBar_, PBM_SETRANGE32, 0, ExtractionProgressHandler::kRange);
    }
}

void ProgressBarTarget::PostPosition(int position) {
    // Without a bar, positions are dropped.
    if (progressBar_ == nullptr) {
        return;
    }
    ::PostMessageW(::GetParent(progressBar_), kProgressPositionMessage,
                   static_cast<WPARAM>(position), 0);
}

} // namespace extract
