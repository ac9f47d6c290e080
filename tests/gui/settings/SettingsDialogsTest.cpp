// The settings dialogs bound to their models: one dialog of each family
// with its rules and Cancel, and the KVT3 window's Settings button writing
// a simulated instrument. With CORVANE_SCREENSHOT_DIR set, every dialog is
// saved there as a picture.

#include "TestEnvironment.h"
#include "comms/Crmb.h"
#include "instruments/kvt2.h"
#include "instruments/kvt3.h"
#include "instruments/wqn.h"
#include "instsettings/DetachedFields.h"
#include "instsettings/Kvt2Settings.h"
#include "instsettings/Kvt3Settings.h"
#include "instsettings/WqnSettings.h"
#include "remote/Kvt2Remote.h"
#include "remote/Kvt3Remote.h"
#include "remote/RemoteControlDlg.h"
#include "settings/SettingsDlg.h"
#include "settings/SettingsLayouts.h"
#include "sim/FamilyModel.h"
#include "sim/ModbusSlave.h"
#include "sim/Simulator.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

using namespace corvane;
using namespace corvane::gui;

namespace {

// Saves a picture only when CORVANE_SCREENSHOT_DIR is set and not empty, as `name`.png in that
// directory; without it the call does nothing, so the tests run the same either way.
void snapshot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("CORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1StringView(name) + QStringLiteral(".png"));
}

// Finds a control by object name among all of the dialog's descendants. On a miss it warns and
// returns null, so callers that use the result without a QVERIFY depend on the name existing.
template <class W>
W* child(QWidget& dlg, const char* name) {
    auto* w = dlg.findChild<W*>(QLatin1StringView(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Chooses the item of a drop-down as a user does.
void choose(QWidget& dlg, const char* name, const QString& text) {
    // QVERIFY inside a void helper returns from the helper only: the failure is recorded, but the
    // calling test goes on.
    auto* combo = child<QComboBox>(dlg, name);
    QVERIFY(combo);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to make the dialog react as it would to a click.
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Selecting everything first makes the keystrokes replace the old text. editingFinished, which
// focus loss would normally send, is emitted at once so the dialog checks and commits the value
// before the next step.
void type(QWidget& dlg, const char* name, const QString& text) {
    auto* edit = child<QLineEdit>(dlg, name);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    Q_EMIT edit->editingFinished();
}

// isVisibleTo(&dlg) asks whether the layout has hidden the control or one of its parents,
// independent of whether the dialog window itself is on screen. A missing control counts as not
// shown.
bool shown(QWidget& dlg, const char* name) {
    QWidget* w = dlg.findChild<QWidget*>(QLatin1StringView(name));
    return w && w->isVisibleTo(&dlg);
}

// Expects the dialog to hold a QDialogButtonBox; findChild takes the first one it finds.
QPushButton* button(QDialog& dlg, QDialogButtonBox::StandardButton which) {
    return dlg.findChild<QDialogButtonBox*>()->button(which);
}

// Runs `act` on the modal dialog that opens next (waiting at most 5 s).
void onNextDialog(std::function<void(QDialog&)> act, int tries = 250) {
    // This must be queued before the call that opens the modal dialog, because exec blocks in its
    // own event loop, and this timer then fires inside that loop. It polls every 20 ms, so 250
    // tries give about 5 s. When the tries run out it stops without acting and without reporting.
    QTimer::singleShot(20, [act, tries] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            act(*dlg);
        else if (tries > 0)
            onNextDialog(act, tries - 1);
    });
}

} // namespace

class SettingsDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Firmware 4100 with option bit 1 brings up the water-content control. The test then checks
    // that the test sequence shows and hides the wait, repeat and flush controls, that a volume
    // out of range is refused, and that Cancel gives back every field the dialog changed.
    void kvt3UserDialogFollowsTheTestTypeRefusesOutOfRangeAndCancelRestores() {
        DetachedFields<kvt3> k;
        k.firmware_revision = 4100;
        k.option_flags = 1u << 1; // water sensor
        k.sample_volume_ml = 50;
        // 5000 s is 01:23:20. After Continuous is chosen, the picker shows 00:30, yet Cancel must
        // still return 01:23:20 to the model.
        k.wait_time_s = 5000;
        Kvt3Settings model(k, UserDialog);
        SettingsDlg dlg(model, SettingsLayouts::kvt3User(), false);
        dlg.show();
        // OK is the default button, so Enter accepts the dialog.
        QVERIFY(button(dlg, QDialogButtonBox::Ok)->isDefault());
        QVERIFY(shown(dlg, "measure_water_content"));
        QVERIFY(!shown(dlg, "wait_time_s"));
        // Continuous reveals both the wait time and the repeat count.
        choose(dlg, "test_sequence", QStringLiteral("Continuous"));
        QVERIFY(shown(dlg, "wait_time_s"));
        QCOMPARE(child<QTimeEdit>(dlg, "wait_time_s")->time(), QTime(0, 30));
        QVERIFY(shown(dlg, "repeat_n"));
        // Ticking stop-when-clean replaces the repeat count with the target-level confirmation.
        child<QCheckBox>(dlg, "stop_testing_when_clean")->click();
        QVERIFY(!shown(dlg, "repeat_n"));
        QVERIFY(shown(dlg, "confirm_target_level"));
        snapshot(dlg, "settings-kvt3-user");
        // Bottle Sampling hides both the flush and the wait controls.
        choose(dlg, "test_sequence", QStringLiteral("Bottle Sampling"));
        QVERIFY(!shown(dlg, "flush_time_s"));
        QVERIFY(!shown(dlg, "wait_time_s"));

        // 500 lies outside 10 to 120. The problem label names the range, and the edit goes back to
        // the last accepted value, 50, not to blank.
        type(dlg, "sample_volume_ml", QStringLiteral("500"));
        auto* problem = child<QLabel>(dlg, "problem");
        QVERIFY(problem->isVisibleTo(&dlg));
        QVERIFY2(problem->text().contains(QStringLiteral("from 10 to 120")), qPrintable(problem->text()));
        QCOMPARE(child<QLineEdit>(dlg, "sample_volume_ml")->text(), QStringLiteral("50"));
        // A valid value hides the label and is written into the model at once, before OK; that
        // early write is what Cancel must undo.
        type(dlg, "sample_volume_ml", QStringLiteral("60"));
        QVERIFY(!problem->isVisibleTo(&dlg));
        QCOMPARE(model.text(QStringLiteral("sample_volume_ml")), QStringLiteral("60"));

        button(dlg, QDialogButtonBox::Cancel)->click();
        // Back to the unit's values, the wait time the picker clamped included.
        QCOMPARE(model.text(QStringLiteral("sample_volume_ml")), QStringLiteral("50"));
        // test_sequence was never set on the fields, so Cancel brings back the text of the value
        // they started with.
        QCOMPARE(model.text(QStringLiteral("test_sequence")), QStringLiteral("0"));
        QCOMPARE(model.text(QStringLiteral("stop_testing_when_clean")), QStringLiteral("0"));
        QCOMPARE(model.text(QStringLiteral("wait_time_s")), QStringLiteral("01:23:20"));
    }

    // Covers two dialogs over the same fields. First, the system dialog: Initialise All, then
    // Cancel. Second, the user dialog with its communications sub-dialog, whose own Cancel
    // restores its fields only while the outer edits survive.
    void wqnSystemInitialiseAllAndCommunicationsUseDefaultsAreUndoneByCancel() {
        DetachedFields<wqn> w;
        w.model_code = wqn::hwuModel;
        w.firmware_revision = 3060;
        w.factory_options = 0b10101; // log, relays, CANbus
        w.serial_number = 4711;
        w.ref = "LINE 3";
        w.can_base_address = 0x100;
        w.can_baud = 7;
        w.com_options = 101;
        w.modbus_address = 17;
        {
            WqnSettings model(w, SystemDialog);
            // The whole model state is captured before the dialog opens, so Cancel is checked
            // against every field and not just those Initialise All touched.
            const auto opened = model.snapshot();
            SettingsDlg dlg(model, SettingsLayouts::wqnSystem(), false);
            dlg.show();
            auto* initialise = child<QPushButton>(dlg, "initialiseAll");
            QVERIFY(initialise);
            // Neither default nor autoDefault: Enter in any field goes to OK and never to the
            // button that overwrites the settings.
            QVERIFY(!initialise->isDefault() && !initialise->autoDefault());
            QVERIFY(button(dlg, QDialogButtonBox::Ok)->isDefault());
            QVERIFY(shown(dlg, "backlight_red")); // an HWU from 3035
            // Initialise All fills the controls with factory values, as the serial number and ref
            // show.
            initialise->click();
            QCOMPARE(child<QLineEdit>(dlg, "serial_number")->text(), QStringLiteral("99999999"));
            QCOMPARE(child<QLineEdit>(dlg, "ref")->text(), QStringLiteral("UNCALIBRATED"));
            snapshot(dlg, "settings-wqn-system");
            button(dlg, QDialogButtonBox::Cancel)->click();
            QCOMPARE(model.snapshot(), opened);
        }
        {
            // With the two flags combined, one model serves both the user dialog and the
            // communications sub-dialog it opens.
            WqnSettings model(w, UserDialog | CommsDialog);
            SettingsDlg dlg(model, SettingsLayouts::wqnUser(), false);
            dlg.show();
            // With these factory options the list offers 12 formats; the kvt2 case with no options
            // offers 3.
            QCOMPARE(child<QComboBox>(dlg, "result_format")->count(), 12);
            // The interval stays disabled until testing continuously is ticked.
            QVERIFY(!child<QWidget>(dlg, "test_interval")->isEnabled());
            child<QCheckBox>(dlg, "test_continuously")->click();
            QVERIFY(child<QWidget>(dlg, "test_interval")->isEnabled());
            snapshot(dlg, "settings-wqn-user");
            // An edit in the outer dialog that must survive the sub-dialog's Cancel.
            type(dlg, "dirty[0]", QStringLiteral("21"));
            // The communications dialog: Use Defaults, then Cancel there puts
            // back its own fields only.
            onNextDialog([](QDialog& comms) {
                // The stored com_options value of 101 appears as this entry.
                QCOMPARE(child<QComboBox>(comms, "com_options")->currentText(),
                         QStringLiteral("4-20mA: CODES RH TEMP MUX1"));
                // Use Defaults resets the CAN fields but leaves the Modbus address at 17.
                child<QPushButton>(comms, "useDefaults")->click();
                QCOMPARE(child<QLineEdit>(comms, "can_base_address")->text(), QStringLiteral("18FFB53F"));
                QCOMPARE(child<QLineEdit>(comms, "modbus_address")->text(), QStringLiteral("17"));
                snapshot(comms, "settings-wqn-comms");
                // reject() acts as the sub-dialog's Cancel.
                comms.reject();
            });
            // The handler was queued before this click because the sub-dialog opens modally, and
            // click returns only after it closes.
            child<QPushButton>(dlg, "subDialog")->click();
            // The sub-dialog's Cancel brought the CAN address back to 0x100, which reads back as
            // "100", and the baud rate back to 7. The outer edit, dirty[0], keeps 21.
            QCOMPARE(model.text(QStringLiteral("can_base_address")), QStringLiteral("100"));
            QCOMPARE(model.text(QStringLiteral("can_baud")), QStringLiteral("7"));
            QCOMPARE(model.text(QStringLiteral("dirty[0]")), QStringLiteral("21"));
            button(dlg, QDialogButtonBox::Cancel)->click();
            // Only the outer Cancel rolls dirty[0] back to 0.
            QCOMPARE(model.text(QStringLiteral("dirty[0]")), QStringLiteral("0"));
        }
    }

    // With no capabilities and no options, the kvt2 user dialog offers 3 formats, hides test_time,
    // disables rh_test and limits the reference to 14 characters. The kvt2 and kvt3 system dialogs
    // after it are only shown and pictured.
    void kvt2UserDialogPrunesTheFormatsAndHidesTheTestTime() {
        DetachedFields<kvt2> k;
        k.set.capabilities = 0;
        k.set.option_set = 0;
        k.set.test_reference = "OLD";
        Kvt2Settings model(k, UserDialog, QStringLiteral("KVT2"));
        SettingsDlg dlg(model, SettingsLayouts::kvt2User(), false);
        dlg.show();
        QCOMPARE(child<QComboBox>(dlg, "result_format")->count(), 3);
        QVERIFY(!shown(dlg, "test_time"));
        QVERIFY(!child<QWidget>(dlg, "rh_test")->isEnabled());
        QCOMPARE(child<QLineEdit>(dlg, "test_reference")->maxLength(), 14);
        snapshot(dlg, "settings-kvt2-user");
        type(dlg, "test_reference", QStringLiteral("NEW"));
        QCOMPARE(model.text(QStringLiteral("test_reference")), QStringLiteral("NEW"));
        button(dlg, QDialogButtonBox::Cancel)->click();
        QCOMPARE(model.text(QStringLiteral("test_reference")), QStringLiteral("OLD"));

        Kvt2Settings system(k, SystemDialog, QStringLiteral("KVT2"));
        SettingsDlg sys(system, SettingsLayouts::kvt2System(), false);
        sys.show();
        // The same fields in the system dialog do show test_time.
        QVERIFY(shown(sys, "test_time"));
        snapshot(sys, "settings-kvt2-system");
        DetachedFields<kvt3> k3;
        k3.firmware_revision = 4100;
        k3.option_flags = 1u << 2;
        Kvt3Settings kvt3System(k3, SystemDialog);
        SettingsDlg sys3(kvt3System, SettingsLayouts::kvt3System(), false);
        sys3.show();
        snapshot(sys3, "settings-kvt3-system");
    }

    // Each row pairs a family with a field that the window's settings dialog edits and that the
    // simulator's register bank knows by the same name.
    void theWindowsSettingsButtonWritesTheInstrumentOnOkOnly_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("field");
        QTest::newRow("kvt3") << QStringLiteral("kvt3") << QStringLiteral("sample_volume_ml");
        QTest::newRow("kvt2") << QStringLiteral("kvt2") << QStringLiteral("test_interval_minutes");
    }

    // Runs end to end: a simulator reached over TCP on the loopback address, driven through the
    // remote-control window. Cancel must leave the stored value as it was, and OK must write 77
    // into it.
    void theWindowsSettingsButtonWritesTheInstrumentOnOkOnly() {
        QFETCH(QString, family);
        QFETCH(QString, field);
        test::TestEnvironment env;
        const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        TestDatabase db;
        db.open(dbPath);
        sim::SimulatorConfig config;
        config.rtu = true;
        sim::Simulator simulator(sim::FamilyModel::create(family.toStdString(), {}), config);
        simulator.start();
        auto mb = std::make_shared<Crmb>();
        mb->openTcp(QStringLiteral("127.0.0.1"), 3, simulator.port());
        std::unique_ptr<RemoteFamily> remote;
        if (family == QLatin1String("kvt3"))
            remote = std::make_unique<Kvt3Remote>(mb);
        else
            remote = std::make_unique<Kvt2Remote>(mb);
        RemoteControlDlg window(std::move(remote), db, nullptr);
        window.show();
        auto* settings = window.findChild<QPushButton*>(QStringLiteral("settings"));
        // Settings becomes enabled only once the window is ready, which may take up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(settings->isEnabled(), 15000);
        const std::string name = field.toStdString();
        // Reads the field's current number straight from the simulator's register bank, by its
        // name, through inspect.
        const auto stored = [&] {
            return simulator.inspect([&name](sim::ModbusSlave& s) { return s.bank().number(name); });
        };
        const auto before = stored();
        // The starting value must differ from 77, or the OK step would pass even with no write at
        // all.
        QVERIFY(before != 77);

        const QByteArray controlName = field.toLatin1();
        onNextDialog([controlName](QDialog& dlg) {
            type(dlg, controlName.constData(), QStringLiteral("77"));
            button(dlg, QDialogButtonBox::Cancel)->click();
        });
        settings->click();
        mb->flush();
        // After Cancel, the register still holds its original value.
        QCOMPARE(stored(), before);

        onNextDialog([controlName](QDialog& dlg) {
            type(dlg, controlName.constData(), QStringLiteral("77"));
            button(dlg, QDialogButtonBox::Ok)->click();
        });
        settings->click();
        mb->flush();
        // After OK, the typed 77 has reached the simulator.
        QCOMPARE(stored(), 77);
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(SettingsDialogsTest)
#include "SettingsDialogsTest.moc"
