// Drives the desktop program as a user would: start on an empty settings
// home with a fresh database and a file to import, then filter, sort,
// delete, edit in the details form, change the reporting format, switch the
// document tabs, drop a file into the upload folder, print and save a view.

#include "LockUntilProgressShows.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "app/CPasswdDlg.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/CMainFrame.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"
#include "settings/CalibrationCode.h"
#include "testdb/DatabaseTemplate.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"
#include "views/CKVTRecordDlg.h"
#include "views/CKVTView.h"
#include "views/FieldChooserDlg.h"
#include "views/FilterComboBox.h"
#include "views/ListPrinter.h"
#include "views/TestListModel.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace corvane;
using namespace corvane::gui;

namespace {

// Twelve tests on three instruments, one a day from 1 March 2026.
QByteArray exchangeFile(int count, int firstDay, const char* prefix) {
    // Builds an exchange file in memory: a header row, then `count` rows with machine prefix plus
    // i%3, test number i+1, day firstDay+i padded to two digits, an empty TestRef, an ISO code
    // cycling 18–21/16–18/13 and temperature 20.5+i. For i = 11, prefix "KV3" and firstDay 1 the
    // row is "KV3-2,12,2026-03-12 10:00:00,,21/18/13,31.5", the newest row the first test expects.
    // Every line ends in CR LF.
    QByteArray text = "Machine,TestNumber,DateTime,TestRef,ISO_Code,Temperature\r\n";
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("%1-%2,%3,2026-03-%4 10:00:00,,%5/%6/%7,%8\r\n")
                    .arg(QLatin1String(prefix))
                    .arg(i % 3)
                    .arg(i + 1)
                    .arg(firstDay + i, 2, 10, QChar(u'0'))
                    .arg(18 + i % 4)
                    .arg(16 + i % 3)
                    .arg(13)
                    .arg(20.5 + i)
                    .toUtf8();
    }
    return text;
}

// Presses `button` of the next message box that opens.
void answerNextMessageBox(QMessageBox::StandardButton button) {
    // The zero-delay timer fires from inside the event loop that the message box runs, so this
    // must be called before the call that opens the box. It answers only that one box; a failed
    // QVERIFY here leaves just the lambda, not the test.
    QTimer::singleShot(0, qApp, [button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        box->button(button)->click();
    });
}

// Answers every modal window that opens while it lives with `button` (any
// other dialog is rejected) and keeps what each one said; bounded by its
// polling, so a dialog that should not have opened cannot hang the test.
class ModalAnswerer : public QObject {
public:
    // Polls every 20 ms from construction. The timer is a member, so polling stops when the
    // answerer goes out of scope, which is why tests wrap it in a block around the one step that
    // should raise a window.
    explicit ModalAnswerer(QMessageBox::StandardButton button) : button_(button) {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::answer);
        timer_.start(20);
    }
    void setButton(QMessageBox::StandardButton button) { button_ = button; }
    // The text of each message box, or the class name of any other dialog.
    QStringList seen;

private:
    // A modal widget that is neither a message box nor a dialog is left open and not recorded, so
    // `seen` only grows by windows it answered.
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            box->button(button_)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            seen << QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    }
    QMessageBox::StandardButton button_;
    QTimer timer_;
};

// Reads the reference straight from the Log table, so a check on it proves the form stored the
// text and not only that the widget shows it.
QString storedReference(TestDatabase& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT TestRef FROM Log WHERE ID = ?"), {id}).toString();
}

// Picks `text` the way a user would: asks the box to fill its list, waits until the entry appears,
// then sets it and emits activated, which the view reacts to. An empty QString picks the empty
// entry, which removes that box's condition.
void choose(FilterComboBox* box, const QString& text) {
    QVERIFY(box);
    // The list is read on a worker thread.
    Q_EMIT box->aboutToDropDown();
    QTRY_VERIFY2(box->findText(text) >= 0, qPrintable(text));
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Collects one column's text over every row the model currently holds, that is the filtered list,
// not the whole table.
QStringList columnTexts(const TestListModel& model, int column) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.cellText(r, column);
    return texts;
}

} // namespace

// QtTest runs these slots in declaration order against one App and one database, so each test
// starts where the previous ones left off: the delete leaves nine tests, the two uploads add two
// and three, and the mixed import adds two more. Reordering or skipping slots changes the expected
// counts.
class CorvaneViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void importOnTheCommandLineShowsTheTests();
    void filterBoxesSelectAndClear();
    void headerClicksSortAscendingDescendingAscending();
    void deleteAsksAndRemovesTheSelectedTests();
    void detailsFormSavesIntoItsTestOnMove();
    void detailsFormClosedByKeyboardKeepsEdits();
    void enterInTheDetailsFormFinishesTheField();
    void failedSaveWarnsOnceAndKeepsTheListOnTheFormsTest();
    void reportingFormatChangesFieldsAndSetting();
    void fieldChooserAppendsAndRemoves();
    void filterBoxesShowTheirChoiceAndColumnsFitTheirFields();
    void commandsHaveDistinctIcons();
    void documentTabsToggle();
    void uploadFolderImportsAnnouncedFile();
    void uploadFolderImportShowsProgressWithoutCancel();
    void importExportAndFilterReportTheirCounts();
    void printsTheListWithHeaderAndDecoration();
    void viewFileSavesAndReopens();
    void calibrationFacilityOnAltCGrantsAccessForTheRun();
    void cleanupTestCase();

private:
    // These helpers always reach the active document's frame, so after newDocument or openDocument
    // they follow the newly active window.
    CMDISplitterFrame* frame() const { return app->mainFrame()->activeFrame(); }
    CKVTView* view() const { return frame()->view(); }
    TestListModel& model() const { return *view()->model(); }
    QString statusText() const { return app->mainFrame()->statusBar()->currentMessage(); }
    QString listCount() const {
        return app->mainFrame()->statusBar()->findChild<QLabel*>(QStringLiteral("listCount"))->text();
    }
    // Maps a field name to its shown column through the document's field position; yields -1 when
    // the field is not among the model's column positions.
    int column(const char* name) const {
        return model().columnPositions().indexOf(frame()->doc().fieldPosition(QLatin1String(name)));
    }

    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<App> app;
    // Bounds every wait on a window no step of a test expected: one left
    // open for ten seconds is named in the log and closed.
    QTimer watchdog;
    // The watchdog counts consecutive ticks that found the same modal widget; a different widget,
    // or none, resets the count to zero.
    QPointer<QWidget> lastModal;
    int modalTicks = 0;
    // Path of the folder passed as /UploadFolder; tests drop announced files into it and wait for
    // it to empty.
    QString upload;
};

void CorvaneViewTest::initTestCase() {
    // The count reaches 20 only after twenty 500 ms ticks see the same widget. Closing it lets the
    // blocked step return, so the test fails on its own checks instead of hanging.
    connect(&watchdog, &QTimer::timeout, this, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        modalTicks = modal && modal == lastModal ? modalTicks + 1 : 0;
        lastModal = modal;
        if (modal && modalTicks >= 20) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            qWarning("closing a window no test step expected: %s %s", modal->metaObject()->className(),
                     box ? qPrintable(box->text()) : "");
            modal->close();
        }
    });
    watchdog.start(500);
    env = std::make_unique<test::TestEnvironment>();
    // The zone is set to UTC before the App exists, and tzset makes the C library in this process
    // take it up, so the date texts compared below do not depend on the host's zone.
    env->setEnv("TZ", "UTC");
    tzset();
    const QString database = env->path(QStringLiteral("db5.sqlite"));
    // The database setting is written before the App is created, so the start-up import below goes
    // into this fresh file.
    createTestDatabase(database);
    AppSettings settings;
    QVERIFY(settings.machine().write_text(SettingName::Database, database));
    upload = env->path(QStringLiteral("upload"));
    QVERIFY(QDir().mkpath(upload));
    // Twelve tests, days 1 to 12, machines KV3-0, KV3-1 and KV3-2 four times each.
    const QString file = env->writeFile(QStringLiteral("start.kv2"), exchangeFile(12, 1, "KV3"));

    app = std::make_unique<App>();
    // Arguments as a user would pass them: /nosplash, /Import with the file just written, and
    // /UploadFolder with the folder scanned for announced files.
    QVERIFY(app->InitInstance({QStringLiteral("/nosplash"), QStringLiteral("/Import"), file,
                               QStringLiteral("/UploadFolder"), upload}));
    QVERIFY(QTest::qWaitForWindowExposed(app->mainFrame()));
    QCOMPARE(app->mainFrame()->size(), QSize(1280, 960));
}

void CorvaneViewTest::importOnTheCommandLineShowsTheTests() {
    QVERIFY(frame());
    // QTRY because the start-up import may still be filling the list when the window is first
    // shown.
    QTRY_COMPARE(model().rowCount(), 12);
    // The start-up import tells what it did.
    QCOMPARE(app->mainFrame()->statusBar()->currentMessage(),
             QStringLiteral("start.kv2: added 12, duplicates 0, rejected 0"));
    // A first start writes the default list and tab setting.
    QCOMPARE(app->settings.user().read_text(SettingName::ListViewFields),
             QStringLiteral("0, 4, 1, 2, 5, 6, 7, 8, 9, 10"));
    QCOMPARE(app->settings.user().read_number(SettingName::UseDocumentTabs), 1);
    // Newest first, dates as stored, decimals in the C locale.
    QCOMPARE(model().cellText(0, column("DateTime")), QStringLiteral("2026-03-12 10:00:00"));
    QCOMPARE(model().cellText(0, column("Temperature")), QStringLiteral("31.5"));
    QVERIFY(!view()->table()->isColumnHidden(0));
    // The date column must be wider than one date's text, so no date is cut off.
    QVERIFY(view()->columnWidths()[column("DateTime")] >
            view()->fontMetrics().horizontalAdvance(QStringLiteral("2026-03-12 10:00:00")));
}

void CorvaneViewTest::filterBoxesSelectAndClear() {
    const int date = column("DateTime");
    // From 3 March to 8 March keeps days 3 to 8, six rows (i = 2 to 7); among them i%3 is 1 only
    // for i = 4 and 7, so two rows of KV3-1.
    choose(view()->filterBox(CKVTView::FromRow, date), QStringLiteral("2026-03-03 10:00:00"));
    choose(view()->filterBox(CKVTView::ToRow, date), QStringLiteral("2026-03-08 10:00:00"));
    QCOMPARE(model().rowCount(), 6);
    choose(view()->filterBox(CKVTView::EqualsRow, column("Machine")), QStringLiteral("KV3-1"));
    QCOMPARE(columnTexts(model(), column("Machine")),
             QStringList(2, QStringLiteral("KV3-1")));
    // The empty entry removes a condition.
    choose(view()->filterBox(CKVTView::EqualsRow, column("Machine")), QString());
    QCOMPARE(model().rowCount(), 6);
    // Both date boxes are cleared separately; the first alone still leaves six or more rows
    // filtered by the other.
    choose(view()->filterBox(CKVTView::FromRow, date), QString());
    choose(view()->filterBox(CKVTView::ToRow, date), QString());
    QCOMPARE(model().rowCount(), 12);
    // Clearing must also empty every from-text in the query, not just show all rows again.
    QVERIFY(frame()->doc().query().fromTexts.join(QString()).isEmpty());
}

void CorvaneViewTest::headerClicksSortAscendingDescendingAscending() {
    QHeaderView* header = view()->table()->horizontalHeader();
    const int number = column("TestNumber");
    const auto first = [&] { return model().cellText(0, number); };
    // Emitting sectionClicked acts as a click on the header. The three clicks must give ascending,
    // descending, ascending, so the first row reads 1, then 12, then 1 again.
    Q_EMIT header->sectionClicked(number);
    QCOMPARE(first(), QStringLiteral("1"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    Q_EMIT header->sectionClicked(number);
    QCOMPARE(first(), QStringLiteral("12"));
    // The query keeps the direction with a leading space, as " DESC".
    QCOMPARE(frame()->doc().query().sortDirection, QStringLiteral(" DESC"));
    Q_EMIT header->sectionClicked(number);
    QCOMPARE(first(), QStringLiteral("1"));
    QCOMPARE(frame()->doc().query().sortField, QStringLiteral("TestNumber"));
}

void CorvaneViewTest::deleteAsksAndRemovesTheSelectedTests() {
    QTableView* table = view()->table();
    // After the ascending sort the first three rows are tests 1, 2 and 3; their keys are kept so
    // the test can prove those exact rows went, not only that the count fell.
    const QList<qint64> doomed{model().keyAt(0), model().keyAt(1), model().keyAt(2)};
    table->selectionModel()->select(QItemSelection(model().index(0, 0), model().index(2, 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Cancel keeps them.
    answerNextMessageBox(QMessageBox::Cancel);
    // The answer is queued before OnDelete because its question blocks inside that call; Cancel
    // must leave all twelve rows.
    view()->OnDelete();
    QCOMPARE(model().rowCount(), 12);
    answerNextMessageBox(QMessageBox::Ok);
    view()->OnDelete();
    QCOMPARE(model().rowCount(), 9);
    for (const qint64 key : doomed)
        QCOMPARE(model().rowOfKey(key), -1);
    QCOMPARE(statusText(), QStringLiteral("3 tests deleted."));
    QCOMPARE(listCount(), QStringLiteral("9 tests"));
    // The database agrees with the list: twelve imported minus three deleted is nine rows.
    QCOMPARE(app->database.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 9);
}

void CorvaneViewTest::detailsFormSavesIntoItsTestOnMove() {
    QTableView* table = view()->table();
    table->setCurrentIndex(model().index(0, 1));
    const qint64 first = model().keyAt(0);
    const qint64 second = model().keyAt(1);
    // Opening the form disables the details command while it is open, and the form shows the test
    // of the current row.
    frame()->OnDetails();
    CKVTRecordDlg* details = frame()->details();
    QVERIFY(details);
    QVERIFY(!app->mainFrame()->action(QStringLiteral("details"))->isEnabled());
    QCOMPARE(details->shownTest(), first);
    QCOMPARE(details->field(QStringLiteral("ID"))->text(), QString::number(first));
    // The reference field takes at most 255 characters.
    QCOMPARE(details->referenceEdit()->maxLength(), 255);

    details->referenceEdit()->setFocus();
    QTest::keyClicks(details->referenceEdit(), QStringLiteral("Gearbox 4"));
    // Moving the current row is what saves: the first test's reference is written, while the
    // second, which has none yet, stays NULL in the database.
    table->setCurrentIndex(model().index(1, 1));
    QCOMPARE(details->shownTest(), second);
    QCOMPARE(app->database.scalar(QStringLiteral("SELECT TestRef FROM Log WHERE ID = ?"), {first}).toString(),
             QStringLiteral("Gearbox 4"));
    QVERIFY(app->database.scalar(QStringLiteral("SELECT TestRef FROM Log WHERE ID = ?"), {second}).isNull());

    // An edit waiting in the form is saved before a refresh reloads it.
    QTest::keyClicks(details->referenceEdit(), QStringLiteral("Tank"));
    // After the refresh the stored and shown texts match, so the reload did not drop the pending
    // edit.
    frame()->doc().update_all_views(Hint::ChosenFieldsChanged);
    QCOMPARE(app->database.scalar(QStringLiteral("SELECT TestRef FROM Log WHERE ID = ?"), {second}).toString(),
             QStringLiteral("Tank"));
    QCOMPARE(details->referenceEdit()->text(), QStringLiteral("Tank"));
    QVERIFY(details->close());
    // QTRY because the form's close and the command's re-enabling are handled after close()
    // returns.
    QTRY_VERIFY(!frame()->detailsOpen());
    QTRY_VERIFY(app->mainFrame()->action(QStringLiteral("details"))->isEnabled());
}

void CorvaneViewTest::detailsFormClosedByKeyboardKeepsEdits() {
    // A second document hears of the change too.
    CMDISplitterFrame* first = frame();
    // newDocument makes the new frame active, so the first sub-window is activated again before
    // any check that goes through frame().
    CMDISplitterFrame* other = app->mainFrame()->newDocument();
    std::vector<Hint> otherHints, ownHints;
    QObject listener;
    connect(&other->doc(), &CKVTDoc::viewsUpdated, &listener, [&](Hint h) { otherHints.push_back(h); });
    connect(&first->doc(), &CKVTDoc::viewsUpdated, &listener, [&](Hint h) { ownHints.push_back(h); });
    app->mainFrame()->mdiArea()->setActiveSubWindow(app->mainFrame()->mdiArea()->subWindowList().first());
    QCOMPARE(frame(), first);

    // Both ways must store the typed reference, tell the other document once with TestsChanged and
    // tell the own document once with DetailsWindowClosed. The hint lists are cleared just before
    // closing, so hints caused by opening or typing are not counted.
    const struct {
        const char* way;
        std::function<void(CKVTRecordDlg*)> close;
    } ways[] = {
        {"Escape", [](CKVTRecordDlg* d) { QTest::keyClick(d->referenceEdit(), Qt::Key_Escape); }},
        {"close box", [](CKVTRecordDlg* d) { d->close(); }},
    };
    int n = 0;
    for (const auto& way : ways) {
        first->OnDetails();
        CKVTRecordDlg* details = first->details();
        QVERIFY(details);
        QVERIFY(QTest::qWaitForWindowExposed(details));
        const qint64 id = details->shownTest();
        // A different text per pass ("Sump 1", then "Sump 2"), so the second pass cannot pass on
        // what the first one stored; selectAll makes the typing replace the old text.
        const QString text = QStringLiteral("Sump %1").arg(++n);
        details->referenceEdit()->setFocus();
        details->referenceEdit()->selectAll();
        QTest::keyClicks(details->referenceEdit(), text);
        otherHints.clear();
        ownHints.clear();
        way.close(details);
        QTRY_VERIFY2(!first->detailsOpen(), way.way);
        QCOMPARE(storedReference(app->database, id), text);
        QTRY_VERIFY2(std::count(otherHints.begin(), otherHints.end(), Hint::TestsChanged) == 1, way.way);
        QVERIFY2(std::count(ownHints.begin(), ownHints.end(), Hint::DetailsWindowClosed) == 1, way.way);
    }

    // Closing the document closes its form, which keeps the edits; an
    // unreadable date asks first, and Cancel keeps both open.
    other->OnDetails();
    CKVTRecordDlg* details = other->details();
    QVERIFY(details);
    const qint64 id = details->shownTest();
    details->referenceEdit()->selectAll();
    QTest::keyClicks(details->referenceEdit(), QStringLiteral("Return line"));
    details->dateEdit()->selectAll();
    QTest::keyClicks(details->dateEdit(), QStringLiteral("31 Febtember"));
    {
        // Escape on the unreadable date raises exactly one question, and its text names the test's
        // ID. Cancel keeps the form open and the new reference unsaved.
        ModalAnswerer answer(QMessageBox::Cancel);
        QTest::keyClick(details->dateEdit(), Qt::Key_Escape);
        QTRY_COMPARE(answer.seen.size(), 1);
        QVERIFY(answer.seen.first().contains(QString::number(id)));
    }
    QVERIFY(other->detailsOpen());
    QVERIFY(storedReference(app->database, id) != QStringLiteral("Return line"));
    // Puts back the stored date. setText does not emit textEdited, so the signal is emitted here
    // to let the form treat the field as changed, as if typed.
    details->dateEdit()->setText(app->database
                                     .scalar(QStringLiteral("SELECT DateTime FROM Log WHERE ID = ?"), {id})
                                     .toString());
    Q_EMIT details->dateEdit()->textEdited(details->dateEdit()->text());
    auto* sub = qobject_cast<QMdiSubWindow*>(other->parentWidget());
    QVERIFY(sub);
    // Closing the sub-window closes its form, which stores "Return line"; afterwards only the
    // first frame remains and it is active again.
    QVERIFY(sub->close());
    QCOMPARE(storedReference(app->database, id), QStringLiteral("Return line"));
    QTRY_COMPARE(app->mainFrame()->frames().size(), qsizetype(1));
    QCOMPARE(frame(), first);
}

void CorvaneViewTest::enterInTheDetailsFormFinishesTheField() {
    frame()->OnDetails();
    CKVTRecordDlg* details = frame()->details();
    QVERIFY(details);
    const qint64 id = details->shownTest();
    // The answerer records any window that opens while Return and Enter are pressed; none should.
    ModalAnswerer answer(QMessageBox::Ok);
    details->referenceEdit()->setFocus();
    details->referenceEdit()->selectAll();
    QTest::keyClicks(details->referenceEdit(), QStringLiteral("Filter housing"));
    // Return finishes the field and stores it at once, with no move to another test.
    QTest::keyClick(details->referenceEdit(), Qt::Key_Return);
    QCOMPARE(storedReference(app->database, id), QStringLiteral("Filter housing"));
    QTest::keyClick(details->referenceEdit(), Qt::Key_Enter);
    // 100 ms covers five polls of the answerer, time for a wrongly opened dialog to be seen and
    // counted.
    QTest::qWait(100);
    // Nothing opened (no Print dialog), and the form is still there.
    QCOMPARE(answer.seen, QStringList());
    QVERIFY(details->isVisible());
    // No push button may be default or auto-default, since either would take Return or Enter in
    // the form and press it.
    for (auto* button : details->findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->text()));
    QVERIFY(details->close());
    QTRY_VERIFY(!frame()->detailsOpen());
}

void CorvaneViewTest::failedSaveWarnsOnceAndKeepsTheListOnTheFormsTest() {
    QTableView* table = view()->table();
    table->setFocus();
    // Row 2 rather than row 0, so a later check can tell the list came back to this row and did
    // not just stay at the top.
    table->setCurrentIndex(model().index(2, 1));
    frame()->OnDetails();
    CKVTRecordDlg* details = frame()->details();
    QVERIFY(details);
    const qint64 id = details->shownTest();
    QCOMPARE(id, model().keyAt(2));
    details->dateEdit()->selectAll();
    // "yesterday" is not a readable date, so every save of this form fails until the field
    // changes.
    QTest::keyClicks(details->dateEdit(), QStringLiteral("yesterday"));
    {
        ModalAnswerer answer(QMessageBox::Ok);
        // The user moves down the list with the keyboard.
        QTest::keyClick(table, Qt::Key_Down);
        // The move down tries to save, fails and warns. After another 100 ms the count is still
        // one, so the failed move warns only once.
        QTRY_COMPARE(answer.seen.size(), 1);
        QTest::qWait(100);
        QCOMPARE(answer.seen.size(), 1);
    }
    // After the failed save, the form, the document's current test, the current row and the single
    // selected row all still point at the test being edited.
    QCOMPARE(details->shownTest(), id);
    QCOMPARE(frame()->doc().currentTestId(), QString::number(id));
    QTRY_COMPARE(table->currentIndex().row(), 2);
    QCOMPARE(table->selectionModel()->selectedRows().size(), qsizetype(1));
    QCOMPARE(model().keyAt(table->selectionModel()->selectedRows().first().row()), id);
    // Discarding the unreadable date closes the form.
    ModalAnswerer answer(QMessageBox::Discard);
    QTest::keyClick(details->dateEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!frame()->detailsOpen());
    QCOMPARE(answer.seen.size(), 1);
}

void CorvaneViewTest::reportingFormatChangesFieldsAndSetting() {
    QComboBox* box = app->mainFrame()->formatBox();
    // Ten reporting formats, the last named ALL.
    QCOMPARE(box->count(), 10);
    QCOMPARE(box->itemText(9), QStringLiteral("ALL"));
    box->setCurrentIndex(1);
    // Only setting the index is not enough: the window reacts to activated, as it does for a
    // user's choice, and then stores format 1 and its field list in the user settings.
    Q_EMIT box->activated(1);
    QCOMPARE(app->viewFormat, 1);
    QCOMPARE(app->settings.user().read_number(SettingName::ViewFormat), 1);
    QCOMPARE(app->settings.user().read_text(SettingName::ListViewFields), QStringLiteral("0,1,2,4,5,7,9,10"));
    QCOMPARE(model().columnPositions(), (QList<int>{0, 1, 2, 4, 5, 7, 9, 10}));
}

void CorvaneViewTest::fieldChooserAppendsAndRemoves() {
    // The chooser is built on the App and not yet shown; check changes on its items take effect on
    // the list at once.
    FieldChooserDlg chooser(*app);
    QListWidget* list = chooser.list();
    QCOMPARE(list->count(), 50);
    QListWidgetItem* date = nullptr;
    QListWidgetItem* key = nullptr;
    // Items are found by the field position stored under Qt::UserRole, not by their text.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() == 4)
            date = list->item(i);
        if (list->item(i)->data(Qt::UserRole).toInt() == 0)
            key = list->item(i);
    }
    QVERIFY(date && key);
    // Unchecking and checking again moves field 4 to the end of the shown columns.
    date->setCheckState(Qt::Unchecked);
    date->setCheckState(Qt::Checked);
    QCOMPARE(model().columnPositions().last(), 4);
    // Unchecking field 0 hides its column instead of dropping it: the model keeps the key, so cell
    // (0, 0) still gives the row's key.
    key->setCheckState(Qt::Unchecked);
    QVERIFY(model().hasHiddenKey());
    QVERIFY(view()->table()->isColumnHidden(0));
    QCOMPARE(model().cellText(0, 0), QString::number(model().keyAt(0)));
    key->setCheckState(Qt::Checked);

    // Every name is shown in full, without a scroll bar.
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    // Shown, the list needs neither scroll bar; each item's rectangle lies inside the viewport and
    // is wider than its text.
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY(!list->verticalScrollBar()->isVisible());
    for (int i = 0; i < list->count(); ++i) {
        const QRect rect = list->visualItemRect(list->item(i));
        QVERIFY2(list->viewport()->rect().contains(rect), qPrintable(list->item(i)->text()));
        QVERIFY2(rect.width() > list->fontMetrics().horizontalAdvance(list->item(i)->text()),
                 qPrintable(list->item(i)->text()));
    }
}

void CorvaneViewTest::filterBoxesShowTheirChoiceAndColumnsFitTheirFields() {
    // Dropping a box down returns at once; a worker reads the list.
    FilterComboBox* dates = view()->filterBox(CKVTView::FromRow, column("DateTime"));
    // Straight after the signal the box holds one entry, so the call returned before the list was
    // read; the second entry, once it arrives, is the earliest date stored.
    Q_EMIT dates->aboutToDropDown();
    QCOMPARE(dates->count(), 1);
    QTRY_VERIFY(dates->count() > 1);
    QCOMPARE(dates->itemText(1), app->database.scalar(QStringLiteral("SELECT min(DateTime) FROM Log")).toString());

    // A long choice widens its column so that the box shows all of it.
    const int machine = column("Machine");
    FilterComboBox* box = view()->filterBox(CKVTView::EqualsRow, machine);
    choose(box, QStringLiteral("KV3-1"));
    // After choosing KV3-1 both the column and the box are at least as wide as that text needs.
    QVERIFY(view()->table()->columnWidth(machine) >= box->widthFor(QStringLiteral("KV3-1")));
    QVERIFY(box->width() >= box->widthFor(QStringLiteral("KV3-1")));
    choose(box, QString());
    // A value typed into a box (no list read) filters on Enter, and an
    // emptied box lifts the condition.
    const int all = model().rowCount();
    // The same box as above, now typed into without reading its list.
    FilterComboBox* typed = view()->filterBox(CKVTView::EqualsRow, machine);
    QVERIFY(typed->isEditable());
    typed->lineEdit()->selectAll();
    QTest::keyClicks(typed->lineEdit(), QStringLiteral("KV3-2"));
    QTest::keyClick(typed->lineEdit(), Qt::Key_Return);
    // KV3-2 matches some rows but not all, so the count lies strictly between zero and the full
    // list.
    QVERIFY(model().rowCount() > 0 && model().rowCount() < all);
    QCOMPARE(columnTexts(model(), machine), QStringList(model().rowCount(), QStringLiteral("KV3-2")));
    // The typed condition is kept in the query's equalsTexts under the Machine field's position.
    QCOMPARE(frame()->doc().query().equalsTexts.value(frame()->doc().fieldPosition(QStringLiteral("Machine"))),
             QStringLiteral("KV3-2"));
    typed->lineEdit()->clear();
    QTest::keyClick(typed->lineEdit(), Qt::Key_Return);
    QCOMPARE(model().rowCount(), all);
    // The from and to boxes of a date column have a calendar; the day
    // picked filters from its first to its last second.
    const int date = column("DateTime");
    FilterComboBox* from = view()->filterBox(CKVTView::FromRow, date);
    FilterComboBox* to = view()->filterBox(CKVTView::ToRow, date);
    // Only the From and To boxes of a date column carry the pickDate action; the Equals box has
    // none.
    QVERIFY(!view()->filterBox(CKVTView::EqualsRow, date)->lineEdit()->findChild<QAction*>(QStringLiteral("pickDate")));
    // Triggers the box's picker, clicks a day and checks the calendar closes again after the
    // click.
    const auto pickDay = [](FilterComboBox* box, QDate day) {
        QAction* pick = box->lineEdit()->findChild<QAction*>(QStringLiteral("pickDate"));
        QVERIFY(pick);
        pick->trigger();
        auto* calendar = box->findChild<QCalendarWidget*>(QStringLiteral("datePicker"));
        QVERIFY(calendar && calendar->isVisible());
        Q_EMIT calendar->clicked(day);
        QVERIFY(!calendar->isVisible());
    };
    // Counts rows in the database under the same condition, so the list count is compared with SQL
    // and not with a number written here.
    const auto storedCount = [&](const char* condition) {
        return app->database.scalar(QStringLiteral("SELECT count(*) FROM Log WHERE ") + QLatin1String(condition))
            .toInt();
    };
    pickDay(from, QDate(2026, 3, 10));
    QCOMPARE(from->currentText(), QStringLiteral("2026-03-10 00:00:00"));
    // From 10 March gives 00:00:00 and To the same day gives 23:59:59, so together they keep the
    // tests dated 10 March only; test 10 of the start import is one of them.
    QCOMPARE(model().rowCount(), storedCount("DateTime >= '2026-03-10 00:00:00'"));
    pickDay(to, QDate(2026, 3, 10));
    QCOMPARE(to->currentText(), QStringLiteral("2026-03-10 23:59:59"));
    QCOMPARE(model().rowCount(), storedCount("DateTime BETWEEN '2026-03-10 00:00:00' AND '2026-03-10 23:59:59'"));
    QVERIFY(model().rowCount() > 0);
    choose(from, QString());
    choose(to, QString());
    QCOMPARE(model().rowCount(), all);

    // A column widened by hand keeps its width until the columns change;
    // then the new column at that index gets its own width.
    view()->table()->setColumnWidth(1, 600);
    frame()->doc().update_all_views(Hint::TestsChanged);
    QCOMPARE(view()->table()->columnWidth(1), 600);
    app->set_view_format(app->viewFormat == 0 ? 2 : 0);
    QVERIFY(view()->table()->columnWidth(1) < 600);
}

void CorvaneViewTest::commandsHaveDistinctIcons() {
    // Every command on the toolbar shows its own picture.
    QToolBar* bar = app->mainFrame()->findChild<QToolBar*>(QStringLiteral("toolbar128"));
    QVERIFY(bar);
    QHash<QByteArray, QString> seen;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        // Each icon is drawn at 24×24 and converted to ARGB32, so equal pictures give equal bytes.
        // The raw pixel bytes are the hash key, so a repeat names the action it copies; separators
        // and unnamed actions are skipped.
        const QImage image = a->icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(a->objectName()));
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        QVERIFY2(!seen.contains(bytes), qPrintable(a->objectName() + QStringLiteral(" looks like ") + seen.value(bytes)));
        seen.insert(bytes, a->objectName());
    }
    // At least 20 distinct pictures were compared, and the main window has its own icon.
    QVERIFY(seen.size() >= 20);
    QVERIFY(!app->mainFrame()->windowIcon().isNull());
}

void CorvaneViewTest::documentTabsToggle() {
    CMainFrame* main = app->mainFrame();
    QAction* tabs = main->action(QStringLiteral("documentTabs"));
    QVERIFY(tabs->isChecked());
    QCOMPARE(main->mdiArea()->viewMode(), QMdiArea::TabbedView);
    // Two documents without tabs: each window fills most of the area.
    CMDISplitterFrame* second = main->newDocument();
    tabs->trigger();
    QCOMPARE(main->mdiArea()->viewMode(), QMdiArea::SubWindowView);
    QCOMPARE(app->settings.user().read_number(SettingName::UseDocumentTabs), 0);
    const QSize area = main->mdiArea()->viewport()->size();
    QCOMPARE(main->mdiArea()->subWindowList().size(), qsizetype(2));
    for (QMdiSubWindow* w : main->mdiArea()->subWindowList()) {
        QVERIFY2(!w->isMaximized() && !w->isMinimized(), qPrintable(w->windowTitle()));
        // Each window is neither maximized nor minimized, at least two thirds of the viewport in
        // both directions, and wholly inside it.
        QVERIFY2(w->width() >= area.width() * 2 / 3 && w->height() >= area.height() * 2 / 3,
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(w->width()).arg(w->height())
                                .arg(area.width()).arg(area.height())));
        QVERIFY(main->mdiArea()->viewport()->rect().contains(w->geometry()));
    }
    // The title bar names the active document.
    QCOMPARE(main->windowTitle(), second->title() + QStringLiteral(" - Corvane-View"));
    // Closing the second document leaves one frame for the later tests; turning tabs on again
    // stores 1.
    QVERIFY(qobject_cast<QMdiSubWindow*>(second->parentWidget())->close());
    QTRY_COMPARE(main->frames().size(), qsizetype(1));
    tabs->trigger();
    QCOMPARE(main->mdiArea()->viewMode(), QMdiArea::TabbedView);
    QCOMPARE(app->settings.user().read_number(SettingName::UseDocumentTabs), 1);
}

void CorvaneViewTest::uploadFolderImportsAnnouncedFile() {
    const int before = model().rowCount();
    // The empty .rdy file with the same base name is written after the data and announces it; both
    // files are gone from the folder after the import.
    env->writeFile(QStringLiteral("upload/SRV-1.csv"), exchangeFile(2, 20, "WQN"));
    env->writeFile(QStringLiteral("upload/SRV-1.rdy"), "");
    // The first scan comes about five seconds after start, later ones on change.
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), before + 2, 15000);
    QTRY_VERIFY(QDir(upload).entryList(QDir::Files).isEmpty());
    QCOMPARE(statusText(), QStringLiteral("SRV-1.csv: added 2, duplicates 0, rejected 0"));
}

void CorvaneViewTest::uploadFolderImportShowsProgressWithoutCancel() {
    // Another program holds the database: the import waits on its worker
    // with its progress window, which has no Cancel (the files go once the
    // import has run), and the window goes on meanwhile.
    const int before = model().rowCount();
    // While it lives the lock records how many turns the progress window was shown, whether it
    // offered Cancel and the text of any message; the checks read these after the rows arrive.
    test::LockUntilProgressShows lock(app->mainFrame(), app->database.path());
    QVERIFY(lock.locked());
    env->writeFile(QStringLiteral("upload/SRV-2.csv"), exchangeFile(3, 25, "UPL"));
    env->writeFile(QStringLiteral("upload/SRV-2.rdy"), "");
    QTRY_COMPARE_WITH_TIMEOUT(model().rowCount(), before + 3, 15000);
    QTRY_VERIFY(QDir(upload).entryList(QDir::Files).isEmpty());
    QVERIFY(lock.turnsShown >= test::LockUntilProgressShows::turnsWhileShown);
    QVERIFY(!lock.offeredCancel);
    // No message box opened during the locked import.
    QCOMPARE(lock.messages, QStringList());
    QCOMPARE(statusText(), QStringLiteral("SRV-2.csv: added 3, duplicates 0, rejected 0"));
}

void CorvaneViewTest::importExportAndFilterReportTheirCounts() {
    const int before = model().rowCount();
    QCOMPARE(listCount(), QStringLiteral("%1 tests").arg(before));
    // One new test, one already stored, one line of the wrong shape, and one
    // test whose value the table cannot take: stored with that field empty.
    const QByteArray text = "Machine,TestNumber,DateTime,Temperature\r\n"
                            "NEW-1,1,2026-05-01 10:00:00,20\r\n"
                            "OLD-1,1,2026-03-12 10:00:00,20\r\n"
                            "BAD-1,1,2026-05-02 10:00:00\r\n"
                            "BAD-2,1,2026-05-03 10:00:00,warm\r\n";
    const QString file = env->writeFile(QStringLiteral("mixed.kv2"), text);
    {
        ModalAnswerer answer(QMessageBox::Ok);
        QVERIFY(view()->importFrom(file));
        // The import opens exactly one message box, and its text starts with "1 lines".
        QCOMPARE(answer.seen.size(), 1);
        QVERIFY2(answer.seen.first().startsWith(QStringLiteral("1 lines")), qPrintable(answer.seen.first()));
    }
    QCOMPARE(statusText(), QStringLiteral("mixed.kv2: added 2, duplicates 1, rejected 1"));
    QTRY_COMPARE(model().rowCount(), before + 2);
    QTRY_COMPARE(listCount(), QStringLiteral("%1 tests").arg(before + 2));

    choose(view()->filterBox(CKVTView::EqualsRow, column("Machine")), QStringLiteral("NEW-1"));
    // With a filter on, the count names both the shown and the stored rows and says "(filtered)".
    QCOMPARE(listCount(), QStringLiteral("1 of %1 tests (filtered)").arg(before + 2));
    const QString exported = env->path(QStringLiteral("new.kv2"));
    // The export writes the filtered list, so the status reports one test.
    QVERIFY(view()->exportTo(exported));
    QCOMPARE(statusText(), QStringLiteral("1 tests exported to %1.").arg(exported));
    choose(view()->filterBox(CKVTView::EqualsRow, column("Machine")), QString());
    QCOMPARE(listCount(), QStringLiteral("%1 tests").arg(before + 2));
}

void CorvaneViewTest::printsTheListWithHeaderAndDecoration() {
    const QString pdf = env->path(QStringLiteral("list.pdf"));
    QVERIFY(view()->printToPdf(pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // "/Type /Page" followed by a line end counts page objects but not the "/Type /Pages" node,
    // whose name goes on with an s; the sum is the page count, here one.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), qsizetype(1));

    // The same page painted at 100 dpi: header text at the top of the page
    // area, the grey decoration along the right edge, none in the preview.
    const auto render = [&](bool preview) {
        // 827×1169 pixels at 100 dpi is an A4 page, and 3937 dots per metre is 100 dpi (100 /
        // 0.0254). The whole image is passed as both rectangles, and the callback always returns
        // false.
        QImage image(827, 1169, QImage::Format_RGB32);
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        image.fill(Qt::white);
        QPainter painter(&image);
        const int pages = ListPrinter(frame()->doc(), model())
                              .paint(painter, {image.rect(), image.rect(), 100}, preview, [] { return false; });
        painter.end();
        return std::make_pair(pages, image);
    };
    // Visits every pixel of `area`, bottom and right edges included, and counts those the
    // predicate accepts.
    const auto count = [](const QImage& image, QRect area, auto test) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        return n;
    };
    // Grey means a red value between 150 and 230 with equal blue; dark means lightness under 100.
    const auto grey = [](const QColor& c) { return c.red() > 150 && c.red() < 230 && c.red() == c.blue(); };
    const auto dark = [](const QColor& c) { return c.lightness() < 100; };
    const auto [pages, paper] = render(false);
    QCOMPARE(pages, 1);
    // The rightmost 60 pixel columns over the full height. The paper must show over 200 grey
    // pixels there, the preview none; dark pixels must appear in a band near the top, where the
    // header goes, and in the body below it.
    const QRect rightEdge(827 - 60, 0, 60, 1169);
    QVERIFY(count(paper, rightEdge, grey) > 200);
    QVERIFY(count(paper, QRect(50, 50, 727, 60), dark) > 50);
    QVERIFY(count(paper, QRect(50, 200, 727, 800), dark) > 200);
    const auto [previewPages, preview] = render(true);
    QCOMPARE(previewPages, 1);
    QCOMPARE(count(preview, rightEdge, grey), 0);
}

void CorvaneViewTest::viewFileSavesAndReopens() {
    CKVTDoc& doc = frame()->doc();
    // The KV3-2 filter leaves between 1 and 10 rows, so the filter is active when the file is
    // saved.
    choose(view()->filterBox(CKVTView::EqualsRow, column("Machine")), QStringLiteral("KV3-2"));
    const int rows = model().rowCount();
    QVERIFY(rows > 0 && rows < 11);
    const QString path = env->path(QStringLiteral("pumps.kvt"));
    QVERIFY(frame()->saveTo(path));
    // The query is copied after saving and compared with the reopened document's query. The
    // reopened document becomes the active frame, so frame(), view() and model() now refer to it.
    const CKVTQuery saved = doc.query();
    QVERIFY(app->mainFrame()->openDocument(path));
    QCOMPARE(app->mainFrame()->frames().size(), qsizetype(2));
    QCOMPARE(frame()->title(), QStringLiteral("pumps.kvt"));
    QCOMPARE(frame()->doc().query(), saved);
    QCOMPARE(model().rowCount(), rows);
    QCOMPARE(view()->filterBox(CKVTView::EqualsRow, column("Machine"))->currentText(), QStringLiteral("KV3-2"));

    // Save As names the document and puts the file first in the recent files.
    const QString renamed = env->path(QStringLiteral("renamed.kvt"));
    // Polls every 20 ms while saveAs blocks in its modal dialog. The first poll that finds a file
    // dialog records the suggested name; each poll then types the new name into the name box and
    // accepts.
    QTimer answer;
    QString suggested;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); dialog && suggested.isEmpty())
            suggested = dialog->selectedFiles().value(0);
        // Typed into the name box, as a person would; the dialog's own
        // selection may still change while it reads its folder.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(renamed);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
        }
    });
    answer.start(20);
    // Returns only after the dialog is accepted, so the timer is stopped before it can answer any
    // later window.
    frame()->saveAs();
    answer.stop();
    QVERIFY(QFile::exists(renamed));
    QCOMPARE(frame()->title(), QStringLiteral("renamed.kvt"));
    // The suggested name is the file the document was last saved to.
    QCOMPARE(suggested, env->path(QStringLiteral("pumps.kvt")));
    QCOMPARE(app->mainFrame()->windowTitle(), QStringLiteral("renamed.kvt - Corvane-View"));
    CRegistry recent(CRegistry::Root::CurrentUser);
    recent.set_sub_key(QStringLiteral("Recent File List"));
    // In the recent files, File1 is the name given in Save As and File2 the file opened before it.
    QCOMPARE(recent.read_text(QStringLiteral("File1")), renamed);
    QCOMPARE(recent.read_text(QStringLiteral("File2")), path);
}

// Alt+C opens the password dialog (there is no menu entry); its entries
// grant or withdraw calibration access as CalibrationAccess says, and the
// dialog tells when no code is set on this computer at all.
void CorvaneViewTest::calibrationFacilityOnAltCGrantsAccessForTheRun() {
    QAction* command = app->mainFrame()->action(QStringLiteral("calibrationFacility"));
    QVERIFY(command);
    // Alt+C is attached to the main frame and to no menu, so the shortcut is the only way in.
    QCOMPARE(command->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    QCOMPARE(command->statusTip(), QStringLiteral("KVT2/FOJ2 Remote Calibration Facility"));
    QVERIFY(command->associatedObjects().contains(app->mainFrame()));
    for (QObject* o : command->associatedObjects())
        QVERIFY2(!qobject_cast<QMenu*>(o), "the command has no menu entry");

    // Records each grantedChanged. Only the right code (true) and the empty entry (false) change
    // the grant; the first entry and Cancel leave it as it was, so they add nothing.
    QList<bool> changes;
    connect(&app->calibrationAccess, &CalibrationAccess::grantedChanged, this,
            [&changes](bool granted) { changes << granted; });
    struct Entry {
        const char* name;
        bool codeSet;
        std::optional<QString> typed; // none: Cancel
        bool granted;
    };
    // Entries run in order and build on each other: first with no code stored, then with the code
    // stored once and kept, then Cancel, which keeps the grant, then an empty entry, which
    // withdraws it.
    const Entry entries[] = {
        {"no code set", false, QStringLiteral("bench 4"), false},
        {"the code", true, QStringLiteral("bench 4"), true},
        {"Cancel after it", true, std::nullopt, true},
        {"empty", true, QString(), false},
    };
    for (const Entry& e : entries) {
        // The code is stored only once, derived from the same text that the entries type.
        if (e.codeSet && !app->calibrationAccess.codeConfigured())
            QVERIFY(CalibrationCode::derive(QStringLiteral("bench 4"), 1000).store(app->settings.machine()));
        bool answered = false;
        QTimer answer;
        // Answers the password dialog once; `answered` guards the later ticks until the key click
        // returns. It checks the title, an empty focused field that hides what is typed, the
        // noCode label exactly when no code is set, and Ok as default, so Return accepts.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* dlg = qobject_cast<CPasswdDlg*>(QApplication::activeModalWidget());
            if (!dlg || answered)
                return;
            answered = true;
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Calibration Password Entry"));
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("password"));
            QVERIFY(edit && edit->text().isEmpty() && dlg->focusWidget() == edit);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(dlg->findChild<QLabel*>(QStringLiteral("noCode")) != nullptr, !e.codeSet);
            auto* buttons = dlg->findChild<QDialogButtonBox*>();
            QVERIFY(buttons->button(QDialogButtonBox::Ok)->isDefault());
            if (!e.typed) {
                buttons->button(QDialogButtonBox::Cancel)->click();
                return;
            }
            QTest::keyClicks(edit, *e.typed);
            // When this variable names a folder, a picture of the dialog with the typed text is
            // saved there, named after the entry with spaces turned into dashes.
            const QByteArray dir = qgetenv("CORVANE_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                dlg->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/calibration-password-")
                                 + QString::fromLatin1(e.name).replace(u' ', u'-') + QStringLiteral(".png"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        answer.start(20);
        // The main window is activated and awaited so that the Alt+C press reaches its shortcut.
        app->mainFrame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app->mainFrame()));
        QTest::keyClick(app->mainFrame(), Qt::Key_C, Qt::AltModifier);
        answer.stop();
        QVERIFY2(answered, e.name);
        // The grant shows in three places: the access object, the CalibrationEnabled setting (1 or
        // 0) and whether the New Calibration menu is visible.
        QCOMPARE(app->calibrationAccess.granted(), e.granted);
        QCOMPARE(app->settings.user().read_number(SettingName::CalibrationEnabled), e.granted ? 1 : 0);
        // File > New Calibration follows the grant.
        auto* newCalibration = app->mainFrame()->findChild<QMenu*>(QStringLiteral("newCalibration"));
        QVERIFY(newCalibration);
        QCOMPARE(newCalibration->menuAction()->isVisible(), e.granted);
    }
    QCOMPARE(changes, (QList<bool>{true, false}));

    // Without access the command refuses by itself, whatever reaches it:
    // no Connect dialog opens, the person is told why.
    QString told;
    QTimer answer;
    // Records and closes any modal window: a message box by its text, anything else by its class
    // name, so a Connect dialog would show up as a class name and fail the comparison below.
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told = box->text();
            box->accept();
        } else if (modal) {
            told = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    answer.start(20);
    // Triggered directly, with no shortcut or menu in the way, while access is withdrawn after the
    // empty entry.
    app->mainFrame()->action(QStringLiteral("newKvt3Calibration"))->trigger();
    answer.stop();
    QCOMPARE(told, builtinText(Str::CalibrationNeedsAccess));
}

void CorvaneViewTest::cleanupTestCase() {
    app->mainFrame()->close();
    app->ExitInstance();
    // After the exit the CalibrationEnabled setting reads 0.
    QCOMPARE(app->settings.user().read_number(SettingName::CalibrationEnabled), 0);
    // The App is destroyed before the test environment it was started in.
    app.reset();
    env.reset();
}

QTEST_MAIN(CorvaneViewTest)
#include "CorvaneViewTest.moc"
