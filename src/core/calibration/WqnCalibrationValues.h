#pragma once
// What a WQN calibration measures and keeps besides the unit's own
// settings: the counts of the three verification tests (the k-th run in row
// k - 1), the no-noise threshold of the last noise measurement, the LED
// photocurrent of the last evaluated test, and the serial number and date
// stamped when a calibration completes (the calibration file's header).

#include "calibration/CalibrationHeader.h"

#include <array>
#include <cstdint>
#include <limits>

namespace corvane::cal {

struct WqnCalibrationValues {
    static constexpr std::size_t channels = 8;
    static constexpr std::size_t verificationRows = 3;

    CalibrationHeader header;
    std::array<std::array<std::uint32_t, channels>, verificationRows> verification_count_{};
    // Not a number until a noise measurement gave one: a clean check before
    // it then has no threshold to set.
    double no_noise_threshold = std::numeric_limits<double>::quiet_NaN();
    double led_level = 0;
};

} // namespace corvane::cal
