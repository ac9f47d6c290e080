// The FOJ calibration window against simulated FOJ2 counters that stand on
// a rig of test dust, driven through its buttons at the speed of the
// window's own 100 ms timer: a full calibration and its Repeat Step, Stop
// and Calibration Stop in the middle of a run, closing the window while it
// calibrates, the spot no-noise threshold
// the calibration starts from, the window's own Connect to serial lines
// (ptys with a counter behind them, one with another instrument, one with
// an early counter that answers only at its own address, a port that
// cannot be opened), and a calibration file of another counter. With
// CORVANE_SCREENSHOT_DIR set, the window is saved there as a picture while
// it calibrates and after it.

#include "CalibrationWindowBench.h"
#include "calibration/CalibrationRigGroup.h"
#include "calibration/CcalFOJView.h"
#include "calibration/CcalView.h"
#include "calibration/FojCalibrationDocument.h"
#include "comms/ConnectionChoice.h"
#include "comms/Crmb.h"
#include "comms/PortError.h"
#include "comms/PortDiscovery.h"
#include "sim/Kvt2Model.h"
#include "sim/Kvt3Model.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <chrono>

using namespace corvane;
using namespace corvane::gui;
using namespace std::chrono_literals;

namespace {

using namespace corvane::gui::test_support;
using F = cal::FojCalibration;

std::unique_ptr<sim::FamilyModel> foj2(const sim::FamilyOptions& o) {
    return std::make_unique<sim::Kvt2Model>(sim::Kvt2Model::foj2Model, o);
}

// An FOJ2 on the rig whose tests take `duration`, `seed` making its serial
// number.
std::unique_ptr<sim::FamilyModel> foj2OnRig(std::chrono::milliseconds duration, std::uint32_t seed = 7) {
    sim::FamilyOptions options;
    options.seed = seed;
    options.rigConcentration = 16;
    options.testDuration = duration;
    return foj2(options);
}

sim::Kvt2Model::Thresholds thresholds(Bench& bench) {
    return bench.inspect([](sim::ModbusSlave& s) { return sim::Kvt2Model::thresholds(s.bank()); });
}

// A simulated instrument on a pseudo-terminal, as on a serial line.
class PtyCounter {
public:
    // `link`: the path the line is reached by, made to the pty's device.
    PtyCounter(std::unique_ptr<sim::FamilyModel> model, const QString& link)
        : simulator(std::move(model), config(link)), link_(link) {
        simulator.start();
    }
    ~PtyCounter() { simulator.stop(); }
    static sim::SimulatorConfig config(const QString& link) {
        sim::SimulatorConfig c;
        c.transport = sim::SimulatorConfig::Transport::Pty;
        c.ptyLink = link.toStdString();
        return c;
    }
    const QString& device() const { return link_; }
    sim::Simulator simulator;

private:
    QString link_;
};

// The label the window's port list (as the Connect dialog's) gives `device`.
QString labelOf(const QString& device) {
    DiscoveryOptions options;
    options.extraPorts = {device};
    options.dropBusy = false;
    const auto ports = PortDiscovery::enumerateSerialPorts({}, options);
    return ports.empty() ? QString() : portLabel(ports.front());
}

} // namespace

class FojCalibrationWindowTest : public QObject {
    Q_OBJECT

    // Shows `w` and waits until its procedure has read the counter.
    static bool connectWindow(CcalFOJView& w) {
        w.resize(1280, 900);
        w.show();
        return QTest::qWaitFor([&] { return w.view().connected(); }, 15000);
    }

    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Types the FOJ rig's readings, as a person does, and applies them:
    // 196.752 mg of dust in the 12.297 litres a level of 100 mm stands for
    // by the FOJ rig's own constants, 16 mg/l as the simulated rig holds.
    static void applyFojRig(CalibrationRigGroup& group) {
        for (const auto& [name, value] : {std::pair{"initialLevel", "100"}, std::pair{"qtyAdded", "196.752"},
                                          std::pair{"finalLevel", "100"}})
            type(group.findChild<QLineEdit*>(QLatin1StringView(name)), QLatin1StringView(value));
        // Enter in the final reading applies, as its Apply does.
        QTest::keyClick(group.findChild<QLineEdit*>(QStringLiteral("finalLevel")), Qt::Key_Return);
    }

private Q_SLOTS:
    void fojWindowCalibratesThroughItsButtons() {
        Bench bench(foj2OnRig(150ms));
        MessageBoxes boxes;
        CcalFOJView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        QVERIFY(w.windowTitle().startsWith(text(Str::FojCalibrationTitle) + QStringLiteral(" (#20000007 : ")));
        QCOMPARE(child<QLineEdit>(w, "serial")->text(), QStringLiteral("20000007"));
        QCOMPARE(child<QLineEdit>(w, "status")->text(), text(Str::CalibrationEnterRig));
        auto* log = child<QTreeWidget>(w, "log");
        QStringList headings;
        for (int c = 0; c < log->columnCount(); ++c)
            headings << log->headerItem()->text(c);
        QCOMPARE(headings, (QStringList{QStringLiteral("Item"), QStringLiteral("1"), QStringLiteral("2"),
                                        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                        QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
        // The FOJ rig's volume comes from constants of its own: no stored rig.
        QVERIFY(!child<QPushButton>(w, "otherRig")->isVisibleTo(&w));
        QVERIFY(!child<QLineEdit>(w, "rigIdentifier")->isVisibleTo(&w));

        applyFojRig(*w.view().rigGroup());
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "initialVolume")->text(), QStringLiteral("12.547"), 5000);
        QCOMPARE(child<QLineEdit>(w, "finalConcentration")->text(), QStringLiteral("16"));
        QTest::qWait(300);
        QVERIFY(listed(log).isEmpty()); // Enter applied, and pressed no procedure button

        // Enter in the spot no-noise threshold takes it and presses nothing.
        auto* spotNoNoise = child<QLineEdit>(w, "spotNoNoise");
        type(spotNoNoise, QStringLiteral("27.9"));
        QTest::keyClick(spotNoNoise, Qt::Key_Return);
        QCOMPARE(w.procedure().document().values[cal::FojCalibrationDocument::spotNoNoise], 27.9);
        QTest::qWait(300);
        QVERIFY(listed(log).isEmpty());
        QCOMPARE(w.procedure().step(), int(F::Idle));
        // Tab to Calibration Start and Enter, as from the keyboard.
        auto* calStart = child<QPushButton>(w, "calStart");
        calStart->setFocus();
        QTest::keyClick(calStart, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), int(F::AveragedLineSet), runBound);
        snapshot(w, QStringLiteral("calibration-foj-running"));
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), int(F::Completed), runBound);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationCompleted)}, 5000);
        QTest::qWait(300); // a few more ticks: the message is not shown again
        QCOMPARE(boxes.seen, QStringList{text(Str::CalibrationCompleted)});

        // The list shows the procedure's log row for row: four sets, the
        // first starting from the spot no-noise threshold.
        QStringList rows = listed(log);
        QCOMPARE(rows, logged(w.procedure()));
        QCOMPARE(rows.value(0), text(Str::FojSpotTest));
        QVERIFY(rows.value(1).startsWith(text(Str::FojInitialThresholdRow) + QStringLiteral("|27|150|200|")));
        QCOMPARE(rows.filter(text(Str::FojAdjustedThresholdsRow)).size(), 4);
        QCOMPARE(child<QLineEdit>(w, "status")->text(), text(Str::CalibrationCompletedStatus));
        QCOMPARE(child<QLineEdit>(w, "date")->text(), QStringLiteral("2026-03-05 10:30:00"));
        // The live table follows the counter's thresholds.
        const auto t = thresholds(bench);
        QStringList spot{QStringLiteral("Spot Thresholds")};
        QStringList line{QStringLiteral("Line Thresholds")};
        for (std::size_t i = 0; i < 8; ++i) {
            spot << QString::number(t[i]);
            line << QString::number(t[i + 8]);
        }
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "live")).mid(0, 2),
                                  (QStringList{spot.join(u'|'), line.join(u'|')}), 2000);
        snapshot(w, QStringLiteral("calibration-foj-completed"));

        // Repeat Step runs the user-mode test and its adjustment again, to
        // completion; Stop after completion says nothing.
        const qsizetype before = rows.size();
        child<QPushButton>(w, "repeatStep")->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 2, runBound);
        QCOMPARE(boxes.seen.back(), text(Str::CalibrationCompleted));
        QCOMPARE(w.procedure().step(), int(F::Completed));
        QTRY_COMPARE_WITH_TIMEOUT(listed(log), logged(w.procedure()), 2000);
        rows = listed(log);
        QCOMPARE(rows.value(before), text(Str::FojUserTest));
        QCOMPARE(rows.size(), before + 7); // name, initial, counts, particles, sizes, wanted, adjusted
        child<QPushButton>(w, "stop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), int(F::Idle), 2000);
        QTest::qWait(300);
        QCOMPARE(boxes.seen.size(), 2);
    }

    void stoppingMidRunPutsBackTheThresholds_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("testMs");
        // A spot test that runs long enough to look at the thresholds the
        // start wrote.
        QTest::newRow("Calibration Stop in the spot set") << QStringLiteral("calStop") << int(F::SpotSet) << 600000;
        QTest::newRow("Stop in the averaged line set") << QStringLiteral("stop") << int(F::AveragedLineSet) << 150;
        QTest::newRow("Calibration Stop in the user set") << QStringLiteral("calStop") << int(F::UserSet) << 800;
    }
    void stoppingMidRunPutsBackTheThresholds() {
        QFETCH(QString, button);
        QFETCH(int, step);
        QFETCH(int, testMs);
        Bench bench(foj2OnRig(std::chrono::milliseconds(testMs)));
        MessageBoxes boxes;
        CcalFOJView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        applyFojRig(*w.view().rigGroup());
        QTest::qWait(300);
        const auto before = bench.settings();

        type(child<QLineEdit>(w, "spotNoNoise"), QStringLiteral("27.9"));
        child<QPushButton>(w, "calStart")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), step, runBound);
        if (step == F::SpotSet) {
            // The first threshold from the spot no-noise threshold, cut to
            // a whole number; the others fixed.
            const sim::Kvt2Model::Thresholds started{27, 150, 200, 400, 500, 600, 800, 1000,
                                                     22, 100, 150, 200, 500, 800, 1000, 1200};
            QTRY_COMPARE_WITH_TIMEOUT(thresholds(bench), started, 5000);
        }
        QVERIFY(bench.settings() != before);
        child<QPushButton>(w, button.toLatin1().constData())->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationStopped)}, 5000);
        QCOMPARE(w.procedure().step(), int(F::Idle));
        QVERIFY(!w.procedure().changesHeld());
        QCOMPARE(bench.settings(), before);
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "log")), logged(w.procedure()), 2000);
        QCOMPARE(listed(child<QTreeWidget>(w, "log")).back(), text(Str::CalibrationAborted));
        QTest::qWait(300);
        QCOMPARE(boxes.seen.size(), 1);
    }

    void closingAsksAndPutsBackTheThresholds() {
        Bench bench(foj2OnRig(600000ms));
        MessageBoxes boxes(QMessageBox::No);
        QPointer<CcalFOJView> w = new CcalFOJView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(*w));
        applyFojRig(*w->view().rigGroup());
        QTest::qWait(300);
        const auto before = bench.settings();
        child<QPushButton>(*w, "calStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w->procedure().step() == F::SpotSet && bench.settings() != before, runBound);

        // No: the window and its calibration go on.
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(boxes.seen, QStringList{text(Str::CalibrationStopOnClose)});
        QVERIFY(w && w->isVisible());
        QVERIFY(w->procedure().changesHeld());

        // Yes: the calibration stops at once and the counter gets its
        // thresholds back; the calibration is not saved, and the window goes.
        const QString save = printfFormat(text(Str::CalibrationSaveChanges), {text(Str::FojCalibrationTitle)});
        boxes.answerWith(QMessageBox::Yes);
        boxes.answerTo(save, QMessageBox::No);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!w, 5000);
        QCOMPARE(boxes.seen, (QStringList{text(Str::CalibrationStopOnClose), text(Str::CalibrationStopOnClose), save}));
        QCOMPARE(bench.settings(), before);
    }

    void connectReopensTheCounterOnTheChosenPort() {
        Bench bench(foj2OnRig(150ms));
        PtyCounter other(foj2OnRig(150ms, 11), bench.env.path(QStringLiteral("ttyFOJ2")));
        sim::FamilyOptions earlyOptions;
        earlyOptions.seed = 13;
        earlyOptions.legacy = true;
        PtyCounter early(foj2(earlyOptions), bench.env.path(QStringLiteral("ttyEarly")));
        PtyCounter kvt3(std::make_unique<sim::Kvt3Model>(sim::FamilyOptions{}), bench.env.path(QStringLiteral("ttyKVT3")));
        // A file is no serial line: opening it fails.
        const QString notALine = bench.env.writeFile(QStringLiteral("not-a-line"), "x");
        QVERIFY(ConnectionChoice::storeSetting(QStringLiteral("ExtraSerialPorts"),
                                               QStringList{kvt3.device(), notALine, other.device(), early.device()}));
        QVERIFY(ConnectionChoice::storeSetting(QStringLiteral("RemoteControlComPort"), labelOf(other.device())));
        MessageBoxes boxes;
        CcalFOJView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        auto* ports = child<QComboBox>(w, "ports");
        QCOMPARE(ports->currentText(), labelOf(other.device())); // the saved choice
        auto* connectButton = child<QPushButton>(w, "connect");
        const auto connectTo = [&](const QString& device) {
            ports->setCurrentIndex(ports->findText(labelOf(device)));
            QVERIFY(ports->currentIndex() >= 0);
            connectButton->click();
        };

        // A port that cannot be opened says why, once; the window stays
        // usable and unconnected.
        QString refusal;
        try {
            Crmb().openSerial(notALine, F::serialBaud, 2, 20, 333, 500);
        } catch (const PortError& e) {
            refusal = e.message();
        }
        QVERIFY(!refusal.isEmpty());
        connectTo(notALine);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{refusal}, 5000);
        QTest::qWait(500);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(!w.view().connected());
        QCOMPARE(child<QLineEdit>(w, "connection")->text(), text(Str::CalibrationNotConnected));
        QVERIFY(connectButton->isEnabled());

        // Another instrument answers: told once, neither read nor written.
        connectTo(kvt3.device());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 2, 15000);
        QCOMPARE(boxes.seen.back(), printfFormat(text(Str::FojNotAnFoj2), {sim::Kvt3Model::modelCode}));
        QTest::qWait(500);
        QCOMPARE(boxes.seen.size(), 2);
        QVERIFY(!w.view().connected());

        // The FOJ2 on the pty: the window reads it and calibrates it.
        connectTo(other.device());
        QTRY_VERIFY_WITH_TIMEOUT(w.view().connected(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "serial")->text(), QStringLiteral("20000011"), 5000);
        QCOMPARE(boxes.seen.size(), 2);
        QVERIFY(child<QPushButton>(w, "calStart")->isEnabled());

        // Nothing answers at the address asked: told once, and an early
        // FOJ2, which answers only at address 4, is found there.
        connectTo(early.device());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 3, 15000);
        QCOMPARE(boxes.seen.back(), printfFormat(text(Str::NoInstrumentAnswers), {early.device(), 4}));
        QTRY_VERIFY_WITH_TIMEOUT(w.view().connected(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "serial")->text(), QStringLiteral("20000013"), 5000);
        QCOMPARE(boxes.seen.size(), 3);
    }

    void fileOfAnotherCounterIsWrittenOnlyWhenConfirmed_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void fileOfAnotherCounterIsWrittenOnlyWhenConfirmed() {
        QFETCH(bool, confirm);
        Bench bench(foj2OnRig(150ms));
        MessageBoxes boxes(confirm ? QMessageBox::Yes : QMessageBox::No);
        const auto before = thresholds(bench);
        const std::int64_t serial = bench.inspect([](sim::ModbusSlave& s) { return s.bank().number("serial_number"); });

        // The calibration of another counter: its thresholds, its serial
        // number and its no-noise thresholds.
        cal::FojCalibrationDocument file;
        {
            CcalFOJView reader(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            reader.setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(connectWindow(reader));
            file.settings.set = reader.procedure().counter().set;
        } // the reader goes with its scope, unasked: closing would ask to save what it read
        const sim::Kvt2Model::Thresholds wanted{31, 140, 210, 390, 520, 610, 790, 990,
                                                25, 110, 160, 210, 480, 790, 990, 1190};
        std::copy(wanted.begin(), wanted.begin() + 8, file.settings.set.threshold0.begin());
        std::copy(wanted.begin() + 8, wanted.end(), file.settings.set.threshold8.begin());
        file.settings.set.serial_number = std::int32_t(serial + 1);
        file.header = cal::CalibrationHeader::madeAt(bench.clock.now(), qint32(serial + 1));
        file.values[cal::FojCalibrationDocument::spotNoNoise] = 33.5;
        file.values[cal::FojCalibrationDocument::lineNoNoise] = 44.5;
        const QString path = bench.env.path(QStringLiteral("other.fojcal"));
        QVERIFY(file.save(path) == std::nullopt);
        QVERIFY(CcalFOJView::fileFault(path) == std::nullopt);
        QVERIFY(CcalFOJView::fileFault(bench.env.writeFile(QStringLiteral("short.fojcal"), "\x01\x02")).has_value());

        CcalFOJView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        w.takeFile(path);
        QCOMPARE(child<QLineEdit>(w, "spotNoNoise")->text(), QStringLiteral("33.5"));
        QCOMPARE(child<QLineEdit>(w, "lineNoNoise")->text(), QStringLiteral("44.5"));
        QVERIFY(boxes.seen.isEmpty()); // nothing asked before the counter was read
        QVERIFY(connectWindow(w));
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.seen.isEmpty(), 5000); // asked first
        QTest::qWait(300);
        QCOMPARE(thresholds(bench), confirm ? wanted : before);
        QCOMPARE(boxes.seen.size(), confirm ? 2 : 1); // and told that it was written
        // The counter keeps its own serial number whatever the file says.
        QCOMPARE(bench.inspect([](sim::ModbusSlave& s) { return s.bank().number("serial_number"); }), serial);
    }
};

QTEST_MAIN(FojCalibrationWindowTest)
#include "FojCalibrationWindowTest.moc"
