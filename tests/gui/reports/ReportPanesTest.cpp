// The report sheets and the reference-system form in the side pane, driven
// offscreen over a template database and a view document.

#include "reports/CKVTTestReportForm.h"
#include "reports/CReferenceForm.h"
#include "reports/ReportPrinter.h"

#include "TestEnvironment.h"
#include "lang/TextTable.h"
#include "reports/NumberedList.h"
#include "reports/ReportForm.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace corvane;
using namespace corvane::gui;

// init builds a new database, text table and document for each test function, and cleanup tears
// them down, so no test sees another's edits.
class ReportPanesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sheetEditsLandInTheirTestWhenTheCurrentTestChanges();
    void sheetEditsAreSavedWhenThePaneCloses();
    void listEntriesAreStoredAsPositionPlusOne();
    void anUnreadableEntryKeepsTheFormOnItsTest();
    void printingSavesAndGivesThreePages();
    void pagesKeepClearOfTheEdgesAndTheDecorationIsOnPaperOnly();
    void referenceLimitsAreEditedWithEnter();

private:
    // Reads one column of one Log row as text: "<null>" for SQL NULL and an empty string when no
    // row has that ID, so the checks can tell a cleared field from a missing record.
    QString value(const char* column, qint64 id) const {
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"%1\" FROM Log WHERE ID = ?").arg(QLatin1String(column)), {id});
        return q.next() ? (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString()) : QString();
    }
    // Replaces the text of a line edit by typing, as a user would; selecting all first makes the
    // keys overwrite the old text.
    static void type(QWidget* control, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is emitted here to stand in for one.
    static void choose(QWidget* control, int index) {
        auto* box = qobject_cast<QComboBox*>(control);
        QVERIFY(box);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // Builds, shows and returns the sheet with the given number over the shared database, text
    // table, document and printer, and collects the form's problem messages into problems.
    std::unique_ptr<CKVTTestReportForm> sheet(int number) {
        auto form = std::make_unique<CKVTTestReportForm>(db, texts, *doc, number, printer);
        form->setProblemHandler([this](const QString& text) { problems << text; });
        form->show();
        return form;
    }

    std::unique_ptr<test::TestEnvironment> env;
    TestDatabase db;
    TextTable texts;
    DocumentRegistry registry;
    // Held by pointer so that cleanup can destroy it before the database is closed.
    std::unique_ptr<CKVTDoc> doc;
    QPrinter printer{QPrinter::HighResolution};
    // IDs of the two Log rows inserted by init; first is the current test when each function
    // starts.
    qint64 first = 0;
    qint64 second = 0;
    QStringList problems;
};

void ReportPanesTest::init() {
    env = std::make_unique<test::TestEnvironment>();
    const QString path = env->path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    db.open(path);
    // Builds a small translations document in memory and reads it into the text table; it supplies
    // the list entries and texts that the checks below look up by the same keys.
    QStringList lines{QStringLiteral("<Translations>")};
    const std::pair<int, const char*> items[] = {{3001, "Bottle sample"}, {3002, "Online"}, {3003, "Sampling valve"},
                                                 {2001, "Too many bubbles"}, {2002, "Sample too dark"}};
    for (const auto& [key, text] : items)
        lines << QStringLiteral("<MLItem>") << QStringLiteral("<ID>%1</ID>").arg(key)
              << QStringLiteral("<Default>%1</Default>").arg(QLatin1String(text)) << QStringLiteral("</MLItem>");
    texts.read(lines);
    // Two Log rows: the first with customer A, the second with customer B and a stored sample
    // method of 2, which the list test reads back.
    first = db.insert(QStringLiteral("Log"), {{"DateTime", "2021-03-01 08:00:00"}, {"Customer", "A"}, {"TotalCount4", 900}});
    second = db.insert(QStringLiteral("Log"), {{"DateTime", "2021-03-02 08:00:00"}, {"Customer", "B"}, {"SampleMethodID", 2}});
    doc = std::make_unique<CKVTDoc>(db, texts, registry);
    doc->OnNewDocument({QStringLiteral("ID")});
    // Sheets show the current test, so the document must accept the first row as current before
    // any sheet is built.
    QVERIFY(doc->set_current_test(QString::number(first)));
    problems.clear();
}

// Runs in the reverse order of init: the document goes first because it was built over the
// database, then the database closes, and then the environment and its files go.
void ReportPanesTest::cleanup() {
    doc.reset();
    db.close();
    env.reset();
}

void ReportPanesTest::sheetEditsLandInTheirTestWhenTheCurrentTestChanges() {
    auto form = sheet(1);
    QCOMPARE(qobject_cast<QLineEdit*>(form->control("Customer"))->text(), QStringLiteral("A"));
    QVERIFY(qobject_cast<QLineEdit*>(form->control("ID"))->isReadOnly());
    type(form->control("Customer"), QStringLiteral("Hydraulik AG"));
    // The comma is accepted as a decimal separator, and the stored value checked below is "12.5".
    type(form->control("TankVolume"), QStringLiteral("12,5"));
    // Changing the current test saves the open sheet's edits into the test it was showing, and
    // then the sheet reloads from the new one.
    QVERIFY(doc->set_current_test(QString::number(second)));
    QCOMPARE(value("Customer", first), QStringLiteral("Hydraulik AG"));
    QCOMPARE(value("TankVolume", first), QStringLiteral("12.5"));
    QCOMPARE(value("Customer", second), QStringLiteral("B"));
    // The form now shows the second test.
    QCOMPARE(qobject_cast<QLineEdit*>(form->control("Customer"))->text(), QStringLiteral("B"));
    QCOMPARE(qobject_cast<QLineEdit*>(form->control("ID"))->text(), QString::number(second));
    QVERIFY(problems.isEmpty());

    // Sheet 2's ticks and notes the same way.
    form.reset();
    auto two = sheet(2);
    qobject_cast<QCheckBox*>(two->control("AnalysisRequestedTAN"))->click();
    qobject_cast<QPlainTextEdit*>(two->control("CountingNotes"))->setPlainText(QStringLiteral("two\nlines"));
    // Switching back to the first test writes the tick and the two-line note into the second test;
    // the box then shows the first test's unticked value.
    QVERIFY(doc->set_current_test(QString::number(first)));
    QCOMPARE(value("AnalysisRequestedTAN", second), QStringLiteral("1"));
    QCOMPARE(value("CountingNotes", second), QStringLiteral("two\nlines"));
    QVERIFY(!qobject_cast<QCheckBox*>(two->control("AnalysisRequestedTAN"))->isChecked());
}

void ReportPanesTest::sheetEditsAreSavedWhenThePaneCloses() {
    auto form = sheet(4);
    type(form->control("MembraneSize"), QStringLiteral("47"));
    type(form->control("ContaminationSilica"), QStringLiteral("35"));
    // Destroying the sheet saves its pending edits; nothing else is called before the values are
    // read back.
    form.reset();
    QCOMPARE(value("MembraneSize", first), QStringLiteral("47"));
    QCOMPARE(value("ContaminationSilica", first), QStringLiteral("35"));
}

// Combo index 0 is the empty entry, so the stored value equals the combo index: index 3 stores 3
// and index 0 stores NULL.
void ReportPanesTest::listEntriesAreStoredAsPositionPlusOne() {
    QVERIFY(doc->set_current_test(QString::number(second)));
    auto form = sheet(1);
    auto* methods = qobject_cast<QComboBox*>(form->control("SampleMethodID"));
    // The empty entry, then the methods; test 2 stores 2: the second method.
    QStringList shown;
    for (int i = 0; i < methods->count(); ++i)
        shown << methods->itemText(i);
    // (the document reads the language file's lists into the text table)
    QCOMPARE(shown, QStringList{QString()} + NumberedList::entries(texts, 3001));
    // The empty entry plus at least three methods, so that index 3 exists.
    QVERIFY(shown.size() >= 4);
    // The second test stores 2, so the entry at index 2 is current.
    QCOMPARE(methods->currentText(), texts.text_translation(3002));
    choose(methods, 3);
    QVERIFY(form->saveEdits());
    QCOMPARE(value("SampleMethodID", second), QStringLiteral("3"));
    choose(methods, 0);
    QVERIFY(form->saveEdits());
    QCOMPARE(value("SampleMethodID", second), QStringLiteral("<null>"));

    form.reset();
    // Sheet 3's failure list follows the same rule, and its choice is saved when the sheet is
    // destroyed.
    auto three = sheet(3);
    choose(three->control("CountingFailureID"), 2);
    three.reset();
    QCOMPARE(value("CountingFailureID", second), QStringLiteral("2"));
}

void ReportPanesTest::anUnreadableEntryKeepsTheFormOnItsTest() {
    auto form = sheet(1);
    type(form->control("Customer"), QStringLiteral("Typed for A"));
    type(form->control("SampleDate"), QStringLiteral("last Tuesday"));
    // The unreadable date stops the whole save: the valid customer is not written either, one
    // problem naming the field is reported, and the form stays on the first test while the
    // document moves on to the second.
    QVERIFY(doc->set_current_test(QString::number(second)));
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].contains(QStringLiteral("Sample Date")), qPrintable(problems[0]));
    // Nothing written, and the form still shows the first test with what was typed.
    QCOMPARE(value("Customer", first), QStringLiteral("A"));
    QCOMPARE(qobject_cast<QLineEdit*>(form->control("ID"))->text(), QString::number(first));
    QCOMPARE(qobject_cast<QLineEdit*>(form->control("Customer"))->text(), QStringLiteral("Typed for A"));
    // Corrected, the entries go to the first test, not the current one.
    type(form->control("SampleDate"), QStringLiteral("2021-02-27"));
    // The date is stored with a midnight time added.
    QVERIFY(form->saveEdits());
    QCOMPARE(value("Customer", first), QStringLiteral("Typed for A"));
    QCOMPARE(value("SampleDate", first), QStringLiteral("2021-02-27 00:00:00"));
    QCOMPARE(value("Customer", second), QStringLiteral("B"));
    // The successful save reported no further problem.
    QCOMPARE(problems.size(), 1);
}

void ReportPanesTest::printingSavesAndGivesThreePages() {
    auto form = sheet(1);
    type(form->control("Customer"), QStringLiteral("Printed"));
    // A local PDF printer, separate from the member printer that the sheets are built with.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = env->path(QStringLiteral("report.pdf"));
    printer.setOutputFileName(pdf);
    // Printing saves the form's edits first, as the Customer check shows.
    QVERIFY(form->print(printer, true));
    QCOMPARE(value("Customer", first), QStringLiteral("Printed"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts page objects by "/Type /Page" followed by a newline, a carriage return, ">" or a
    // space, which leaves out the "/Type /Pages" node; the sheets must print as three pages.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>") +
                 bytes.count("/Type /Page "),
             qsizetype(3));
}

// On a printer that prints up to the paper's edge, each page keeps 15 mm of
// white around its form; the decoration along the right edge comes on paper
// only and never runs into the form.
void ReportPanesTest::pagesKeepClearOfTheEdgesAndTheDecorationIsOnPaperOnly() {
    TestRecordEditor editor(db);
    QVERIFY(editor.load(first));
    const int dpi = 50;
    // 413 × 584 pixels is A4 at 50 dpi (210 mm and 297 mm divided by 25.4 mm per inch, times 50).
    // Equal paper and page rectangles model a printer that prints up to the edge.
    const QSize a4(413, 584);
    const ListPrinter::Page page{QRect(QPoint(), a4), QRect(QPoint(), a4), dpi};
    // 50 × 55 / 100 = 27 pixels, about 0.55 inch or 14 mm, so the strips checked below lie within
    // the 15 mm of white.
    const int margin = dpi * 55 / 100;
    // Counts the pixels in the area that are not pure white; the rectangle's bounds are inclusive.
    const auto inked = [](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    // Each page is painted twice, for screen and for paper, each time into a fresh white image.
    for (int number = 1; number <= ReportPrinter::pageCount; ++number) {
        for (const bool paper : {false, true}) {
            QImage image(a4, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                ReportPrinter(db, texts).paintPage(painter, page, number, editor, paper);
            }
            const QString where = QStringLiteral("page %1, paper %2").arg(number).arg(paper);
            // The inner area must carry more than 500 inked pixels, which shows the form really is
            // painted there.
            QVERIFY2(inked(image, QRect(margin, margin, a4.width() - 2 * margin, a4.height() - 2 * margin)) > 500,
                     qPrintable(where));
            // The top and left strips must be blank; the bottom strip stops short of the right
            // strip, so the corner counts with the right edge.
            QVERIFY2(inked(image, QRect(0, 0, a4.width(), margin)) == 0, qPrintable(where));
            QVERIFY2(inked(image, QRect(0, 0, margin, a4.height())) == 0, qPrintable(where));
            QVERIFY2(inked(image, QRect(0, a4.height() - margin, a4.width() - margin, margin)) == 0, qPrintable(where));
            // The right strip carries ink exactly when painting for paper.
            QCOMPARE(inked(image, QRect(a4.width() - margin, 0, margin, a4.height())) > 0, paper);
        }
    }
}

void ReportPanesTest::referenceLimitsAreEditedWithEnter() {
    CReferenceForm form(db, texts);
    form.setProblemHandler([this](const QString& text) { problems << text; });
    form.show();
    // Next moves from the first reference record to ID 2.
    form.button(ReferenceEditor::Move::Next)->click();
    QCOMPARE(form.editor().id(), qint64(2));
    // The edit whose value the query below reads back as Count14_Upper.
    QLineEdit* upper14 = form.limitEdit(8 + 2);
    QCOMPARE(upper14->text(), QStringLiteral("1000"));
    upper14->selectAll();
    QTest::keyClicks(upper14, QStringLiteral("1200"));
    // Enter saves the record and moves on to the next one, ID 3.
    form.enterButton()->click();
    QCOMPARE(form.editor().id(), qint64(3));
    QSqlQuery q = db.exec(QStringLiteral("SELECT Count14_Upper FROM Reference WHERE ID = 2"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 1200);
    // A limit that is no whole number stays typed and the form stays.
    form.limitEdit(0)->setText(QStringLiteral("lots"));
    // A limit that does not parse blocks the move: the form stays on ID 3, keeps the typed text
    // and reports one problem naming Count 4.
    form.button(ReferenceEditor::Move::Last)->click();
    QCOMPARE(form.editor().id(), qint64(3));
    QCOMPARE(form.limitEdit(0)->text(), QStringLiteral("lots"));
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].contains(QStringLiteral("Count 4")), qPrintable(problems[0]));
    form.limitEdit(0)->setText(QStringLiteral("32000"));
    // With the limit corrected, the move goes through to the last record, ID 9, and pressing Last
    // again stays there.
    form.button(ReferenceEditor::Move::Last)->click();
    QCOMPARE(form.editor().id(), qint64(9));
    form.button(ReferenceEditor::Move::Last)->click();
    QCOMPARE(form.editor().id(), qint64(9));
}

QTEST_MAIN(ReportPanesTest)
#include "ReportPanesTest.moc"
