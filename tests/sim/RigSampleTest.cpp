// A simulated counter on a calibration rig: counts that follow the
// thresholds through the test dust's distribution, the KVT3's recount of
// its last sample, and the KVT2's sixteen channels behind two lasers with
// its calibration test, recount and noise measurement.

#include "calibration/DustDistribution.h"
#include "sim/Kvt2Model.h"
#include "sim/Kvt3Model.h"
#include "sim/ModbusSlave.h"
#include "sim/RigSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace corvane::sim {
namespace {

// count(channel, threshold) must never rise as the threshold rises, checked every 7 steps across
// the whole 16-bit range.
TEST(RigSample, CountsNeverRiseWithTheThresholdAndARecountRepeatsTheSample) {
    RigSample rig(16, 7);
    for (std::size_t channel = 0; channel < 8; ++channel) {
        std::uint32_t previous = rig.count(channel, 0);
        for (unsigned t = 1; t <= 65535; t += 7) {
            const std::uint32_t c = rig.count(channel, t);
            ASSERT_LE(c, previous) << "channel " << channel << " threshold " << t;
            previous = c;
        }
        // The same sample answers again until draw is called, so two counts at one threshold are
        // equal.
        EXPECT_EQ(rig.count(channel, 3000), rig.count(channel, 3000));
    }
    // The optics of one instrument put threshold 100 near 4 um(c).
    EXPECT_NEAR(rig.sizeAt(100), 4.0, 0.4);
    // Quadrupling the threshold must exactly double the size.
    EXPECT_NEAR(rig.sizeAt(400), 2 * rig.sizeAt(100), 1e-9);
}

TEST(RigSample, EachSampleHasALittleNoiseAroundTheDustsCountsAtTheConcentration) {
    RigSample rig(16, 7);
    // Each draw's count at threshold 2500 must lie within 10% of the dust distribution's count at
    // that size. The set of counts over 20 draws must hold more than one value, so draws really
    // vary.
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
    // At concentration 0 a small background remains, above zero but under a thousandth of the
    // dusty count.
    rig.setConcentration(0);
    EXPECT_GT(rig.count(0, 100), 0u);
    EXPECT_LT(rig.count(0, 100), dusty / 1000);
}

TEST(RigSample, SixteenChannelsSitBehindTwoSensorsWithOpticsOfTheirOwn) {
    // The third argument asks for 16 channels: 0..7 on the first sensor and 8..15 on the second.
    RigSample rig(16, 7, 16);
    ASSERT_EQ(rig.channels(), 16u);
    // The first eight channels share the first sensor's optics, the others
    // the second's; the two differ, as two lasers do.
    EXPECT_EQ(rig.sizeAt(900, 0), rig.sizeAt(900, 7));
    EXPECT_EQ(rig.sizeAt(900, 8), rig.sizeAt(900, 15));
    EXPECT_NE(rig.sizeAt(900, 0), rig.sizeAt(900, 8));
    for (std::size_t channel = 0; channel < 16; ++channel) {
        std::uint32_t previous = rig.count(channel, 0);
        for (unsigned t = 1; t <= 65535; t += 13) {
            const std::uint32_t c = rig.count(channel, t);
            ASSERT_LE(c, previous) << "channel " << channel << " threshold " << t;
            previous = c;
        }
        const double expected = cal::DustDistribution::countsPer100ml(rig.sizeAt(2500, channel), 16.002);
        EXPECT_NEAR(rig.count(channel, 2500), expected, expected * 0.1) << channel;
    }
    // Channel 16 is past the last channel and throws out_of_range.
    EXPECT_THROW(rig.count(16, 100), std::out_of_range);
    // The first sensor's optics do not depend on how many channels follow.
    EXPECT_EQ(RigSample(16, 7).sizeAt(900), rig.sizeAt(900));
}

// Builds a function 6 PDU that writes one register.
std::vector<std::uint8_t> writeRegister(std::uint16_t address, std::uint16_t value) {
    return {6, std::uint8_t(address >> 8), std::uint8_t(address), std::uint8_t(value >> 8), std::uint8_t(value)};
}

TEST(Kvt3ModelOnARig, CommandTwoRecountsTheLastSampleWithTheThresholdsNowSet) {
    FamilyOptions options;
    options.rigConcentration = 16;
    ModbusSlave slave(std::make_unique<Kvt3Model>(options));
    const auto unit = static_cast<std::uint8_t>(slave.slaveAddress());
    // Reaches the model's rig; the reference dynamic_cast throws bad_cast if the model is not a
    // Kvt3Model.
    RigSample& rig = *dynamic_cast<Kvt3Model&>(slave.model()).rig();
    for (const unsigned threshold : {150u, 9000u}) {
        SCOPED_TRACE(threshold);
        // Sets the eight thresholds at registers 100..107 to threshold + i, then issues the
        // recount command at register 21. Counts must match the rig at those thresholds without a
        // new draw, and the second pass at 9000 shows that the counts follow whatever thresholds
        // are set now.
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
    // Writing 1 to register 21 starts a test; the 150 ms tick outlasts the 100 ms test duration,
    // so the test has finished and bit 2 of result_flags is set.
    ASSERT_TRUE(slave.handle(unit, writeRegister(21, 1)));
    slave.tick(std::chrono::milliseconds(150));
    EXPECT_EQ(slave.bank().number("result_flags") & 2, 2);
    EXPECT_EQ(slave.bank().number("no_noise_level"), rig.readings().noiseLevel);
    EXPECT_EQ(slave.bank().number("led_photocurrent_na"), rig.readings().ledPhotocurrentNa);
    // Reads the thresholds from the bank to compare the counts against the rig at those same
    // values.
    const auto thresholds = Kvt3Model::thresholds(slave.bank());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slave.bank().number("counts", i), rig.count(std::size_t(i), thresholds[std::size_t(i)]));
}

// A KVT2 standing on a rig, spoken to register by register.
class Kvt2OnARig : public ::testing::Test {
protected:
    // Every test lasts 100 ms; the tests tick by half, one or two of these to see a run still busy
    // or done.
    static constexpr std::chrono::milliseconds testTime{100};

    // The default builds a KVT2; Foj2OnARig passes the FOJ2 model code instead.
    explicit Kvt2OnARig(int modelCode = Kvt2Model::kvt2Model) : slave_(model(modelCode)) {}

    static std::unique_ptr<FamilyModel> model(int modelCode) {
        FamilyOptions options;
        options.rigConcentration = 16;
        options.testDuration = testTime;
        return std::make_unique<Kvt2Model>(modelCode, options);
    }
    RegisterBank& bank() { return slave_.bank(); }
    RigSample& rig() { return *dynamic_cast<Kvt2Model&>(slave_.model()).rig(); }
    void write(std::uint16_t address, std::uint16_t value) {
        ASSERT_TRUE(slave_.handle(std::uint8_t(slave_.slaveAddress()), writeRegister(address, value)));
    }
    // Maps a command code to its register: codes below 7 sit at 200 + code (0 -> 200, stop 1 ->
    // 201), the rest at 203 + code (7 -> 210, 11 -> 214, 12 -> 215). Writing 1 issues the command.
    void command(int code) { write(std::uint16_t(code < 7 ? 200 + code : 203 + code), 1); }
    // Settings are taken only after the write code.
    void setThresholds(const Kvt2Model::Thresholds& t) {
        // Channels 0..7 go to registers 270..277 and channels 8..15 to 260..267.
        write(Kvt2Model::writeCodeRegister, Kvt2Model::settingsWriteCode);
        for (std::uint16_t i = 0; i < 8; ++i) {
            write(std::uint16_t(270 + i), std::uint16_t(t[i]));
            write(std::uint16_t(260 + i), std::uint16_t(t[i + 8]));
        }
    }
    void setCorrectCounts(bool on) {
        write(Kvt2Model::writeCodeRegister, Kvt2Model::settingsWriteCode);
        // Register 282 turns count correction on (1) or off (0).
        write(282, on ? 1 : 0);
    }
    // The registers hold whole counts, so the expected value is the rig's count times the factor,
    // rounded down.
    void expectCountsAt(const Kvt2Model::Thresholds& t, double factor = 1.0) {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(bank().number("calibration_counts", i),
                      std::int64_t(std::floor(rig().count(std::size_t(i), t[std::size_t(i)]) * factor)))
                << "channel " << i;
    }

    ModbusSlave slave_;
};

TEST_F(Kvt2OnARig, TheCalibrationTestCountsANewSampleWithTheSixteenThresholds) {
    setCorrectCounts(false);
    // Thresholds 60, 2060, ... 30060 rise with the channel.
    Kvt2Model::Thresholds t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = unsigned(60 + 2000 * i);
    setThresholds(t);
    EXPECT_EQ(Kvt2Model::thresholds(bank()), t);
    // Kept so that a changed count after the test proves a new sample was drawn.
    const double before = rig().count(0, t[0]);
    command(7);
    EXPECT_EQ(bank().number("state"), 5) << "Calibrating";
    EXPECT_EQ(bank().get(210), 1) << "busy until the test is done";
    EXPECT_EQ(bank().number("result_present"), 0);
    // Half the test time leaves the test busy; a further full test time (1.5 in all) completes it.
    slave_.tick(testTime / 2);
    EXPECT_EQ(bank().get(210), 1);
    slave_.tick(testTime);
    EXPECT_EQ(bank().get(210), 0);
    EXPECT_EQ(bank().number("state"), 0);
    EXPECT_EQ(bank().number("result_present"), 1);
    EXPECT_NE(rig().count(0, t[0]), before) << "a new sample was drawn";
    expectCountsAt(t);
    // The result's eight channels are the calibration channels of their sizes.
    constexpr std::array<int, 8> channelOf{1, 2, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bank().number("total_counts", i), bank().number("calibration_counts", channelOf[std::size_t(i)]));
    EXPECT_EQ(bank().number("pump_currents", 0), rig().readings().pumpCurrentEmptyingMa);
    EXPECT_EQ(bank().number("pump_currents", 1), rig().readings().pumpCurrentSamplingMa);

    // A user test counts the same way and is busy on its own register.
    command(0);
    EXPECT_EQ(bank().get(200), 1);
    slave_.tick(testTime * 2);
    EXPECT_EQ(bank().get(200), 0);
    expectCountsAt(t);
}

class Foj2OnARig : public Kvt2OnARig {
protected:
    Foj2OnARig() : Kvt2OnARig(Kvt2Model::foj2Model) {}
};

// The FOJ calibration reads the result's eight channels: a spot or a line
// test, or a calibration test after one of them, shows that laser's
// channels; a user test the FOJ2's user sizes.
TEST_F(Foj2OnARig, EachTestShowsTheChannelsOfItsLaserOrTheUsersSizes) {
    setCorrectCounts(false);
    Kvt2Model::Thresholds t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = unsigned(60 + 2000 * i);
    setThresholds(t);
    // Each case issues its commands back to back, runs one tick of two test times, then names the
    // eight calibration channels that total_counts must mirror.
    const struct {
        std::vector<int> commands;
        std::array<int, 8> channels;
    } cases[] = {
        {{8, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},    {{9, 7}, {8, 9, 10, 11, 12, 13, 14, 15}},
        {{0}, {1, 2, 9, 10, 11, 12, 13, 14}}, {{8}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{9}, {8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands.front());
        for (const int code : c.commands)
            command(code);
        slave_.tick(testTime * 2);
        ASSERT_EQ(bank().number("result_present"), 1);
        expectCountsAt(t);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(bank().number("total_counts", i), bank().number("calibration_counts", c.channels[std::size_t(i)]))
                << "channel " << i;
    }
}

TEST_F(Kvt2OnARig, RecountCountsTheLastSampleAgainWithTheThresholdsNowSet) {
    setCorrectCounts(false);
    // A calibration test first draws a sample, so that the recounts below have one to count.
    command(7);
    slave_.tick(testTime * 2);
    for (const unsigned base : {150u, 9000u}) {
        SCOPED_TRACE(base);
        Kvt2Model::Thresholds t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = base + unsigned(i);
        setThresholds(t);
        // Recount is command 11 at register 214; its counts must already follow the thresholds
        // just set, for base 150 and then base 9000.
        command(11);
        EXPECT_EQ(bank().get(214), 0) << "a recount is done at once";
        expectCountsAt(t);
    }
}

TEST_F(Kvt2OnARig, CountCorrectionScalesTheCountsWhileSet) {
    // Uses the thresholds the model starts with.
    const Kvt2Model::Thresholds t = Kvt2Model::thresholds(bank());
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        setCorrectCounts(on);
        command(11);
        // With correction on, every count is the rig's count times countCorrection, rounded down;
        // with it off, the plain count.
        expectCountsAt(t, on ? Kvt2Model::countCorrection : 1.0);
    }
}

TEST_F(Kvt2OnARig, TheNoiseMeasurementGivesNoiseLevelsAndLaserPowersAndNoResult) {
    command(0);
    slave_.tick(testTime * 2);
    ASSERT_EQ(bank().number("result_present"), 1);
    const std::int64_t testNumber = bank().number("test_number");
    // The noise measurement is command 12 at register 215.
    command(12);
    EXPECT_EQ(bank().get(215), 1) << "busy while it measures";
    slave_.tick(testTime / 2);
    EXPECT_EQ(bank().get(215), 1);
    slave_.tick(testTime);
    EXPECT_EQ(bank().get(215), 0);
    for (int sensor = 0; sensor < 2; ++sensor) {
        EXPECT_GT(bank().number("noise_levels", sensor), 0) << sensor;
        EXPECT_GT(bank().number("laser_power", sensor), 1000) << sensor;
    }
    EXPECT_EQ(bank().number("result_present"), 1) << "the last result stays";
    EXPECT_EQ(bank().number("test_number"), testNumber) << "no test was run";
}

TEST_F(Kvt2OnARig, StopEndsWhatRunsAndFreesItsCommandRegister) {
    // For a user test, a calibration test and a noise measurement, stop (command 1) clears the
    // busy register and the state at once, and a later tick of two test times produces no result.
    for (const int code : {0, 7, 12}) {
        SCOPED_TRACE(code);
        command(code);
        const auto reg = std::uint16_t(code < 7 ? 200 + code : 203 + code);
        ASSERT_EQ(bank().get(reg), 1);
        command(1);
        EXPECT_EQ(bank().get(reg), 0);
        EXPECT_EQ(bank().number("state"), 0);
        slave_.tick(testTime * 2);
        EXPECT_EQ(bank().get(reg), 0) << "nothing completes after a stop";
        EXPECT_EQ(bank().number("result_present"), 0);
    }
}

} // namespace
} // namespace corvane::sim
