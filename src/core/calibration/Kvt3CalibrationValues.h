#pragma once
// What a KVT3 calibration measures and keeps besides the instrument's own
// settings: the counts of the three verification tests, the pump currents
// and the LED photocurrent of the last evaluated test, the noise level of
// the last noise measurement, and the serial number and date stamped when
// a calibration completes (the calibration file's header).

#include "calibration/CalibrationHeader.h"

#include <array>
#include <cstdint>
#include <limits>

namespace corvane::cal {

struct Kvt3CalibrationValues {
    static constexpr std::size_t channels = 8;
    static constexpr std::size_t verificationRows = 3;

    CalibrationHeader header;
    std::array<std::array<std::uint32_t, channels>, verificationRows> verification_count_{};
    double pump_current_sampling = 0;
    double pump_current_emptying = 0;
    double led_level = 0;
    // Not a number until a noise measurement gave one: a clean check before
    // it then has no threshold to set.
    double no_noise_threshold = std::numeric_limits<double>::quiet_NaN();
};

} // namespace corvane::cal
