/*
 * Classifies NAS 1638 ranges by scanning one column of the limit table. nas1638_classify applies
 * that to all five ranges, and nas1638_max_class takes the largest.
 */
#include "codes/Nas1638.h"

#include <algorithm>

namespace corvane::codes {

int nas1638_class(int range, std::uint32_t count) {
    if (range < 0 || range >= NasRangeCount)
        return ClassNotSet;
    const auto column = static_cast<std::size_t>(range);
    for (std::size_t k = 0; k < Nas1638Limits.size(); ++k) {
        if (Nas1638Limits[k][column] < count)
            continue;
        // Skips rows that share the same limit. Example: a count of 1 at >100 first meets row 2
        // (class 1); row 3 also has 1, so class 2 results.
        while (k + 1 < Nas1638Limits.size() && Nas1638Limits[k + 1][column] == Nas1638Limits[k][column])
            ++k;
        return static_cast<int>(k) + Class00;
    }
    return ClassNotSet;
}

NasClassSet nas1638_classify(const NasRangeCounts& counts) {
    NasClassSet set{};
    for (int range = 0; range < NasRangeCount; ++range)
        set[static_cast<std::size_t>(range)] =
            static_cast<std::int8_t>(nas1638_class(range, counts[static_cast<std::size_t>(range)]));
    return set;
}

int nas1638_max_class(const NasClassSet& set) { return *std::max_element(set.begin(), set.end()); }

} // namespace corvane::codes
