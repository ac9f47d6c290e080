/*
 * Checks the certified dust distribution. countsPerMl gives counts per ml for each mg/l by
 * interpolating the logarithm of a table of certified counts, and extrapolates the end lines
 * beyond the table. countsPer100ml scales that to a concentration and to 100 ml, and sizeForCounts
 * inverts it.
 */
#include "calibration/DustDistribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvane::cal::DustDistribution;

namespace {
// Certified counts per ml at 2.8 mg/l, as the dust's certificate gives them.
constexpr double perMgL(double certified) { return certified / 2.8; }

// Relative tolerance of one part in 10^12, so small counts are held as tightly as large ones.
void expectNear(double actual, double expected) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-12);
}
} // namespace

TEST(DustDistributionTest, WholeSizesGiveTheCertifiedCounts) {
    const std::pair<int, double> points[] = {{1, 108400}, {2, 27035}, {4, 6095}, {14, 170.4}, {21, 42.4}, {25, 19.95}, {38, 3.131},
                                             {50, 1.209}, {70, 0.28}, {89, 0.062}, {90, 0.056}};
    // Each whole size gives its certified count divided by 2.8, and at 90 that is 0.056 / 2.8 =
    // 0.02.
    for (const auto& [size, certified] : points) {
        SCOPED_TRACE(size);
        expectNear(DustDistribution::countsPerMl(size), perMgL(certified));
    }
    expectNear(DustDistribution::countsPerMl(90), 0.02);
    // Multiplies by the concentration and by 100 ml: 6095 / 2.8 × 16 × 100.
    expectNear(DustDistribution::countsPer100ml(4, 16), perMgL(6095) * 16 * 100);
}

TEST(DustDistributionTest, BetweenSizesTheLogarithmIsInterpolated) {
    // Halfway the count is the geometric mean of its neighbours.
    expectNear(DustDistribution::countsPerMl(4.5), std::sqrt(6095.0 * 3737.0) / 2.8);
    // sqrt(6095 × 3737) ≈ 4772.5, and divided by 2.8 that is about 1704.5.
    EXPECT_NEAR(DustDistribution::countsPerMl(4.5), 1704.5, 0.05);
    expectNear(DustDistribution::countsPerMl(89.5), std::sqrt(0.062 * 0.056) / 2.8);
    // A quarter of the way from 1 to 2.
    expectNear(DustDistribution::countsPerMl(1.25), std::pow(108400.0, 0.75) * std::pow(27035.0, 0.25) / 2.8);
}

TEST(DustDistributionTest, BeyondTheTableTheEndLinesAreExtrapolated) {
    // Below 1 from the points 1 and 2 (the entry at 0 is "infinite").
    expectNear(DustDistribution::countsPerMl(0.5), std::pow(108400.0, 1.5) / std::sqrt(27035.0) / 2.8);
    // At 0 the line through sizes 1 and 2 gives 108400² / 27035, one step below size 1 in log
    // terms.
    expectNear(DustDistribution::countsPerMl(0), 108400.0 * 108400.0 / 27035.0 / 2.8);
    // Above 90 from the points 89 and 90: below the count at 90.
    const double at95 = DustDistribution::countsPerMl(95);
    // 95 is five steps past 90, so the ratio 0.056 / 0.062 is applied five times, which puts the
    // count below the count at 90.
    expectNear(at95, 0.056 * std::pow(0.056 / 0.062, 5) / 2.8);
    EXPECT_LT(at95, 0.02);
    EXPECT_TRUE(std::isnan(DustDistribution::countsPerMl(std::numeric_limits<double>::quiet_NaN())));
}

TEST(DustDistributionTest, SizeForCountsInvertsTheDistribution) {
    const std::pair<double, double> cases[] = {
        {perMgL(108400), 1}, {perMgL(27035), 2}, {perMgL(6095), 4}, {perMgL(0.062), 89}, {perMgL(0.056), 90},
        {std::sqrt(6095.0 * 3737.0) / 2.8, 4.5},
        {std::pow(108400.0, 1.5) / std::sqrt(27035.0) / 2.8, 0.5}, // extrapolated below 1
        {0.056 * std::pow(0.056 / 0.062, 5) / 2.8, 95},              // extrapolated above 90
    };
    // sizeForCounts must return the size for table points, interpolated points and both
    // extrapolated ends.
    for (const auto& [counts, size] : cases)
        EXPECT_NEAR(DustDistribution::sizeForCounts(counts), size, 1e-9) << "counts " << counts;
    // A round trip in 0.25 steps up to 95 must come back to within 1e-9.
    for (double size = 0.25; size <= 95; size += 0.25)
        EXPECT_NEAR(DustDistribution::sizeForCounts(DustDistribution::countsPerMl(size)), size, 1e-9) << size;
}

TEST(DustDistributionTest, CountsWithoutASizeGiveNoSize) {
    // Zero, negative, infinite and not-a-number counts have no size, so each gives NaN.
    for (const double counts : {0.0, -5.0, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(std::isnan(DustDistribution::sizeForCounts(counts))) << counts;
}
