// A simulated counter on a calibration rig: counts that follow the
// thresholds through the test dust's distribution, and the KVT3's recount
// of its last sample.

#include "calibration/DustDistribution.h"
#include "sim/Kvt3Model.h"
#include "sim/ModbusSlave.h"
#include "sim/RigSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace corvane::sim {
namespace {

TEST(RigSample, CountsNeverRiseWithTheThresholdAndARecountRepeatsTheSample) {
    RigSample rig(16, 7);
    for (std::size_t channel = 0; channel < 8; ++channel) {
        std::uint32_t previous = rig.count(channel, 0);
        for (unsigned t = 1; t <= 65535; t += 7) {
            const std::uint32_t c = rig.count(channel, t);
            ASSERT_LE(c, previous) << "channel " << channel << " threshold " << t;
            previous = c;
        }
        EXPECT_EQ(rig.count(channel, 3000), rig.count(channel, 3000));
    }
    // The optics of one instrument put threshold 100 near 4 um(c).
    EXPECT_NEAR(rig.sizeAt(100), 4.0, 0.4);
    EXPECT_NEAR(rig.sizeAt(400), 2 * rig.sizeAt(100), 1e-9);
}

TEST(RigSample, EachSampleHasALittleNoiseAroundTheDustsCountsAtTheConcentration) {
    RigSample rig(16, 7);
    const double expected = cal::DustDistribution::countsPer100ml(rig.sizeAt(2500), 16.002);
    std::set<std::uint32_t> seen;
    for (int sample = 0; sample < 20; ++sample) {
        rig.draw();
        const std::uint32_t c = rig.count(3, 2500);
        EXPECT_NEAR(c, expected, expected * 0.1);
        seen.insert(c);
        EXPECT_GT(rig.readings().ledPhotocurrentNa, 1000);
        EXPECT_GT(rig.readings().noiseLevel, 0u);
    }
    EXPECT_GT(seen.size(), 1u);

    // A clean rig brings a few particles only.
    const std::uint32_t dusty = rig.count(0, 100);
    rig.setConcentration(0);
    EXPECT_GT(rig.count(0, 100), 0u);
    EXPECT_LT(rig.count(0, 100), dusty / 1000);
}

std::vector<std::uint8_t> writeRegister(std::uint16_t address, std::uint16_t value) {
    return {6, std::uint8_t(address >> 8), std::uint8_t(address), std::uint8_t(value >> 8), std::uint8_t(value)};
}

TEST(Kvt3ModelOnARig, CommandTwoRecountsTheLastSampleWithTheThresholdsNowSet) {
    FamilyOptions options;
    options.rigConcentration = 16;
    ModbusSlave slave(std::make_unique<Kvt3Model>(options));
    const auto unit = static_cast<std::uint8_t>(slave.slaveAddress());
    RigSample& rig = *dynamic_cast<Kvt3Model&>(slave.model()).rig();
    for (const unsigned threshold : {150u, 9000u}) {
        SCOPED_TRACE(threshold);
        for (std::uint16_t i = 0; i < 8; ++i)
            ASSERT_TRUE(slave.handle(unit, writeRegister(std::uint16_t(100 + i), std::uint16_t(threshold + i))));
        ASSERT_TRUE(slave.handle(unit, writeRegister(21, Kvt3Model::recount)));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(slave.bank().number("counts", i), rig.count(std::size_t(i), threshold + unsigned(i)));
        EXPECT_EQ(slave.bank().get(21), 0); // the command was taken
    }
}

TEST(Kvt3ModelOnARig, ATestDrawsANewSampleAndTheNoiseMeasurementGivesTheNoiseLevel) {
    FamilyOptions options;
    options.rigConcentration = 16;
    options.testDuration = std::chrono::milliseconds(100);
    ModbusSlave slave(std::make_unique<Kvt3Model>(options));
    const auto unit = static_cast<std::uint8_t>(slave.slaveAddress());
    RigSample& rig = *dynamic_cast<Kvt3Model&>(slave.model()).rig();
    ASSERT_TRUE(slave.handle(unit, writeRegister(99, 3))); // the noise measurement
    ASSERT_TRUE(slave.handle(unit, writeRegister(21, 1)));
    slave.tick(std::chrono::milliseconds(150));
    EXPECT_EQ(slave.bank().number("result_flags") & 2, 2);
    EXPECT_EQ(slave.bank().number("no_noise_level"), rig.readings().noiseLevel);
    EXPECT_EQ(slave.bank().number("led_photocurrent_na"), rig.readings().ledPhotocurrentNa);
    const auto thresholds = Kvt3Model::thresholds(slave.bank());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slave.bank().number("counts", i), rig.count(std::size_t(i), thresholds[std::size_t(i)]));
}

} // namespace
} // namespace corvane::sim
