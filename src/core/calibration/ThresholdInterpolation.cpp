#include "calibration/ThresholdInterpolation.h"

#include <QtGlobal>

namespace corvane::cal {

double ThresholdInterpolation::at(std::span<const double> sizes, std::span<const double> thresholds, double wanted) {
    Q_ASSERT(sizes.size() == thresholds.size() && sizes.size() >= 2);
    // The segment [lo, lo + 1] whose left end is on the near side of
    // `wanted` in the list's own direction; the end segments reach out.
    const bool rising = sizes.back() >= sizes.front();
    std::size_t lo = 0;
    std::size_t hi = sizes.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if ((wanted >= sizes[mid]) == rising)
            lo = mid;
        else
            hi = mid;
    }
    const double x0 = sizes[lo], x1 = sizes[lo + 1];
    const double y0 = thresholds[lo], y1 = thresholds[lo + 1];
    return y0 + (wanted - x0) * (y1 - y0) / (x1 - x0);
}

} // namespace corvane::cal
