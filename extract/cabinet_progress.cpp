#include "extract/cabinet_progress.h"

#include <cmath>

namespace extract {

int ProgressPosition(std::uint32_t bytesBefore, std::uint32_t bytesRead, std::uint32_t total,
                     int range) {
    // Nothing to measure against: stay at the start rather than divide by 0.
    if (total == 0 || range <= 0) {
        return 0;
    }
    const double done = static_cast<double>(bytesBefore) + static_cast<double>(bytesRead);
    const double position = std::trunc(done / static_cast<double>(total) * range);
    // A cabinet that reads more than its share (a wrong total) must not push
    // the bar past its end.
    if (position >= range) {
        return range;
    }
    return static_cast<int>(position);
}

bool ShouldPostPosition(int position, int lastPosted, std::uint32_t now, std::uint32_t lastTick,
                        int range, std::uint32_t throttleMs) {
    if (position == range) {
        return true;
    }
    // Unsigned difference: correct across a wrap of the tick counter.
    return position != lastPosted && now - lastTick > throttleMs;
}

void ExtractionProgressHandler::OnBytesRead(std::uint32_t bytes) {
    if (target_ == nullptr) {
        return;
    }
    const int position = ProgressPosition(before_, bytes, total_, range_);
    const std::uint32_t now = target_->TickCount();
    if (!ShouldPostPosition(position, lastPosition_, now, lastTick_, range_, kThrottleMs)) {
        return;
    }
    lastTick_ = now;
    lastPosition_ = position;
    target_->PostPosition(position);
}

} // namespace extract
