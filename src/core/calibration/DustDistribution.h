#pragma once
// The size distribution of the reference test dust: how many particles per
// ml larger than a size one mg of dust per litre brings, and back from a
// count per ml and mg/l to the size that gives it. Between the whole sizes
// of the table the count is interpolated on a straight line of its
// logarithm; below 1 and above 90 µm(c) that line is extrapolated from the
// first or the last two points.

namespace corvane::cal {

class DustDistribution {
public:
    static constexpr int largestSize = 90;

    // Count per ml per mg/l above `size` µm(c); not a number for a size
    // that is not a number.
    static double countsPerMl(double size);

    // The size in µm(c) whose count per ml per mg/l is `counts`; not a
    // number unless `counts` is a finite number above 0 (no size has no
    // particles in a logarithmic distribution).
    static double sizeForCounts(double counts);

    // Count per 100 ml of each channel size at `concentration` mg/l.
    static double countsPer100ml(double size, double concentration);
};

} // namespace corvane::cal
