// `corvane calibrate` against `corvane simulate` playing a KVT3 on a rig of
// test dust.

#include "CliRun.h"
#include "QtPrinters.h"
#include "SimulatorProcess.h"
#include "TestEnvironment.h"

#include "calibration/Kvt3CalibrationFile.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"
#include "settings/CalibrationCode.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const QByteArray rigOf16mgPerLitre = "# bench 3, digital volume output\n"
                                     "rig_param_volume_mult,-1\n"
                                     "rig_param_volume_constant,0\n"
                                     "meas_init_level,10\n"
                                     "desired_concentration,16\n"
                                     "meas_qty_add,160\n"
                                     "meas_final_level,10\n";

class CalibrateCommandTest : public ::testing::Test {
protected:
    CalibrateCommandTest() {
        // The simulator answers at once: no pause for gateways.
        CRegistry(CRegistry::Root::LocalMachine).write_number(SettingName::ModbusTcpRequestPause, 0);
        rig = env.writeFile(QStringLiteral("rig.txt"), rigOf16mgPerLitre);
        result = env.path(QStringLiteral("result.kvt3cal"));
    }

    // Sets this computer's access code; every run below types it. A cheap
    // hash keeps the tests quick.
    void grantAccess() { CalibrationCode::derive(QString::fromLatin1(accessCode), 1000).store(CRegistry(CRegistry::Root::LocalMachine)); }

    test::CommandRun calibrate(const QStringList& more = {}) { return calibrateOn(sim, more); }
    test::CommandRun calibrateOn(const test::SimulatorProcess& instrument, const QStringList& more = {}) {
        return test::runCorvane(QStringList{"calibrate", "--family", "kvt3", "--tcp", instrument.address(), "--rig",
                                            rig, "-o", result} + more,
                                 accessCode + '\n');
    }

    const QByteArray accessCode = "bench-3";
    test::TestEnvironment env;
    test::SimulatorProcess sim{{"--family", "kvt3", "--tcp", "127.0.0.1:0", "--rig-concentration", "16",
                                "--test-ms", "200"}};
    QString rig;
    QString result;
};

TEST_F(CalibrateCommandTest, CalibratesPrintsEachStepAndTheThresholdsAndWritesTheFile) {
    grantAccess();
    const test::CommandRun run = calibrate();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    for (const char* line : {"AUTO-CALIBRATION START", "CALIBRATION RUN 3 of 3", "  Adjusting Thresholds...",
                             "  Calibrated Thresholds\t", "VERIFICATION RUN 3 of 3", "CALIBRATION COMPLETED",
                             "thresholds\t"})
        EXPECT_TRUE(run.out.contains(QLatin1StringView(line))) << line << "\n" << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Calibration Completed")));

    // The thresholds printed are the ones found.
    const QStringList lines = run.out.split(u'\n');
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& l) { return l.startsWith(u"  Calibrated Thresholds\t"); });
    const auto printed = std::find_if(lines.begin(), lines.end(),
                                      [](const QString& l) { return l.startsWith(u"thresholds\t"); });
    ASSERT_NE(found, lines.end());
    ASSERT_NE(printed, lines.end());
    EXPECT_EQ(found->section(u'\t', 1), printed->section(u'\t', 1));

    const auto file = cal::Kvt3CalibrationFile::load(result);
    ASSERT_TRUE(file.header) << file.error.toStdString();
    EXPECT_GT(file.header->serial_number_, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("KVT3 %1\n").arg(file.header->serial_number_)));
}

TEST_F(CalibrateCommandTest, RefusesWithoutCalibrationAccessOrWithARigOfZeros) {
    test::CommandRun run = calibrate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("calibration access"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));

    // A CalibrationEnabled of 1 left behind grants nothing; a wrong code neither.
    CRegistry().write_number(SettingName::CalibrationEnabled, 1);
    grantAccess();
    run = test::runCorvane({"calibrate", "--family", "kvt3", "--tcp", sim.address(), "--rig", rig, "-o", result},
                           "not-the-code\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("calibration access"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));

    // The rig's constants left at 0 give no volume.
    rig = env.writeFile(QStringLiteral("zeros.txt"), "rig_param_volume_mult,0\nrig_param_volume_constant,0\n"
                                                     "meas_qty_add,160\nmeas_final_level,10\n");
    run = calibrate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("M = 0 and C = 0"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));

    // A mistyped reading is refused rather than taken as 0.
    rig = env.writeFile(QStringLiteral("typo.txt"), rigOf16mgPerLitre + "meas_qty_ad,160\n");
    run = calibrate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("line 8"))) << run.err.toStdString();
}

TEST_F(CalibrateCommandTest, AnInstrumentOfAnotherFamilyIsNotCalibrated) {
    grantAccess();
    const test::SimulatorProcess hwu({"--family", "hwu", "--tcp", "127.0.0.1:0"});
    const test::CommandRun run = calibrateOn(hwu);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not a KVT3"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
}

TEST_F(CalibrateCommandTest, CustomCountsThatCannotBeTargetsAreRefused) {
    grantAccess();
    const QString distribution = env.writeFile(QStringLiteral("fluid.txt"), "1091540, 474960, 37890, 9920, 5110, 672, 258, 0\n");
    const test::CommandRun run = calibrate({"--distribution", distribution});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("70um(c)"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
}

// The instrument's settings as `corvane settings show` prints them, but
// its clock and the test number, which run on by themselves.
QStringList settingsOf(const test::SimulatorProcess& instrument) {
    const test::CommandRun run = test::runCorvane({"settings", "show", "--tcp", instrument.address()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = run.out.split(u'\n');
    lines.removeIf([](const QString& l) { return l.startsWith(u"clock=") || l.startsWith(u"test_number="); });
    return lines;
}

TEST_F(CalibrateCommandTest, ACalibrationStoppedByItsTimeoutWritesTheSettingsBackAndFails) {
    grantAccess();
    // Its tests never end within the timeout: the calibration test is
    // running when the command stops it.
    const test::SimulatorProcess slow({"--family", "kvt3", "--tcp", "127.0.0.1:0", "--rig-concentration", "16",
                                       "--test-ms", "600000"});
    const test::CommandRun set = test::runCorvane(
        {"settings", "set", "--tcp", slow.address(), "test_sequence=1", "bubble_mitigation=1", "noq4=1"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QStringList before = settingsOf(slow);

    const test::CommandRun run = calibrateOn(slow, {"--timeout", "5"});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("CALIBRATION RUN 1 of 1\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("Aborted\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("settings were written back"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(result));
    EXPECT_EQ(settingsOf(slow), before);
}

} // namespace
