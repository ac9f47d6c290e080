// The Connect dialog and the remote-control windows against simulated
// instruments on loopback. With CORVANE_SCREENSHOT_DIR set, each state of
// the windows is saved there as a picture.

#include "TestEnvironment.h"
#include "comms/ConnectionChoice.h"
#include "comms/Crmb.h"
#include "remote/CConnectDlg.h"
#include "remote/Kvt2Remote.h"
#include "remote/Kvt3Remote.h"
#include "remote/RemoteFamilies.h"
#include "remote/RemoteControlDlg.h"
#include "remote/WqnRemote.h"
#include "settings/AppSettings.h"
#include "settings/CalibrationAccess.h"
#include "settings/CalibrationCode.h"
#include "settings/SettingsDlg.h"
#include "sim/DemoInstruments.h"
#include "sim/FamilyModel.h"
#include "sim/ModbusSlave.h"
#include "sim/Simulator.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace corvane;
using namespace corvane::gui;

namespace {

// Writes a picture of the widget into CORVANE_SCREENSHOT_DIR as name plus ".png" and does nothing
// when the variable is unset or empty.
void snapshot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("CORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1StringView(name) + QStringLiteral(".png"));
}

// Answers the next message box with `button`, keeping its text and default.
struct MessageBoxAnswer {
    // Filled in from the box when it is found, so it only has meaning once seen is true.
    QString text;
    // NoButton until a box is seen, then the standard button that was the box's default, which
    // lets a test check what Enter would have answered.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Polled by the QTRY macros; it is set before the box is answered.
    bool seen = false;

    // Queues the answer on a zero timer, so it runs once control reaches an event loop, which is
    // the modal loop of the box that the next click opens. The object must outlive that pending
    // answer because the lambda keeps a pointer to it.
    void answerNext(QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [this, button] { answer(button); });
    }

private:
    void answer(QMessageBox::StandardButton button) {
        // If no message box is modal yet, it tries again every 20 ms with no limit of its own; the
        // caller's QTRY timeout is what bounds the wait.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, [this, button] { answer(button); });
            return;
        }
        seen = true;
        text = box->text();
        defaultButton = box->standardButton(box->defaultButton());
        snapshot(*box, "message");
        // Clicking the requested button ends the box's modal loop with that answer; a box without
        // that button is closed instead, so the test is not left waiting on it.
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->close();
    }
};

} // namespace

class RemoteWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectDialogFindsTheDemoInstrumentAndRemembersIt() {
        test::TestEnvironment env;
        sim::DemoInstruments demo;
        std::vector<ModbusServer> servers = demo.servers();
        // An entry whose address cannot be opened, appended after the demo servers to drive the
        // refusal path.
        ModbusServer broken;
        broken.name = QStringLiteral("Broken entry");
        broken.address = QStringLiteral("not-an-address");
        servers.push_back(broken);

        CConnectDlg dlg(servers);
        dlg.show();
        auto* entries = dlg.findChild<QComboBox*>(QStringLiteral("entries"));
        auto* connectButton = dlg.findChild<QPushButton*>(QStringLiteral("connect"));
        QVERIFY(entries && connectButton);
        QVERIFY(connectButton->isDefault());
        snapshot(dlg, "connect-idle");

        // An entry that cannot be opened says so and why; the dialog stays.
        entries->setCurrentIndex(entries->findText(broken.name));
        // The answer is queued before the click because the click opens the box modally and
        // returns only once the box is dismissed.
        MessageBoxAnswer refusal;
        refusal.answerNext(QMessageBox::Ok);
        connectButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(refusal.seen, 5000);
        QVERIFY2(refusal.text.startsWith(QStringLiteral("Unable to open Broken entry")), qPrintable(refusal.text));
        QVERIFY(refusal.text.contains(QStringLiteral("not-an-address")));
        // The refusal leaves the dialog open for another choice.
        QVERIFY(dlg.isVisible());

        entries->setCurrentIndex(entries->findText(QStringLiteral("Demo KVT3")));
        connectButton->click();
        auto* progress = dlg.findChild<QProgressBar*>(QStringLiteral("progress"));
        // While the connection attempt runs, the dialog shows its progress bar and then accepts by
        // itself once the instrument answers, hence the wait on result().
        QVERIFY(progress->isVisible());
        snapshot(dlg, "connect-waiting");
        QTRY_COMPARE_WITH_TIMEOUT(dlg.result(), int(QDialog::Accepted), 15000);
        QVERIFY(dlg.identity());
        QCOMPARE(dlg.identity()->modelCode, model::KVT3);
        // The identified connection is handed out of the dialog, and the saved choice now names
        // the entry that answered.
        QVERIFY(dlg.takeConnection());
        QCOMPARE(ConnectionChoice::load().name, QStringLiteral("Demo KVT3"));

        // Opened again, the dialog preselects the instrument that answered.
        CConnectDlg again(servers);
        // A new dialog over the same list reads that saved choice back and preselects "Demo KVT3".
        QCOMPARE(again.findChild<QComboBox*>(QStringLiteral("entries"))->currentText(), QStringLiteral("Demo KVT3"));
    }

    // The Remote Control command's path: what the Connect dialog identified
    // is handed to the window of its family.
    void connectDialogHandsEachDemoInstrumentToItsWindow_data() {
        // Each row names a demo entry, the model code the dialog must identify and the title of
        // the window built for that family; the WQN entry identifies as model::HWU.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("title");
        QTest::newRow("kvt2") << QStringLiteral("Demo KVT2") << model::KVT2 << QStringLiteral("Remote Device");
        QTest::newRow("kvt3") << QStringLiteral("Demo KVT3") << model::KVT3 << QStringLiteral("KVT3 Remote Control");
        QTest::newRow("wqn") << QStringLiteral("Demo WQN") << model::HWU << QStringLiteral("Remote Control");
    }

    void connectDialogHandsEachDemoInstrumentToItsWindow() {
        QFETCH(QString, entry);
        QFETCH(int, model);
        QFETCH(QString, title);
        test::TestEnvironment env;
        sim::DemoInstruments demo;
        CConnectDlg dlg(demo.servers());
        dlg.show();
        auto* entries = dlg.findChild<QComboBox*>(QStringLiteral("entries"));
        entries->setCurrentIndex(entries->findText(entry));
        dlg.findChild<QPushButton*>(QStringLiteral("connect"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.result(), int(QDialog::Accepted), 15000);
        QVERIFY(dlg.identity());
        QCOMPARE(dlg.identity()->modelCode, model);
        // makeRemoteFamily picks the family object from the identified model code and takes over
        // the connection that the dialog opened.
        auto family = makeRemoteFamily(model, dlg.takeConnection());
        QVERIFY(family);

        const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        TestDatabase db;
        db.open(dbPath);
        // A window that reaches the Ready status shows that the connection was passed on live.
        RemoteControlDlg window(std::move(family), db, nullptr);
        window.show();
        QCOMPARE(window.windowTitle(), title);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLineEdit*>(QStringLiteral("status"))->text(),
                                  builtinText(Str::StatusReady), 10000);
    }

    void windowRunsATestLogsItAndSurvivesTheLinkGoing_data() {
        // Columns: simulated family name, window title, status text while a test runs, object name
        // of the whole-log download button, and whether the window is the KVT2 kind.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("testing");
        QTest::addColumn<QString>("downloadAll");
        // The KVT2/FOJ2 window: one download of the whole log, Start locked
        // while a test runs, the test type shown.
        QTest::addColumn<bool>("remoteDevice");
        QTest::newRow("kvt3") << QStringLiteral("kvt3") << QStringLiteral("KVT3 Remote Control")
                              << builtinText(Str::StatusSampling) << QStringLiteral("downloadAll") << false;
        QTest::newRow("wqn") << QStringLiteral("hwu") << QStringLiteral("Remote Control")
                             << builtinText(Str::StatusTesting) << QStringLiteral("downloadAll") << false;
        QTest::newRow("kvt2") << QStringLiteral("kvt2") << QStringLiteral("Remote Device")
                              << builtinText(Str::StatusSampling) << QStringLiteral("transferLog") << true;
    }

    void windowRunsATestLogsItAndSurvivesTheLinkGoing() {
        QFETCH(QString, family);
        QFETCH(QString, title);
        QFETCH(QString, testing);
        QFETCH(QString, downloadAll);
        QFETCH(bool, remoteDevice);
        // The family name serves as the simulator's model name and as the prefix of each picture,
        // so the pictures come out as "kvt3-idle", "kvt3-running" and so on.
        const QByteArray name = family.toLatin1();
        auto picture = [&](QWidget& w, const char* state) { snapshot(w, (name + '-' + state).constData()); };

        test::TestEnvironment env;
        sim::FamilyOptions options;
        // Three records in the simulated log; together with the test run below they make the four
        // that Download All must report.
        options.records = 3;
        sim::Simulator simulator(sim::FamilyModel::create(name.toStdString(), options), sim::SimulatorConfig{});
        simulator.start();
        auto mb = std::make_shared<Crmb>();
        // The connection goes to the simulator's loopback port, which is known only after start().
        mb->openTcp(QStringLiteral("127.0.0.1"), ModbusServer::ModbusTcp, simulator.port());
        const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        TestDatabase db;
        db.open(dbPath);

        std::unique_ptr<RemoteFamily> remote;
        // Chooses the family object by name; any name other than kvt3 or kvt2 gets the WQN family,
        // as the "hwu" row does.
        if (family == u"kvt3")
            remote = std::make_unique<Kvt3Remote>(std::move(mb));
        else if (family == u"kvt2")
            remote = std::make_unique<Kvt2Remote>(std::move(mb));
        else
            remote = std::make_unique<WqnRemote>(std::move(mb));
        // Built on the heap because closing the window deletes it; the QPointer turns null at that
        // moment and lets the test wait for it.
        auto* window = new RemoteControlDlg(std::move(remote), db, nullptr);
        QPointer<RemoteControlDlg> guard(window);
        window->show();
        QCOMPARE(window->windowTitle(), title);
        auto field = [&](const char* n) { return window->findChild<QLineEdit*>(QLatin1StringView(n)); };
        auto button = [&](const char* n) { return window->findChild<QPushButton*>(QLatin1StringView(n)); };
        auto* progress = window->findChild<QProgressBar*>(QStringLiteral("progress"));

        // Ready is the sign that the window's first exchange with the instrument succeeded.
        QTRY_COMPARE_WITH_TIMEOUT(field("status")->text(), builtinText(Str::StatusReady), 10000);
        auto* downloadButton = window->findChild<QPushButton*>(downloadAll);
        QVERIFY(downloadButton && downloadButton->isVisible() && downloadButton->isEnabled());
        // Which buttons exist depends on the window kind: the KVT2 window has flush instead of
        // downloadNew and apply, and it shows the reference read-only.
        QCOMPARE(button("downloadNew") != nullptr, !remoteDevice);
        QCOMPARE(button("flush") != nullptr, remoteDevice);
        QCOMPARE(button("apply") != nullptr, !remoteDevice);
        QVERIFY(field("reference")->isEnabled());
        QCOMPARE(field("reference")->isReadOnly(), remoteDevice);
        // The reference is filled from the instrument after the window opens, so the test waits
        // for it instead of reading it at once.
        QTRY_VERIFY_WITH_TIMEOUT(!field("reference")->text().isEmpty(), 5000);
        if (remoteDevice) {
            QCOMPARE(field("testType")->text(), builtinText(Str::TestTypeNormal));
            QVERIFY(!button("stop")->isEnabled());
        }
        picture(*window, "idle");

        QTest::mouseClick(button("start"), Qt::LeftButton);
        // A progress value strictly between 0 and 1000 shows a test that is under way rather than
        // idle or finished.
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0 && progress->value() < 1000, 10000);
        QCOMPARE(field("status")->text(), testing);
        // During the run only the KVT2 window locks Start and the download button; Stop is enabled
        // in every window.
        QCOMPARE(button("start")->isEnabled(), !remoteDevice);
        QVERIFY(button("stop")->isEnabled());
        QCOMPARE(downloadButton->isEnabled(), !remoteDevice);
        picture(*window, "running");
        // The result code appears when the run ends, and by then the finished test is the one row
        // in Log.
        QTRY_VERIFY_WITH_TIMEOUT(!field("code")->text().isEmpty(), 15000);
        QVERIFY2(field("code")->text().startsWith(QStringLiteral("ISO ")), qPrintable(field("code")->text()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 1);
        picture(*window, "result");

        // Erase asks first, with No as the default.
        MessageBoxAnswer question;
        // Answering No keeps the log; the test only checks the question text and that No is the
        // default.
        question.answerNext(QMessageBox::No);
        QTest::mouseClick(button("eraseLog"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(question.seen, 5000);
        QCOMPARE(question.text, builtinText(Str::ConfirmProceed));
        QCOMPARE(question.defaultButton, QMessageBox::No);

        // Download All: the three tests of the log and the one just run.
        MessageBoxAnswer downloaded;
        downloaded.answerNext(QMessageBox::Ok);
        QTest::mouseClick(downloadButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(downloaded.seen, 15000);
        // The count in the message and the Log row count both come to 4, so the test just run,
        // already logged, is not stored twice.
        QVERIFY2(downloaded.text.contains(QStringLiteral("4")), qPrintable(downloaded.text));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 4);
        picture(*window, "downloaded");

        // Stopping the simulator drops the link: the window shows NotConnected and disables the
        // download, and after the restart it returns to Ready by itself.
        simulator.stop();
        QTRY_COMPARE_WITH_TIMEOUT(field("status")->text(), builtinText(Str::NotConnected), 15000);
        QVERIFY(!downloadButton->isEnabled());
        picture(*window, "not-connected");
        simulator.start();
        QTRY_COMPARE_WITH_TIMEOUT(field("status")->text(), builtinText(Str::StatusReady), 15000);

        window->close(); // deletes itself and the connection with it
        // Deletion can wait for the event loop, so the test waits for the pointer to clear instead
        // of checking at once.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 5000);
    }

    // Declared here and defined after the class.
    void systemSettingsFollowCalibrationAccess();
};

// "System Settings..." of the WQN window is there only while calibration
// access is granted, following the grant while the window is open; the
// KVT3 window has none. Its dialog changes the unit's protected settings.
void RemoteWindowsTest::systemSettingsFollowCalibrationAccess() {
    test::TestEnvironment env;
    AppSettings settings;
    // Stores a code derived from the phrase "bench 4" in the machine settings, so entering that
    // phrase grants calibration access.
    QVERIFY(CalibrationCode::derive(QStringLiteral("bench 4"), 1000).store(settings.machine()));
    CalibrationAccess access(settings);
    QVERIFY(access.enter(QStringLiteral("bench 4")));
    const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(dbPath);
    TestDatabase db;
    db.open(dbPath);
    {
        // A KVT3 window gets no button even while access is granted; the block destroys it before
        // access is withdrawn.
        RemoteControlDlg kvt3(std::make_unique<Kvt3Remote>(std::make_shared<Crmb>()), db, nullptr, &access);
        QVERIFY(!kvt3.findChild<QPushButton*>(QStringLiteral("systemSettings")));
    }
    // Entering an empty phrase fails and withdraws the grant, so the WQN window below opens
    // without access.
    QVERIFY(!access.enter(QString()));

    sim::Simulator simulator(sim::FamilyModel::create("hwu", {}), sim::SimulatorConfig{});
    simulator.start();
    auto mb = std::make_shared<Crmb>();
    mb->openTcp(QStringLiteral("127.0.0.1"), ModbusServer::ModbusTcp, simulator.port());
    RemoteControlDlg window(std::make_unique<WqnRemote>(std::move(mb)), db, nullptr, &access);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLineEdit*>(QStringLiteral("status"))->text(),
                              builtinText(Str::StatusReady), 10000);
    auto* system = window.findChild<QPushButton*>(QStringLiteral("systemSettings"));
    QVERIFY(system);
    // The button exists from the start but stays hidden until access is granted, and it follows
    // the grant while the window is open.
    QVERIFY(!system->isVisible());
    QVERIFY(access.enter(QStringLiteral("bench 4")));
    QVERIFY(system->isVisible());
    QVERIFY(system->isEnabled());
    QVERIFY(!system->isDefault());
    snapshot(window, "wqn-system-settings-button");

    // Reads factory_options from the simulated unit's register bank through the simulator, so the
    // change is checked at the instrument side.
    const auto options = [&] {
        return simulator.inspect([](sim::ModbusSlave& s) { return s.bank().number("factory_options"); });
    };
    const auto before = options();
    bool edited = false;
    QStringList told;
    // Clicking the button runs the settings dialog modally, so this 20 ms timer works inside that
    // modal loop. It records and closes any message box, and it edits the settings dialog only
    // once, because the edited flag makes later ticks return at once.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->close();
            return;
        }
        auto* dlg = qobject_cast<SettingsDlg*>(QApplication::activeModalWidget());
        if (!dlg || edited)
            return;
        edited = true;
        auto* water = dlg->findChild<QCheckBox*>(QStringLiteral("water_sensor"));
        QVERIFY(water && water->isVisible());
        // Ticking the water sensor box must flip the bit of value 2, which is checked below as
        // before ^ 2.
        water->click();
        snapshot(*dlg, "wqn-system-settings");
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    answer.start(20);
    // mouseClick returns only after the modal dialog has closed, so the timer can be stopped right
    // after it.
    QTest::mouseClick(system, Qt::LeftButton);
    answer.stop();
    QVERIFY(edited);
    // Any recorded message box text means the settings were refused or questioned, so the list
    // must stay empty.
    QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
    // The new value reaches the unit asynchronously, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(options(), before ^ 2, 5000);

    // Withdrawing access hides the button again while the window is still open.
    QVERIFY(!access.enter(QString()));
    QVERIFY(!system->isVisible());
}

QTEST_MAIN(RemoteWindowsTest)
#include "RemoteWindowsTest.moc"
