/*
 * Checks how a calibration's dust targets follow from the rig's concentration, and when they are
 * refused. appliedRig gives a rig whose apply() has derived 15 mg/l. fromDust turns that
 * concentration into counts per 100 ml for each size. check returns a fault text or nothing.
 * makeReferenceCounts stores the targets in the rig, and deducedSize goes back from a count to a
 * size.
 */
#include "calibration/CalibrationTargets.h"
#include "calibration/DustDistribution.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;
using namespace corvane::cal;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// A rig of 0.5 mm per litre below 200 litres, filled to 160 litres with
// 2400 mg of dust: 15 mg/l.
RigParameters appliedRig() {
    // Volume is 200 minus 0.5 per unit of level, so the initial level 100 gives 150 litres and the
    // final level 80 gives 160.
    RigParameters rig;
    rig.rig_param_volume_mult = 0.5;
    rig.rig_param_volume_constant = 200;
    rig.meas_init_level = 100;
    rig.meas_final_level = 80;
    rig.meas_qty_add = 2400;
    rig.apply();
    return rig;
}

// Targets for the eight standard calibration sizes, in calibrationSizes order.
std::vector<double> targetsOf(const RigParameters& rig) {
    return CalibrationTargets::fromDust(rig, calibrationSizes);
}
} // namespace

TEST(CalibrationTargetsTest, DustTargetsAreCountsPer100mlAtTheRigsConcentration) {
    const RigParameters rig = appliedRig();
    const std::vector<double> targets = targetsOf(rig);
    ASSERT_EQ(targets.size(), 8u);
    // Each target is the certified count over 2.8, times the concentration, times 100 ml: at 4
    // µm(c), 6095 / 2.8 × 15 × 100 ≈ 3,265,179.
    EXPECT_NEAR(targets[0], 6095 / 2.8 * 15 * 100, 1e-6);   // 4 µm(c)
    EXPECT_NEAR(targets[1], 2395 / 2.8 * 15 * 100, 1e-6);   // 6 µm(c)
    EXPECT_NEAR(targets[2], 170.4 / 2.8 * 15 * 100, 1e-6);  // 14 µm(c)
    EXPECT_NEAR(targets[7], 0.28 / 2.8 * 15 * 100, 1e-9);   // 70 µm(c)
    EXPECT_FALSE(CalibrationTargets::check(rig, targets, calibrationSizes).has_value());
    // Sixteen-channel families ask for sizes of their own.
    const double sizes[] = {3, 7};
    // Any list of sizes works, and the target for 7 µm(c) comes from its count of 1573 in the same
    // way.
    const std::vector<double> two = CalibrationTargets::fromDust(rig, sizes);
    EXPECT_NEAR(two[1], 1573 / 2.8 * 15 * 100, 1e-6);
}

TEST(CalibrationTargetsTest, AFreshRigIsRefusedWithTheRigsFault) {
    // With multiplier and constant both 0 every volume is 0, so 40 mg over 0 litres makes the
    // concentration and the targets infinite. check then reports the rig's missing volume, not a
    // bad target.
    RigParameters rig; // M = C = 0
    rig.meas_init_level = 250;
    rig.meas_final_level = 260;
    rig.meas_qty_add = 40;
    rig.apply();
    const std::vector<double> targets = targetsOf(rig);
    EXPECT_TRUE(std::isinf(targets[0]));
    EXPECT_EQ(CalibrationTargets::check(rig, targets, calibrationSizes), builtinText(Str::RigWithoutVolume));
    rig.meas_qty_add = 0; // 0 / 0: not a number
    rig.apply();
    EXPECT_EQ(CalibrationTargets::check(rig, targetsOf(rig), calibrationSizes),
              builtinText(Str::RigWithoutVolume));
}

TEST(CalibrationTargetsTest, ARigWithoutFinalVolumeIsRefused) {
    RigParameters rig = appliedRig();
    // check names the final volume when it is 0. At level 500 the volume is −50 litres, and that
    // is refused too.
    rig.meas_final_level = 400; // 200 - 0.5 * 400 = 0 litres
    rig.apply();
    EXPECT_EQ(CalibrationTargets::check(rig, targetsOf(rig), calibrationSizes),
              QStringLiteral("The calibration rig gives a final fluid volume of 0 litres. Enter the final fluid "
                             "level and Apply it before calibrating; nothing was written to the instrument."));
    rig.meas_final_level = 500; // a negative volume gives negative targets
    rig.apply();
    EXPECT_TRUE(CalibrationTargets::check(rig, targetsOf(rig), calibrationSizes).has_value());
}

TEST(CalibrationTargetsTest, EveryTargetMustBeAFiniteNumberAboveZero) {
    RigParameters rig = appliedRig();
    // With a custom distribution the targets are checked on their own terms. Any channel holding
    // 0, a negative value, not a number or an infinite value is reported by its size, while 0.5
    // everywhere passes.
    rig.use_custom_distribution = true;
    for (const double bad : {0.0, -1.0, notANumber, infinite, -infinite}) {
        for (std::size_t channel : {std::size_t(0), std::size_t(3), std::size_t(7)}) {
            std::vector<double> targets(8, 1000.0);
            targets[channel] = bad;
            const auto fault = CalibrationTargets::check(rig, targets, calibrationSizes);
            ASSERT_TRUE(fault.has_value()) << bad << " at " << channel;
            EXPECT_TRUE(fault->contains(QStringLiteral("The target count for %1um(c)")
                                            .arg(calibrationSizes[channel])))
                << fault->toStdString();
        }
    }
    EXPECT_FALSE(CalibrationTargets::check(rig, std::vector<double>(8, 0.5), calibrationSizes).has_value());
}

TEST(CalibrationTargetsTest, ReferenceCountsAreMadeOnlyFromAConcentration) {
    RigParameters rig = appliedRig();
    // Succeeds only with a finite concentration, and copies the dust targets into
    // reference_counts.
    ASSERT_TRUE(CalibrationTargets::makeReferenceCounts(rig));
    const std::vector<double> expected = targetsOf(rig);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(rig.reference_counts[i], expected[i]);
    // A not-a-number concentration keeps the previous targets.
    const auto previous = rig.reference_counts;
    rig.meas_final_level = 400;
    rig.meas_qty_add = 0;
    rig.apply();
    // Level 400 gives 0 litres and no dust gives 0 mg, so the concentration is 0 / 0.
    ASSERT_TRUE(std::isnan(rig.calc_concentration));
    EXPECT_FALSE(CalibrationTargets::makeReferenceCounts(rig));
    EXPECT_EQ(rig.reference_counts, previous);
}

TEST(CalibrationTargetsTest, DeducedSizeIsTheSizeOfTheCountAtTheConcentration) {
    // deducedSize inverts a target: at 16 mg/l the count for 14 µm(c) gives back 14, and at 10
    // mg/l the geometric mean of the counts next to 4.5 gives 4.5.
    EXPECT_NEAR(CalibrationTargets::deducedSize(170.4 / 2.8 * 16 * 100, 16), 14, 1e-9);
    EXPECT_NEAR(CalibrationTargets::deducedSize(std::sqrt(6095.0 * 3737.0) / 2.8 * 10 * 100, 10), 4.5, 1e-9);
    // Beyond the calibration's reach the size is shown as 80.
    EXPECT_EQ(CalibrationTargets::deducedSize(DustDistribution::countsPer100ml(85, 16), 16), 80);
}
