// A list of thousands of tests: printing says how many pages before it
// starts, shows its progress and stops at Cancel; import, export and
// delete run beside a responsive window with a progress window.

#include "LockUntilProgressShows.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/CMainFrame.h"
#include "settings/AppSettings.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/SampleTests.h"
#include "viewdoc/CKVTDoc.h"
#include "views/CKVTView.h"
#include "views/ListPreviewDlg.h"
#include "views/TestListModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <functional>

using namespace corvane;
using namespace corvane::gui;
using corvane::test::LockUntilProgressShows;

namespace {

// Takes the dialog's first QPushButton as its Cancel button and clicks it. A failed QVERIFY
// returns from this helper only and marks the running test failed. Its signature fits the onShown
// callback of LockUntilProgressShows.
void pressCancel(QProgressDialog* dialog) {
    auto* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    cancel->click();
}

} // namespace

// Qt Test runs these slots in the order declared, and they share one database, so the order
// matters. initTestCase stores 5100 tests, the long import adds 3000, and the cancelled import
// adds some more. Deletion then empties the Log table before compaction runs.
class LongListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void aLongPrintAsksFirst();
    void cancelStopsALongPrint();
    void previewPaintsOnlyThePagesShown();
    void cancelledPdfLeavesNoFileAndHoldsOnePageOfRows();
    void cancelledExportLeavesNoFile();
    void longImportKeepsTheWindowResponsive();
    void cancelledImportKeepsTheCommittedTests();
    void deletingManyShowsProgressWithoutCancel();
    void compactionShowsABusyBarWithoutCancel();
    void cleanupTestCase();

private:
    CKVTView* view() const { return app->mainFrame()->activeFrame()->view(); }
    QString statusText() const { return app->mainFrame()->statusBar()->currentMessage(); }
    // Counts the Log table in the database itself, apart from the list model, so a test can check
    // the store and what the list shows separately.
    int storedTests() const { return app->database.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(); }
    // An exchange file of `count` new tests, one a minute from 1 June 2027.
    QString newTestsFile(const QString& name, int count) const;

    // cleanupTestCase releases the app before env, the reverse of the order they are made in.
    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<App> app;
};

// The inner scope ends the TestDatabase before the app starts on the same file, and the setting
// tells App which file to open. The 5100 rows give the page counts used below: 5100 / 50 = 102
// pages upright and 5100 / 25 = 204 on the side.
void LongListTest::initTestCase() {
    env = std::make_unique<test::TestEnvironment>();
    const QString path = env->path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    {
        TestDatabase db;
        db.open(path);
        SampleTests::add(db, 5100);
    }
    AppSettings settings;
    QVERIFY(settings.machine().write_text(SettingName::Database, path));
    app = std::make_unique<App>();
    QVERIFY(app->InitInstance({QStringLiteral("/nosplash")}));
    QCOMPARE(view()->model()->rowCount(), 5100);
}

void LongListTest::aLongPrintAsksFirst() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    // 50 rows a page upright: 102 pages print without a question.
    QStringList asked;
    // Answers No to any modal message box and notes its text, so a question from confirmPageCount
    // is answered while it waits instead of blocking the test.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked << box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    answer.start(20);
    QVERIFY(view()->confirmPageCount(printer));
    QCOMPARE(asked, QStringList());
    // 25 rows a page on its side: 204 pages, and the person is asked.
    printer.setPageOrientation(QPageLayout::Landscape);
    // Together the two checks place the point where a question is asked above 102 pages and at or
    // below 204.
    QVERIFY(!view()->confirmPageCount(printer));
    QCOMPARE(asked, QStringList{QStringLiteral("The list takes 204 pages. Print all of them?")});
}

void LongListTest::cancelStopsALongPrint() {
    const QString pdf = env->path(QStringLiteral("long.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFileName(pdf);
    // Cancel as soon as the progress shows the second page.
    QTimer cancel;
    int shownMaximum = 0;
    connect(&cancel, &QTimer::timeout, this, [&] {
        if (auto* progress = view()->findChild<QProgressDialog*>(QStringLiteral("printProgress"))) {
            shownMaximum = progress->maximum();
            if (progress->value() >= 2)
                progress->cancel();
        }
    });
    // An interval of 0 fires the timer on every pass of the event loop. The test relies on print
    // letting that loop run, or the dialog could never be seen or cancelled.
    cancel.start(0);
    const int pages = view()->print(printer);
    cancel.stop();
    QCOMPARE(shownMaximum, 102);
    // Cancel at value 2 must stop the print after at least 2 and before all 102 pages; on failure
    // the page count is shown.
    QVERIFY2(pages >= 2 && pages < 102, qPrintable(QString::number(pages)));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A page object has /Type /Page followed by a line end. The page tree's /Type /Pages has an s
    // there, so it is not counted. The count must equal the pages print reported.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), qsizetype(pages));
}

void LongListTest::previewPaintsOnlyThePagesShown() {
    QPageLayout layout = app->printer().pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    ListPreviewDlg preview(app->mainFrame()->activeFrame()->doc(), *view()->model(), layout);
    QCOMPARE(preview.pageCount(), 102);
    QCOMPARE(preview.shownPage(), 0);
    // Samples every second pixel in both directions, a quarter of the image, and counts those
    // darker than mid-gray (qGray below 128). More than 500 such samples is taken as a page with
    // printed rows.
    const auto inked = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    QVERIFY(inked(preview.picture()) > 500);
    // Next goes on by one page; the last page is painted when it is asked for.
    preview.findChild<QToolButton*>(QStringLiteral("nextPage"))->click();
    QCOMPARE(preview.shownPage(), 1);
    auto* number = preview.findChild<QSpinBox*>(QStringLiteral("pageNumber"));
    QCOMPARE(number->maximum(), 102);
    // The spin box counts pages from 1 while shownPage counts from 0, so page 102 is index 101.
    number->setValue(102);
    QCOMPARE(preview.shownPage(), 101);
    QVERIFY(inked(preview.picture()) > 500);
    // Print... ends the preview for the print command.
    QTimer::singleShot(0, &preview, [&preview] { preview.findChild<QPushButton*>(QStringLiteral("printButton"))->click(); });
    QCOMPARE(preview.exec(), int(QDialog::Accepted));
}

QString LongListTest::newTestsFile(const QString& name, int count) const {
    // Each row is machine NEW-i, test number i and a time i minutes after the first. For example,
    // i = 2 gives NEW-2,2 at 00:02:00 on the first day. Rows depend only on i, so two files share
    // their first rows exactly, which the cancelled import relies on for its duplicates.
    QByteArray text = "Machine,TestNumber,DateTime,ISO_Code\r\n";
    const QDateTime first(QDate(2027, 6, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("NEW-%1,%1,%2,18/16/13\r\n")
                    .arg(i)
                    .arg(first.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .toUtf8();
    QFile file(env->path(name));
    // An empty string tells the caller the file could not be opened or was written short.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return file.fileName();
}

void LongListTest::cancelledPdfLeavesNoFileAndHoldsOnePageOfRows() {
    const QString pdf = env->path(QStringLiteral("cancelled.pdf"));
    const CKVTDoc& doc = app->mainFrame()->activeFrame()->doc();
    QPageLayout layout = app->printer().pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    // The layout is stored back in the app's printer, so the change reaches beyond this local
    // copy.
    app->printer().setPageLayout(layout);
    // Cancel at the fifth of 102 pages; meanwhile the document never holds
    // more than one page of the list's rows.
    QTimer cancel;
    int heldRows = 0;
    int lastPage = 0;
    int pages = 0;
    connect(&cancel, &QTimer::timeout, this, [&] {
        // Keeps the largest number of rows the document held on any pass, whether or not the
        // progress dialog exists yet.
        heldRows = std::max(heldRows, doc.heldRows());
        if (auto* progress = view()->findChild<QProgressDialog*>(QStringLiteral("printProgress"))) {
            pages = progress->maximum();
            lastPage = progress->value();
            if (lastPage >= 5)
                progress->cancel();
        }
    });
    cancel.start(0);
    // printToPdf is expected to return true even when cancelled; the outcome shows in the missing
    // file and the status text instead.
    QVERIFY(view()->printToPdf(pdf));
    cancel.stop();
    QCOMPARE(pages, 102);
    QVERIFY2(lastPage >= 5 && lastPage < pages, qPrintable(QString::number(lastPage)));
    QVERIFY(heldRows > 0 && heldRows <= 100);
    QVERIFY(!QFile::exists(pdf));
    // No file starting with cancelled is left in the test directory, so no partial or temporary
    // file remains either.
    QCOMPARE(QDir(env->path(QString())).entryList({QStringLiteral("cancelled*")}, QDir::Files), QStringList());
    QCOMPARE(statusText(), QStringLiteral("Cancelled: %1 was not written.").arg(pdf));
}

void LongListTest::cancelledExportLeavesNoFile() {
    // An earlier export stays as it was.
    const QString path = env->path(QStringLiteral("export.kv2"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, this, [&] {
        // The window is made at once, hidden for its first moment: Cancel is there.
        if (auto* dialog = view()->findChild<QProgressDialog*>(QStringLiteral("longOperation"))) {
            pressCancel(dialog);
            cancel.stop();
        }
    });
    cancel.start(0);
    QVERIFY(!view()->exportTo(path));
    // The timer stops itself at its first Cancel. A timer still active after exportTo returns
    // would mean the dialog was never found.
    QVERIFY(!cancel.isActive());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The earlier contents are unchanged, and export.kv2 is the only file matching export*. So
    // nothing was written over it or beside it.
    QCOMPARE(file.readAll(), QByteArray("earlier\n"));
    QCOMPARE(QDir(env->path(QString())).entryList({QStringLiteral("export*")}, QDir::Files),
             QStringList{QStringLiteral("export.kv2")});
    QCOMPARE(statusText(), QStringLiteral("Cancelled: %1 was not written.").arg(path));
}

void LongListTest::longImportKeepsTheWindowResponsive() {
    const QString file = newTestsFile(QStringLiteral("big.kv2"), 3000);
    QVERIFY(!file.isEmpty());
    const int before = storedTests();
    // The lock holds the database's write lock, so the import's worker cannot store tests until
    // the progress dialog has shown for three timer turns. Without it, a fast import could end
    // before any turn saw the dialog.
    LockUntilProgressShows lock(app->mainFrame(), app->database.path());
    QVERIFY(lock.locked());
    QVERIFY(view()->importFrom(file));
    QCOMPARE(lock.messages, QStringList());
    QCOMPARE(lock.turnsShown >= LockUntilProgressShows::turnsWhileShown, true);
    QVERIFY(lock.offeredCancel);
    // The bar went all the way.
    QCOMPARE(lock.maximum, 1000);
    QCOMPARE(lock.highestValue, 1000);
    QCOMPARE(statusText(), QStringLiteral("big.kv2: added 3000, duplicates 0, rejected 0"));
    QCOMPARE(storedTests(), before + 3000);
    // QTRY_COMPARE waits for the list, which is expected to catch up after importFrom has
    // returned.
    QTRY_COMPARE(view()->model()->rowCount(), before + 3000);
}

void LongListTest::cancelledImportKeepsTheCommittedTests() {
    const QString file = newTestsFile(QStringLiteral("more.kv2"), 6000);
    const int before = storedTests();
    // pressCancel runs after three shown turns, just before the lock lets go, so the worker meets
    // Cancel as soon as it can write.
    LockUntilProgressShows lock(app->mainFrame(), app->database.path(), pressCancel);
    QVERIFY(lock.locked());
    QVERIFY(view()->importFrom(file));
    QCOMPARE(lock.messages, QStringList());
    // The tests stored before Cancel are counted, all of them and no more.
    // The file's first 3,000 tests are those of big.kv2: duplicates, when
    // the import got so far.
    const QRegularExpression said(QStringLiteral("^more\\.kv2: stopped at Cancel: added (\\d+), duplicates (\\d+), rejected 0$"));
    const QRegularExpressionMatch match = said.match(statusText());
    QVERIFY2(match.hasMatch(), qPrintable(statusText()));
    const int added = match.captured(1).toInt();
    // Added plus duplicates below 6000 shows the import stopped before the end of the file. For
    // example, stopping after 4000 rows would read duplicates 3000 and added 1000.
    QVERIFY2(added + match.captured(2).toInt() < 6000, qPrintable(statusText()));
    // The store grew by exactly the number the status reports, and integrity_check answering ok
    // shows the stopped import left the file whole.
    QCOMPARE(storedTests(), before + added);
    QCOMPARE(app->database.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QTRY_COMPARE(view()->model()->rowCount(), before + added);
}

void LongListTest::deletingManyShowsProgressWithoutCancel() {
    CKVTView* list = view();
    auto* table = list->findChild<QTableView*>(QStringLiteral("list195"));
    table->selectAll();
    const int selected = static_cast<int>(table->selectionModel()->selectedRows().size());
    // By now the database holds the 5100 starting tests, 3000 imported ones and those from the
    // cancelled import, all selected.
    QVERIFY(selected > 5000);
    LockUntilProgressShows lock(app->mainFrame(), app->database.path());
    list->deleteSelected(false);
    QCOMPARE(lock.messages, QStringList());
    QVERIFY(lock.turnsShown >= LockUntilProgressShows::turnsWhileShown);
    // Unlike import, no Cancel button is offered, while the bar still reaches 1000.
    QVERIFY(!lock.offeredCancel);
    QCOMPARE(lock.highestValue, 1000);
    QCOMPARE(statusText(), QStringLiteral("%1 tests deleted.").arg(selected));
    // Every stored test is gone, so compaction next runs on an empty Log table.
    QCOMPARE(storedTests(), 0);
    QTRY_COMPARE(list->model()->rowCount(), 0);
}

void LongListTest::compactionShowsABusyBarWithoutCancel() {
    LockUntilProgressShows lock(app->mainFrame(), app->database.path());
    // The lock answers the confirmation with Ok, or closes it when it has no Ok, and notes it; it
    // then notes the closing message. Turns spent on a message box are not counted as shown turns.
    app->OnCompactDatabase();
    QCOMPARE(lock.messages.size(), 2); // the question, then the outcome
    QCOMPARE(lock.messages.last(), QStringLiteral("Compaction complete."));
    QVERIFY(lock.turnsShown >= LockUntilProgressShows::turnsWhileShown);
    // busy holds if, on any shown turn, the dialog's maximum was 0, which is a bar with no known
    // end.
    QVERIFY(lock.busy);
    QVERIFY(!lock.offeredCancel);
}

void LongListTest::cleanupTestCase() {
    // The main frame closes and the app exits before either object is released, app before env.
    app->mainFrame()->close();
    app->ExitInstance();
    app.reset();
    env.reset();
}

QTEST_MAIN(LongListTest)
#include "LongListTest.moc"
