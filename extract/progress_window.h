// Delivers extraction progress to the unpack page: positions go to the
// parent window of the page's progress bar as kProgressPositionMessage.
// Windows build only.
#pragma once

#include <windows.h>

#include "extract/cabinet_progress.h"

namespace extract {

// wParam: the position (0 to ExtractionProgressHandler::kRange); lParam: 0.
inline constexpr UINT kProgressPositionMessage = WM_USER + 1;

class ProgressBarTarget final : public ProgressPositionTarget {
public:
    // Sets the bar's range to 0..ExtractionProgressHandler::kRange. The bar
    // is not owned; it must outlive this object.
    explicit ProgressBarTarget(HWND progressBar);

    // Posted, not sent: the extracting thread never waits for the page.
    void PostPosition(int position) override;
    [[nodiscard]] std::uint32_t TickCount() override { return ::GetTickCount(); }

private:
    HWND progressBar_;
};

} // namespace extract
