#pragma once
// Where a threshold has to go for a wanted particle size, from the sizes a
// set of thresholds was found to stand for: the straight line through the
// two neighbouring points (size, threshold) is evaluated at the wanted
// size. The neighbours are found by bisection on the sizes, as the test-dust
// distribution finds its table's neighbours, so that a wanted size beyond
// either end is extrapolated from the first or the last two points. The
// sizes normally grow with the threshold, but a channel that counts too
// much or too little can turn them round: the bisection follows the
// direction of the whole list, rising or falling, and any list gives a
// value. Two neighbouring points of the same size give no line; the answer
// is then not a finite number, and the caller keeps the threshold it had.

#include <span>

namespace corvane::cal {

class ThresholdInterpolation {
public:
    // The threshold (not rounded) at `wanted` on the line through the
    // neighbours of `wanted` among `sizes`, whose thresholds are
    // `thresholds`; at least two points.
    static double at(std::span<const double> sizes, std::span<const double> thresholds, double wanted);
};

} // namespace corvane::cal
