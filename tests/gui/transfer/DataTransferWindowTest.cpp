// The "Data Transfer" window against a simulated instrument without Modbus
// on a pty. With CORVANE_SCREENSHOT_DIR set, its states are saved there as
// pictures.

#include "TestEnvironment.h"
#include "sim/LegacyLogText.h"
#include "sim/LegacyUploadInstrument.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"
#include "transfer/CKvtDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::gui;

namespace {

// Names carry the data tag, so each row's pictures are kept separately instead of overwriting one
// another.
void snapshot(QWidget& w, const QString& name) {
    const QByteArray dir = qgetenv("CORVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

// Copies the message texts in order, so checks can look at the first and last lines.
QStringList lines(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// The window and its controls.
struct Window {
    // Ports are pairs of a label and a device path. Controls are looked up by object name, so a
    // renamed control leaves a null pointer here.
    Window(TestDatabase& db, std::vector<LegacyUpload::Port> ports) : dlg(db, nullptr, std::move(ports)) {
        dlg.show();
        port = dlg.findChild<QComboBox*>(QStringLiteral("port"));
        erase = dlg.findChild<QCheckBox*>(QStringLiteral("erase"));
        progress = dlg.findChild<QProgressBar*>(QStringLiteral("progress"));
        messages = dlg.findChild<QListWidget*>(QStringLiteral("messages"));
        transfer = dlg.findChild<QPushButton*>(QStringLiteral("transfer"));
        cancel = dlg.findChild<QPushButton*>(QStringLiteral("cancel"));
        finish = dlg.findChild<QPushButton*>(QStringLiteral("finish"));
    }
    // Idle means ready to start: everything enabled except Cancel. While a transfer runs, the
    // buttons and the port and erase controls swap states.
    bool idle() const {
        return transfer->isEnabled() && port->isEnabled() && finish->isEnabled() && erase->isEnabled()
               && !cancel->isEnabled();
    }

    // Owned by value; the pointers below point to its child widgets and are valid only as long as
    // it is.
    CKvtDlg dlg;
    QComboBox* port;
    QCheckBox* erase;
    QProgressBar* progress;
    QListWidget* messages;
    QPushButton* transfer;
    QPushButton* cancel;
    QPushButton* finish;
};

} // namespace

class DataTransferWindowTest : public QObject {
    Q_OBJECT

    static constexpr int records = 4;

private Q_SLOTS:
    // Each row sets whether erasing is asked for, whether the block ends whole, the protocol
    // version, and whether the instrument stays silent. It then expects a number of stored
    // records, the answer sent back and the last message shown.
    void transfersAndAnswersTheEraseQuestion_data() {
        QTest::addColumn<bool>("erase");
        QTest::addColumn<bool>("terminates");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("cancel"); // the instrument never answers: Cancel Transfer ends it
        QTest::addColumn<int>("stored");
        QTest::addColumn<char>("answer"); // what the instrument was told; 0: nothing
        QTest::addColumn<QString>("last");
        const QString retained = QStringLiteral("Corvane II data log retained");
        QTest::newRow("erase-whole") << true << true << 1 << false << records << 'Y'
                                     << builtinText(Str::RemoteDataLogErased);
        QTest::newRow("keep") << false << true << 1 << false << records << 'N' << retained;
        // Erased only when the block is known whole: this one lacks its end byte.
        QTest::newRow("erase-not-whole") << true << false << 1 << false << records << 'N' << retained;
        // Version 2 is refused: nothing is stored and the instrument is told nothing.
        QTest::newRow("unknown-protocol") << true << true << 2 << false << 0 << char(0)
                                          << builtinText(Str::UnknownProtocol);
        QTest::newRow("cancelled") << true << true << 1 << true << 0 << char(0)
                                   << builtinText(Str::TransferAborted);
    }

    void transfersAndAnswersTheEraseQuestion() {
        QFETCH(bool, erase);
        QFETCH(bool, terminates);
        QFETCH(int, version);
        QFETCH(bool, cancel);
        QFETCH(int, stored);
        QFETCH(char, answer);
        QFETCH(QString, last);

        test::TestEnvironment env;
        const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        TestDatabase db;
        db.open(dbPath);
        sim::LegacyUploadInstrument::Behaviour behaviour;
        behaviour.terminates = terminates;
        behaviour.version = static_cast<std::uint8_t>(version);
        // A cancel row makes the instrument ignore the handshake, so only Cancel Transfer can end
        // the run.
        behaviour.answersHandshake = !cancel;
        sim::LegacyUploadInstrument instrument(sim::legacyLogText(records, 5),
                                               env.path(QStringLiteral("upload")).toStdString(), behaviour);
        instrument.start();
        const QString device = QString::fromStdString(instrument.link());

        // Two ports, so choosing the second is a real change, which the window logs by its label.
        Window w(db, {{QStringLiteral("Other port (ttyS9)"), QStringLiteral("/dev/null-port")},
                      {QStringLiteral("Legacy port (upload)"), device}});
        QVERIFY(w.idle());
        QVERIFY(w.transfer->isDefault());
        w.port->setCurrentIndex(1);
        QCOMPARE(lines(*w.messages).last(), QStringLiteral("Legacy port (upload)"));
        // Setting the opposite value and then the wanted one forces a change signal, even if the
        // window already held that choice, so the choice text is always logged.
        w.erase->setChecked(!erase);
        w.erase->setChecked(erase);
        QCOMPARE(lines(*w.messages).last(), LegacyUpload::eraseChoiceText(erase));
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        snapshot(w.dlg, QStringLiteral("transfer-idle-") + name);

        // One click locks every control except Cancel at once.
        QTest::mouseClick(w.transfer, Qt::LeftButton);
        QVERIFY(!w.transfer->isEnabled() && !w.port->isEnabled() && !w.finish->isEnabled()
                && !w.erase->isEnabled() && w.cancel->isEnabled());
        QCOMPARE(lines(*w.messages).first(), builtinText(Str::BeginningUpload));
        if (cancel) {
            // A second message shows the window is waiting on the instrument before it is closed.
            QTRY_VERIFY_WITH_TIMEOUT(lines(*w.messages).size() > 1, 5000);
            snapshot(w.dlg, QStringLiteral("transfer-waiting"));
            // Closing the window while it runs only asks the transfer to end.
            w.dlg.reject();
            QVERIFY(w.dlg.isVisible());
        }
        // 30 s covers a whole upload as well as the cancellation.
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 30000);
        QCOMPARE(lines(*w.messages).last(), last);
        // The bar ends full in every row, even after a refusal or a cancellation.
        QCOMPARE(w.progress->value(), w.progress->maximum());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), stored);
        QCOMPARE(instrument.answer().value_or(char(0)), answer);
        // The instrument erases only when its answer was 'Y'.
        QCOMPARE(instrument.erased(), answer == 'Y');
        snapshot(w.dlg, QStringLiteral("transfer-done-") + name);
        QTest::mouseClick(w.finish, Qt::LeftButton);
        QVERIFY(!w.dlg.isVisible());

        // Opened again, the window offers the port and the choice of last time.
        Window again(db, {{QStringLiteral("Other port (ttyS9)"), QStringLiteral("/dev/null-port")},
                          {QStringLiteral("Legacy port (upload)"), device}});
        QCOMPARE(again.port->currentText(), QStringLiteral("Legacy port (upload)"));
        QCOMPARE(again.erase->isChecked(), erase);
    }

    // With no ports, Transfer stays disabled, but Finish remains enabled so the window can still
    // be closed.
    void withoutPortsNothingCanBeStarted() {
        test::TestEnvironment env;
        const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        TestDatabase db;
        db.open(dbPath);
        Window w(db, {});
        QVERIFY(!w.transfer->isEnabled());
        QVERIFY(w.finish->isEnabled());
    }
};

QTEST_MAIN(DataTransferWindowTest)
#include "DataTransferWindowTest.moc"
