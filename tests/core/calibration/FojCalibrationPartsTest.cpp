// The pure parts of the FOJ calibration: where a threshold goes for a
// wanted size, the averaging of a set of tests, the FOJ rig's own volume
// constants and the thresholds Calibration Start writes.

#include "calibration/FojCalibration.h"
#include "calibration/FojRig.h"
#include "calibration/FojRunSet.h"
#include "calibration/ThresholdInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane::cal {
namespace {

// Tests the FOJ calibration's pure calculations with no counter attached.
// ThresholdInterpolation::at turns a wanted size into a threshold along the line through
// neighbouring (size, threshold) points. FojRunSet takes a fixed number of count sets after start
// and averages them into particles. FojRig::apply derives volumes and concentration from tank
// levels, and FojCalibration::initialThresholds builds the sixteen starting thresholds. Each test
// builds its own objects, so no state passes between tests.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One table row: sizes pair position by position with the shared four thresholds, so it needs four
// entries.
struct InterpolationCase {
    const char* what;
    std::vector<double> sizes;
    double wanted;
    double threshold;
};

// The same four thresholds with their sizes rising, and turned round.
TEST(ThresholdInterpolationTest, FollowsTheNeighbouringPointsAndExtrapolatesBeyondTheEnds) {
    const std::vector<double> thresholds{100, 200, 400, 800};
    // Worked rows: 3 is halfway from 2 to 4, giving 150; 10 extends the 6→8 line (200 per unit) to
    // 1200; falling, 9 extends the 8→6 line (−50 per unit) to 50; 9.5 is halfway from 7 to 12,
    // giving 600.
    const InterpolationCase cases[] = {
        {"between the first two", {2, 4, 6, 8}, 3, 150},
        {"between the middle two", {2, 4, 6, 8}, 5, 300},
        {"on a point", {2, 4, 6, 8}, 4, 200},
        {"on the last point", {2, 4, 6, 8}, 8, 800},
        {"below the first", {2, 4, 6, 8}, 1, 50},
        {"above the last", {2, 4, 6, 8}, 10, 1200},
        {"falling: between", {8, 6, 4, 2}, 5, 300},
        {"falling: near the end", {8, 6, 4, 2}, 3, 600},
        {"falling: above the first", {8, 6, 4, 2}, 9, 50},
        {"falling: below the last", {8, 6, 4, 2}, 1, 1000},
        {"uneven steps", {3, 3.5, 7, 12}, 9.5, 600},
    };
    for (const InterpolationCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(ThresholdInterpolation::at(c.sizes, thresholds, c.wanted), c.threshold);
    }
}

// Equal neighbouring sizes give the line a zero run, so only a non-finite result is asserted, not
// which one.
TEST(ThresholdInterpolationTest, NeighboursOfOneSizeGiveNoFiniteThreshold) {
    const std::vector<double> thresholds{100, 200, 400, 800};
    EXPECT_FALSE(std::isfinite(ThresholdInterpolation::at(std::vector<double>{2, 4, 6, 6}, thresholds, 7)));
    EXPECT_FALSE(std::isfinite(ThresholdInterpolation::at(std::vector<double>{5, 5, 5, 5}, thresholds, 5)));
}

TEST(FojRunSetTest, AveragesTheSetsCountsPerMlAndMgPerLitre) {
    FojRunSet set;
    set.start(FojRunMode::Line, 3);
    EXPECT_TRUE(set.running());
    // Only channel 0 changes between adds; the other channels repeat, and channel 7 sums three
    // times 4e9.
    FojRunSet::Counts counts{300, 600, 900, 0, 0, 0, 0, 4'000'000'000u};
    EXPECT_FALSE(set.add(counts));
    counts[0] = 600;
    EXPECT_FALSE(set.add(counts));
    counts[0] = 900;
    // runsLeft counts the adds still needed: one after two of three.
    EXPECT_EQ(set.runsLeft(), 1);
    EXPECT_TRUE(set.add(counts));
    EXPECT_FALSE(set.running());
    EXPECT_EQ(set.runsInSet(), 3);

    // particles() divides each channel's sum by concentration, by 100 and by the runs, so p[0] =
    // 1800 / 2 / 100 / 3 = 3.
    const auto p = set.particles(2.0); // per 100 ml, at 2 mg/l
    EXPECT_DOUBLE_EQ(p[0], (300 + 600 + 900) / 2.0 / 100 / 3);
    EXPECT_DOUBLE_EQ(p[1], 600 / 2.0 / 100);
    EXPECT_DOUBLE_EQ(p[3], 0);
    // Three counts near the top of 32 bits add up without wrapping round.
    EXPECT_DOUBLE_EQ(p[7], 4e9 / 2.0 / 100);

    // A new set starts from nothing.
    set.start(FojRunMode::Spot, 1);
    // Counts{100} fills channel 0 only; 100 / 1 / 100 / 1 = 1.0 holds only if the earlier sums
    // were dropped.
    EXPECT_TRUE(set.add(FojRunSet::Counts{100}));
    EXPECT_DOUBLE_EQ(set.particles(1.0)[0], 1.0);
    set.stop();
    EXPECT_EQ(set.mode(), FojRunMode::None);
    EXPECT_FALSE(set.running());
}

TEST(FojRigTest, UsesItsOwnVolumeConstantsNotTheStoredRig) {
    RigParameters rig;
    rig.rig_param_volume_mult = 1.5;
    rig.rig_param_volume_constant = 400;
    rig.meas_init_level = 100;
    rig.desired_concentration = 16;
    rig.meas_qty_add = 200;
    rig.meas_final_level = 120;
    // Initial volume 15.907 − 0.0361·100 + 0.25 = 12.547 l; final volume 15.907 − 0.0361·120 =
    // 11.575 l, so the concentration is 200 / 11.575.
    FojRig::apply(rig);
    EXPECT_NEAR(rig.calc_init_volume, 15.907 - 3.61 + 0.25, 1e-12); // 12.547 litres
    EXPECT_NEAR(rig.calc_qty_add, 16 * 12.547, 1e-9);
    EXPECT_NEAR(rig.calc_volume, 15.907 - 0.0361 * 120, 1e-12);
    EXPECT_NEAR(rig.calc_concentration, 200 / (15.907 - 0.0361 * 120), 1e-12);
    EXPECT_EQ(rig.rig_param_volume_mult, 1.5);
    EXPECT_EQ(rig.rig_param_volume_constant, 400);
}

TEST(FojCalibrationTest, StartsTheFirstThresholdFromTheSpotNoNoiseThresholdWhenItIsANumber) {
    const std::array<unsigned, 16> fixed{30, 150, 200, 400, 500, 600, 800, 1000,
                                         22, 100, 150, 200, 500, 800, 1000, 1200};
    // A finite value is truncated toward zero and held to 0..65535, so 27.9 gives 27, −3 gives 0
    // and 1e9 gives 65535. A non-finite value leaves the fixed 30.
    const struct {
        double spotNoNoise;
        unsigned first;
    } cases[] = {{27.9, 27}, {45, 45}, {-3, 0}, {1e9, 65535}, {nan, 30}, {inf, 30}, {-inf, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spotNoNoise);
        std::array<unsigned, 16> expected = fixed;
        expected[0] = c.first;
        EXPECT_EQ(FojCalibration::initialThresholds(c.spotNoNoise), expected);
    }
}

} // namespace
} // namespace corvane::cal
