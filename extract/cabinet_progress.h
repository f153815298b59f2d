// Progress of a cabinet extraction: the callback interface the extractor
// reports to, and the handler that turns the bytes read into positions of the
// unpack page's progress bar. Platform-free; the window that receives the
// positions sits behind ProgressPositionTarget (see progress_window.h).
#pragma once

#include <cstdint>

namespace extract {

// What the cabinet extractor reports while it reads one cabinet. Called on
// the extracting thread. Objects are owned by whoever passes them to the
// extractor and must outlive the extraction.
class ZEDECabinetProgressCallbacks {
public:
    // Whole percent (0 to 100) of the cabinet read so far.
    virtual void OnProgressPercent(unsigned percent) = 0;
    // Bytes of the cabinet read so far.
    virtual void OnBytesRead(std::uint32_t bytes) = 0;
    // Number of steps of the progress display.
    [[nodiscard]] virtual int GetProgressRange() = 0;

protected:
    ~ZEDECabinetProgressCallbacks() = default;
};

// Where the progress handler sends positions, and its clock.
class ProgressPositionTarget {
public:
    // Delivers a position (0 to the range); must not block.
    virtual void PostPosition(int position) = 0;
    // Milliseconds of a monotonic clock that may wrap around (GetTickCount).
    [[nodiscard]] virtual std::uint32_t TickCount() = 0;

protected:
    ~ProgressPositionTarget() = default;
};

// Position on a display of `range` steps after `done` of `total` bytes:
// trunc(done / total * range), with done = bytesBefore + bytesRead, in double
// precision so that no 32-bit sum overflows. Kept within 0..range; 0 when
// `total` is 0.
[[nodiscard]] int ProgressPosition(std::uint32_t bytesBefore, std::uint32_t bytesRead,
                                   std::uint32_t total, int range);

// Whether a position is worth posting: it differs from the last one posted
// and more than `throttleMs` have passed since that post, or it is the final
// step (equal to the range), which is always posted.
[[nodiscard]] bool ShouldPostPosition(int position, int lastPosted, std::uint32_t now,
                                      std::uint32_t lastTick, int range, std::uint32_t throttleMs);

// Progress handler of a whole extraction run (all packages): the unpack
// page constructs it, the extraction worker sets the total and, before each
// package, the bytes already finished.
class ExtractionProgressHandler final : public ZEDECabinetProgressCallbacks {
public:
    static constexpr int kRange = 30;
    static constexpr std::uint32_t kThrottleMs = 500;

    // `target` may be null: nothing is posted then. Not owned.
    explicit ExtractionProgressHandler(ProgressPositionTarget* target) : target_(target) {}

    void SetTotalBytes(std::uint32_t total) { total_ = total; }
    void SetBytesBefore(std::uint32_t before) { before_ = before; }
    [[nodiscard]] std::uint32_t TotalBytes() const { return total_; }
    [[nodiscard]] std::uint32_t BytesBefore() const { return before_; }
    [[nodiscard]] int LastPosition() const { return lastPosition_; }

    void OnProgressPercent(unsigned /*percent*/) override {}
    void OnBytesRead(std::uint32_t bytes) override;
    [[nodiscard]] int GetProgressRange() override { return range_; }

private:
    ProgressPositionTarget* target_;
    int range_ = kRange;
    int lastPosition_ = 0;
    std::uint32_t lastTick_ = 0;
    std::uint32_t total_ = 0;
    std::uint32_t before_ = 0;
};

} // namespace extract
