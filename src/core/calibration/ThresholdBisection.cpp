/*
 * Keeps a threshold range per channel and halves it toward the lowest threshold whose recount
 * falls below the target.
 */
#include "calibration/ThresholdBisection.h"

#include <algorithm>

namespace corvane::cal {

void ThresholdBisection::start() {
    std::fill(lower_.begin(), lower_.end(), lowest);
    std::fill(upper_.begin(), upper_.end(), highest);
}

bool ThresholdBisection::anyOpen() const {
    for (std::size_t i = 0; i < channels(); ++i) {
        if (open(i))
            return true;
    }
    return false;
}

std::int32_t ThresholdBisection::midpoint(std::size_t channel) const {
    // Integer division rounds down, so while a range is open the midpoint stays below upper.
    return (lower_[channel] + upper_[channel]) / 2; // both are never negative
}

void ThresholdBisection::narrow(std::span<const double> counts, std::span<const double> targets) {
    for (std::size_t i = 0; i < channels(); ++i) {
        // A closed channel's range stays closed either way.
        const std::int32_t mid = midpoint(i);
        // For example, the range 0..65535 tries 32767: a count below target leaves 0..32767,
        // otherwise 32768..65535.
        if (counts[i] < targets[i])
            upper_[i] = mid;
        else
            lower_[i] = mid + 1;
    }
}

} // namespace corvane::cal
