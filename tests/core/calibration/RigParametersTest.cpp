/*
 * Checks the RigParameters arithmetic. volume_for_level gives C − M × level litres. apply turns
 * the fluid readings into an initial volume, the dust to add, a final volume and a concentration.
 * checkRig returns the message for a limit that M and C break, or nothing when the pair is
 * accepted.
 */
#include "calibration/RigParameters.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;
using namespace corvane::cal;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// Builds a record with only M and C set, leaving every other field at its default.
RigParameters rig(double mult, double constant) {
    RigParameters r;
    r.rig_param_volume_mult = mult;
    r.rig_param_volume_constant = constant;
    return r;
}
} // namespace

TEST(RigParametersTest, VolumeIsConstantLessMultTimesLevel) {
    struct Case { double mult, constant, level, litres; };
    const Case cases[] = {
        {0, 0, 123, 0},          // no rig entered: every volume is 0
        {-1, 0, 57.5, 57.5},     // digital volume output: the reading is the volume
        {0.5, 200, 100, 150},
        {-0.25, 10, 40, 20},     // the sign of M matters
        {2, 1000, 500, 0},
        {0, 35, 999, 35},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rig(c.mult, c.constant).volume_for_level(c.level), c.litres)
            << "M " << c.mult << " C " << c.constant << " level " << c.level;
}

TEST(RigParametersTest, ApplyComputesVolumesDustAndConcentration) {
    RigParameters r = rig(0.5, 200);
    r.meas_init_level = 100;      // 150 litres
    // desired_concentration × initial volume: 16 × 150 = 2400.
    r.desired_concentration = 16; // 2400 mg to add
    r.meas_final_level = 80;      // 160 litres
    r.meas_qty_add = 2400;
    r.apply();
    EXPECT_DOUBLE_EQ(r.calc_init_volume, 150);
    EXPECT_DOUBLE_EQ(r.calc_qty_add, 2400);
    EXPECT_DOUBLE_EQ(r.calc_volume, 160);
    // meas_qty_add divided by the final volume: 2400 / 160 = 15.
    EXPECT_DOUBLE_EQ(r.calc_concentration, 15);
}

TEST(RigParametersTest, AFreshRigGivesNoVolumeAndNoUsableConcentration) {
    RigParameters r;
    EXPECT_EQ(r.rig_param_identifier, QStringLiteral("NO RIG PARAMETERS"));
    r.meas_init_level = 300;
    r.meas_final_level = 310;
    r.apply();
    EXPECT_EQ(r.calc_init_volume, 0);
    EXPECT_EQ(r.calc_volume, 0);
    EXPECT_TRUE(std::isnan(r.calc_concentration)); // nothing added: 0 / 0
    r.meas_qty_add = 50;
    r.apply();
    // 50 / 0 gives infinity, not NaN.
    EXPECT_TRUE(std::isinf(r.calc_concentration));
}

TEST(RigParametersTest, CheckRigRefusesWhatCannotBeARig) {
    struct Case { double mult, constant; Str fault; };
    const Case refused[] = {
        {0, 0, Str::RigWithoutVolume},
        {3, 10, Str::RigMultOutOfRange},
        {-2.01, 10, Str::RigMultOutOfRange},
        {notANumber, 10, Str::RigMultOutOfRange},
        {infinite, 10, Str::RigMultOutOfRange},
        {1, 1001, Str::RigConstantOutOfRange},
        {1, -1000.5, Str::RigConstantOutOfRange},
        {1, notANumber, Str::RigConstantOutOfRange},
        {-1, -infinite, Str::RigConstantOutOfRange},
    };
    for (const Case& c : refused) {
        const auto fault = RigParameters::checkRig(c.mult, c.constant);
        ASSERT_TRUE(fault.has_value()) << "M " << c.mult << " C " << c.constant;
        // The message names the fault: the first words of its text.
        EXPECT_TRUE(fault->startsWith(builtinText(c.fault).left(14))) << fault->toStdString();
    }
    // The range ends themselves are accepted, as is M = 0 when C is not 0.
    const std::pair<double, double> accepted[] = {{-1, 0}, {2, -1000}, {-2, 1000}, {0, 50}, {0.4, 0}};
    for (const auto& [mult, constant] : accepted)
        EXPECT_FALSE(RigParameters::checkRig(mult, constant).has_value()) << "M " << mult << " C " << constant;
}

TEST(RigParametersTest, RangeMessagesNameTheLimits) {
    EXPECT_EQ(RigParameters::checkRig(3, 0).value(),
              QStringLiteral("Parameter \"M\" must be a number from -2 to 2."));
    EXPECT_EQ(RigParameters::checkRig(1, 1001).value(),
              QStringLiteral("Parameter \"C\" must be a number from -1000 to 1000."));
}
