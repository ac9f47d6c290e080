#include "calibration/DustDistribution.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::cal {

namespace {

// Particles per ml larger than 0, 1, 2 ... 90 µm(c) in the dust as it is
// certified. The entry at 0 stands for "infinite" and never takes part.
constexpr std::array<double, DustDistribution::largestSize + 1> certifiedCounts{
    3.4028234663852886e38, 108400, 27035, 11209, 6095, 3737, 2395, 1573, 1055, 725.8,
    513.7, 374.6, 281.0, 216.4, 170.4, 136.8, 111.3, 91.33, 75.29, 62.17,
    51.35, 42.4, 35.01, 28.95, 23.99, 19.95, 16.66, 13.98, 11.8, 10.02,
    8.568, 7.38, 6.403, 5.594, 4.921, 4.356, 3.88, 3.476, 3.131, 2.834,
    2.577, 2.354, 2.159, 1.988, 1.836, 1.702, 1.581, 1.474, 1.377, 1.289,
    1.209, 1.12, 1.064, 1.008, 0.952, 0.896, 0.84, 0.812, 0.756, 0.7,
    0.644, 0.588, 0.56, 0.532, 0.504, 0.448, 0.392, 0.364, 0.336, 0.308,
    0.28, 0.252, 0.224, 0.196, 0.188, 0.179, 0.171, 0.162, 0.154, 0.146,
    0.137, 0.129, 0.12, 0.112, 0.104, 0.095, 0.087, 0.078, 0.07, 0.062,
    0.056};

// The certified counts are for a suspension of 2.8 mg/l.
constexpr double certifiedConcentration = 2.8;

using LogTable = std::array<double, DustDistribution::largestSize + 1>;

const LogTable& logCounts() {
    static const LogTable table = [] {
        LogTable t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::log(certifiedCounts[i] / certifiedConcentration);
        return t;
    }();
    return table;
}

constexpr int firstPoint = 1;
constexpr int lastSegment = DustDistribution::largestSize - 1;

double line(double x0, double y0, double x1, double y1, double x) {
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

} // namespace

double DustDistribution::countsPerMl(double size) {
    if (std::isnan(size))
        return size;
    // The segment whose left end is the whole size at or below `size`,
    // kept to the table so that the ends are extrapolated.
    const double left = std::clamp(std::floor(size), double(firstPoint), double(lastSegment));
    const int k = int(left);
    const LogTable& l = logCounts();
    return std::exp(line(k, l[k], k + 1, l[k + 1], size));
}

double DustDistribution::sizeForCounts(double counts) {
    if (!(counts > 0) || !std::isfinite(counts))
        return std::nan("");
    const double target = std::log(counts);
    const LogTable& l = logCounts();
    // The logarithms fall with the size: the segment is the last one whose
    // left end is not below the count.
    int k = firstPoint;
    while (k < lastSegment && l[k + 1] >= target)
        ++k;
    return line(l[k], k, l[k + 1], k + 1, target);
}

double DustDistribution::countsPer100ml(double size, double concentration) {
    return countsPerMl(size) * concentration * 100;
}

} // namespace corvane::cal
