// The FOJ calibration driven against a simulated FOJ2 counter standing on a
// rig of test dust, over loopback, as the calibration window's timer drives
// it but at full speed: the simulator's tests take a fraction of a second.

#include "ProcedureTest.h"

#include "calibration/DustDistribution.h"
#include "calibration/FojCalibration.h"
#include "calibration/ThresholdInterpolation.h"
#include "comms/PortError.h"
#include "sim/Kvt2Model.h"
#include "sim/Kvt3Model.h"
#include "sim/Simulator.h"
#include "text/PrintfFormat.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace corvane::cal {
namespace {

using namespace std::chrono_literals;
using F = FojCalibration;
using test::text;

constexpr double rigConcentration = 16; // mg/l
constexpr double spotNoNoise = 45.7;

std::unique_ptr<sim::FamilyModel> counterOnRig() {
    sim::FamilyOptions options;
    options.seed = 5;
    options.rigConcentration = rigConcentration;
    options.testDuration = 150ms;
    return std::make_unique<sim::Kvt2Model>(sim::Kvt2Model::foj2Model, options);
}

// The counter as the window makes it, with this computer's settings write
// code.
class Foj2Counter final : public Kvt2mb {
public:
    explicit Foj2Counter(std::shared_ptr<Crmb> mb) : Kvt2mb(std::move(mb), configuredWriteCode()) {}
};

std::vector<double> numbers(const QStringList& values) {
    std::vector<double> out;
    for (const QString& v : values)
        out.push_back(v.toDouble());
    return out;
}

class FojCalibrationTest : public test::ProcedureTest<FojCalibration, Foj2Counter> {
protected:
    // The clock and the test number run on by themselves.
    FojCalibrationTest() : ProcedureTest(counterOnRig(), {"time", "test_number"}) {
        cal.document().values[FojCalibrationDocument::spotNoNoise] = spotNoNoise;
    }

    // The FOJ rig: 196.752 mg of dust in the 12.297 litres a final level of
    // 100 mm stands for, 16 mg/l as the simulated rig holds.
    void prepareFojRig() {
        rig.meas_init_level = 100;
        rig.meas_final_level = 100;
        rig.meas_qty_add = rigConcentration * (15.907 - 0.0361 * 100);
        cal.post(F::Apply);
    }

    sim::Kvt2Model::Thresholds simThresholds() {
        return h.simulator().inspect([](sim::ModbusSlave& s) { return sim::Kvt2Model::thresholds(s.bank()); });
    }

    // The size the simulated optics give threshold `index`, without noise.
    double simSize(int index, unsigned threshold) {
        return h.simulator().inspect([&](sim::ModbusSlave& s) {
            return dynamic_cast<sim::Kvt2Model&>(s.model()).rig()->sizeAt(threshold, std::size_t(index));
        });
    }

    // The rows labelled `label`, in log order.
    std::vector<CalibrationLog::Row> rows(Str label) const {
        std::vector<CalibrationLog::Row> out;
        for (const auto& row : cal.log().rows())
            if (row.label == text(label))
                out.push_back(row);
        return out;
    }
};

// The rows of one set of `runs` tests of the mode named `name`.
QStringList setRows(Str name, int runs) {
    QStringList l{text(name), text(Str::FojInitialThresholdRow)};
    for (int i = 0; i < runs; ++i)
        l << text(Str::CalibrationCountsRow);
    l << text(Str::FojParticlesRow) << text(Str::CalibrationDeducedSizeRow) << text(Str::CalibrationSizeWantedRow)
      << text(Str::FojAdjustedThresholdsRow);
    return l;
}

TEST_F(FojCalibrationTest, RunsEveryModeToCompletionAndMovesTheThresholdsToTheWantedSizes) {
    QStringList recorded;
    cal.setRecorder([&](const QString& exchangeText) { recorded.push_back(exchangeText); });
    ASSERT_TRUE(connect());
    prepareFojRig();
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Completed; }));
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationCompleted)});
    EXPECT_EQ(cal.statusText(), text(Str::CalibrationCompletedStatus));
    EXPECT_FALSE(cal.failed());
    EXPECT_FALSE(cal.changesHeld());

    // The log: one spot test, one line test, three line tests, one user test.
    QStringList expected = setRows(Str::FojSpotTest, 1) + setRows(Str::FojLineTest, 1) +
                           setRows(Str::FojLineTest, 3) + setRows(Str::FojUserTest, 1);
    EXPECT_EQ(labels(), expected);
    for (const auto& row : cal.log().rows()) {
        SCOPED_TRACE(row.label.toStdString());
        const bool nameRow = row.label == text(Str::FojSpotTest) || row.label == text(Str::FojLineTest) ||
                             row.label == text(Str::FojUserTest);
        EXPECT_EQ(row.values.size(), nameRow ? 0 : 8);
    }

    // Every set's thresholds are where the straight line through its
    // neighbouring (size, initial threshold) points reaches the wanted size,
    // rounded; the sizes are those of the set's counts averaged (the log's
    // whole counts, the log showing particles and sizes to a tenth only).
    const auto initial = rows(Str::FojInitialThresholdRow);
    const auto counts = rows(Str::CalibrationCountsRow);
    const auto particles = rows(Str::FojParticlesRow);
    const auto wanted = rows(Str::CalibrationSizeWantedRow);
    const auto adjusted = rows(Str::FojAdjustedThresholdsRow);
    ASSERT_EQ(adjusted.size(), 4u);
    ASSERT_EQ(counts.size(), 6u);
    const int runs[] = {1, 1, 3, 1};
    std::size_t test = 0;
    for (std::size_t set = 0; set < adjusted.size(); ++set) {
        SCOPED_TRACE(set);
        std::vector<double> sums(8, 0.0);
        for (int r = 0; r < runs[set]; ++r, ++test) {
            const std::vector<double> c = numbers(counts[test].values);
            for (std::size_t i = 0; i < 8; ++i)
                sums[i] += c[i];
        }
        std::vector<double> sizes(8);
        QStringList shownParticles;
        for (std::size_t i = 0; i < 8; ++i) {
            const double perMlMg = sums[i] / rig.calc_concentration / 100 / runs[set];
            shownParticles << printfFormat(QStringLiteral("%.1f"), {perMlMg});
            sizes[i] = DustDistribution::sizeForCounts(perMlMg);
        }
        EXPECT_EQ(particles[set].values, shownParticles);
        const std::vector<double> t = numbers(initial[set].values);
        const std::vector<double> w = numbers(wanted[set].values);
        std::vector<double> expectedThresholds(8);
        for (std::size_t i = 0; i < 8; ++i)
            expectedThresholds[i] = std::clamp(std::trunc(ThresholdInterpolation::at(sizes, t, w[i]) + 0.5), 0.0, 65535.0);
        EXPECT_EQ(numbers(adjusted[set].values), expectedThresholds);
    }
    // Each set starts from the thresholds the sets before it left, and the
    // counter keeps the last ones written to each threshold.
    const auto a = [&](std::size_t set, std::size_t i) { return numbers(adjusted[set].values)[i]; };
    EXPECT_EQ(numbers(initial[1].values), std::vector<double>({22, 100, 150, 200, 500, 800, 1000, 1200}));
    EXPECT_EQ(initial[2].values, adjusted[1].values);
    EXPECT_EQ(numbers(initial[3].values),
              std::vector<double>({a(0, 1), a(0, 2), a(2, 1), a(2, 2), a(2, 3), a(2, 4), a(2, 5), a(2, 6)}));
    const sim::Kvt2Model::Thresholds held = simThresholds();
    const std::vector<double> expectedHeld{a(0, 0), a(3, 0), a(3, 1), a(0, 3), a(0, 4), a(0, 5), a(0, 6), a(0, 7),
                                           a(2, 0), a(3, 2), a(3, 3), a(3, 4), a(3, 5), a(3, 6), a(3, 7), a(2, 7)};
    EXPECT_EQ(std::vector<double>(held.begin(), held.end()), expectedHeld);
    EXPECT_EQ(numbers(wanted[0].values), std::vector<double>({3, 4, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(numbers(wanted[1].values), std::vector<double>({12, 14, 21, 25, 38, 50, 68, 75}));
    EXPECT_EQ(numbers(wanted[3].values), std::vector<double>({4, 6, 14, 21, 25, 38, 50, 68}));
    // The spot set started from the spot no-noise threshold.
    EXPECT_EQ(initial[0].values.front(), QStringLiteral("45"));

    // Each test went to the test database.
    EXPECT_EQ(recorded.size(), 6);
    for (const QString& t : recorded)
        EXPECT_TRUE(t.startsWith(kvt2::header()));

    // The document is stamped with the counter and the time.
    EXPECT_EQ(cal.document().header.serial_number_, unit->set.serial_number);
    EXPECT_EQ(CalibrationHeader::fromOleDate(cal.document().header.date_), clock.now());
    EXPECT_EQ(cal.document().settings.set.threshold8, unit->set.threshold8);
}

// How far from its wanted size a threshold may stand after the calibration
// moved it there, on the simulated counter. The counts of each sample scatter
// by 1 % per channel (the simulator's noise), so a set's deduced size is off
// by what a few per cent of counts move the size at the dust distribution's
// slope there: 4 standard deviations are allowed, plus one threshold step.
// A threshold moved once only from the starting thresholds (the spot ones)
// also carries the error of the straight line between its neighbours, which
// are 1 to 2.5 µm(c) apart while the simulated optics make the threshold
// grow with the square of the size: under 0.2 µm(c) at those sizes.
double noiseAllowance(double wanted) {
    return wanted - DustDistribution::sizeForCounts(DustDistribution::countsPerMl(wanted) * 1.04);
}
constexpr double singlePassAllowance = 0.2;

TEST_F(FojCalibrationTest, TheThresholdsFoundStandForTheWantedSizesAndRepeatingTheStepKeepsThemThere) {
    ASSERT_TRUE(connect());
    prepareFojRig();
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Completed; }));
    // Threshold i's wanted size: the spot mode's, then the line mode's.
    const std::array<double, 16> wanted{3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 21, 25, 38, 50, 68, 75};
    const auto sizeOf = [&](int i, unsigned threshold) { return simSize(i, threshold); };
    const auto allowance = [&](int i, unsigned threshold) {
        return noiseAllowance(wanted[std::size_t(i)]) + sizeOf(i, threshold + 1) - sizeOf(i, threshold);
    };
    sim::Kvt2Model::Thresholds t = simThresholds();
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sizeOf(i, t[std::size_t(i)]), wanted[std::size_t(i)],
                    allowance(i, t[std::size_t(i)]) + singlePassAllowance);
    }
    // The last line threshold is extrapolated beyond every point in both
    // line sets (75 µm(c) lies above every size the line thresholds stood
    // for): each set brings it closer, the averaged set at least halves the
    // distance the first one left; no more is promised.
    const auto adjusted = rows(Str::FojAdjustedThresholdsRow);
    const double afterFirst = sizeOf(15, adjusted[1].values.constLast().toUInt());
    const double afterAveraged = sizeOf(15, t[15]);
    EXPECT_EQ(adjusted[2].values.constLast().toUInt(), t[15]);
    EXPECT_LT(std::abs(afterAveraged - 75), std::abs(afterFirst - 75) / 2);
    EXPECT_LT(std::abs(afterFirst - 75), std::abs(sizeOf(15, 1200) - 75));

    // "Repeat Step" runs the user-mode test again: its eight thresholds stay
    // at their sizes within the noise, the others are not touched.
    const std::array<int, 8> user{1, 2, 9, 10, 11, 12, 13, 14};
    for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(repeat);
        const sim::Kvt2Model::Thresholds before = simThresholds();
        cal.post(F::RepeatStep);
        ASSERT_TRUE(tickUntil([&] { return cal.step() == F::UserSet; }));
        ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Completed; }));
        EXPECT_EQ(messages().constLast(), text(Str::CalibrationCompleted));
        t = simThresholds();
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            if (std::find(user.begin(), user.end(), i) == user.end()) {
                EXPECT_EQ(t[std::size_t(i)], before[std::size_t(i)]);
                continue;
            }
            EXPECT_NEAR(sizeOf(i, t[std::size_t(i)]), wanted[std::size_t(i)], allowance(i, t[std::size_t(i)]));
        }
    }
    const QStringList lastSet = setRows(Str::FojUserTest, 1);
    EXPECT_EQ(labels().mid(labels().size() - lastSet.size()), lastSet);
}

// Stop and Calibration Stop at each step of a calibration leave the
// counter's settings as they were before it began.
TEST_F(FojCalibrationTest, StopAtEveryStepWritesTheCountersSettingsBackExactly) {
    ASSERT_TRUE(connect());
    prepareFojRig();
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    const test::Settings before = settings();

    const FojRunSet& set = cal.runSet();
    const struct {
        const char* where;
        std::function<bool()> reached;
        int stopEvent;
    } points[] = {
        {"spot test", [&] { return cal.step() == F::SpotSet; }, F::Stop},
        {"line test", [&] { return cal.step() == F::LineSet; }, F::CalStop},
        {"second of three line tests",
         [&] { return cal.step() == F::AveragedLineSet && set.runsLeft() == 2; }, F::Stop},
        {"user-mode test", [&] { return cal.step() == F::UserSet; }, F::CalStop},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.where);
        cal.post(F::CalStart);
        ASSERT_TRUE(tickUntil(p.reached));
        EXPECT_NE(settings(), before);
        EXPECT_TRUE(cal.changesHeld());
        expectStopRestores(p.stopEvent, before);
        EXPECT_FALSE(set.running());
        EXPECT_EQ(simNumber("state"), 0) << "the counter's test was stopped";
    }

    // A Calibration Start over a running calibration writes its thresholds
    // back before it keeps them: a stop then returns to the counter's own.
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::LineSet; }));
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::SpotSet && cal.pendingEvents() == 0; }));
    cal.post(F::Stop);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Idle; }));
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationStopped)});

    // Once completed, the thresholds found stay; a stop of a repeated step
    // returns to them, a stop after it changes nothing and says nothing.
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Completed; }));
    const test::Settings calibrated = settings();
    EXPECT_NE(calibrated, before);
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationCompleted)});
    cal.post(F::RepeatStep);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::UserSet; }));
    cal.post(F::Stop);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Idle; }));
    EXPECT_EQ(settings(), calibrated);
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationStopped)});
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Completed; }));
    messages();
    const test::Settings again = settings();
    const QStringList log = labels();
    cal.post(F::CalStop);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Idle; }));
    EXPECT_EQ(settings(), again);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(labels(), log);
}

// A concentration that gives no particle sizes is refused before anything
// is written: no threshold changes and no test starts.
TEST_F(FojCalibrationTest, AConcentrationThatIsNotANumberAboveZeroIsRefusedBeforeAnythingIsWritten) {
    ASSERT_TRUE(connect());
    const test::Settings before = settings();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::function<void()> enter;
        QString shown;
    } cases[] = {
        {"no dust added", [&] { rig.meas_qty_add = 0; cal.post(F::Apply); }, QStringLiteral("0")},
        {"a level above the tank's zero volume",
         [&] { rig.meas_qty_add = 100; rig.meas_final_level = 500; cal.post(F::Apply); }, {}},
        {"not a number", [&] { rig.calc_concentration = nan; }, QStringLiteral("nan")},
        {"infinite", [&] { rig.calc_concentration = inf; }, QStringLiteral("inf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.enter();
        cal.post(F::CalStart);
        ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
        tickStill(20);
        const QStringList m = messages();
        ASSERT_EQ(m.size(), 1);
        const QString value = c.shown.isEmpty() ? QString::number(rig.calc_concentration) : c.shown;
        EXPECT_EQ(m[0], printfFormat(text(Str::FojConcentrationUnusable), {value}));
        EXPECT_TRUE(cal.failed());
        EXPECT_EQ(cal.step(), F::Idle);
        EXPECT_FALSE(cal.changesHeld());
        EXPECT_TRUE(labels().isEmpty());
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(simNumber("result_present"), 0);
    }
}

// A set whose counts give a channel no size (the rig ran clean, a channel
// counted nothing) stops the calibration before its thresholds are moved,
// and writes back the thresholds the calibration changed before.
TEST_F(FojCalibrationTest, ASetWhoseCountsGiveNoSizeStopsTheCalibrationAndWritesBack) {
    ASSERT_TRUE(connect());
    prepareFojRig();
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    const test::Settings before = settings();
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::UserSet; }));
    h.simulator().inspect([](sim::ModbusSlave& s) {
        dynamic_cast<sim::Kvt2Model&>(s.model()).rig()->setConcentration(0);
        return 0;
    });
    const auto written = simThresholds();
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::Idle; }));
    EXPECT_TRUE(cal.failed());
    const QStringList m = messages();
    ASSERT_EQ(m.size(), 1);
    // On clean fluid the channels from 38 µm(c) up count nothing; the first
    // of them is named.
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Channel 6 counted 0 particles"))) << m[0].toStdString();
    EXPECT_EQ(labels().constLast(), text(Str::CalibrationDeducedSizeRow));
    EXPECT_EQ(rows(Str::FojAdjustedThresholdsRow).size(), 3u); // the spot and line sets' only
    EXPECT_NE(written, simThresholds());
    EXPECT_EQ(settings(), before);
}

// A write the counter refuses stops the calibration; the set it interrupted
// takes no further test of the counter as its own.
TEST_F(FojCalibrationTest, ARefusedWriteStopsTheCalibrationAndItsSetTakesNoLaterTest) {
    ASSERT_TRUE(connect());
    prepareFojRig();
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    const test::Settings before = settings();
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::AveragedLineSet && cal.runSet().runsLeft() == 3; }));
    sim::FaultPlan refuseAll;
    refuseAll.refuseWritesEvery = 1;
    h.simulator().setFaults(refuseAll);
    // The second test's start command is refused.
    ASSERT_TRUE(tickUntil([&] { return cal.failed(); }));
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationWriteRefused)});
    EXPECT_EQ(cal.step(), F::Idle);
    h.simulator().setFaults({});
    ASSERT_TRUE(tickUntil([&] { return settings() == before; }));

    // A test the user starts afterwards is the counter's own.
    const std::size_t rowsBefore = cal.log().rows().size();
    cal.post(F::UserStart);
    ASSERT_TRUE(tickUntil([&] {
        return simNumber("result_present") == 1;
    }));
    tickStill(20);
    EXPECT_EQ(cal.log().rows().size(), rowsBefore);
    EXPECT_FALSE(cal.runSet().running());
    EXPECT_EQ(settings(), before);
}

// A simulated instrument on a pseudo-terminal, as on a serial line.
class PtyInstrument {
public:
    // `link`: the path the line is reached by, made to the pty's device.
    PtyInstrument(std::unique_ptr<sim::FamilyModel> model, const QString& link)
        : simulator(std::move(model), config(link)), link_(link) {
        simulator.start();
    }
    ~PtyInstrument() { simulator.stop(); }
    static sim::SimulatorConfig config(const QString& link) {
        sim::SimulatorConfig c;
        c.transport = sim::SimulatorConfig::Transport::Pty;
        c.ptyLink = link.toStdString();
        return c;
    }
    const QString& device() const { return link_; }
    sim::Kvt2Model::Thresholds thresholds() {
        return simulator.inspect([](sim::ModbusSlave& s) { return sim::Kvt2Model::thresholds(s.bank()); });
    }
    sim::Simulator simulator;

private:
    QString link_;
};

// Connect on another line stops a running calibration while the old line
// still answers, so that the old counter gets its thresholds back; on the
// new line only an FOJ2 is read, and anything else is told once.
TEST_F(FojCalibrationTest, ConnectingOnAnotherLineStopsTheCalibrationAndReadsOnlyAnFoj2) {
    ASSERT_TRUE(connect());
    prepareFojRig();
    ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
    const test::Settings before = settings();
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::LineSet; }));
    ASSERT_NE(settings(), before);

    const QTemporaryDir links;
    PtyInstrument kvt3(std::make_unique<sim::Kvt3Model>(sim::FamilyOptions{}), links.filePath(QStringLiteral("kvt3")));
    cal.openSerial(kvt3.device());
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(messages(), QStringList{text(Str::CalibrationStopped)});
    EXPECT_EQ(cal.step(), F::Idle);
    EXPECT_FALSE(cal.changesHeld());
    EXPECT_FALSE(cal.dataValid());

    QStringList told;
    ASSERT_TRUE(tickUntil([&] {
        told += messages();
        return !told.isEmpty();
    }));
    EXPECT_EQ(told, QStringList{printfFormat(text(Str::FojNotAnFoj2), {sim::Kvt3Model::modelCode})});
    tickStill(20);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(cal.dataValid());

    PtyInstrument foj2(counterOnRig(), links.filePath(QStringLiteral("foj2")));
    cal.openSerial(foj2.device());
    ASSERT_TRUE(connect());
    EXPECT_EQ(cal.counter().serial, 20000005u);
    EXPECT_TRUE(messages().isEmpty());

    EXPECT_THROW(cal.openSerial(QStringLiteral("/nonexistent/ttyFOJ")), PortError);
    tickStill(5);
    EXPECT_FALSE(cal.connected());
}

// A counter that stopped answering cannot get its thresholds back: what the
// stopped calibration would have written back is dropped, and told, rather
// than written to the counter on the new line.
TEST_F(FojCalibrationTest, WhatTheOldLineCouldNotTakeBackIsNeverWrittenToTheNewOne) {
    ASSERT_TRUE(connect());
    prepareFojRig();
    cal.post(F::CalStart);
    ASSERT_TRUE(tickUntil([&] { return cal.step() == F::LineSet; }));
    h.simulator().stop();
    ASSERT_TRUE(tickUntil([&] { return !cal.connected(); }));

    const QTemporaryDir links;
    PtyInstrument foj2(counterOnRig(), links.filePath(QStringLiteral("foj2")));
    const sim::Kvt2Model::Thresholds untouched = foj2.thresholds();
    cal.openSerial(foj2.device());
    EXPECT_EQ(messages(), QStringList{text(Str::FojChangesLeftOnOldLine)});
    EXPECT_FALSE(cal.changesHeld());
    ASSERT_TRUE(connect());
    tickStill(20);
    EXPECT_EQ(foj2.thresholds(), untouched);
    EXPECT_EQ(cal.step(), F::Idle);
}

// On a line where nothing answers at the unit address asked, the address
// alternates, as early FOJ2s answer only at 4; the first change is told.
TEST_F(FojCalibrationTest, OnAQuietLineTheUnitAddressAlternatesAndTheFirstChangeIsTold) {
    ASSERT_TRUE(connect());
    const QTemporaryDir links;
    sim::FamilyOptions early;
    early.seed = 9;
    early.legacy = true;
    PtyInstrument foj2(std::make_unique<sim::Kvt2Model>(sim::Kvt2Model::foj2Model, early),
                       links.filePath(QStringLiteral("early")));
    cal.openSerial(foj2.device());
    QStringList told;
    ASSERT_TRUE(tickUntil([&] {
        told += messages();
        return cal.dataValid();
    }));
    EXPECT_EQ(told, QStringList{printfFormat(text(Str::NoInstrumentAnswers), {foj2.device(), 4})});
    EXPECT_EQ(cal.counter().serial, 20000009u);
    tickStill(40);
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
} // namespace corvane::cal
