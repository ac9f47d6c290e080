// The WQN calibration driven against a simulated WQN unit whose line is fed
// from a rig of test dust, over loopback, as the calibration window's timer
// drives it but at full speed: the simulator's tests take a fraction of a
// second, and the procedure's clock moves on by the timer's period at every
// tick.

#include "ProcedureTest.h"

#include "calibration/CalibrationStamp.h"
#include "calibration/CalibrationTargets.h"
#include "calibration/WqnCalibration.h"
#include "sim/WqnModel.h"
#include "text/PrintfFormat.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::cal {
namespace {

using namespace std::chrono_literals;
using W = WqnCalibration;
using test::Settings;
using test::text;

// A unit of the family, on a rig of 16 mg/l.
struct Unit {
    const char* name;
    int model;
    int firmware;
    bool simulatesCalibrations = false;
    // Test times at CAL START, before verification, in use afterwards.
    int calStart, beforeVerification, inUse;
};

const Unit newHwu{"NewHwu", sim::WqnModel::hwuModel, 3060, false, 300, 300, 120};
const Unit oldHwu{"OldHwu", sim::WqnModel::hwuModel, 46, false, 600, 300, 120};
const Unit yfe{"Yfe", sim::WqnModel::yfeModel, 2010, false, 60, 20, 120};
const Unit simulating{"SimulatingHwu", sim::WqnModel::hwuModel, 3060, true, 3, 3, 3};

void PrintTo(const Unit& u, std::ostream* os) {
    *os << u.name;
}

std::unique_ptr<sim::FamilyModel> unitOnRig(const Unit& u) {
    sim::FamilyOptions options;
    options.seed = 11;
    options.firmware = u.firmware;
    options.rigConcentration = 16;
    options.testDuration = 150ms;
    return std::make_unique<sim::WqnModel>(u.model, options);
}

class WqnCalibrationTest : public test::ProcedureTest<WqnCalibration, wqnmb> {
protected:
    explicit WqnCalibrationTest(const Unit& unitOnTest = newHwu)
        : ProcedureTest(unitOnRig(unitOnTest), {"time", "settings_access_code", "tz_offset_seconds", "test_number"}) {
        cal.setRecorder([this](const QString& exchangeText) { recorded.push_back(exchangeText); });
        // Settings of the unit unlike any the procedure writes, so that
        // writing them back shows.
        h.simulator().inspect([&](sim::ModbusSlave& s) {
            sim::RegisterBank& b = s.bank();
            if (unitOnTest.simulatesCalibrations)
                b.setNumber("factory_options",
                            b.number("factory_options") | W::simulatedCalibrations);
            b.setNumber("test_mode",
                        0x00B); // continuous, started automatically, logging every test
            b.setNumber("test_time", 45);
            return 0;
        });
    }

    std::vector<unsigned> simLevels() {
        return h.simulator().inspect([](sim::ModbusSlave& s) {
            const auto t = sim::WqnModel::levels(s.bank());
            return std::vector<unsigned>(t.begin(), t.end());
        });
    }

    // What the unit counts on `channel` of its last sample at `level`.
    std::uint32_t simCount(std::size_t channel, unsigned level) {
        return h.simulator().inspect([&](sim::ModbusSlave& s) {
            return dynamic_cast<sim::WqnModel&>(s.model()).rig()->count(channel, level);
        });
    }

    void measureNoise() {
        cal.post(W::MeasureNoise);
        ASSERT_TRUE(tickUntil([&] { return cal.step() == W::NoiseTest; }));
        ASSERT_TRUE(tickUntil([&] { return cal.step() == W::Idle; }));
    }

    // The LED photocurrent the unit reads from its next test on, give or
    // take 20 nA.
    void setLedPhotocurrent(int nA) {
        h.simulator().inspect([&](sim::ModbusSlave& s) {
            return dynamic_cast<sim::WqnModel&>(s.model()).rig()->setLedPhotocurrent(nA), 0;
        });
    }

    QStringList recorded;
};

class WqnFullCalibrationTest : public WqnCalibrationTest,
                               public ::testing::WithParamInterface<Unit> {
protected:
    WqnFullCalibrationTest() : WqnCalibrationTest(GetParam()) {}
};

TEST_P(WqnFullCalibrationTest, ReproducesTheTargetsVerifiesAndStampsTheUnit) {
    const Unit& u = GetParam();
    ASSERT_TRUE(connect());
    measureNoise();
    EXPECT_EQ(simNumber("test_time"), u.inUse);
    prepareRig();
    cal.post(W::CalStart);

    ASSERT_TRUE(tickUntil([&] { return cal.adjusting(); }));
    EXPECT_EQ(cal.runCount(), 1);
    EXPECT_EQ(simNumber("test_time"), u.calStart);
    EXPECT_EQ(simNumber("test_mode"), 0x10A); // single tests, no low-flow clean check
    ASSERT_TRUE(tickUntil([&] { return !cal.adjusting(); }));

    // The search ran on the sample of the calibration test, which the unit
    // still holds: each level is within one step of the lowest that counts
    // below the target.
    const std::vector<unsigned> found = simLevels();
    const std::array<double, 8> targets = cal.targets();
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(found[i], 0u);
        EXPECT_GE(simCount(i, found[i] - 1), targets[i]);
        EXPECT_LT(simCount(i, found[i] + 1), targets[i]);
    }
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::VerificationTest; }));
    EXPECT_EQ(simNumber("test_time"), u.beforeVerification);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::Completed; }));
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationCompleted)});
    EXPECT_EQ(cal.statusText(), text(Str::CalibrationCompletedStatus));
    EXPECT_FALSE(cal.failed());
    EXPECT_FALSE(cal.changesHeld());
    EXPECT_EQ(simLevels(), found); // verification leaves the levels alone
    // The document the window saves as the calibration file holds the
    // unit's fields as they are now, stamp and thresholds found included.
    const WqnCalibrationDocument& document = cal.document();
    EXPECT_EQ(std::vector<unsigned>(document.unit.level.begin(), document.unit.level.end()), found);
    EXPECT_EQ(document.unit.ref, "CALIBRATED");
    EXPECT_EQ(document.unit.test_time, u.inUse);
    EXPECT_TRUE(recorded.isEmpty()) << "the procedure's own tests never reach the database";

    // The stamp. The noise measurement found no initial LED level and a
    // photocurrent below 2000 nA, so it took 7000 as the initial level.
    const std::int64_t now = clock.now().toSecsSinceEpoch();
    const double led = cal.document().led_level;
    h.simulator().inspect([&](sim::ModbusSlave& s) {
        const sim::RegisterBank& b = s.bank();
        EXPECT_EQ(b.text("ref"), "CALIBRATED");
        EXPECT_EQ(b.number("calibration_date_last"), now);
        EXPECT_EQ(b.number("calibration_date_next"), now + 365 * 86400);
        EXPECT_EQ(b.number("calibration_led_level_alarm"), 5000); // 50 %, in hundredths
        EXPECT_EQ(b.number("calibration_led_level_initial"), 7000);
        EXPECT_EQ(b.number("calibration_led_level_last"), std::lround(led * 100 / 7000 * 100));
        EXPECT_EQ(b.number("test_time"), u.inUse);
        EXPECT_EQ(cal.document().header.serial_number_, b.number("serial_number"));
        return 0;
    });
    EXPECT_GT(led, 1000);
    EXPECT_EQ(CalibrationHeader::fromOleDate(cal.document().header.date_), clock.now());

    // The log, row by row.
    QStringList expected{text(Str::CalibrationNoiseMeasurement),
                         text(Str::CalibrationCountsRow),
                         text(Str::CalibrationNoNoiseCompleted),
                         text(Str::CalibrationAutoStart),
                         QStringLiteral("CALIBRATION RUN 1 of 1\n"),
                         text(Str::CalibrationCountsRow),
                         text(Str::CalibrationAdjustingRow),
                         QStringLiteral("----------"),
                         QStringLiteral("  Calibrated Thresholds"),
                         QStringLiteral("  Counts Obtained"),
                         QStringLiteral("  Target Counts"),
                         QStringLiteral("  Deduced Particle Size"),
                         QStringLiteral("  Size Wanted"),
                         QStringLiteral("==========")};
    for (int run = 1; run <= 3; ++run)
        expected << printfFormat(text(Str::CalibrationVerificationRun), {run, 3})
                 << text(Str::CalibrationCountsRow) << text(Str::CalibrationTargetCountsRow)
                 << text(Str::CalibrationErrorRow);
    expected << text(Str::CalibrationCompletedRow);
    EXPECT_EQ(labels(), expected);

    const auto& rows = cal.log().rows();
    QStringList levels;
    for (const unsigned t : found)
        levels << QString::number(t);
    EXPECT_EQ(rows[8].values, levels);
    EXPECT_EQ(rows[12].values,
              QStringList({"4.0", "6.0", "14.0", "21.0", "25.0", "38.0", "50.0", "70.0"}));
    // The obtained counts lie at the targets, so the sizes they stand for
    // lie at the sizes wanted.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows[11].values[i].toDouble(), calibrationSizes[std::size_t(i)], 1.0);
    }
    // Verification run k went to row k - 1, all three runs kept.
    for (std::size_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        QStringList counts;
        for (const std::uint32_t c : cal.document().verification_count_.row(k - 1))
            counts << QString::number(c);
        EXPECT_EQ(rows[14 + 4 * (k - 1) + 1].values, counts);
        EXPECT_GT(cal.document().verification_count_.row(k - 1)[0], 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, WqnFullCalibrationTest,
                         ::testing::Values(newHwu, oldHwu, yfe, simulating),
                         [](const ::testing::TestParamInfo<Unit>& info) {
                             return std::string(info.param.name);
                         });

class WqnOldHwuTest : public WqnCalibrationTest {
protected:
    WqnOldHwuTest() : WqnCalibrationTest(oldHwu) {}
};

// An old HWU is given 500 ms after the thresholds were written and again
// after the recount command. The search waits for it on the procedure's
// clock, one tick after another, so that the window's tick never blocks; a
// STOP during the wait writes back as anywhere else, and the next search
// starts afresh.
TEST_F(WqnOldHwuTest, TheSearchGivesTheUnitItsTimeOverTicksOnTheClock) {
    ASSERT_TRUE(connect());
    prepareRig();
    const Settings before = settings();
    cal.post(W::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.adjusting(); }));
    const ThresholdBisection& search = cal.bisection();
    const auto narrowed = [&] { return search.lower(0) != 0 || search.upper(0) != 65535; };

    tickPeriod = 0ms; // the clock stands still from here
    const std::vector<unsigned> midpoints(8, 32767);
    ASSERT_TRUE(tickUntil([&] { return simLevels() == midpoints; }));
    const std::int64_t counted = simNumber("counts"); // of the calibration test
    tickStill(20);
    clock.advance(499ms);
    tickStill(20);
    EXPECT_EQ(simNumber("counts"), counted) << "recounted before the unit took the thresholds";
    EXPECT_FALSE(narrowed());
    clock.advance(1ms);
    ASSERT_TRUE(tickUntil([&] { return simNumber("counts") != counted; }));
    tickStill(20);
    clock.advance(499ms);
    tickStill(20);
    EXPECT_FALSE(narrowed()) << "read before the unit reported its recount";
    clock.advance(1ms);
    ASSERT_TRUE(tickUntil(narrowed));

    // The next step's thresholds are written, the unit is given its time.
    ASSERT_TRUE(tickUntil([&] { return simLevels() != midpoints; }));
    cal.post(W::Stop);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::Idle && cal.pendingEvents() == 0; }));
    EXPECT_FALSE(cal.adjusting());
    EXPECT_EQ(settings(), before);

    tickPeriod = 100ms;
    cal.post(W::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.adjusting(); }));
    ASSERT_TRUE(tickUntil([&] { return !cal.adjusting(); }));
    const std::vector<unsigned> found = simLevels();
    const std::array<double, 8> targets = cal.targets();
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(simCount(i, found[i] - 1), targets[i]);
        EXPECT_LT(simCount(i, found[i] + 1), targets[i]);
    }
}

// STOP at each point of a calibration, and a procedure started over a
// running one, leave the unit's settings as they were before it began.
TEST_F(WqnCalibrationTest, StopAtEveryStepWritesTheUnitsSettingsBackExactly) {
    ASSERT_TRUE(connect());
    measureNoise(); // the clean check below has a threshold to set
    prepareRig();
    const Settings before = settings();

    // With nothing running, STOP only stops the unit's test: no message.
    const std::size_t rowsBefore = cal.log().rows().size();
    cal.post(W::Stop);
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(cal.log().rows().size(), rowsBefore);
    EXPECT_EQ(settings(), before);

    struct Point {
        const char* where;
        int start;
        std::function<bool()> reached;
        int state = 1; // of the unit when the procedure starts
    };
    const ThresholdBisection& search = cal.bisection();
    const Point points[] = {
        {"waiting for the unit", W::CalStart, [&] { return cal.step() == W::AwaitCalibration; }, 0},
        {"calibration test", W::CalStart,
         [&] { return cal.step() == W::CalibrationTest && !cal.adjusting(); }},
        {"threshold search", W::CalStart,
         [&] { return cal.adjusting() && search.upper(0) < 30000; }},
        {"waiting before verification", W::CalStart,
         [&] { return cal.step() == W::AwaitVerification; }},
        {"verification test", W::CalStart, [&] { return cal.step() == W::VerificationTest; }},
        {"noise measurement", W::MeasureNoise, [&] { return cal.step() == W::NoiseTest; }},
        {"clean check", W::CheckClean, [&] { return cal.step() == W::CleanTest; }},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.where);
        setSimNumber("state", p.state);
        ASSERT_TRUE(tickUntil([&] { return unit->state == p.state; })); // the window has seen it
        cal.post(p.start);
        ASSERT_TRUE(tickUntil(p.reached));
        EXPECT_NE(settings(), before);
        expectStopRestores(W::Stop, before);
    }

    // A clean check started over a running calibration writes the
    // calibration's changes back first and restores the unit's own settings
    // when it ends, not the calibration's.
    cal.post(W::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.adjusting() && search.upper(0) < 30000; }));
    cal.post(W::CheckClean);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::CleanTest; }));
    EXPECT_FALSE(cal.adjusting());
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::Idle; }));
    EXPECT_EQ(labels().constLast(), text(Str::CalibrationCleanCheckDone));
    EXPECT_EQ(settings(), before);
}

TEST_F(WqnCalibrationTest, ARigOfZerosIsRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(connect());
    expectARigOfZerosRefused(1);
}

TEST_F(WqnCalibrationTest, ARigConcentrationLostDuringTheCalibrationStopsItAtTheNextEvaluation) {
    ASSERT_TRUE(connect());
    prepareRig();
    const Settings before = settings();
    cal.post(W::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::CalibrationTest; }));
    rig.calc_concentration = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::Idle; }));
    EXPECT_TRUE(cal.failed());
    EXPECT_EQ(messages().size(), 1);
    EXPECT_FALSE(labels().contains(text(Str::CalibrationAdjustingRow)));
    EXPECT_EQ(settings(), before);
}

TEST_F(WqnCalibrationTest, TheCleanCheckUsesTwiceTheNoiseThresholdAndWritesBackWhatItChanged) {
    ASSERT_TRUE(connect());
    const std::vector<unsigned> ownLevels = simLevels();

    // Without a noise measurement there is no threshold to set.
    cal.post(W::CheckClean);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::CleanTest; }));
    EXPECT_EQ(simLevels(), ownLevels);
    EXPECT_EQ(labels().count(printfFormat(text(Str::CalibrationThresholdNotWritten),
                                          {4.0, QStringLiteral("nan")})),
              1);
    cal.post(W::Stop);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::Idle; }));

    measureNoise();
    EXPECT_EQ(labels().first(), text(Str::CalibrationNoiseMeasurement)); // the log starts anew
    const double noise = cal.document().no_noise_threshold;
    EXPECT_GT(noise, 30);
    setSimNumber("test_time", 45); // what the noise measurement left, put back
    setSimNumber("test_mode", 0x00B);
    ASSERT_TRUE(tickUntil([&] { return unit->test_time == 45 && unit->test_mode == 0x00B; }));
    const Settings beforeCheck = settings();

    const std::vector<unsigned> doubled(8, unsigned(2 * noise));
    cal.post(W::CheckClean);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::CleanTest && simLevels() == doubled; }));
    EXPECT_EQ(simNumber("test_time"), 20);
    // A second clean check over the running one.
    cal.post(W::CheckClean);
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0 && cal.step() == W::CleanTest; }));
    ASSERT_TRUE(tickUntil([&] { return cal.step() == W::Idle; }));
    EXPECT_EQ(simLevels(), ownLevels);
    const Settings afterCheck = settings();
    for (const auto& [name, regs] : beforeCheck)
        EXPECT_EQ(afterCheck.at(name), regs) << name;
    EXPECT_EQ(labels().constLast(), text(Str::CalibrationCleanCheckDone));
    EXPECT_GT(rig.rig_cleanliness_count, 0);
    EXPECT_TRUE(recorded.isEmpty());
}

// The initial LED level a noise measurement sets: an unbelievable or
// missing one is replaced by the photocurrent, or by 7000 when that is low
// too; a believable one stays.
TEST_F(WqnCalibrationTest, TheNoiseMeasurementSetsAMissingOrLowInitialLedLevel) {
    constexpr int missing = 0x8000;
    struct Case {
        int initial;
        int photocurrent;
        std::optional<int> expected; // nothing: the photocurrent measured
    };
    const Case cases[] = {
        {missing, 1500, 7000}, {missing, 2500, {}}, {1999, 2500, {}},
        {1999, 1800, 7000},    {2000, 1500, 2000},  {4100, 2500, 4100},
    };
    ASSERT_TRUE(connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << " at " << c.photocurrent << " nA");
        setSimNumber("calibration_led_level_initial", c.initial);
        const int seen = c.initial == missing ? CalibrationStamp::missingLevel : c.initial;
        ASSERT_TRUE(tickUntil([&] { return unit->calibration_led_level_initial == seen; }));
        setLedPhotocurrent(c.photocurrent);
        measureNoise();
        const std::int64_t measured = simNumber("led_photocurrent_na");
        EXPECT_NEAR(measured, c.photocurrent, 20);
        EXPECT_EQ(simNumber("calibration_led_level_initial"), c.expected.value_or(measured));
    }
}

TEST_F(WqnCalibrationTest, OnlyATestTheUnitFlagsWhileNoStepRunsGoesIntoTheDatabase) {
    ASSERT_TRUE(connect());
    prepareRig();
    cal.post(W::PerformTest);
    ASSERT_TRUE(tickUntil([&] { return recorded.size() == 1; }));
    EXPECT_TRUE(recorded[0].startsWith(unit->header()));
    EXPECT_TRUE(recorded[0].contains(QString::number(unit->serial_number)));
    // The test was evaluated too: its counts and errors are in the log.
    ASSERT_TRUE(tickUntil([&] { return labels().contains(text(Str::CalibrationErrorRow)); }));
    EXPECT_EQ(cal.step(), W::Idle);
}

} // namespace
} // namespace corvane::cal
