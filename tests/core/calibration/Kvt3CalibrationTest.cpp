// The KVT3 calibration driven against a simulated KVT3 standing on a rig of
// test dust, over loopback, as the calibration window's timer drives it but
// at full speed: the simulator's tests take a fraction of a second.

#include "ProcedureTest.h"

#include "calibration/Kvt3Calibration.h"
#include "sim/Kvt3Model.h"
#include "text/PrintfFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace corvane::cal {
namespace {

using namespace std::chrono_literals;
using K = Kvt3Calibration;
using test::Settings;
using test::text;

// Builds the simulated instrument every test here runs on. The fixed seed makes each run draw the
// same dust. The rig concentration of 16 matches the 16 mg/l that prepareRig sets up (160 mg in 10
// litres). The short test duration keeps each simulated test brief.
std::unique_ptr<sim::FamilyModel> instrumentOnRig() {
    sim::FamilyOptions options;
    options.seed = 7;
    options.rigConcentration = 16;
    options.testDuration = 150ms;
    return std::make_unique<sim::Kvt3Model>(options);
}

// The four names passed are left out of settings(). Comparisons of settings before and after
// therefore ignore the fields the window updates by itself and the test number.
class Kvt3CalibrationTest : public test::ProcedureTest<Kvt3Calibration, kvt3mb> {
protected:
    Kvt3CalibrationTest()
        : ProcedureTest(instrumentOnRig(), {"clock", "service_access", "utc_offset_s", "test_number"}) {}

    // Settings of the instrument unlike any the procedure writes, so that
    // writing them back shows.
    void giveOwnSettings(bool noq4) {
        // Writes straight into the simulator's register bank, not through the procedure, so these
        // values count as the instrument's own. The trailing return 0 gives inspect a result to
        // hand back.
        h.simulator().inspect([&](sim::ModbusSlave& s) {
            sim::RegisterBank& b = s.bank();
            const auto flags = b.number("option_flags");
            // Sets or clears only the Noq4Pump bit and keeps the other option flags, so one
            // fixture serves both variants of the procedure.
            b.setNumber("option_flags", noq4 ? flags | kvt3::Noq4Pump : flags & ~kvt3::Noq4Pump);
            b.setNumber("test_mode", 0x401);
            b.setNumber("test_sequence", 1);
            // Index i gets 33 + 11 * i, which gives 33, 44, 55 and 66. These are the values the
            // full test expects back when the pump flag is clear.
            for (int i = 0; i < 4; ++i)
                b.setNumber("second_pump_online", 33 + 11 * i, i);
            return 0;
        });
    }

    // Copies the thresholds the simulated instrument counts with into a vector, so that whole sets
    // can be compared with ==.
    std::vector<unsigned> simThresholds() {
        return h.simulator().inspect([](sim::ModbusSlave& s) {
            const auto t = sim::Kvt3Model::thresholds(s.bank());
            return std::vector<unsigned>(t.begin(), t.end());
        });
    }

    // What the instrument counts on `channel` of its last sample at `threshold`.
    std::uint32_t simCount(std::size_t channel, unsigned threshold) {
        // Asks the rig model behind the simulator, so the reference count at any threshold comes
        // from the simulated dust and not from what the procedure read. The dynamic_cast throws
        // std::bad_cast if the model is not a Kvt3Model.
        return h.simulator().inspect([&](sim::ModbusSlave& s) {
            return dynamic_cast<sim::Kvt3Model&>(s.model()).rig()->count(channel, threshold);
        });
    }
};

// The Bool() parameter runs the full calibration once with the NOQ4 pump flag set and once without
// it.
class Kvt3FullCalibrationTest : public Kvt3CalibrationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Kvt3FullCalibrationTest, ReproducesTheTargetsVerifiesAndStampsTheInstrument) {
    const bool noq4 = GetParam();
    // The NOQ4 variant makes one calibration run and the other makes three. The expected log rows
    // and the count of recorded tests below both follow from this number.
    const int runs = noq4 ? 1 : 3;
    giveOwnSettings(noq4);
    rig.bottled_reference_fluid = true; // a bottle test only without the NOQ4 pump
    QStringList recorded;
    // Collects each exchange the procedure sends to the test database, to be counted and
    // header-checked after completion.
    cal.setRecorder([&](const QString& exchangeText) { recorded.push_back(exchangeText); });
    ASSERT_TRUE(connect());
    prepareRig();
    // prepareRig has already queued Apply, so CalStart is handled after it and starts on the rig
    // with volume.
    cal.post(K::CalStart);

    // Once adjusting begins, the settings written for the calibration tests are checked.
    // test_sequence is 0 with NOQ4 and 2 without. test_mode is 0x001 in place of the 0x401 given
    // earlier.
    ASSERT_TRUE(tickUntil([&] { return cal.adjusting(); }));
    EXPECT_EQ(cal.runCount(), runs);
    EXPECT_EQ(settings()["test_sequence"], std::vector<std::uint16_t>{std::uint16_t(noq4 ? 0 : 2)});
    EXPECT_EQ(settings()["test_mode"], std::vector<std::uint16_t>{0x001}); // bubble mitigation off
    if (noq4) {
        EXPECT_EQ(settings()["second_pump_online"], std::vector<std::uint16_t>({15, 50, 250, 50}));
    }
    ASSERT_TRUE(tickUntil([&] { return !cal.adjusting(); }));

    // The search ran on the sample of the last calibration test, which the
    // instrument still holds: each threshold is within one step of the
    // lowest that counts below the target.
    const std::vector<unsigned> found = simThresholds();
    const std::array<double, 8> targets = cal.targets();
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        // A threshold above 0 keeps found[i] - 1 from wrapping around as an unsigned value.
        EXPECT_GT(found[i], 0u);
        // One step below must still reach the target and one step above must fall short. For
        // example, with a target of 21 at threshold 100, the count at 99 must be at least 21 and
        // the count at 101 below 21.
        EXPECT_GE(simCount(i, found[i] - 1), targets[i]);
        EXPECT_LT(simCount(i, found[i] + 1), targets[i]);
    }

    // Completion covers the three verification tests and the stamping of the instrument.
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Completed; }));
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationCompleted)});
    EXPECT_EQ(cal.statusText(), text(Str::CalibrationCompletedStatus));
    EXPECT_FALSE(cal.failed());
    EXPECT_EQ(simThresholds(), found); // verification leaves the thresholds alone

    const Settings after = settings();
    // TestClock only moves whole seconds into now(), so the stamps read below can be compared
    // exactly.
    const std::int64_t now = clock.now().toSecsSinceEpoch();
    h.simulator().inspect([&](sim::ModbusSlave& s) {
        const sim::RegisterBank& b = s.bank();
        EXPECT_EQ(b.text("test_reference"), "CALIBRATED");
        EXPECT_EQ(b.number("calibration_date_last"), now);
        // The next date is 365 * 86400 = 31,536,000 seconds after the last one.
        EXPECT_EQ(b.number("calibration_date_next"), now + 365 * 86400);
        EXPECT_EQ(b.number("calibration_led_level_alarm"), 5000); // 50 %, in hundredths
        EXPECT_EQ(cal.document().header.serial_number_, b.number("serial_number"));
        return 0;
    });
    // The header holds an OLE date, and converting it back must give the clock's time exactly.
    EXPECT_EQ(CalibrationHeader::fromOleDate(cal.document().header.date_), clock.now());
    // With NOQ4, the values left at completion are {100, 50, 100, 50}, not the {15, 50, 250, 50}
    // used during the calibration tests. Without NOQ4, the instrument's own values return.
    EXPECT_EQ(after.at("second_pump_online"),
              noq4 ? std::vector<std::uint16_t>({100, 50, 100, 50}) : std::vector<std::uint16_t>({33, 44, 55, 66}));
    // Each of the three verification rows must hold a non-zero first count.
    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_GT(cal.document().verification_count_.row(row)[0], 0u);
    // Every test went to the test database: the calibration tests and the
    // verification tests.
    EXPECT_EQ(recorded.size(), runs + 3);
    for (const QString& t : recorded)
        EXPECT_TRUE(t.startsWith(kvt3::header())) << t.toStdString();
    EXPECT_TRUE(cal.codeLine().startsWith(QStringLiteral("ISO "))) << cal.codeLine().toStdString();

    // The log, row by row.
    QStringList expected{text(Str::CalibrationReferenceCountsRow), text(Str::CalibrationAutoStart)};
    // Every run adds its heading and counts. Only runs before the last add target and error rows;
    // after the last run the log goes straight to the adjusting row.
    for (int run = 1; run <= runs; ++run) {
        expected << printfFormat(text(Str::CalibrationRun), {run, runs}) << text(Str::CalibrationCountsRow);
        if (run < runs)
            expected << text(Str::CalibrationTargetCountsRow) << text(Str::CalibrationErrorRow);
    }
    expected << text(Str::CalibrationAdjustingRow) << text(Str::CalibrationSummaryStart)
             << text(Str::CalibrationThresholdsRow) << text(Str::CalibrationCountsObtainedRow)
             << text(Str::CalibrationTargetCountsRow) << text(Str::CalibrationSizeWantedRow)
             << text(Str::CalibrationSummaryEnd);
    // The verification is numbered out of 3 whatever the number of calibration runs.
    for (int run = 1; run <= 3; ++run)
        expected << printfFormat(text(Str::CalibrationVerificationRun), {run, 3}) << text(Str::CalibrationCountsRow)
                 << text(Str::CalibrationTargetCountsRow) << text(Str::CalibrationErrorRow);
    expected << text(Str::CalibrationCompletedRow);
    EXPECT_EQ(labels(), expected);
    // expected[2] is the first run heading, after the reference-counts and auto-start rows, so
    // this pins the text printfFormat produces.
    EXPECT_EQ(expected[2], noq4 ? QStringLiteral("CALIBRATION RUN 1 of 1\n") : QStringLiteral("CALIBRATION RUN 1 of 3\n"));

    const auto& rows = cal.log().rows();
    // The summary rows follow the order expected above, so summary + 3 is the size-wanted row.
    const auto summary = std::find_if(rows.begin(), rows.end(), [](const CalibrationLog::Row& r) {
        return r.label == text(Str::CalibrationThresholdsRow);
    });
    QStringList thresholds;
    for (const unsigned t : found)
        thresholds << QString::number(t);
    EXPECT_EQ(summary->values, thresholds);
    EXPECT_EQ((summary + 3)->values, QStringList({"4.0", "6.0", "14.0", "21.0", "25.0", "38.0", "50.0", "70.0"}));
}

INSTANTIATE_TEST_SUITE_P(Noq4PumpOrNot, Kvt3FullCalibrationTest, ::testing::Bool());

// STOP at each point of a calibration leaves the instrument's settings as
// they were before it began.
TEST_F(Kvt3CalibrationTest, StopAtEveryStepWritesTheInstrumentsSettingsBackExactly) {
    // Own settings make every point below differ from what the procedure writes.
    giveOwnSettings(true);
    ASSERT_TRUE(connect());
    prepareRig();
    const Settings before = settings();

    // Each point names where to stop and how to tell it is reached. state is what the simulator
    // reports at CAL START, and only the first point sets 0, which holds the procedure at
    // AwaitCalibration.
    struct Point {
        const char* where;
        std::function<bool()> reached;
        int state = 1; // of the instrument at CAL START
    };
    const ThresholdBisection& search = cal.bisection();
    const Point points[] = {
        {"waiting for the instrument", [&] { return cal.step() == K::AwaitCalibration; }, 0},
        {"calibration test", [&] { return cal.step() == K::CalibrationTest && !cal.adjusting(); }},
        {"threshold search", [&] { return cal.adjusting() && search.upper(0) < 30000; }},
        {"waiting before verification", [&] { return cal.step() == K::AwaitVerification; }},
        {"verification test", [&] { return cal.step() == K::VerificationTest; }},
    };
    // Each stop restores the settings of before, so every later point starts from the same state.
    for (const Point& p : points) {
        SCOPED_TRACE(p.where);
        h.simulator().inspect([&](sim::ModbusSlave& s) { return s.bank().setNumber("state", p.state), 0; });
        cal.post(K::CalStart);
        ASSERT_TRUE(tickUntil(p.reached));
        // Shows the procedure had changed something by this point, so the restore is really
        // exercised.
        EXPECT_NE(settings(), before);
        expectStopRestores(K::Stop, before);
    }

    // The noise measurement and the clean check, each stopped.
    cal.post(K::MeasureNoise);
    // The noise test writes test_sequence 3, and stopping it must also put back the settings of
    // before.
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::NoiseTest; }));
    EXPECT_EQ(settings()["test_sequence"], std::vector<std::uint16_t>{3});
    cal.post(K::Stop);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));
    EXPECT_EQ(settings(), before);
}

TEST_F(Kvt3CalibrationTest, ARigOfZerosIsRefusedBeforeAnythingIsWritten) {
    giveOwnSettings(true);
    ASSERT_TRUE(connect());
    // 1 is the state this simulated instrument reports when no test is running.
    expectARigOfZerosRefused(1);
}

TEST_F(Kvt3CalibrationTest, TargetsThatBecomeUnusableStopTheCalibrationAtItsNextEvaluation) {
    giveOwnSettings(false);
    ASSERT_TRUE(connect());
    prepareRig();
    const Settings before = settings();
    cal.post(K::CalStart);
    // The target is spoiled only once a calibration test runs, so the failure comes from the next
    // evaluation and not from CAL START.
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::CalibrationTest; }));
    // An infinite reference count leaves channel 5 with no usable target. The calibration must end
    // Idle and failed, with one message and the settings put back.
    rig.reference_counts[5] = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));
    EXPECT_TRUE(cal.failed());
    const QStringList m = messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("38um(c)"))) << m[0].toStdString();
    EXPECT_EQ(settings(), before);
}

// The LED level is a ratio to the instrument's initial level: without one
// the photocurrent becomes it; an initial level of 0 gives no ratio and
// the level stays missing.
TEST_F(Kvt3CalibrationTest, TheLedLevelIsARatioToTheInitialLevelOrStaysMissing) {
    // -32768 is the least 16-bit signed value, held by the registers for a missing level.
    constexpr std::int64_t missing = -32768;
    giveOwnSettings(true);
    ASSERT_TRUE(connect());
    prepareRig();
    const struct {
        std::int64_t initial;
        bool ratio;
    } cases[] = {{missing, true}, {0, false}};
    // Each case runs a whole calibration. A missing initial level takes the photocurrent, giving
    // 100 %. An initial level of 0 gives no ratio.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        h.simulator().inspect([&](sim::ModbusSlave& s) {
            s.bank().setNumber("calibration_led_level_initial", c.initial);
            return 0;
        });
        cal.post(K::CalStart);
        ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Completed; }));
        h.simulator().inspect([&](sim::ModbusSlave& s) {
            const sim::RegisterBank& b = s.bank();
            const std::int64_t led = b.number("led_photocurrent_na");
            if (c.ratio) {
                EXPECT_EQ(b.number("calibration_led_level_initial"), led);
                EXPECT_EQ(b.number("calibration_led_level_last"), 10000); // 100 %, in hundredths
            } else {
                EXPECT_EQ(b.number("calibration_led_level_initial"), 0);
                EXPECT_EQ(b.number("calibration_led_level_last"), missing);
            }
            return 0;
        });
        // Only the case without a ratio logs the missing-LED-level row.
        EXPECT_EQ(labels().contains(text(Str::CalibrationLedLevelMissing)), !c.ratio);
    }
}

// A setting the instrument refuses would leave it counting with the
// thresholds of before: no test is started, and the calibration stops.
TEST_F(Kvt3CalibrationTest, ARefusedWriteStopsTheCalibrationBeforeAnyTestStarts) {
    giveOwnSettings(false);
    ASSERT_TRUE(connect());
    prepareRig();
    // Lets the Apply posted by prepareRig finish before the settings are taken and the faults
    // begin.
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    const Settings before = settings();
    sim::FaultPlan refuseAll;
    // A period of 1 makes the simulator refuse every write.
    refuseAll.refuseWritesEvery = 1;
    h.simulator().setFaults(refuseAll);
    cal.post(K::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.failed(); }));
    // Extra ticks after the failure must add no messages and change no settings.
    for (int i = 0; i < 20; ++i)
        cal.tick();
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationWriteRefused)});
    EXPECT_EQ(cal.step(), K::Idle);
    EXPECT_FALSE(labels().contains(printfFormat(text(Str::CalibrationRun), {1, 3})));
    EXPECT_EQ(settings(), before);
    // State 1 shows no test was started on the instrument.
    EXPECT_EQ(h.simulator().inspect([](sim::ModbusSlave& s) { return s.bank().number("state"); }), 1);

    // Once the instrument takes writes again, the calibration can start.
    h.simulator().setFaults({});
    cal.post(K::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::CalibrationTest; }));
    EXPECT_FALSE(cal.failed());
}

TEST_F(Kvt3CalibrationTest, AResultThereBeforeTheWindowConnectedIsNotRecordedTheNextOneIs) {
    // result_flags set before connecting stands for a result the instrument already held. The
    // ticks after connecting must neither record it nor queue an event.
    h.simulator().inspect([](sim::ModbusSlave& s) { return s.bank().setNumber("result_flags", 7), 0; });
    QStringList recorded;
    cal.setRecorder([&](const QString& exchangeText) { recorded.push_back(exchangeText); });
    ASSERT_TRUE(connect());
    for (int i = 0; i < 10; ++i)
        cal.tick();
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_EQ(cal.pendingEvents(), 0u);

    // A test started through the procedure gives a fresh result, which is recorded exactly once
    // and leaves the procedure Idle.
    cal.post(K::TestStart);
    ASSERT_TRUE(tickUntil([&] { return !recorded.isEmpty(); }));
    EXPECT_EQ(recorded.size(), 1);
    EXPECT_EQ(cal.step(), K::Idle);
}

TEST_F(Kvt3CalibrationTest, TheCleanCheckUsesTwiceTheNoiseLevelAndASecondOneNeverKeepsThoseThresholds) {
    giveOwnSettings(true);
    ASSERT_TRUE(connect());
    const std::vector<unsigned> own = simThresholds();

    // Without a noise measurement there is no threshold to set.
    cal.post(K::CheckClean);
    // No noise level has been measured yet, so twice it is nan and the instrument keeps its own
    // thresholds. The log notes once that the threshold was not written.
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::CleanTest; }));
    EXPECT_EQ(simThresholds(), own);
    EXPECT_EQ(labels().count(printfFormat(text(Str::CalibrationThresholdNotWritten), {4.0, QStringLiteral("nan")})), 1);
    cal.post(K::Stop);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));

    cal.post(K::MeasureNoise);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::NoiseTest; }));
    EXPECT_EQ(labels(), QStringList{text(Str::CalibrationNoiseMeasurement)}); // the log starts anew
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));
    const double noise = cal.document().no_noise_threshold;
    EXPECT_GT(noise, 30);
    EXPECT_EQ(labels().constLast(), text(Str::CalibrationNoNoiseCompleted));

    // 2 * noise truncated to unsigned on all eight channels: for example, a noise level of 31.7
    // gives 63.
    const std::vector<unsigned> doubled(8, unsigned(2 * noise));
    cal.post(K::CheckClean);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::CleanTest && simThresholds() == doubled; }));
    // A second clean check over the running one.
    cal.post(K::CheckClean);
    // The second CheckClean must be taken and the clean test still running before waiting for its
    // end. Once it ends, the thresholds return to the instrument's own, not the doubled ones.
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0 && cal.step() == K::CleanTest; }));
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));
    EXPECT_EQ(simThresholds(), own);
    EXPECT_EQ(labels().constLast(), text(Str::CalibrationCleanCheckDone));
    EXPECT_GT(rig.rig_cleanliness_count, 0);
    // The clean check also puts back the instrument's own second-pump values.
    EXPECT_EQ(settings()["second_pump_online"], std::vector<std::uint16_t>({33, 44, 55, 66}));
}

} // namespace
} // namespace corvane::cal
