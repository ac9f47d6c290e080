// The KVT3 and WQN calibration windows against simulated instruments that
// stand on a rig of test dust, over loopback, driven through their buttons
// at the speed of the windows' own 100 ms timer: a full calibration, STOP,
// closing the window while a procedure runs, the log list following the
// procedure's log, and the rig shared by two windows. With
// CORVANE_SCREENSHOT_DIR set, each window is saved there as a picture
// while it calibrates and after it, and so are the dialogs it opens.

#include "CalibrationWindowBench.h"
#include "calibration/CalibrationRigGroup.h"
#include "calibration/CcalKVT3View.h"
#include "calibration/CcalRigDlg.h"
#include "calibration/CcalView.h"
#include "calibration/CcalWQNView.h"
#include "calibration/WqnCalibrationDocument.h"
#include "calibration/dlgCustomDistribution.h"
#include "sim/Kvt3Model.h"
#include "sim/WqnModel.h"
#include "text/Str.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <vector>

using namespace corvane;
using namespace corvane::gui;
using namespace std::chrono_literals;

using namespace corvane::gui::test_support;

class CalibrationWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kvt3WindowCalibratesThroughItsButtons() {
        Bench bench(onRig(portable));
        MessageBoxes boxes;
        CcalKVT3View w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        QVERIFY(child<QLineEdit>(w, "connection")->text() != text(Str::CalibrationNotConnected));
        QVERIFY(w.windowTitle().startsWith(text(Str::Kvt3CalibrationTitle) + QStringLiteral(" (#")));
        QCOMPARE(child<QLineEdit>(w, "status")->text(), text(Str::CalibrationEnterRig));
        QCOMPARE(child<QLineEdit>(w, "rigIdentifier")->text(), QStringLiteral("Bench 1"));

        applyRig(*w.view().rigGroup());
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "finalConcentration")->text(), QStringLiteral("16"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "log")).value(0).startsWith(
                                     text(Str::CalibrationReferenceCountsRow) + u'|'),
                                 5000);
        QTest::qWait(300);
        QCOMPARE(listed(child<QTreeWidget>(w, "log")).size(), 1); // Enter applied once, and pressed nothing else

        // Tab to CAL START and Enter, as from the keyboard.
        auto* calStart = child<QPushButton>(w, "calStart");
        calStart->setFocus();
        QTest::keyClick(calStart, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(w.procedure().adjusting(), runBound);
        snapshot(w, QStringLiteral("calibration-kvt3-running"));
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), int(cal::Kvt3Calibration::Completed), runBound);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationCompleted)}, 5000);
        QTest::qWait(300); // a few more ticks: the message is not shown again
        QCOMPARE(boxes.seen, QStringList{text(Str::CalibrationCompleted)});

        // The list shows the procedure's log row for row, ending with the
        // completion; the status line and the window follow the instrument.
        const QStringList rows = listed(child<QTreeWidget>(w, "log"));
        QCOMPARE(rows, logged(w.procedure()));
        QCOMPARE(rows.back(), text(Str::CalibrationCompletedRow));
        QVERIFY(rows.contains(text(Str::CalibrationSummaryEnd)));
        QCOMPARE(child<QLineEdit>(w, "status")->text(), text(Str::CalibrationCompletedStatus));
        QCOMPARE(child<QLineEdit>(w, "reference")->text(), QStringLiteral("CALIBRATED"));
        QCOMPARE(child<QLineEdit>(w, "date")->text(), QStringLiteral("2026-03-05 10:30:00"));
        const QStringList live = listed(child<QTreeWidget>(w, "live"));
        QCOMPARE(live.size(), 2);
        QStringList thresholds{QStringLiteral("Thresholds")};
        for (const unsigned t : bench.inspect([](sim::ModbusSlave& s) { return sim::Kvt3Model::thresholds(s.bank()); }))
            thresholds << QString::number(t);
        QCOMPARE(live[0], thresholds.join(u'|'));
        // The tests the instrument completed went into the test database
        // (those finished within the same second as one: a test is known
        // there by its time).
        QVERIFY(bench.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt() >= 1);
        snapshot(w, QStringLiteral("calibration-kvt3-completed"));
    }

    void stopPutsBackWhatTheCalibrationChanged_data() {
        QTest::addColumn<bool>("wqn");
        QTest::newRow("KVT3") << false;
        QTest::newRow("WQN") << true;
    }
    void stopPutsBackWhatTheCalibrationChanged() {
        QFETCH(bool, wqn);
        Bench bench(onRig(wqn ? hwu : portable));
        MessageBoxes boxes;
        std::unique_ptr<QDialog> window;
        CcalView* view = nullptr;
        const cal::CalibrationProcedure* procedure = nullptr;
        if (wqn) {
            auto* w = new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            window.reset(w);
            QVERIFY(connectWindow(*w));
            view = &w->view();
            procedure = &w->procedure();
        } else {
            auto* w = new CcalKVT3View(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            window.reset(w);
            QVERIFY(connectWindow(*w));
            view = &w->view();
            procedure = &w->procedure();
        }
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        applyRig(*view->rigGroup());
        QTest::qWait(300);
        const auto before = bench.settings();

        child<QPushButton>(*window, "calStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(procedure->adjusting() && procedure->bisection().anyOpen(), runBound);
        QTest::qWait(350); // a few steps of the search
        QVERIFY(bench.settings() != before);
        child<QPushButton>(*window, "stop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationStopped)}, 5000);
        QCOMPARE(procedure->step(), 0);
        QVERIFY(!procedure->changesHeld());
        QCOMPARE(bench.settings(), before);
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(*window, "log")), logged(*procedure), 2000);
        QVERIFY(logged(*procedure).contains(text(Str::CalibrationAborted)));
    }

    void closingAsksAndStopsARunningProcedure() {
        Bench bench(onRig(portable));
        MessageBoxes boxes(QMessageBox::No);
        QPointer<CcalKVT3View> w = new CcalKVT3View(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(*w));
        applyRig(*w->view().rigGroup());
        QTest::qWait(300);
        const auto before = bench.settings();
        child<QPushButton>(*w, "calStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w->procedure().adjusting() && bench.settings() != before, runBound);

        // No: the window and its procedure go on.
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(boxes.seen, QStringList{text(Str::CalibrationStopOnClose)});
        QVERIFY(w && w->isVisible());
        QVERIFY(w->procedure().changesHeld());

        // Yes: the procedure stops at once and the instrument gets back what
        // the clean check changed; the window goes.
        boxes.answerWith(QMessageBox::Yes);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w, 5000);
        QCOMPARE(boxes.seen.size(), 2); // the question only: the stop tells no window
        QCOMPARE(bench.settings(), before);
    }

    void logListStartsAgainWhenTheLogIsCleared() {
        // Apply leaves one row (the reference counts); MEASURE NOISE clears
        // the log and leaves one row again, in one tick.
        Bench bench(onRig(portable));
        MessageBoxes boxes;
        CcalKVT3View w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        applyRig(*w.view().rigGroup());
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "log")).size(), 1, 5000);
        child<QPushButton>(w, "measureNoise")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().log().rows().front().label, text(Str::CalibrationNoiseMeasurement),
                                  5000);
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "log")), logged(w.procedure()), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "log")), logged(w.procedure()), 2000);
        QCOMPARE(listed(child<QTreeWidget>(w, "log")).back(), text(Str::CalibrationNoNoiseCompleted));
    }

    void wqnWindowCalibratesThroughItsButtons() {
        Bench bench(onRig(hwu));
        MessageBoxes boxes;
        CcalWQNView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        QCOMPARE(w.windowTitle().left(text(Str::WqnCalibrationTitle).size()), text(Str::WqnCalibrationTitle));
        QCOMPARE(child<QLineEdit>(w, "serial")->text(),
                 QString::number(bench.inspect([](sim::ModbusSlave& s) { return s.bank().number("serial_number"); })));
        // A new HWU has the RH sensor and the parameter grid shows its calibration.
        auto* parameters = child<QTreeWidget>(w, "parameters");
        QVERIFY(parameters->isVisibleTo(&w));
        QVERIFY(!parameters->findItems(QStringLiteral("Sensor S/N"), Qt::MatchRecursive).isEmpty());

        applyRig(*w.view().rigGroup());
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "finalConcentration")->text(), QStringLiteral("16"), 5000);
        child<QPushButton>(w, "calStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.procedure().adjusting(), runBound);
        snapshot(w, QStringLiteral("calibration-wqn-running"));
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), int(cal::WqnCalibration::Completed), runBound);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationCompleted)}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "log")), logged(w.procedure()), 2000);
        QCOMPARE(child<QLineEdit>(w, "reference")->text(), QStringLiteral("CALIBRATED"));
        QCOMPARE(child<QLineEdit>(w, "calibrationDate")->text(), QStringLiteral("2026-03-05 10:30:00"));
        // The procedure's own tests are evaluated, never recorded.
        QCOMPARE(bench.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 0);
        snapshot(w, QStringLiteral("calibration-wqn-completed"));

        // The unit stops answering: the window says so where it showed the result.
        bench.simulator.stop();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "connection")->text(), text(Str::CalibrationNotConnected), 15000);
        QCOMPARE(child<QLineEdit>(w, "status")->text(), text(Str::CalibrationLostConnection));
        QCOMPARE(child<QLineEdit>(w, "code")->text(), text(Str::CalibrationDisconnected));
        QVERIFY(!child<QPushButton>(w, "calStart")->isEnabled());
    }

    void wqnFileOfAnotherUnitIsWrittenOnlyWhenConfirmed_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void wqnFileOfAnotherUnitIsWrittenOnlyWhenConfirmed() {
        QFETCH(bool, confirm);
        Bench bench(onRig(hwu));
        MessageBoxes boxes(confirm ? QMessageBox::Yes : QMessageBox::No);
        CcalWQNView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        const auto levels = [&] {
            return bench.inspect([](sim::ModbusSlave& s) {
                std::vector<std::int64_t> l;
                for (int i = 0; i < 8; ++i)
                    l.push_back(s.bank().number("level", i));
                return l;
            });
        };
        const auto before = levels();
        const std::int64_t serial = bench.inspect([](sim::ModbusSlave& s) { return s.bank().number("serial_number"); });

        // The calibration of another unit: its thresholds and serial number.
        cal::WqnCalibrationDocument file;
        cal::WqnCalibrationDocument::fileFieldsOnto(w.procedure().unit(), file.unit);
        file.unit.level = {60, 120, 700, 1500, 3000, 6000, 12000, 24000};
        file.unit.serial_number = static_cast<std::uint32_t>(serial + 1);
        file.header = cal::CalibrationHeader::madeAt(bench.clock.now(), static_cast<qint32>(serial + 1));
        const QString path = bench.env.path(QStringLiteral("other.wqncal"));
        QVERIFY(file.save(path) == std::nullopt);
        QVERIFY(CcalWQNView::fileFault(path) == std::nullopt);

        w.takeFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.seen.isEmpty(), 5000); // asked first
        QTest::qWait(300);
        const std::vector<std::int64_t> expected =
            confirm ? std::vector<std::int64_t>{60, 120, 700, 1500, 3000, 6000, 12000, 24000} : before;
        QCOMPARE(levels(), expected);
        QCOMPARE(boxes.seen.size(), confirm ? 2 : 1); // and told that it was written
        // The unit keeps its own serial number whatever the file says.
        QCOMPARE(bench.inspect([](sim::ModbusSlave& s) { return s.bank().number("serial_number"); }), serial);
    }

    void windowsShareTheRigButKeepTheirTyping() {
        Bench bench(onRig(portable));
        MessageBoxes boxes;
        CcalKVT3View first(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        CcalKVT3View second(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(first));
        QVERIFY(connectWindow(second));
        auto* typed = child<QLineEdit>(second, "desiredConcentration");
        typed->selectAll();
        QTest::keyClicks(typed, QStringLiteral("20"));

        // "Other Rig...." in the first window, answered with a new rig.
        bool answered = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<CcalRigDlg*>(QApplication::activeModalWidget()));
            auto* dlg = qobject_cast<CcalRigDlg*>(QApplication::activeModalWidget());
            snapshot(*dlg, QStringLiteral("calibration-rig-from-window"));
            auto* identifier = dlg->findChild<QLineEdit*>(QStringLiteral("identifier"));
            identifier->selectAll();
            QTest::keyClicks(identifier, QStringLiteral("Bench 2"));
            answered = true;
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        child<QPushButton>(first, "otherRig")->click();
        QVERIFY(answered);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(second, "rigIdentifier")->text(), QStringLiteral("Bench 2"), 2000);
        QTest::qWait(300);
        QCOMPARE(typed->text(), QStringLiteral("20")); // not applied, not overwritten

        // A custom distribution chosen in one window is the other's too, and
        // its readings go grey there as well.
        child<QCheckBox>(first, "customDistribution")->click();
        QVERIFY(child<QCheckBox>(second, "customDistribution")->isChecked());
        QVERIFY(child<QPushButton>(second, "enterData")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!typed->isEnabled(), 2000);
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<dlgCustomDistribution*>(QApplication::activeModalWidget()));
            auto* dlg = qobject_cast<dlgCustomDistribution*>(QApplication::activeModalWidget());
            dlg->findChild<QPushButton*>(QStringLiteral("preset"))->click();
            snapshot(*dlg, QStringLiteral("calibration-custom-distribution"));
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        child<QPushButton>(second, "enterData")->click();
        QCOMPARE(bench.rig.record().reference_counts, cal::CustomDistribution::vellorLot30D);
        QTRY_VERIFY_WITH_TIMEOUT(listed(child<QTreeWidget>(second, "log")).value(0).startsWith(
                                     text(Str::CalibrationReferenceCountsRow) + QStringLiteral("|1091540.0")),
                                 2000);
    }
};

QTEST_MAIN(CalibrationWindowsTest)
#include "CalibrationWindowsTest.moc"
