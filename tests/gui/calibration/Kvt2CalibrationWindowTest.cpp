// The KVT2 calibration window against a simulated KVT2 that stands on a rig
// of test dust, over loopback, driven through its buttons at the speed of
// the window's own 100 ms timer: a full calibration, STOP in the threshold
// search, the noise measurement and the clean check, a calibration file of
// another counter, and closing the window while a procedure runs. With
// CORVANE_SCREENSHOT_DIR set, the window is saved there as a picture while
// it calibrates and after it.

#include "CalibrationWindowBench.h"
#include "calibration/CalibrationRigGroup.h"
#include "calibration/CalibrationTypes.h"
#include "calibration/CcalKVTView.h"
#include "calibration/CcalView.h"
#include "calibration/Kvt2CalibrationDocument.h"
#include "frame/ThemeIcon.h"
#include "settings/SettingsDlg.h"
#include "sim/Kvt2Model.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <span>

using namespace corvane;
using namespace corvane::gui;
using namespace std::chrono_literals;

namespace {

using namespace corvane::gui::test_support;
using K = cal::Kvt2Calibration;

std::unique_ptr<sim::FamilyModel> counter(const sim::FamilyOptions& o) {
    return std::make_unique<sim::Kvt2Model>(sim::Kvt2Model::kvt2Model, o);
}

std::int64_t simNumber(Bench& bench, const char* name, int index = 0) {
    return bench.inspect([&](sim::ModbusSlave& s) { return s.bank().number(name, index); });
}

sim::Kvt2Model::Thresholds simThresholds(Bench& bench) {
    return bench.inspect([](sim::ModbusSlave& s) { return sim::Kvt2Model::thresholds(s.bank()); });
}

// Settings of a counter in use, unlike any a procedure writes, so that a
// write back of each shows: it corrects its counts, runs another test type
// with other options, and has noise thresholds and thresholds of its own.
void giveOwnSettings(Bench& bench) {
    bench.inspect([](sim::ModbusSlave& s) {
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

} // namespace

class Kvt2CalibrationWindowTest : public QObject {
    Q_OBJECT

    // Shows `w` and waits until its procedure has read the counter.
    static bool connectWindow(CcalKVTView& w) {
        w.resize(1400, 1000); // as good as maximised on the pictures' screen
        w.show();
        return QTest::qWaitFor([&] { return w.view().connected(); }, 15000);
    }

    // Types the rig readings, as a person does, and applies them with Enter.
    static void applyRig(CalibrationRigGroup& group) {
        for (const auto& [name, value] : {std::pair{"initialLevel", "10"}, std::pair{"qtyAdded", "160"},
                                          std::pair{"finalLevel", "10"}}) {
            auto* edit = group.findChild<QLineEdit*>(QLatin1StringView(name));
            edit->selectAll();
            QTest::keyClicks(edit, QLatin1StringView(value));
        }
        QTest::keyClick(group.findChild<QLineEdit*>(QStringLiteral("finalLevel")), Qt::Key_Return);
    }

    static QImage icon(QWidget& w, const char* name) {
        const int size = w.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &w);
        return commandIcon(QLatin1StringView(name)).pixmap(size, size).toImage();
    }

private Q_SLOTS:
    void calibratesThroughItsButtons() {
        Bench bench(onRig(counter));
        giveOwnSettings(bench);
        MessageBoxes boxes;
        CcalKVTView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        QVERIFY(w.windowTitle().startsWith(text(Str::Kvt2CalibrationTitle) + QStringLiteral(" (#")));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" : ") + text(Str::StatusReady) + u')'));
        QCOMPARE(child<QLineEdit>(w, "connection")->text(), text(Str::StatusReady));
        QCOMPARE(child<QLineEdit>(w, "status")->text(), text(Str::CalibrationEnterRig));
        QCOMPARE(child<QLineEdit>(w, "serial")->text(), QString::number(simNumber(bench, "serial")));
        QCOMPARE(child<QLineEdit>(w, "revision")->text(), QStringLiteral("4.50"));
        QCOMPARE(child<QLineEdit>(w, "testType")->text(), QStringLiteral("Continuous"));
        QCOMPARE(child<QLineEdit>(w, "date")->text(), QStringLiteral("2026-03-05 10:30:00"));
        QCOMPARE(child<QLineEdit>(w, "spotNoiseThreshold")->text(), QStringLiteral("51"));
        QCOMPARE(child<QLineEdit>(w, "lineNoiseThreshold")->text(), QStringLiteral("57"));
        // A ready counter lets every test button be pressed.
        for (const char* name : {"userStart", "diagStart", "flush", "spot", "line", "stop", "reboot"})
            QVERIFY2(child<QPushButton>(w, name)->isEnabled(), name);

        // The state icon follows bit 0 of the counter's flags.
        auto* alarm = child<QLabel>(w, "alarm");
        QCOMPARE(alarm->pixmap().toImage(), icon(w, "alarm-clear"));
        bench.inspect([](sim::ModbusSlave& s) {
            s.bank().setNumber("flags", 1);
            return 0;
        });
        QTRY_COMPARE_WITH_TIMEOUT(alarm->pixmap().toImage(), icon(w, "alarm-raised"), 5000);

        // State 3 has no text of its own: the window keeps the one it
        // showed, and the counter's own tests wait.
        const auto setState = [&](int state) {
            bench.inspect([state](sim::ModbusSlave& s) {
                s.bank().setNumber("state", state);
                return 0;
            });
        };
        setState(3);
        QTRY_VERIFY_WITH_TIMEOUT(!child<QPushButton>(w, "userStart")->isEnabled(), 5000);
        QCOMPARE(child<QLineEdit>(w, "connection")->text(), text(Str::StatusReady));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" : ") + text(Str::StatusReady) + u')'));
        setState(0);
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(w, "userStart")->isEnabled(), 5000);

        // Enter in a reading applies the rig and presses nothing else.
        applyRig(*w.view().rigGroup());
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "finalConcentration")->text(), QStringLiteral("16"), 5000);
        QTest::qWait(300);
        QCOMPARE(w.procedure().step(), int(K::Idle));
        QVERIFY(listed(child<QTreeWidget>(w, "log")).isEmpty());

        // Enter on the focused CAL START, as from the keyboard.
        auto* calStart = child<QPushButton>(w, "calStart");
        calStart->setFocus();
        QTest::keyClick(calStart, Qt::Key_Return);
        // While the calibration test runs, the counter's own tests wait.
        QTRY_VERIFY_WITH_TIMEOUT(!child<QPushButton>(w, "userStart")->isEnabled(), runBound);
        QVERIFY(!child<QPushButton>(w, "flush")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "spot")->isEnabled());
        QVERIFY(child<QPushButton>(w, "diagStart")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w.procedure().adjusting(), runBound);
        snapshot(w, QStringLiteral("calibration-kvt2-running"));
        QTRY_COMPARE_WITH_TIMEOUT(w.procedure().step(), int(K::Completed), runBound);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationCompleted)}, 5000);
        QTest::qWait(300); // a few more ticks: the message is not shown again
        QCOMPARE(boxes.seen, QStringList{text(Str::CalibrationCompleted)});

        // The list shows the procedure's log row for row: the search's
        // summary, three verification tests, the completion.
        const QStringList rows = listed(child<QTreeWidget>(w, "log"));
        QCOMPARE(rows, logged(w.procedure()));
        QCOMPARE(rows.front(), text(Str::CalibrationAutoStart));
        QCOMPARE(rows.count(text(Str::Kvt2VerificationTestRow)), 3);
        QVERIFY(rows.contains(text(Str::CalibrationSummaryEnd)));
        QCOMPARE(rows.back(), text(Str::CalibrationCompletedRow));
        QCOMPARE(child<QLineEdit>(w, "status")->text(), text(Str::CalibrationCompletedStatus));
        // The counter corrects its counts again, now with the thresholds
        // found, which the live table shows.
        QCOMPARE(simNumber(bench, "correct_counts"), 1);
        QStringList thresholds{QStringLiteral("Thresholds")};
        for (const unsigned t : simThresholds(bench))
            thresholds << QString::number(t);
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "live")).value(0), thresholds.join(u'|'), 2000);
        QVERIFY(child<QPushButton>(w, "userStart")->isEnabled());
        QVERIFY(bench.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt() >= 1);
        snapshot(w, QStringLiteral("calibration-kvt2-completed"));
    }

    void stopInTheSearchPutsBackWhatTheCalibrationChanged() {
        Bench bench(onRig(counter));
        giveOwnSettings(bench);
        MessageBoxes boxes;
        CcalKVTView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        applyRig(*w.view().rigGroup());
        QTest::qWait(300);
        const auto before = bench.settings();

        child<QPushButton>(w, "calStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.procedure().adjusting() && w.procedure().bisection().anyOpen(), runBound);
        QTest::qWait(350); // a few steps of the search
        QVERIFY(bench.settings() != before);
        child<QPushButton>(w, "stop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationStopped)}, 5000);
        QCOMPARE(w.procedure().step(), int(K::Idle));
        QVERIFY(!w.procedure().changesHeld());
        QCOMPARE(bench.settings(), before);
        QTRY_COMPARE_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "log")), logged(w.procedure()), 2000);
        QCOMPARE(logged(w.procedure()).back(), text(Str::CalibrationAborted));
    }

    void measuresNoiseAndChecksClean() {
        Bench bench(onRig(counter));
        giveOwnSettings(bench);
        MessageBoxes boxes;
        CcalKVTView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        auto* log = child<QTreeWidget>(w, "log");

        // The noise measurement sets both noise thresholds to the levels
        // the counter measured, and keeps them.
        child<QPushButton>(w, "measureNoise")->click();
        QTRY_COMPARE_WITH_TIMEOUT(logged(w.procedure()).value(0), text(Str::Kvt2NoNoiseStart), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(logged(w.procedure()).value(1), text(Str::CalibrationNoNoiseCompleted), 20000);
        QCOMPARE(w.procedure().step(), int(K::Idle));
        QVERIFY(!w.procedure().changesHeld());
        const std::int64_t spotNoise = simNumber(bench, "noise_levels", 0);
        QCOMPARE(simNumber(bench, "spot_noise_threshold"), spotNoise);
        QCOMPARE(simNumber(bench, "line_noise_threshold"), simNumber(bench, "noise_levels", 1));
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "spotNoiseThreshold")->text(), QString::number(spotNoise), 2000);
        QCOMPARE(child<QLineEdit>(w, "spotNoise")->text(), QString::number(spotNoise));
        QTRY_COMPARE_WITH_TIMEOUT(listed(log), logged(w.procedure()), 2000);

        // The clean check counts with the first threshold at twice the spot
        // noise threshold, keeps the first count as the rig's cleanliness,
        // and leaves the counter as it found it.
        const auto before = bench.settings();
        child<QPushButton>(w, "checkClean")->click();
        QTRY_COMPARE_WITH_TIMEOUT(logged(w.procedure()).back(), text(Str::Kvt2CleanCheckCompleted), 20000);
        QCOMPARE(bench.settings(), before);
        QVERIFY(!w.procedure().changesHeld());
        const QString cleanliness = QString::number(bench.rig.record().rig_cleanliness_count);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "cleanliness")->text(), cleanliness, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(listed(log), logged(w.procedure()), 2000);
        QCOMPARE(boxes.seen, QStringList());
    }

    void fileOfAnotherCounterIsWrittenOnlyWhenConfirmed_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void fileOfAnotherCounterIsWrittenOnlyWhenConfirmed() {
        QFETCH(bool, confirm);
        Bench bench(onRig(counter));
        MessageBoxes boxes(confirm ? QMessageBox::Yes : QMessageBox::No);
        const std::int64_t serial = simNumber(bench, "serial_number");
        const std::int64_t testNumber = simNumber(bench, "test_number");
        const std::int64_t correction = simNumber(bench, "correct_counts");
        const sim::Kvt2Model::Thresholds before = simThresholds(bench);

        // The calibration of another counter: its thresholds, its count
        // correction, its serial and test numbers.
        cal::Kvt2CalibrationDocument file;
        file.header = cal::CalibrationHeader::madeAt(bench.clock.now().addDays(-3));
        file.settings.set.test_reference = "OTHER UNIT";
        file.settings.set.threshold0 = {90, 130, 210, 260, 300, 340, 380, 420};
        file.settings.set.threshold8 = {460, 500, 900, 1300, 2600, 5200, 10400, 20800};
        file.settings.set.correct_counts = correction == 0 ? 1 : 0;
        file.settings.set.serial_number = static_cast<std::int32_t>(serial + 1);
        file.settings.set.test_number = static_cast<std::int32_t>(testNumber + 500);
        const QString path = bench.env.path(QStringLiteral("other.kvtcal"));
        QVERIFY(file.save(path) == std::nullopt);
        QVERIFY(CcalKVTView::fileFault(path) == std::nullopt);
        QVERIFY(CcalKVTView::fileFault(bench.env.path(QStringLiteral("missing.kvtcal"))).has_value());

        // Taken before the counter answered: nothing is asked or written
        // until it was read.
        CcalKVTView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        w.takeFile(path);
        QCOMPARE(child<QLineEdit>(w, "date")->text(), QStringLiteral("2026-03-02 10:30:00"));
        QVERIFY(boxes.seen.isEmpty());
        QVERIFY(connectWindow(w));
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.seen.isEmpty(), 5000);
        QCOMPARE(boxes.seen.front(),
                 printfFormat(text(Str::CalibrationFileOfAnotherInstrument), {qlonglong(serial + 1), qlonglong(serial), qlonglong(serial)}));
        QTest::qWait(300);
        QCOMPARE(boxes.seen.size(), confirm ? 2 : 1); // and told that it was written
        sim::Kvt2Model::Thresholds expected = before;
        if (confirm) {
            std::copy(file.settings.set.threshold0.begin(), file.settings.set.threshold0.end(), expected.begin());
            std::copy(file.settings.set.threshold8.begin(), file.settings.set.threshold8.end(), expected.begin() + 8);
            QCOMPARE(boxes.seen.back(), text(Str::CalibrationFileWritten));
        }
        QCOMPARE(simThresholds(bench), expected);
        QCOMPARE(simNumber(bench, "correct_counts"), confirm ? 1 - correction : correction);
        // The counter keeps its own serial and test numbers whatever the
        // file says.
        QCOMPARE(simNumber(bench, "serial_number"), serial);
        QCOMPARE(simNumber(bench, "test_number"), testNumber);
    }

    void settingsDialogsWriteToTheCounter() {
        Bench bench(onRig(counter));
        MessageBoxes boxes;
        CcalKVTView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        // Answers the settings dialog the button opens: `value` into the
        // setting `name`, then OK.
        const auto edit = [&](const char* button, Str title, const char* name, const QString& value) {
            bool answered = false;
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<SettingsDlg*>(QApplication::activeModalWidget()));
                auto* dlg = qobject_cast<SettingsDlg*>(QApplication::activeModalWidget());
                QCOMPARE(dlg->windowTitle(), text(title));
                auto* field = dlg->findChild<QLineEdit*>(QLatin1StringView(name));
                QVERIFY(field);
                field->selectAll();
                QTest::keyClicks(field, value);
                answered = true;
                dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
            child<QPushButton>(w, button)->click();
            QVERIFY(answered);
        };
        edit("systemSettings", Str::Kvt2SystemSettingsTitle, "threshold0", QStringLiteral("333"));
        QCOMPARE(simNumber(bench, "threshold0"), 333);
        QTRY_VERIFY_WITH_TIMEOUT(listed(child<QTreeWidget>(w, "live")).value(0).startsWith(QStringLiteral("Thresholds|333|")),
                                 2000);
        edit("userSettings", Str::RemoteDeviceSettingsTitle, "test_reference", QStringLiteral("RIG A"));
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(w, "reference")->text(), QStringLiteral("RIG A"), 2000);
        QCOMPARE(boxes.seen, QStringList());
    }

    void keyboardReachesEveryButtonOnce() {
        Bench bench(onRig(counter));
        MessageBoxes boxes;
        CcalKVTView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        QVERIFY(connectWindow(w));
        // Every mnemonic of the window (buttons, and the labels of the rig's
        // readings) leads to one control only.
        QMap<QChar, QString> mnemonics;
        QStringList clashes;
        const auto take = [&](const QString& shown) {
            const qsizetype at = shown.indexOf(u'&');
            if (at < 0 || at + 1 >= shown.size())
                return;
            const QChar key = shown.at(at + 1).toLower();
            if (mnemonics.contains(key))
                clashes << mnemonics.value(key) + QStringLiteral(" / ") + shown;
            mnemonics.insert(key, shown);
        };
        for (const QPushButton* b : w.findChildren<QPushButton*>())
            take(b->text());
        for (const QLabel* l : w.findChildren<QLabel*>()) {
            if (l->buddy())
                take(l->text());
        }
        QCOMPARE(clashes, QStringList());
        QVERIFY(mnemonics.size() >= 16);

        // Tab goes through the buttons row by row.
        auto* first = child<QPushButton>(w, "userStart");
        first->setFocus();
        QStringList order;
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            order << w.focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{QStringLiteral("diagStart"), QStringLiteral("spot"), QStringLiteral("line"),
                                     QStringLiteral("flush"), QStringLiteral("reboot"), QStringLiteral("calStart"),
                                     QStringLiteral("stop"), QStringLiteral("measureNoise"),
                                     QStringLiteral("checkClean"), QStringLiteral("systemSettings"),
                                     QStringLiteral("userSettings")}));
    }

    void offeredAsTheSecondCalibrationType() {
        const std::span<const CalibrationTypes::Type> types = CalibrationTypes::all();
        QVERIFY(types.size() >= 3);
        QCOMPARE(QLatin1StringView(types[0].name), QLatin1StringView("newKvt3Calibration"));
        QCOMPARE(QLatin1StringView(types[1].name), QLatin1StringView("newKvt2Calibration"));
        QCOMPARE(QLatin1StringView(types[2].name), QLatin1StringView("newWqnCalibration"));
        const CalibrationTypes::Type& kvt2Type = types[1];
        QCOMPARE(CalibrationTypes::ofFile(QStringLiteral("/tmp/unit.KVTCAL")), &kvt2Type);
        QVERIFY(CalibrationTypes::fileFilters().split(QStringLiteral(";;")).contains(text(Str::Kvt2CalibrationFiles)));
        QVERIFY(kvt2Type.calibrates(sim::Kvt2Model::kvt2Model));
        QVERIFY(!kvt2Type.calibrates(sim::Kvt2Model::foj2Model));

        // A file opened from disk makes a KVT2 window that shows it.
        Bench bench(onRig(counter));
        cal::Kvt2CalibrationDocument file;
        file.header = cal::CalibrationHeader::madeAt(QDateTime(QDate(2025, 7, 1), QTime(8, 0)));
        const QString path = bench.env.path(QStringLiteral("unit.kvtcal"));
        QVERIFY(file.save(path) == std::nullopt);
        QVERIFY(kvt2Type.fileFault(path) == std::nullopt);
        std::unique_ptr<QDialog> window(kvt2Type.window(bench.mb, bench.rig, bench.db, nullptr, nullptr, path));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(qobject_cast<CcalKVTView*>(window.get()));
        QCOMPARE(window->windowTitle(), text(Str::Kvt2CalibrationTitle));
        QCOMPARE(child<QLineEdit>(*window, "date")->text(), QStringLiteral("2025-07-01 08:00:00"));
    }

    void closingAsksAndStopsARunningProcedure() {
        Bench bench(onRig(counter));
        giveOwnSettings(bench);
        MessageBoxes boxes(QMessageBox::No);
        QPointer<CcalKVTView> w = new CcalKVTView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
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

        // Yes: the procedure stops at once and writes back what it changed;
        // the calibration is not saved, and the window goes.
        const QString save = printfFormat(text(Str::CalibrationSaveChanges), {text(Str::Kvt2CalibrationTitle)});
        boxes.answerWith(QMessageBox::Yes);
        boxes.answerTo(save, QMessageBox::No);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!w, 5000);
        // The questions only: the stop tells no window.
        QCOMPARE(boxes.seen, (QStringList{text(Str::CalibrationStopOnClose), text(Str::CalibrationStopOnClose), save}));
        QCOMPARE(bench.settings(), before);
    }
};

QTEST_MAIN(Kvt2CalibrationWindowTest)
#include "Kvt2CalibrationWindowTest.moc"
