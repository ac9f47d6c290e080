/*
 * Holds the fixed table of FOJ test kinds, one row for each Mode.
 */
#include "calibration/FojRunMode.h"

namespace corvane::cal {

const FojRunMode& FojRunMode::of(Mode mode) {
    // The rows follow the Mode enum's order, so casting the mode to an index picks its row; None's
    // thresholds and sizes stay zero and it has no commands.
    static const std::array<FojRunMode, 4> modes{{
        {Str::FojNoTest, Str::FojNoTest, {}, {}, {}},
        {Str::FojSpotTest, Str::FojPerformingSpotRun, {0, 1, 2, 3, 4, 5, 6, 7},
         {3, 4, 6, 7, 8, 9, 10, 11}, {SpotLaser, DiagnosticTest}},
        {Str::FojLineTest, Str::FojPerformingLineRun, {8, 9, 10, 11, 12, 13, 14, 15},
         {12, 14, 21, 25, 38, 50, 68, 75}, {LineLaser, DiagnosticTest}},
        {Str::FojUserTest, Str::FojPerformingUserRun, {1, 2, 9, 10, 11, 12, 13, 14},
         {4, 6, 14, 21, 25, 38, 50, 68}, {UserTest}},
    }};
    // at() throws std::out_of_range for a mode outside 0…3 instead of reading past the table.
    return modes.at(static_cast<std::size_t>(mode));
}

} // namespace corvane::cal
