// The rig parameter dialog bound to the shared rig record and its store:
// the edits start with the record, the volumes follow the typed constants,
// a refused value keeps the dialog open with the reason, OK stores the rig
// and Cancel changes nothing. With CORVANE_SCREENSHOT_DIR set, the dialog is
// saved there as a picture.

#include "TestEnvironment.h"
#include "calibration/CcalRigDlg.h"
#include "settings/AppSettings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::gui;

namespace {

// Saves a picture of the widget only when CORVANE_SCREENSHOT_DIR is set and not empty; the file
// name is the directory, a slash, the given name and ".png", so "calibration-rig" becomes
// calibration-rig.png in that directory.
void snapshot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("CORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + u'/' + QLatin1StringView(name) + QStringLiteral(".png"));
}

// Both look up a child by object name and type and return null when there is none, so callers that
// dereference the result at once rely on the dialog naming its widgets "mult", "constant",
// "identifier", "formula" and so on.
QLineEdit* edit(QDialog& dlg, const char* name) { return dlg.findChild<QLineEdit*>(QLatin1StringView(name)); }
QLabel* label(QDialog& dlg, const char* name) { return dlg.findChild<QLabel*>(QLatin1StringView(name)); }

// Replaces the whole text of the named edit the way a user would: selecting all first makes the
// typed keys overwrite the old value, so typing "-1" over "0.0361" leaves exactly "-1".
void type(QDialog& dlg, const char* name, const QString& text) {
    QLineEdit* e = edit(dlg, name);
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Presses a standard button in the dialog's first button box; that box must exist and hold the
// button.
void click(QDialog& dlg, QDialogButtonBox::StandardButton which) {
    dlg.findChild<QDialogButtonBox*>()->button(which)->click();
}

} // namespace

class RigDialogTest : public QObject {
    Q_OBJECT

    // A settings home of each test's own.
    struct Home {
        // Members are built in declaration order: the test environment comes first, then the
        // current-user registry, and the store is built over that registry, so the store must stay
        // declared after it.
        test::TestEnvironment env;
        CRegistry user{CRegistry::Root::CurrentUser};
        cal::RigParameterStore store{user};
    };

    // The record each test starts from; with these constants an initial reading of 100 gives
    // -0.0361 × 100 + 15.907 = 12.297 litres, which the first test expects to see in the volume
    // label.
    static cal::RigParameters benchOne() {
        cal::RigParameters rig;
        rig.rig_param_identifier = QStringLiteral("Bench 1");
        rig.rig_param_volume_mult = 0.0361;
        rig.rig_param_volume_constant = 15.907;
        rig.meas_init_level = 100;
        rig.meas_final_level = 90;
        return rig;
    }

private Q_SLOTS:
    void editsStartWithTheRecordAndTheVolumesFollowTheTyping() {
        Home home;
        cal::RigParameters rig = benchOne();
        CcalRigDlg dlg(rig, home.store);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("WARNING  -  CHANGES WILL AFFECT ALL FUTURE CALIBRATIONS"));
        QCOMPARE(edit(dlg, "mult")->text(), QStringLiteral("0.0361"));
        QCOMPARE(edit(dlg, "constant")->text(), QStringLiteral("15.907"));
        QCOMPARE(edit(dlg, "identifier")->text(), QStringLiteral("Bench 1"));
        QVERIFY(label(dlg, "formula")->text().startsWith(QStringLiteral("Volume(Litres) = -M * Height(mm) + C")));
        QVERIFY(label(dlg, "notice")->text().contains(QStringLiteral("ALL FUTURE CALIBRATIONS ON THIS COMPUTER")));
        QVERIFY(label(dlg, "volume")->text().contains(QStringLiteral("100 gives 12.297 litres")));
        QVERIFY(!label(dlg, "error")->isVisibleTo(&dlg));
        snapshot(dlg, "calibration-rig");
        // With M = -1 and C = 0 the formula gives -(-1) × 100 + 0 = 100 litres for the initial
        // level and 90 for the final one, so the label must follow each keystroke rather than wait
        // for OK.
        type(dlg, "mult", QStringLiteral("-1"));
        type(dlg, "constant", QStringLiteral("0"));
        QVERIFY2(label(dlg, "volume")->text().contains(QStringLiteral("100 gives 100 litres, final fluid reading 90 gives 90 litres")),
                 qPrintable(label(dlg, "volume")->text()));
        // A constant that does not parse replaces both volumes with a prompt.
        type(dlg, "constant", QStringLiteral("x"));
        QVERIFY(label(dlg, "volume")->text().startsWith(QStringLiteral("Enter M and C as numbers")));
    }

    void aRefusedValueKeepsTheDialogOpenAndOkStoresTheRig() {
        Home home;
        cal::RigParameters rig = benchOne();
        CcalRigDlg dlg(rig, home.store);
        dlg.show();
        // An M of 3 is outside the accepted -2 to 2 range, so OK must be refused even though the
        // identifier typed next is valid.
        type(dlg, "mult", QStringLiteral("3"));
        type(dlg, "identifier", QStringLiteral("Bench 2"));
        click(dlg, QDialogButtonBox::Ok);
        QVERIFY(dlg.isVisible());
        // result() stays 0 because the dialog has been neither accepted nor rejected.
        QCOMPARE(dlg.result(), 0);
        QVERIFY(label(dlg, "error")->isVisibleTo(&dlg));
        QCOMPARE(label(dlg, "error")->text(), QStringLiteral("Parameter \"M\" must be a number from -2 to 2."));
        snapshot(dlg, "calibration-rig-refused");
        // A refused OK leaves the caller's record and the registry untouched: none of the typed
        // values is written, not even the valid identifier.
        QCOMPARE(rig.rig_param_volume_mult, 0.0361);
        QCOMPARE(rig.rig_param_identifier, QStringLiteral("Bench 1"));
        QVERIFY(!home.user.has_text(SettingName::RigIdentifier));

        // Once M and C are in range the same dialog accepts; the record then carries every edit,
        // and the store has written the identifier under RigIdentifier.
        type(dlg, "mult", QStringLiteral("-1"));
        type(dlg, "constant", QStringLiteral("0"));
        click(dlg, QDialogButtonBox::Ok);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rig.rig_param_volume_mult, -1.0);
        QCOMPARE(rig.rig_param_volume_constant, 0.0);
        QCOMPARE(rig.rig_param_identifier, QStringLiteral("Bench 2"));
        QCOMPARE(home.user.read_text(SettingName::RigIdentifier), QStringLiteral("Bench 2"));
    }

    void cancelChangesNothing() {
        Home home;
        cal::RigParameters rig = benchOne();
        CcalRigDlg dlg(rig, home.store);
        dlg.show();
        type(dlg, "mult", QStringLiteral("1"));
        type(dlg, "identifier", QStringLiteral("Other"));
        // Cancel closes the dialog after in-range values were typed; the record keeps its starting
        // values and nothing reaches the registry.
        click(dlg, QDialogButtonBox::Cancel);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(rig.rig_param_volume_mult, 0.0361);
        QCOMPARE(rig.rig_param_identifier, QStringLiteral("Bench 1"));
        QVERIFY(!home.user.has_text(SettingName::RigIdentifier));
    }
};

QTEST_MAIN(RigDialogTest)
#include "RigDialogTest.moc"
