// `corvane calibrate` against `corvane simulate` playing an instrument of
// each family on a rig of test dust.

#include "CliRun.h"
#include "QtPrinters.h"
#include "SimulatorProcess.h"
#include "TestEnvironment.h"

#include "calibration/FojCalibrationDocument.h"
#include "calibration/Kvt2CalibrationDocument.h"
#include "calibration/Kvt3CalibrationFile.h"
#include "calibration/WqnCalibrationDocument.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"
#include "settings/CalibrationCode.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <ostream>

using namespace corvane;

namespace {

const QByteArray rigOf16mgPerLitre = "# bench 3, digital volume output\n"
                                     "rig_param_volume_mult,-1\n"
                                     "rig_param_volume_constant,0\n"
                                     "meas_init_level,10\n"
                                     "desired_concentration,16\n"
                                     "meas_qty_add,160\n"
                                     "meas_final_level,10\n";

// A family as the command calibrates it and the simulator plays it.
struct Family {
    // Passed to --family, and used as the name of the parameterised tests.
    const char* name;
    // The prefix of the output line that names the instrument, followed by its serial number.
    const char* title;
    // How many thresholds the printed "thresholds" line must hold.
    int channels;
    // What the command prints while the calibration test runs, and the
    // steps of a complete calibration it prints in this order.
    const char* calibrationRunning;
    // Searched for in this order in the output, each after the end of the one before.
    QStringList steps;
    // A setting of the instrument unlike any the calibration writes.
    QStringList ownSettings;
    // Checks the calibration file written for the instrument of serial
    // number `serial` whose thresholds were printed as `thresholds`.
    std::function<void(const QString& path, qint64 serial, const QStringList& thresholds)> checkFile;
    // The family `corvane simulate` plays it as, when its name differs.
    const char* simulated = nullptr;
};

// Lets gtest print a Family as its name in failure messages.
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

// The steps of a family whose calibration runs `runs` calibration tests
// and then three verification runs.
QStringList stepsOf(int runs) {
    // The run count is placed twice, so stepsOf(3) yields "CALIBRATION RUN 3 of 3\n". The newline
    // makes the match end there, so the line must be the final run and must not go on with more
    // digits.
    return {"AUTO-CALIBRATION START", QStringLiteral("CALIBRATION RUN %1 of %1\n").arg(runs), "  Adjusting Thresholds...",
            "  Calibrated Thresholds\t", "VERIFICATION RUN 3 of 3", "CALIBRATION COMPLETED", "thresholds\t"};
}

// The file check leaves the printed thresholds unused and compares only the serial number in the
// header.
const Family kvt3Family{
    "kvt3", "KVT3", 8, "CALIBRATION RUN 1 of ", stepsOf(3), {"test_sequence=1", "bubble_mitigation=1", "noq4=1"},
    [](const QString& path, qint64 serial, const QStringList&) {
        // The instrument keeps its thresholds itself: the file holds the header.
        const auto file = cal::Kvt3CalibrationFile::load(path);
        // ASSERT inside the lambda ends only the lambda; the failure is still recorded for the
        // test.
        ASSERT_TRUE(file.header) << file.error.toStdString();
        EXPECT_EQ(file.header->serial_number_, serial);
    }};

// One calibration run. The check compares the serial number in the header and in the unit block,
// and the eight levels in the file with those printed.
const Family wqnFamily{
    "wqn", "WQN", 8, "CALIBRATION RUN 1 of ", stepsOf(1), {"test_time=00:00:45"},
    [](const QString& path, qint64 serial, const QStringList& thresholds) {
        const auto file = cal::WqnCalibrationDocument::load(path);
        ASSERT_TRUE(file.document) << file.error.toStdString();
        const cal::WqnCalibrationDocument& d = *file.document;
        EXPECT_EQ(d.header.serial_number_, serial);
        EXPECT_EQ(qint64(d.unit.serial_number), serial);
        // Differs from the "HWU SIMULATOR" or "YFE SIMULATOR" ref the simulated unit starts with,
        // so a match shows that the calibration wrote it.
        EXPECT_EQ(d.unit.ref, "CALIBRATED");
        QStringList levels;
        // Kept in file order, so the thresholds must match in position as well as in value.
        for (const unsigned l : d.unit.level)
            levels << QString::number(l);
        EXPECT_EQ(levels, thresholds);
    }};

// The KVT2 runs one calibration test of its own, verifies with three
// user-mode tests and keeps its settings in its file.
const Family kvt2Family{
    "kvt2", "KVT2", 16, "Performing Calibration Run",
    {"AUTO-CALIBRATION START", "Performing Calibration Run", "  Adjusting Thresholds...", "  Calibrated Thresholds\t",
     "  Deduced Particle Size\t", "VERIFICATION TEST:", "Performing user mode run", "CALIBRATION COMPLETED",
     "thresholds\t"},
    {"test_type=3", "correct_counts=1"},
    [](const QString& path, qint64 serial, const QStringList& thresholds) {
        // The 16 thresholds are read as threshold0 followed by threshold8, the order in which they
        // are printed.
        const auto file = cal::Kvt2CalibrationDocument::load(path);
        ASSERT_TRUE(file.document) << file.error.toStdString();
        const kvt2::Set& set = file.document->settings.set;
        EXPECT_EQ(qint64(set.serial_number), serial);
        EXPECT_EQ(set.correct_counts, 1) << "the count correction is on after a calibration";
        QStringList found;
        for (const auto& half : {set.threshold0, set.threshold8})
            for (const unsigned t : half)
                found << QString::number(t);
        EXPECT_EQ(found, thresholds);
        // Both pump currents must have been measured and stored, not left at zero.
        EXPECT_GT(file.document->pump_current_sampling, 0);
        EXPECT_GT(file.document->pump_current_emptying, 0);
    }};

// Port 0 lets the simulator choose a free port, which address() then reports. testMs sets how long
// each simulated test runs: 200 for a quick run, 600000 to outlast any timeout.
QStringList simulatorOnRig(const Family& f, int testMs) {
    return {"--family", f.simulated ? f.simulated : f.name, "--tcp", "127.0.0.1:0", "--rig-concentration", "16", "--test-ms",
            QString::number(testMs)};
}

class CalibrateCommandTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so env exists before sim starts. The registry pause
    // and the rig file are set before any run, and result is only a path: tests check that no file
    // appears there.
    explicit CalibrateCommandTest(const Family& f = kvt3Family) : family(f), sim(simulatorOnRig(f, 200)) {
        // The simulator answers at once: no pause for gateways.
        CRegistry(CRegistry::Root::LocalMachine).write_number(SettingName::ModbusTcpRequestPause, 0);
        rig = env.writeFile(QStringLiteral("rig.txt"), rigOf16mgPerLitre);
        result = env.path(QStringLiteral("result.cal"));
    }

    // Sets this computer's access code; every run below types it. A cheap
    // hash keeps the tests quick.
    void grantAccess() { CalibrationCode::derive(QString::fromLatin1(accessCode), 1000).store(CRegistry(CRegistry::Root::LocalMachine)); }

    // Runs against the fixture's own simulator with the default rig and output path.
    test::CommandRun calibrate(const QStringList& more = {}) { return calibrateOn(sim, more); }
    // An empty typed argument means the correct access code and a newline are fed to the prompt;
    // any other bytes replace it.
    test::CommandRun calibrateOn(const test::SimulatorProcess& instrument, const QStringList& more = {},
                                 const QByteArray& typed = {}) {
        return test::runCorvane(QStringList{"calibrate", "--family", family.name, "--tcp", instrument.address(),
                                            "--rig", rig, "-o", result} + more,
                                typed.isEmpty() ? accessCode + '\n' : typed);
    }

    // grantAccess derives the stored code from this same value, so a run that types it is granted
    // access.
    const QByteArray accessCode = "bench-3";
    const Family& family;
    test::TestEnvironment env;
    test::SimulatorProcess sim;
    QString rig;
    QString result;
};

// Each parameter builds the base fixture with its own Family, and with it its own simulator.
class CalibrateEachFamily : public CalibrateCommandTest, public ::testing::WithParamInterface<Family> {
protected:
    CalibrateEachFamily() : CalibrateCommandTest(GetParam()) {}
};

// Checks the order of the steps, that the calibrated thresholds equal the printed ones, the
// channel count, the serial number, and finally the written file.
TEST_P(CalibrateEachFamily, CalibratesPrintsEachStepAndTheThresholdsAndWritesTheFile) {
    grantAccess();
    const test::CommandRun run = calibrate();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    // at moves past each match, so a step found only before an earlier step fails the ASSERT.
    qsizetype at = 0;
    for (const QString& line : family.steps) {
        at = run.out.indexOf(line, at);
        ASSERT_GE(at, 0) << line.toStdString() << " in this order in\n" << run.out.toStdString();
        at += line.size();
    }
    // The mixed-case completion message goes to the error stream, apart from the upper-case step
    // in the output.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Calibration Completed")));

    // The thresholds printed are the ones found.
    const QStringList lines = run.out.split(u'\n');
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& l) { return l.startsWith(u"  Calibrated Thresholds\t"); });
    const auto printed = std::find_if(lines.begin(), lines.end(),
                                      [](const QString& l) { return l.startsWith(u"thresholds\t"); });
    ASSERT_NE(found, lines.end());
    ASSERT_NE(printed, lines.end());
    // section(u'\t', 1) keeps every field from the second to the end: "thresholds\t12\t34" gives
    // "12\t34", so the whole list is compared at once.
    EXPECT_EQ(found->section(u'\t', 1), printed->section(u'\t', 1));
    const QStringList thresholds = printed->section(u'\t', 1).split(u'\t');
    EXPECT_EQ(thresholds.size(), family.channels);

    // The instrument is named with its serial number once it answers.
    const QString named = QStringLiteral("%1 ").arg(QLatin1String(family.title));
    const auto identified =
        std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(named); });
    ASSERT_NE(identified, lines.end()) << run.out.toStdString();
    bool ok = false;
    // toLongLong fails on anything after the number, so an identifying line with trailing text
    // sets ok to false.
    const qint64 serial = identified->mid(named.size()).toLongLong(&ok);
    ASSERT_TRUE(ok) << identified->toStdString();
    EXPECT_GT(serial, 0);
    family.checkFile(result, serial, thresholds);
}

// The instrument's settings as `corvane settings show` prints them, but
// what runs on by itself (its clock, the test number) and what the
// calibration keeps up to date whatever runs (the offset from UTC).
QStringList settingsOf(const test::SimulatorProcess& instrument) {
    // EXPECT rather than ASSERT, so a failed run still returns its lines and the later comparison
    // fails as well.
    const test::CommandRun run = test::runCorvane({"settings", "show", "--tcp", instrument.address()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = run.out.split(u'\n');
    // Drops lines that change between two reads without any calibration, so that before and after
    // can be compared as a whole.
    lines.removeIf([](const QString& l) {
        return l.startsWith(u"clock=") || l.startsWith(u"time=") || l.startsWith(u"test_number=")
               || l.startsWith(u"tz_offset_seconds=") || l.startsWith(u"current_time=") || l.startsWith(u"time.");
    });
    return lines;
}

// The family's own settings are written first, unlike any the calibration writes, so an unchanged
// result shows the settings were restored rather than never touched.
TEST_P(CalibrateEachFamily, ACalibrationStoppedByItsTimeoutWritesTheSettingsBackAndFails) {
    grantAccess();
    // Its tests never end within the timeout: the calibration test is
    // running when the command stops it.
    const test::SimulatorProcess slow(simulatorOnRig(family, 600000));
    const test::CommandRun set =
        test::runCorvane(QStringList{"settings", "set", "--tcp", slow.address()} + family.ownSettings);
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QStringList before = settingsOf(slow);

    const test::CommandRun run = calibrateOn(slow, {"--timeout", "5"});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String(family.calibrationRunning))) << run.out.toStdString();
    // The aborted run must end its output with "Aborted" and leave no result file.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Aborted\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("settings were written back"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
    EXPECT_EQ(settingsOf(slow), before);
}

// Three refusals in turn: no stored access code, then a CalibrationEnabled of 1 with no code, then
// a stored code with the wrong one typed.
TEST_P(CalibrateEachFamily, RefusesWithoutCalibrationAccess) {
    test::CommandRun run = calibrate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("calibration access"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));

    // A CalibrationEnabled of 1 left behind grants nothing; a wrong code neither.
    CRegistry().write_number(SettingName::CalibrationEnabled, 1);
    grantAccess();
    run = calibrateOn(sim, {}, "not-the-code\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("calibration access"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
}

// The error names both rig constants, and the check is made before "AUTO-CALIBRATION START" is
// printed and before any setting is written.
TEST_P(CalibrateEachFamily, ARigOfZerosIsRefusedBeforeAnythingIsWritten) {
    grantAccess();
    const QStringList before = settingsOf(sim);
    // The rig's constants left at 0 give no volume.
    rig = env.writeFile(QStringLiteral("zeros.txt"), "rig_param_volume_mult,0\nrig_param_volume_constant,0\n"
                                                     "meas_qty_add,160\nmeas_final_level,10\n");
    const test::CommandRun run = calibrate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("M = 0 and C = 0"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("AUTO-CALIBRATION START"))) << run.out.toStdString();
    EXPECT_FALSE(QFile::exists(result));
    EXPECT_EQ(settingsOf(sim), before);
}

// The name lambda makes the test names end in kvt3, wqn or kvt2.
INSTANTIATE_TEST_SUITE_P(Families, CalibrateEachFamily, ::testing::Values(kvt3Family, wqnFamily, kvt2Family),
                         [](const auto& info) { return std::string(info.param.name); });

// The FOJ2 on the FOJ rig: 196.752 mg of dust in the 12.297 litres its
// final level of 100 mm stands for, 16 mg/l.
const QByteArray fojRigOf16mgPerLitre = "meas_init_level,100\n"
                                        "desired_concentration,16\n"
                                        "meas_qty_add,196.752\n"
                                        "meas_final_level,100\n";

// With no step list and no own settings, FOJ2 is covered by its own fixture, not the parameterised
// one, and is simulated as "foj2".
const Family fojFamily{
    "foj", "FOJ2", 16, "Performing spot run", {}, {},
    [](const QString& path, qint64 serial, const QStringList& thresholds) {
        const auto file = cal::FojCalibrationDocument::load(path);
        ASSERT_TRUE(file.document) << file.error.toStdString();
        const cal::FojCalibrationDocument& d = *file.document;
        EXPECT_EQ(d.header.serial_number_, serial);
        EXPECT_EQ(qint64(d.settings.set.serial_number), serial);
        QStringList kept;
        for (const auto* half : {&d.settings.set.threshold0, &d.settings.set.threshold8})
            for (const unsigned t : *half)
                kept << QString::number(t);
        EXPECT_EQ(kept, thresholds);
        // The no-noise thresholds it started from: the simulated counter's.
        EXPECT_EQ(d.values[cal::FojCalibrationDocument::spotNoNoise], 40);
        EXPECT_EQ(d.values[cal::FojCalibrationDocument::lineNoNoise], 40);
    },
    "foj2"};

// Replaces the rig file the base constructor wrote with the FOJ rig, before any test runs.
class CalibrateFoj : public CalibrateCommandTest {
protected:
    CalibrateFoj() : CalibrateCommandTest(fojFamily) {
        rig = env.writeFile(QStringLiteral("foj-rig.txt"), fojRigOf16mgPerLitre);
    }

    // Returns the first line with the given start, or an empty string, which later fails
    // toLongLong and the threshold count.
    static QString line(const QStringList& lines, const QString& start) {
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        return found == lines.end() ? QString() : *found;
    }
};

// Expects one spot test, two line tests and one user test, with six lines of counts among them.
TEST_F(CalibrateFoj, RunsEverySetPrintsTheSixteenThresholdsAndWritesTheFile) {
    grantAccess();
    const test::CommandRun run = calibrate();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    const QStringList lines = run.out.split(u'\n');
    EXPECT_EQ(lines.count(QStringLiteral("Spot Test")), 1) << run.out.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Line Test")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("User Test")), 1);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^  Counts\t"))).size(), 6);
    for (const QString& status : {QStringLiteral("Performing spot run"), QStringLiteral("Performing line run"),
                                  QStringLiteral("Performing user mode run"), QStringLiteral("Completed")})
        EXPECT_TRUE(lines.contains(status)) << status.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Calibration Completed")));

    const QString serialLine = line(lines, QStringLiteral("FOJ2 "));
    bool ok = false;
    // 5 is the length of the "FOJ2 " prefix.
    const qint64 serial = serialLine.mid(5).toLongLong(&ok);
    ASSERT_TRUE(ok) << run.out.toStdString();
    const QStringList thresholds = line(lines, QStringLiteral("thresholds\t")).section(u'\t', 1).split(u'\t');
    ASSERT_EQ(thresholds.size(), 16);
    // The last user-mode set's thresholds are among them, in their places.
    const QStringList lastAdjusted = lines.filter(QRegularExpression(QStringLiteral("^  Adjusted Thresholds\t")))
                                         .constLast().section(u'\t', 1).split(u'\t');
    ASSERT_EQ(lastAdjusted.size(), 8);
    // The eight thresholds of the last adjusted set sit at these places among the sixteen:
    // lastAdjusted[2] must equal thresholds[9], and so on.
    const int userThresholds[] = {1, 2, 9, 10, 11, 12, 13, 14};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(thresholds[userThresholds[i]], lastAdjusted[i]) << i;
    fojFamily.checkFile(result, serial, thresholds);
}

// Unlike the parameterised version, no setting is changed first: the settings read before the run
// are compared as they are.
TEST_F(CalibrateFoj, ACalibrationStoppedByItsTimeoutWritesTheThresholdsBackAndFails) {
    grantAccess();
    // Its tests never end within the timeout: the spot test is running when
    // the command stops it.
    const test::SimulatorProcess slow(simulatorOnRig(fojFamily, 600000));
    const QStringList before = settingsOf(slow);
    const test::CommandRun run = calibrateOn(slow, {"--timeout", "5"});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Performing spot run"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Aborted\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("settings were written back"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
    EXPECT_EQ(settingsOf(slow), before);
}

// A quantity of 0 gives a final concentration of 0 mg/l, refused before "Spot Test" is printed.
TEST_F(CalibrateFoj, ARigWithoutDustIsRefusedBeforeAnythingIsWritten) {
    grantAccess();
    const QStringList before = settingsOf(sim);
    rig = env.writeFile(QStringLiteral("no-dust.txt"), "meas_init_level,100\nmeas_qty_add,0\nmeas_final_level,100\n");
    const test::CommandRun run = calibrate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("final concentration is 0 mg/l"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Spot Test"))) << run.out.toStdString();
    EXPECT_FALSE(QFile::exists(result));
    EXPECT_EQ(settingsOf(sim), before);
}

// Uses the default KVT3 fixture. The appended key differs from meas_qty_add, and the error must
// name the rig file's eighth line rather than read the value as 0.
TEST_F(CalibrateCommandTest, AMistypedRigReadingIsRefusedRatherThanTakenAsZero) {
    grantAccess();
    rig = env.writeFile(QStringLiteral("typo.txt"), rigOf16mgPerLitre + "meas_qty_ad,160\n");
    const test::CommandRun run = calibrate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("line 8"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
}

// A distribution given for a WQN ends with exit code 2 and names the option, where refused
// calibrations elsewhere end with 1.
TEST_F(CalibrateCommandTest, ACustomDistributionIsForTheKvt3Only) {
    const QString distribution =
        env.writeFile(QStringLiteral("fluid.txt"), "1091540, 474960, 37890, 9920, 5110, 672, 258, 60\n");
    grantAccess();
    const test::SimulatorProcess hwu(simulatorOnRig(wqnFamily, 200));
    const test::CommandRun run =
        test::runCorvane({"calibrate", "--family", "wqn", "--tcp", hwu.address(), "--rig", rig, "-o", result,
                          "--distribution", distribution},
                         accessCode + '\n');
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--distribution"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
}

// Each case pairs a calibrate family with an instrument of another family: the HWU simulator
// without a rig, and the fixture's KVT3 simulator. Both must end with exit code 2 and name both
// families.
TEST_F(CalibrateCommandTest, AnInstrumentOfAnotherFamilyIsNotCalibrated) {
    grantAccess();
    const test::SimulatorProcess hwu({"--family", "hwu", "--tcp", "127.0.0.1:0"});
    struct Case {
        const char* family;
        const test::SimulatorProcess& instrument;
        const char* says;
    };
    for (const Case& c : {Case{"kvt3", hwu, "a HWU, not a KVT3"}, Case{"wqn", sim, "a KVT3, not a WQN"}}) {
        SCOPED_TRACE(c.family);
        const test::CommandRun run = test::runCorvane(
            {"calibrate", "--family", c.family, "--tcp", c.instrument.address(), "--rig", rig, "-o", result},
            accessCode + '\n');
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(result));
    }
}

// The last of the eight counts is 0. The run ends with exit code 1 and the error contains
// "70um(c)".
TEST_F(CalibrateCommandTest, CustomCountsThatCannotBeTargetsAreRefused) {
    grantAccess();
    const QString distribution = env.writeFile(QStringLiteral("fluid.txt"), "1091540, 474960, 37890, 9920, 5110, 672, 258, 0\n");
    const test::CommandRun run = calibrate({"--distribution", distribution});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("70um(c)"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
}

} // namespace
