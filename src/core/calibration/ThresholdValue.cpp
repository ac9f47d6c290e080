/*
 * Turns measured or whole values into 16-bit threshold register values by clamping.
 */
#include "calibration/ThresholdValue.h"

#include <algorithm>
#include <cmath>

namespace corvane::cal {

std::optional<std::uint16_t> ThresholdValue::fromMeasured(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // Truncation comes before clamping: -0.7 gives 0 and 70000.9 gives 65535.
    return static_cast<std::uint16_t>(std::clamp(std::trunc(value), 0.0, 65535.0));
}

std::uint16_t ThresholdValue::fromWhole(std::int64_t value) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, 65535));
}

} // namespace corvane::cal
