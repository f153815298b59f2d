// A progress bar stand-in for the extraction progress tests: it keeps every
// position posted to it, and its clock is one the test controls. Header only.
#pragma once

#include <cstdint>
#include <vector>

#include "extract/cabinet_progress.h"

namespace extract::test {

class RecordingTarget final : public ProgressPositionTarget {
public:
    // The clock starts at `start` milliseconds; each reading first moves it
    // on by `step` (0: it moves only when the test sets `now`).
    explicit RecordingTarget(std::uint32_t start, std::uint32_t stepMs = 0)
        : now(start), step(stepMs) {}

    void PostPosition(int position) override { posted.push_back(position); }
    std::uint32_t TickCount() override { return now += step; }

    std::vector<int> posted;
    std::uint32_t now;
    std::uint32_t step;
};

} // namespace extract::test
