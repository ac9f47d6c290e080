// The first start of the desktop program on a fresh settings home: the
// default database is made from the template and the main window opens on
// it at once, with a note of where it lives; no question is asked. A
// registered database that has gone still asks.

#include "TestEnvironment.h"
#include "app/App.h"
#include "frame/CMainFrame.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "exchange/RecordImporter.h"
#include "frame/CMDISplitterFrame.h"
#include "testdb/DatabaseTemplate.h"
#include "viewdoc/CKVTDoc.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <tuple>

using namespace corvane;
using namespace corvane::gui;

class FirstStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartOpensOnANewDefaultDatabase();
    void aRegisteredDatabaseThatHasGoneAsks();
    void openDatabaseSwitchesTheDocuments();
    void helpVersionAndUnknownOptionsNeedNoWindow();

private:
    // Rejects every modal window that opens and keeps its title.
    void startAnswering() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                asked_ << dialog->windowTitle() + u':' + QString::fromLatin1(dialog->metaObject()->className());
                splashDuringQuestions_ = splashDuringQuestions_ || visibleSplash();
                dialog->reject();
            }
        });
        timer_.start(20);
    }

    static QSplashScreen* visibleSplash() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* splash = qobject_cast<QSplashScreen*>(w); splash && splash->isVisible())
                return splash;
        }
        return nullptr;
    }

    std::unique_ptr<test::TestEnvironment> env_;
    bool splashDuringQuestions_ = false;
    QTimer timer_;
    QStringList asked_;
};

void FirstStartTest::init() {
    env_ = std::make_unique<test::TestEnvironment>();
    asked_.clear();
    splashDuringQuestions_ = false;
    startAnswering();
}

void FirstStartTest::cleanup() {
    timer_.stop();
    timer_.disconnect();
    env_.reset();
}

void FirstStartTest::firstStartOpensOnANewDefaultDatabase() {
    const QString expected = AppPaths::userDataFile(QStringLiteral("db5.sqlite"));
    QVERIFY(!QFile::exists(expected));
    App app;
    QVERIFY(app.InitInstance({}));
    QCOMPARE(asked_, QStringList());
    // The splash stands over the main window and goes at the first key.
    QVERIFY(visibleSplash());
    QTest::keyClick(app.mainFrame(), Qt::Key_Shift);
    QTRY_VERIFY(!visibleSplash());
    QVERIFY(app.database.isOpen());
    QCOMPARE(app.database.path(), expected);
    QCOMPARE(app.settings.machine().read_text(SettingName::Database), expected);
    QVERIFY(app.mainFrame()->isVisible());
    QVERIFY2(app.mainFrame()->statusBar()->currentMessage().contains(expected),
             qPrintable(app.mainFrame()->statusBar()->currentMessage()));
    QVERIFY(app.mainFrame()->activeFrame());
    app.mainFrame()->close();
    app.ExitInstance();
}

void FirstStartTest::aRegisteredDatabaseThatHasGoneAsks() {
    const QString gone = env_->path(QStringLiteral("gone/db5.sqlite"));
    {
        AppSettings settings;
        QVERIFY(settings.machine().write_text(SettingName::Database, gone));
    }
    App app;
    QVERIFY(app.InitInstance({}));
    // The error, then the locate question, both answered with Cancel; no
    // splash stands in front of or behind them.
    QCOMPARE(asked_.size(), 2);
    QVERIFY(!splashDuringQuestions_);
    QVERIFY(!app.database.isOpen());
    QVERIFY(!QFile::exists(gone));
    QVERIFY(!QFile::exists(AppPaths::userDataFile(QStringLiteral("db5.sqlite"))));
    // Open says why it cannot show a view.
    QVERIFY(!app.mainFrame()->openDocument(env_->writeFile(QStringLiteral("v.kvt"), "x")));
    QTRY_COMPARE(asked_.size(), 3);
    app.mainFrame()->close();
    app.ExitInstance();
}

void FirstStartTest::openDatabaseSwitchesTheDocuments() {
    App app;
    QVERIFY(app.InitInstance({QStringLiteral("/nosplash")}));
    const QString other = env_->path(QStringLiteral("lab/other.sqlite"));
    createTestDatabase(other);
    {
        TestDatabase db;
        db.open(other);
        RecordImporter(db).import_records(
            QStringLiteral("Machine,DateTime\nA,2026-01-01 10:00:00\nB,2026-01-02 10:00:00\n"), nullptr, 0);
    }
    QVERIFY(app.openDatabase(other));
    QCOMPARE(app.database.path(), other);
    QCOMPARE(app.settings.machine().read_text(SettingName::Database), other);
    QCOMPARE(app.mainFrame()->frames().size(), qsizetype(1));
    QCOMPARE(app.mainFrame()->activeFrame()->doc().recordCount(), 2);
    QVERIFY(app.mainFrame()->statusBar()->currentMessage().contains(other));

    // A file that is no test database is refused with its reason; the
    // database in use stays.
    const QString bad = env_->writeFile(QStringLiteral("bad.sqlite"), QByteArray(4096, 'z'));
    QVERIFY(!app.openDatabase(bad));
    QCOMPARE(asked_.size(), 1);
    QCOMPARE(app.database.path(), other);
    QCOMPARE(app.settings.machine().read_text(SettingName::Database), other);
    QCOMPARE(app.mainFrame()->activeFrame()->doc().recordCount(), 2);
    app.mainFrame()->close();
    app.ExitInstance();
}

void FirstStartTest::helpVersionAndUnknownOptionsNeedNoWindow() {
    const QString program = QStringLiteral(CORVANE_BINARY_DIR "/src/gui/corvane-view");
    const auto run = [&](const QStringList& arguments, bool display) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // --help and --version answer without a display at all.
        if (!display) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        const bool finished = process.waitForFinished(30000);
        return std::make_tuple(finished ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
                               QString::fromUtf8(process.readAllStandardError()));
    };
    const auto [helpCode, help, helpErrors] = run({QStringLiteral("--help")}, false);
    QCOMPARE(helpCode, 0);
    QVERIFY2(help.startsWith(QStringLiteral("Usage: corvane-view")), qPrintable(help + helpErrors));
    const auto [versionCode, version, versionErrors] = run({QStringLiteral("--version")}, false);
    QCOMPARE(versionCode, 0);
    QVERIFY2(version.startsWith(QStringLiteral("Corvane-View ")), qPrintable(version + versionErrors));
    // An unknown option is named, and the program does not start.
    const auto [unknownCode, unknownOut, unknown] = run({QStringLiteral("--colour"), QStringLiteral("/nosplash")}, true);
    QCOMPARE(unknownCode, 2);
    QVERIFY2(unknown.contains(QStringLiteral("unknown option --colour")), qPrintable(unknown));
    QCOMPARE(unknownOut, QString());
}

QTEST_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
