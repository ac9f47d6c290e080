// The KVT2 calibration driven against a simulated KVT2 standing on a rig of
// test dust, over loopback, as the calibration window's timer drives it but
// at full speed: the simulator's tests take a fraction of a second.

#include "ProcedureTest.h"

#include "calibration/CalibrationClock.h"
#include "calibration/Kvt2Calibration.h"
#include "calibration/RigParameters.h"
#include "sim/Kvt2Model.h"
#include "sim/ModbusSlave.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace corvane::cal {
namespace {

using namespace std::chrono_literals;
using test::Settings;
using test::text;
using K = Kvt2Calibration;

std::unique_ptr<sim::FamilyModel> counterOnRig() {
    sim::FamilyOptions options;
    options.seed = 11;
    options.rigConcentration = 16;
    options.testDuration = 150ms;
    return std::make_unique<sim::Kvt2Model>(sim::Kvt2Model::kvt2Model, options);
}

// The counter with the settings write code the simulator takes.
class Kvt2Counter final : public Kvt2mb {
public:
    explicit Kvt2Counter(std::shared_ptr<Crmb> mb) : Kvt2mb(std::move(mb), sim::Kvt2Model::settingsWriteCode) {}
};

class Kvt2CalibrationTest : public test::ProcedureTest<Kvt2Calibration, Kvt2Counter> {
protected:
    // Every writable field but the clock and the test number, which the
    // counter moves on by itself, is compared.
    // The counter has no waits of its own: the clock stands still, so that
    // the document's date is the time of every tick.
    Kvt2CalibrationTest() : ProcedureTest(counterOnRig(), {"time", "test_number"}) { tickPeriod = 0ms; }

    // Settings of the counter unlike any the procedure writes, so that
    // writing them back shows: a counter in use corrects its counts.
    void giveOwnSettings() {
        h.simulator().inspect([](sim::ModbusSlave& s) {
            sim::RegisterBank& b = s.bank();
            b.setNumber("correct_counts", 1);
            b.setNumber("test_type", 3);
            b.setNumber("option_set", 0x10);
            b.setNumber("spot_noise_threshold", 51);
            b.setNumber("line_noise_threshold", 57);
            for (int i = 0; i < 8; ++i) {
                b.setNumber("threshold0", 70 + 30 * i, i);
                b.setNumber("threshold8", 1100 + 4000 * i, i);
            }
            return 0;
        });
    }

    sim::Kvt2Model::Thresholds simThresholds() {
        return h.simulator().inspect([](sim::ModbusSlave& s) { return sim::Kvt2Model::thresholds(s.bank()); });
    }
    // What the counter counts, uncorrected, on `channel` of its last sample
    // at `threshold`.
    std::uint32_t simCount(std::size_t channel, unsigned threshold) {
        return h.simulator().inspect([&](sim::ModbusSlave& s) {
            return dynamic_cast<sim::Kvt2Model&>(s.model()).rig()->count(channel, threshold);
        });
    }

    const CalibrationLog::Row& row(const QString& label) const {
        const auto& rows = cal.log().rows();
        return *std::find_if(rows.begin(), rows.end(), [&](const CalibrationLog::Row& r) { return r.label == label; });
    }

};

TEST_F(Kvt2CalibrationTest, ReproducesTheTargetsVerifiesAndSwitchesTheCountCorrectionOn) {
    giveOwnSettings();
    QStringList recorded;
    cal.setRecorder([&](const QString& exchangeText) { recorded.push_back(exchangeText); });
    ASSERT_TRUE(connect());
    prepareRig();
    cal.post(K::CalStart);

    ASSERT_TRUE(tickUntil([&] { return cal.adjusting(); }));
    // The search runs on the counter's own counts, in normal tests.
    EXPECT_EQ(simNumber("correct_counts"), 0);
    EXPECT_EQ(simNumber("test_type"), 0);
    EXPECT_EQ(simNumber("option_set"), 0x11);
    EXPECT_EQ(cal.statusText(), text(Str::CalibrationAdjustingStatus));
    ASSERT_TRUE(tickUntil([&] { return !cal.adjusting(); }));

    // The search ran on the sample of the calibration test, which the
    // counter still holds: each threshold is within one step of the lowest
    // at which its channel counts below the target, on both lasers.
    const sim::Kvt2Model::Thresholds found = simThresholds();
    const K::Values targets = cal.targets();
    EXPECT_EQ(cal.thresholds(), found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(found[i], 0u);
        EXPECT_GE(simCount(i, found[i] - 1), targets[i]);
        EXPECT_LT(simCount(i, found[i] + 1), targets[i]);
    }
    // Each count obtained stands for about the size its channel is for.
    const CalibrationLog::Row& deduced = row(text(Str::CalibrationDeducedSizeRow));
    ASSERT_EQ(deduced.values.size(), 16);
    for (std::size_t i = 0; i < K::channelSizes.size(); ++i)
        EXPECT_NEAR(deduced.values[qsizetype(i)].toDouble(), K::channelSizes[i], 0.5) << i;

    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Completed; }));
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationCompleted)});
    EXPECT_EQ(cal.statusText(), text(Str::CalibrationCompletedStatus));
    EXPECT_FALSE(cal.failed());
    EXPECT_FALSE(cal.changesHeld());
    EXPECT_EQ(simThresholds(), found); // verification leaves the thresholds alone
    EXPECT_EQ(simNumber("correct_counts"), 1);
    EXPECT_EQ(cal.document().settings.set.correct_counts, 1);

    const Kvt2CalibrationDocument& doc = cal.document();
    // The document keeps the date it was made and names no serial number:
    // the settings it keeps name the counter.
    EXPECT_EQ(doc.header.serial_number_, -1);
    EXPECT_EQ(CalibrationHeader::fromOleDate(doc.header.date_), clock.now());
    EXPECT_EQ(qint64(doc.settings.set.serial_number), simNumber("serial_number"));
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 16; ++c)
            EXPECT_NEAR(doc.verification_count_.row(r)[c], targets[c], targets[c] * 0.1) << r << ' ' << c;
    }
    EXPECT_EQ(doc.pump_current_sampling, simNumber("pump_currents", 1));
    EXPECT_EQ(doc.pump_current_emptying, simNumber("pump_currents", 0));
    EXPECT_EQ(doc.settings.set.threshold8, (std::array<unsigned, 8>{found[8], found[9], found[10], found[11],
                                                                    found[12], found[13], found[14], found[15]}));
    // The calibration test and the three verification tests went to the
    // test database.
    EXPECT_EQ(recorded.size(), 4);
    for (const QString& t : recorded)
        EXPECT_TRUE(t.startsWith(kvt2::header())) << t.toStdString();
    EXPECT_TRUE(cal.codeLine().startsWith(QStringLiteral("ISO "))) << cal.codeLine().toStdString();

    QStringList expected{text(Str::CalibrationAutoStart), text(Str::CalibrationCountsRow),
                         text(Str::CalibrationAdjustingRow), text(Str::CalibrationSummaryStart),
                         text(Str::CalibrationThresholdsRow), text(Str::CalibrationCountsObtainedRow),
                         text(Str::CalibrationTargetCountsRow), text(Str::CalibrationDeducedSizeRow),
                         text(Str::CalibrationSizeWantedRow), text(Str::CalibrationSummaryEnd)};
    for (int run = 1; run <= 3; ++run)
        expected << text(Str::Kvt2VerificationTestRow) << text(Str::CalibrationCountsRow)
                 << text(Str::CalibrationTargetCountsRow) << text(Str::CalibrationErrorRow);
    expected << text(Str::CalibrationCompletedRow);
    EXPECT_EQ(labels(), expected);
    EXPECT_EQ(expected[0], QStringLiteral("AUTO-CALIBRATION START"));
    EXPECT_EQ(expected[10], QStringLiteral("VERIFICATION TEST:"));
    QStringList thresholds;
    for (const unsigned t : found)
        thresholds << QString::number(t);
    EXPECT_EQ(row(text(Str::CalibrationThresholdsRow)).values, thresholds);
    EXPECT_EQ(row(text(Str::CalibrationSizeWantedRow)).values,
              QStringList({"3.0", "4.0", "6.0", "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0", "14.0",
                           "21.0", "25.0", "38.0", "50.0", "70.0"}));
}

// STOP at each point of a procedure leaves the counter's settings as they
// were before it began.
TEST_F(Kvt2CalibrationTest, StopAtEveryStepWritesTheCountersSettingsBackExactly) {
    giveOwnSettings();
    ASSERT_TRUE(connect());
    prepareRig();
    const Settings before = settings();

    struct Point {
        const char* where;
        int event;
        std::function<bool()> reached;
    };
    const ThresholdBisection& search = cal.bisection();
    const Point points[] = {
        {"calibration test", K::CalStart, [&] { return cal.step() == K::CalibrationTest && !cal.adjusting(); }},
        {"threshold search", K::CalStart, [&] { return cal.adjusting() && search.upper(0) < 30000; }},
        {"waiting for the counter", K::CalStart, [&] { return cal.step() == K::AwaitReady; }},
        {"verification test", K::CalStart, [&] { return cal.step() == K::VerificationTest; }},
        {"noise measurement", K::MeasureNoise, [&] { return cal.step() == K::NoiseMeasurement; }},
        {"clean check", K::CheckClean, [&] { return cal.step() == K::CleanCheck; }},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.where);
        cal.post(p.event);
        ASSERT_TRUE(tickUntil(p.reached));
        EXPECT_NE(settings(), before);
        expectStopRestores(K::Stop, before);
        EXPECT_EQ(cal.evaluation(), K::Evaluation::None);
    }

    // A result after the stop is logged and taken for nothing.
    cal.post(K::UserStart);
    ASSERT_TRUE(tickUntil([&] { return labels().constLast() == text(Str::CalibrationCountsRow); }));
    for (int i = 0; i < 20; ++i)
        cal.tick();
    EXPECT_EQ(labels().constLast(), text(Str::CalibrationCountsRow));
    EXPECT_EQ(cal.step(), K::Idle);
    EXPECT_EQ(settings(), before);
}

TEST_F(Kvt2CalibrationTest, ARigOfZerosIsRefusedBeforeAnythingIsWritten) {
    giveOwnSettings();
    ASSERT_TRUE(connect());
    expectARigOfZerosRefused(0);
}

TEST_F(Kvt2CalibrationTest, TargetsThatBecomeUnusableStopTheCalibrationAtItsNextEvaluation) {
    giveOwnSettings();
    ASSERT_TRUE(connect());
    prepareRig();
    const Settings before = settings();
    cal.post(K::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::CalibrationTest; }));
    rig.calc_concentration = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));
    EXPECT_TRUE(cal.failed());
    const QStringList m = messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].contains(QStringLiteral("3um(c)"))) << m[0].toStdString();
    EXPECT_FALSE(labels().contains(text(Str::CalibrationAdjustingRow)));
    EXPECT_EQ(settings(), before);
}

// A setting the counter refuses would leave it counting with the thresholds
// of before: no test is started, and the calibration stops.
TEST_F(Kvt2CalibrationTest, ARefusedWriteStopsTheCalibrationBeforeAnyTestStarts) {
    giveOwnSettings();
    ASSERT_TRUE(connect());
    prepareRig();
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    const Settings before = settings();
    sim::FaultPlan refuseAll;
    refuseAll.refuseWritesEvery = 1;
    h.simulator().setFaults(refuseAll);
    cal.post(K::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.failed(); }));
    for (int i = 0; i < 20; ++i)
        cal.tick();
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationWriteRefused)});
    EXPECT_EQ(cal.step(), K::Idle);
    EXPECT_EQ(simNumber("state"), 0) << "no calibration test was started";
    EXPECT_EQ(settings(), before);

    h.simulator().setFaults({});
    cal.post(K::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::CalibrationTest; }));
    EXPECT_FALSE(cal.failed());
    EXPECT_EQ(simNumber("state"), 5) << "Calibrating";
}

// A write refused in the middle of the search stops the calibration; once
// the counter takes writes again its settings go back, and a test the user
// runs afterwards is taken for nothing: no search starts again.
TEST_F(Kvt2CalibrationTest, AWriteRefusedDuringTheSearchStopsItForGood) {
    giveOwnSettings();
    ASSERT_TRUE(connect());
    prepareRig();
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    const Settings before = settings();
    cal.post(K::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.adjusting() && cal.bisection().upper(0) < 60000; }));
    sim::FaultPlan refuseAll;
    refuseAll.refuseWritesEvery = 1;
    h.simulator().setFaults(refuseAll);
    ASSERT_TRUE(tickUntil([&] { return cal.failed(); }));
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationWriteRefused)});
    EXPECT_EQ(cal.step(), K::Idle);
    EXPECT_FALSE(cal.adjusting());

    h.simulator().setFaults({});
    ASSERT_TRUE(tickUntil([&] { return !cal.changesHeld(); }));
    EXPECT_EQ(settings(), before);
    cal.post(K::UserStart);
    ASSERT_TRUE(tickUntil([&] { return labels().constLast() == text(Str::CalibrationCountsRow); }));
    for (int i = 0; i < 20; ++i)
        cal.tick();
    EXPECT_FALSE(cal.adjusting());
    EXPECT_EQ(labels().constLast(), text(Str::CalibrationCountsRow));
    EXPECT_EQ(settings(), before);
}

// The noise measurement sets the noise thresholds to the levels the lasers
// measured; the clean check counts with the first threshold at twice the
// spot noise threshold, held to the register's range, and puts back what
// it changed, even when a second check is started over the first.
TEST_F(Kvt2CalibrationTest, NoiseMeasurementAndCleanCheck) {
    giveOwnSettings();
    QStringList recorded;
    cal.setRecorder([&](const QString& exchangeText) { recorded.push_back(exchangeText); });
    ASSERT_TRUE(connect());
    const Settings own = settings();

    cal.post(K::MeasureNoise);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::NoiseMeasurement; }));
    EXPECT_EQ(labels(), QStringList{QStringLiteral("NO-NOISE START")}); // the log starts anew
    EXPECT_EQ(simNumber("spot_noise_threshold"), 100);
    EXPECT_EQ(simNumber("line_noise_threshold"), 100);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));
    EXPECT_EQ(labels(), QStringList({QStringLiteral("NO-NOISE START"), text(Str::CalibrationNoNoiseCompleted)}));
    const std::int64_t spotNoise = simNumber("noise_levels", 0);
    EXPECT_EQ(simNumber("spot_noise_threshold"), spotNoise);
    EXPECT_EQ(simNumber("line_noise_threshold"), simNumber("noise_levels", 1));
    EXPECT_EQ(cal.document().spot_laser_power, simNumber("laser_power", 0));
    EXPECT_EQ(cal.document().line_laser_power, simNumber("laser_power", 1));
    EXPECT_FALSE(cal.changesHeld());
    EXPECT_TRUE(recorded.isEmpty()) << "a noise measurement has no result";

    Settings measured = settings();
    const struct {
        std::int64_t spotNoiseThreshold;
        std::uint16_t checkThreshold;
    } cases[] = {{spotNoise, std::uint16_t(2 * spotNoise)}, {40000, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spotNoiseThreshold);
        h.simulator().inspect([&](sim::ModbusSlave& s) {
            return s.bank().setNumber("spot_noise_threshold", c.spotNoiseThreshold), 0;
        });
        measured["spot_noise_threshold"] = {std::uint16_t(c.spotNoiseThreshold)};
        ASSERT_TRUE(tickUntil([&] { return cal.document().settings.set.spot_noise_threshold == c.spotNoiseThreshold; }));
        sim::Kvt2Model::Thresholds during = simThresholds();
        during[0] = c.checkThreshold;
        cal.post(K::CheckClean);
        ASSERT_TRUE(tickUntil([&] { return cal.step() == K::CleanCheck && simThresholds() == during; }));
        EXPECT_EQ(simNumber("test_type"), 0);
        // A second clean check over the running one.
        cal.post(K::CheckClean);
        ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0 && cal.step() == K::CleanCheck; }));
        ASSERT_TRUE(tickUntil([&] { return cal.step() == K::Idle; }));
        EXPECT_EQ(settings(), measured);
        EXPECT_EQ(labels().constLast(), QStringLiteral("  CLEAN CHECK COMPLETED"));
        EXPECT_GT(rig.rig_cleanliness_count, 0);
    }
    EXPECT_EQ(measured.at("threshold0"), own.at("threshold0"));
}

} // namespace
} // namespace corvane::cal
