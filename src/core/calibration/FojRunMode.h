#pragma once
// The three kinds of test an FOJ calibration runs in sets, and what each
// one adjusts: a spot test counts with the spot laser on the first eight
// thresholds, a line test with the line laser on the last eight, and a
// user-mode test counts the eight sizes a user sees, on thresholds taken
// from both lasers. Each kind has the sizes its eight thresholds are to
// stand for, the commands that start one of its tests and the status shown
// while it runs.

#include "text/Str.h"

#include <array>
#include <vector>

namespace corvane::cal {

struct FojRunMode {
    enum Mode : int { None = 0, Spot = 1, Line = 2, User = 3 };
    static constexpr std::size_t channels = 8;
    // Instrument commands that start the tests.
    enum Command : int { UserTest = 0, DiagnosticTest = 7, SpotLaser = 8, LineLaser = 9 };

    Str name;
    Str status;
    // Which of the counter's sixteen thresholds the mode's channels use.
    std::array<int, channels> thresholds;
    // The size in µm(c) each channel is to count above.
    std::array<double, channels> wantedSizes;
    // Sent in this order to start one test.
    std::vector<int> startCommands;

    // The mode's row of the table; None has a name only.
    static const FojRunMode& of(Mode mode);
};

} // namespace corvane::cal
