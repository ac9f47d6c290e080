// Drives the graph panes of a view offscreen: the Size Distribution and
// Trend Graph commands show and hide their panes, the chart commands and
// the properties window change what the trend graph draws, Copy and Print
// give the graph as a picture and on paper.

#include "ChartPainter.h"
#include "GraphChart.h"
#include "graphs/ReferenceSystem.h"
#include "graphs/SizeDistributionData.h"
#include "PdfPages.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/CMainFrame.h"
#include "reports/CKVTTestReportForm.h"
#include "reports/CReferenceForm.h"
#include "reports/ReferenceEditor.h"
#include "reports/ReportPrinter.h"
#include "settings/AppSettings.h"
#include "testdb/DatabaseTemplate.h"
#include "viewdoc/CKVTDoc.h"
#include "views/CKVTGraphPropertiesDialog.h"
#include "views/CKVTGraphReportView.h"
#include "views/CKVTGraphView.h"
#include "views/ListPrinter.h"
#include "views/PrintPreviewDlg.h"

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QBarSeries>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>

using namespace corvane;
using namespace corvane::gui;

// Runs its slots in declaration order, and all of them share the one App, database and main window
// that initTestCase builds, so each test inherits what the one before left. Most tests hide the
// pane they opened so the next finds EmptyPane. Tests that need the trend graph go through
// shownTrendGraph, which reuses a graph that is already showing. The row in referenced has its
// reference system changed by later tests, and tie is called again before any test that depends on
// it.
class GraphPanesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void paneCommandsShowAndHideTheirPanes();
    void reportSheetAndReferenceCommandsShowTheirPanes();
    void reportSheetsFitThePanesHeight();
    void printPreviewActsOnTheFocusedReportSheet();
    void printAndPreviewFromTheSizeDistributionGiveTheReportOfItsTest();
    void trendGraphDrawsTheListedTests();
    void chartCommandsToggleFlagsAndCheckMarks();
    void propertiesApplyChangesTheGraph();
    void standardGraphInThePropertiesWindow();
    void copyPutsAnImageOf800By600();
    void printsTheTrendGraph();
    void sizeDistributionShowsTheTestInRedInItsBand();
    void sizeDistributionPaintsIntoAPageRectangle();
    void axisNumbersFollowTheLanguagesDecimalPoint();
    void legendStandsWhereTheGraphAsks();
    void logAxisWritesCountsInFull();
    void enterInTheReferencePaneShowsTheNewLimitInTheSizeDistribution();
    void cleanupTestCase();

private:
    // The window that InitInstance opened on the registered database. initTestCase checks that it
    // exists, and every helper and test goes through it.
    CMDISplitterFrame* frame() const { return app->mainFrame()->activeFrame(); }
    QAction* action(const char* name) const { return app->mainFrame()->action(QLatin1String(name)); }
    // Reads the first size of the frame's splitter. The tests expect 0 with no pane and
    // CMDISplitterFrame::paneHeight while a pane is shown.
    int upperHeight() const { return frame()->findChild<QSplitter*>()->sizes().front(); }
    // A pane's own command hides it again, so the command is triggered only when another pane or
    // none is showing. Triggering it unconditionally would turn off a trend graph that an earlier
    // test left open.
    CKVTGraphView* shownTrendGraph() {
        if (frame()->paneKind() != CMDISplitterFrame::TrendGraphPane)
            action("trendGraph")->trigger();
        return frame()->trendGraph();
    }

    // The print preview a command opens: its owner and its page count.
    struct Preview {
        // Stays null when no modal dialog was open as the timer fired.
        QWidget* parent = nullptr;
        // Stays 0 unless the dialog is a PrintPreviewDlg.
        int pages = 0;
    };
    // The zero-delay timer is queued before the command runs. A modal dialog runs its own event
    // loop, which fires the timer while the dialog is up. trigger() returns only after the dialog
    // is rejected, so seen is filled by the time it is returned.
    Preview previewOf(const char* command) {
        Preview seen;
        // Whatever window the command opens is closed again, so that a wrong
        // one cannot keep the test waiting.
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen.parent = dialog->parentWidget();
            if (auto* preview = qobject_cast<PrintPreviewDlg*>(dialog)) {
                // Renders the pages now, so the page count read next reflects the document rather
                // than a preview that has not been built yet.
                preview->previewWidget()->updatePreview();
                seen.pages = preview->previewWidget()->pageCount();
            }
            dialog->reject();
        });
        action(command)->trigger();
        return seen;
    }

    // Built first and reset only by destruction, after app is gone. Every file path in the test is
    // taken from it.
    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<App> app;
    // ID of the one inserted row that carries a ReferenceID, the sixth row (i == 5). Several tests
    // make it current and change its reference system.
    qint64 referenced = 0;
};

// Builds the shared fixture. It creates a database holding twelve rows and registers its path in
// the machine settings before App starts, so InitInstance opens it directly and asks nothing.
// /nosplash keeps a splash screen from standing over the window.
void GraphPanesTest::initTestCase() {
    env = std::make_unique<test::TestEnvironment>();
    const QString database = env->path(QStringLiteral("db5.sqlite"));
    createTestDatabase(database);
    {
        TestDatabase db;
        db.open(database);
        // Example values: i = 0 gives DateTime 2026-03-01 10:00:00, ISO4 18, ISO6 16, Temperature
        // 20.5 and TotalCount4 20000. i = 11 gives 2026-03-12, ISO4 21, ISO6 18, Temperature 31.5
        // and TotalCount4 21100. The arg call pads the day to two digits with '0'.
        for (int i = 0; i < 12; ++i) {
            const qint64 id = db.insert(
                QStringLiteral("Log"),
                {{"DateTime", QStringLiteral("2026-03-%1 10:00:00").arg(i + 1, 2, 10, QChar(u'0'))},
                 {"ISO4", 18 + i % 4}, {"ISO6", 16 + i % 3}, {"ISO14", 13}, {"Temperature", 20.5 + i},
                 {"TotalCount4", 20000 + 100 * i}, {"TotalCount6", 5000}, {"TotalCount14", 600},
                 {"TotalCount21", 80}, {"TotalCount25", 30}, {"TotalCount38", 4}, {"TotalCount50", 0},
                 {"TotalCount68", 1}, {"ReferenceID", i == 5 ? QVariant(2) : QVariant()}});
            // Keeps the earlier value on every other pass, so only the row inserted at i == 5 is
            // recorded.
            referenced = i == 5 ? id : referenced;
        }
    }
    AppSettings settings;
    // Must be written before App is constructed. Without this setting, the first start would
    // create the default database from the template instead.
    QVERIFY(settings.machine().write_text(SettingName::Database, database));
    app = std::make_unique<App>();
    QVERIFY(app->InitInstance({QStringLiteral("/nosplash")}));
    QVERIFY(QTest::qWaitForWindowExposed(app->mainFrame()));
    QVERIFY(frame());
    // All twelve rows are visible, which shows no filter is active before the tests begin.
    QCOMPARE(frame()->doc().recordCount(), 12);
}

// Depends on initTestCase having opened no pane. It checks that pane kind, splitter height and the
// checked state of the commands all move together.
void GraphPanesTest::paneCommandsShowAndHideTheirPanes() {
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::EmptyPane);
    QCOMPARE(upperHeight(), 0);
    QVERIFY(!action("trendGraph")->isChecked());

    action("trendGraph")->trigger();
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::TrendGraphPane);
    QVERIFY(frame()->trendGraph());
    QVERIFY(action("trendGraph")->isChecked());
    QVERIFY(!action("sizeDistribution")->isChecked());
    // The shown pane takes the full pane height in the upper part of the splitter.
    QCOMPARE(upperHeight(), CMDISplitterFrame::paneHeight);

    // Another pane's command replaces it; its own command hides it.
    action("sizeDistribution")->trigger();
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::SizeDistributionPane);
    QVERIFY(frame()->sizeDistribution());
    QVERIFY(!frame()->trendGraph());
    QVERIFY(action("sizeDistribution")->isChecked());
    QVERIFY(!action("trendGraph")->isChecked());
    // Triggering the command of the pane that is already shown hides it, which leaves the view
    // with no pane at all.
    action("sizeDistribution")->trigger();
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::EmptyPane);
    QVERIFY(!frame()->sizeDistribution());
    QVERIFY(!action("sizeDistribution")->isChecked());
    QCOMPARE(upperHeight(), 0);
}

// Report sheets and the reference form share the one pane slot with the graphs, so choosing a
// sheet replaces whatever pane is showing.
void GraphPanesTest::reportSheetAndReferenceCommandsShowTheirPanes() {
    action("report3")->trigger();
    auto* third = qobject_cast<CKVTTestReportForm*>(frame()->paneView());
    QVERIFY(third);
    QCOMPARE(third->sheet(), 3);
    QVERIFY(action("report3")->isChecked());
    action("report1")->trigger();
    auto* first = qobject_cast<CKVTTestReportForm*>(frame()->paneView());
    QVERIFY(first);
    QCOMPARE(first->sheet(), 1);
    QVERIFY(action("report1")->isChecked());
    QVERIFY(!action("report3")->isChecked());

    // An entry that cannot be read keeps the sheet; a readable one is saved
    // into the sheet's test as the sheet is hidden.
    QStringList problems;
    // Collects the problems the sheet reports instead of letting them open a window that would
    // stop the test.
    first->setProblemHandler([&problems](const QString& text) { problems << text; });
    // Remembers which Log row the sheet edits, so the saved value can be read back from the
    // database afterwards.
    const QString id = qobject_cast<QLineEdit*>(first->control(QStringLiteral("ID")))->text();
    auto* volume = qobject_cast<QLineEdit*>(first->control(QStringLiteral("TankVolume")));
    QVERIFY(volume);
    volume->selectAll();
    QTest::keyClicks(volume, QStringLiteral("lots"));
    // This would normally hide the sheet. Because "lots" cannot be read, the sheet stays and
    // exactly one problem is reported.
    action("report1")->trigger();
    QCOMPARE(frame()->paneView(), first);
    QCOMPARE(problems.size(), 1);
    volume->selectAll();
    QTest::keyClicks(volume, QStringLiteral("12.5"));
    // With a readable value, the same command hides the sheet and writes the value into that
    // test's row.
    action("report1")->trigger();
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::EmptyPane);
    QCOMPARE(app->database.scalar(QStringLiteral("SELECT TankVolume FROM Log WHERE ID = ?"), {id}).toDouble(), 12.5);

    action("editReferenceData")->trigger();
    QVERIFY(qobject_cast<CReferenceForm*>(frame()->paneView()));
    QVERIFY(action("editReferenceData")->isChecked());
    action("editReferenceData")->trigger();
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::EmptyPane);
    QVERIFY(!action("editReferenceData")->isChecked());
}

// Every control of a sheet is in sight in the 250-pixel pane: long groups
// continue in columns beside them rather than below the pane's edge.
void GraphPanesTest::reportSheetsFitThePanesHeight() {
    // Each sheet's command replaces the sheet before it. The name is built as text and passed as
    // Latin-1, because action() takes a const char*.
    for (int number = 1; number <= 4; ++number) {
        action(QStringLiteral("report%1").arg(number).toLatin1().constData())->trigger();
        auto* sheet = qobject_cast<CKVTTestReportForm*>(frame()->paneView());
        QVERIFY(sheet);
        auto* scroll = sheet->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The sheet's size hint, not its current size, must fit the pane, so nothing needs
        // scrolling.
        QVERIFY2(scroll->widget()->sizeHint().height() <= CMDISplitterFrame::paneHeight,
                 qPrintable(QStringLiteral("sheet %1: %2").arg(number).arg(scroll->widget()->sizeHint().height())));
    }
    // report4's sheet is still shown, so triggering its command again hides it.
    action("report4")->trigger();
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::EmptyPane);
}

// With the keyboard in a report sheet, Print Preview shows the laboratory
// report of its test (a preview owned by the sheet), not the list.
void GraphPanesTest::printPreviewActsOnTheFocusedReportSheet() {
    action("report2")->trigger();
    auto* sheet = qobject_cast<CKVTTestReportForm*>(frame()->paneView());
    QVERIFY(sheet);
    auto* field = sheet->findChild<QLineEdit*>();
    QVERIFY(field);
    field->setFocus();
    // Focus arrives through events, so this waits until the frame sees the sheet as the focused
    // pane.
    QTRY_VERIFY(frame()->focusedPane() == sheet);
    const Preview preview = previewOf("printPreview");
    // The preview's owner shows which command handler answered: the sheet, not the list.
    QCOMPARE(preview.parent, sheet);
    QCOMPARE(preview.pages, ReportPrinter::pageCount);
    action("report2")->trigger();
    QCOMPARE(frame()->paneKind(), CMDISplitterFrame::EmptyPane);
}

// With the keyboard in the size-distribution pane, Print Preview and Print
// give the three pages of the laboratory report of the current test.
void GraphPanesTest::printAndPreviewFromTheSizeDistributionGiveTheReportOfItsTest() {
    action("sizeDistribution")->trigger();
    CKVTGraphReportView* sizes = frame()->sizeDistribution();
    QVERIFY(sizes);
    // Remembers the current test so it can be restored at the end. When there is no current row,
    // it falls back to row 0.
    const qint64 shown = frame()->doc().idAt(std::max(0, frame()->doc().currentRow()));
    QVERIFY(frame()->doc().set_current_test(QString::number(referenced)));
    // Keyboard focus only reaches a widget in the active window, so the window is activated before
    // the click on the chart.
    app->mainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app->mainFrame()));
    QTest::mouseClick(sizes->findChild<QChartView*>()->viewport(), Qt::LeftButton);
    QTRY_VERIFY(frame()->focusedPane() == sizes);
    const Preview preview = previewOf("printPreview");
    QCOMPARE(preview.parent, sizes);
    QCOMPARE(preview.pages, ReportPrinter::pageCount);

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    const QString path = env->path(QStringLiteral("sizes-report.pdf"));
    pdf.setOutputFileName(path);
    // Renders the report of the current test into a PDF file, so its text can be checked page by
    // page.
    QVERIFY(sizes->print(pdf, true));
    const QStringList pages = test::pdfPageTexts(path);
    QCOMPARE(pages.size(), ReportPrinter::pageCount);
    for (const QString& page : pages)
        QVERIFY2(page.contains(QStringLiteral("Analysis Number %1").arg(referenced)), qPrintable(page));
    // The third page carries the "Upper Limit" text for this test, which is tied to a reference
    // system.
    QVERIFY(pages[2].contains(QStringLiteral("Upper Limit")));
    QVERIFY(frame()->doc().set_current_test(QString::number(shown)));
    // Restores the earlier current test, then hides the pane.
    action("sizeDistribution")->trigger();
}

void GraphPanesTest::trendGraphDrawsTheListedTests() {
    CKVTGraphView* graph = shownTrendGraph();
    const GraphData& data = graph->chart().data();
    // One category for each of the twelve rows, in list order reversed.
    QCOMPARE(data.categories.size(), 12);
    // Newest first in the list: the oldest test is at the left.
    QCOMPARE(data.categories.front(), QStringLiteral("1"));
    // The document's series list starts with the X field, so the chart has one data series fewer
    // than that list has entries.
    QCOMPARE(data.series.size(), std::size_t(frame()->doc().graph().series.size() - 1));
    QVERIFY(!graph->chart().series().isEmpty());
    QVERIFY(graph->chart().axes(Qt::Horizontal).front()->titleText().startsWith(QStringLiteral("Test ID")));

    // A filter that leaves no test gives an empty chart.
    frame()->doc().setFilterText(CKVTDoc::FilterRow::Equals, frame()->doc().fieldPosition("ID"), QStringLiteral("999"));
    QVERIFY(graph->chart().series().isEmpty());
    // Empty filter text removes the filter, and all twelve rows come back.
    frame()->doc().setFilterText(CKVTDoc::FilterRow::Equals, frame()->doc().fieldPosition("ID"), QString());
    QCOMPARE(graph->chart().data().categories.size(), 12);
}

// Each chart command toggles a flag in the document's graph settings. Every toggle is undone here,
// so the properties test starts from a plain line chart.
void GraphPanesTest::chartCommandsToggleFlagsAndCheckMarks() {
    CKVTGraphView* graph = shownTrendGraph();
    QVERIFY(!action("logAxis")->isChecked());
    action("logAxis")->trigger();
    QVERIFY(frame()->doc().graph().log);
    QVERIFY(action("logAxis")->isChecked());
    QVERIFY(qobject_cast<QLogValueAxis*>(graph->chart().axes(Qt::Vertical).front()));
    action("logAxis")->trigger();
    QVERIFY(!qobject_cast<QLogValueAxis*>(graph->chart().axes(Qt::Vertical).front()));

    action("barChart")->trigger();
    QVERIFY(action("barChart")->isChecked());
    QVERIFY(qobject_cast<QBarSeries*>(graph->chart().series().front()));
    // Bar and Area together: steps, drawn as areas.
    action("areaChart")->trigger();
    QCOMPARE(graph->chart().data().chartType, CKVTGraph::ChartType::Step2D);
    QVERIFY(qobject_cast<QAreaSeries*>(graph->chart().series().front()));
    // Turning both Bar and Area off again goes back to a line series.
    action("barChart")->trigger();
    action("areaChart")->trigger();
    QVERIFY(qobject_cast<QLineSeries*>(graph->chart().series().front()));
    // The graph's context menu offers the same commands.
    QVERIFY(graph->actions().contains(action("threeD")));
    QCOMPARE(graph->contextMenuPolicy(), Qt::ActionsContextMenu);
}

// While the properties window is open, its command is disabled. That stops a second window from
// opening over the first.
void GraphPanesTest::propertiesApplyChangesTheGraph() {
    CKVTGraphView* graph = shownTrendGraph();
    QVERIFY(action("graphProperties")->isEnabled());
    action("graphProperties")->trigger();
    CKVTGraphPropertiesDialog* dialog = frame()->graphProperties();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!action("graphProperties")->isEnabled());
    CKVTDoc& doc = frame()->doc();
    // The lists show the current series: entry = position + 1.
    QCOMPARE(dialog->fieldList(0)->currentIndex(), doc.fieldPosition("ID") + 1);
    QCOMPARE(dialog->fieldList(1)->currentText(), doc.field_title(doc.graph().series[1]));

    dialog->fieldList(0)->setCurrentIndex(doc.fieldPosition("DateTime") + 1);
    // Entry 0 clears a series. Lists 3 to 8 are cleared in the loop below, so only the X field and
    // Temperature remain.
    dialog->fieldList(1)->setCurrentIndex(0);
    dialog->fieldList(2)->setCurrentIndex(doc.fieldPosition("Temperature") + 1);
    for (int i = 3; i < 9; ++i)
        dialog->fieldList(i)->setCurrentIndex(0);
    dialog->threeD()->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("apply"))->click();
    // Cleared lists leave no entries behind. The stored list holds only the X field and the one
    // data series.
    QCOMPARE(doc.graph().series, (std::vector<std::int32_t>{doc.fieldPosition("DateTime"), doc.fieldPosition("Temperature")}));
    QVERIFY(doc.graph().three_d);
    QVERIFY(action("threeD")->isChecked());
    QCOMPARE(graph->chart().data().series.size(), std::size_t(1));
    QCOMPARE(graph->chart().data().series.front().title, doc.field_title(doc.fieldPosition("Temperature")));
    // With DateTime as the X field, the categories become the row dates, starting with the oldest
    // row (i = 0).
    QCOMPARE(graph->chart().data().categories.front(), QStringLiteral("2026-03-01 10:00:00"));
    // Three-D on a line chart, since Bar and Area were left off, gives Line3D.
    QCOMPARE(graph->chart().data().chartType, CKVTGraph::ChartType::Line3D);

    // Close applies as well, and the window goes.
    dialog->log()->setChecked(true);
    dialog->findChild<QPushButton*>(QStringLiteral("close"))->click();
    QVERIFY(doc.graph().log);
    // The window closes through the event loop, so the checks wait for it.
    QTRY_VERIFY(!frame()->graphProperties());
    QTRY_VERIFY(action("graphProperties")->isEnabled());
}

// Opens the window through the frame's handler directly, not through the action.
void GraphPanesTest::standardGraphInThePropertiesWindow() {
    CKVTGraphView* graph = shownTrendGraph();
    frame()->OnGraphProperties();
    CKVTGraphPropertiesDialog* dialog = frame()->graphProperties();
    QVERIFY(dialog);
    CKVTDoc& doc = frame()->doc();
    QCOMPARE(dialog->standardGraphs()->count(), 9);
    const int isoCounts = dialog->standardGraphs()->findText(QStringLiteral("ISO Counts"));
    QCOMPARE(isoCounts, 4);
    dialog->standardGraphs()->setCurrentIndex(isoCounts);
    // setCurrentIndex alone does not emit activated, because Qt emits that only for user choices.
    // The signal is emitted by hand to run the handler.
    Q_EMIT dialog->standardGraphs()->activated(isoCounts);
    // The X field stays; the window shows the new selection at once.
    QCOMPARE(doc.graph().series.front(), doc.fieldPosition("DateTime"));
    // Nine entries: the kept X field plus eight counts, from TotalCount4 through TotalCount68.
    // This matches the eight data series checked below.
    QCOMPARE(doc.graph().series.size(), std::size_t(9));
    QVERIFY(dialog->log()->isChecked());
    QCOMPARE(dialog->fieldList(8)->currentIndex(), doc.fieldPosition("TotalCount68") + 1);
    QCOMPARE(graph->chart().data().series.size(), std::size_t(8));
    QVERIFY(graph->chart().data().logAxis);
    // Entry 0 brings back the default graph. ID is the X field again, and the log axis set by the
    // previous test is turned off.
    Q_EMIT dialog->standardGraphs()->activated(0);
    QCOMPARE(doc.graph().series.front(), doc.fieldPosition("ID"));
    QVERIFY(!dialog->log()->isChecked());
    dialog->close();
    QTRY_VERIFY(!frame()->graphProperties());
}

void GraphPanesTest::copyPutsAnImageOf800By600() {
    CKVTGraphView* graph = shownTrendGraph();
    QGuiApplication::clipboard()->clear();
    app->mainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app->mainFrame()));
    graph->setFocus();
    // Copy acts on the trend graph only while the frame sees it as active, and that state follows
    // focus through events.
    QTRY_VERIFY(frame()->trendGraphActive());
    action("copy")->trigger();
    const QImage image = QGuiApplication::clipboard()->image();
    QCOMPARE(image.size(), QSize(800, 600));
    // Something is drawn: not every pixel is the background.
    const QRgb corner = image.pixel(0, 0);
    bool drawn = false;
    // Samples every seventh pixel in both directions, which on 800 by 600 is 115 by 86 points. It
    // stops at the first pixel that differs from the corner.
    for (int y = 0; y < image.height() && !drawn; y += 7)
        for (int x = 0; x < image.width() && !drawn; x += 7)
            drawn = image.pixel(x, y) != corner;
    QVERIFY(drawn);
}

void GraphPanesTest::printsTheTrendGraph() {
    CKVTGraphView* graph = shownTrendGraph();
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    // Takes the page layout of the program's printer, so the PDF has the same page size and
    // margins as real printing.
    pdf.setPageLayout(app->printer().pageLayout());
    const QString path = env->path(QStringLiteral("trend.pdf"));
    pdf.setOutputFileName(path);
    graph->print(pdf, false);
    // More than 1000 bytes shows the PDF holds more than an empty page.
    QVERIFY(QFileInfo(path).size() > 1000);

    // The preview shows the one page the graph takes.
    PrintPreviewDlg preview(app->printer(), [graph](QPrinter* printer) { graph->print(*printer, true); });
    preview.previewWidget()->updatePreview();
    QCOMPARE(preview.previewWidget()->pageCount(), 1);

    // An A4 page at 50 dpi: the graph in the upper half within the inch of
    // margin, the decoration along the right edge on paper only.
    const int dpi = 50;
    const QSize a4(413, 584);
    // A page whose full and printable rectangles both cover the whole 413 by 584 image.
    const ListPrinter::Page page{QRect(QPoint(), a4), QRect(QPoint(), a4), dpi};
    // True if any pixel in the rectangle, edges included, is not white.
    const auto drawnIn = [](const QImage& image, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    for (const bool preview : {false, true}) {
        QImage image(a4, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            graph->paintPage(painter, page, preview);
        }
        // One inch of margin on every side, and the upper half of what remains. That is x 50, y
        // 50, width 413 − 100 = 313 and height (584 − 100) / 2 = 242, which ends at row 291.
        const QRect chartArea(dpi, dpi, a4.width() - 2 * dpi, (a4.height() - 2 * dpi) / 2);
        QVERIFY(drawnIn(image, chartArea.adjusted(10, 10, -10, -10)));
        // The top margin, except its last two rows and the quarter-inch strip at the right: 388 by
        // 48 pixels.
        QVERIFY(!drawnIn(image, QRect(0, 0, a4.width() - dpi / 2, dpi - 2)));
        // Everything from two rows under the chart area (row 293) down to the bottom edge, without
        // the right strip.
        QVERIFY(!drawnIn(image, QRect(0, chartArea.bottom() + 2, a4.width() - dpi / 2, a4.height() - chartArea.bottom() - 2)));
        // The decoration stands upright a quarter inch from the right edge.
        QCOMPARE(drawnIn(image, QRect(a4.width() - dpi / 2, 0, dpi / 2, a4.height())), !preview);
    }
}

// The pane follows the document's current test. The newest test has no reference system, while
// referenced has one and gets a band and limit lines.
void GraphPanesTest::sizeDistributionShowsTheTestInRedInItsBand() {
    action("sizeDistribution")->trigger();
    CKVTGraphReportView* sizes = frame()->sizeDistribution();
    QVERIFY(sizes);
    // The newest test is current: no reference system.
    QCOMPARE(sizes->chart().data().series.size(), std::size_t(1));
    QVERIFY(sizes->referenceText().isEmpty());
    QVERIFY(frame()->doc().set_current_test(QString::number(referenced)));
    QCOMPARE(sizes->chart().data().series.size(), std::size_t(3));
    QVERIFY(!sizes->referenceText().isEmpty());
    bool red = false;
    bool band = false;
    for (QAbstractSeries* s : sizes->chart().series()) {
        if (auto* line = qobject_cast<QLineSeries*>(s))
            red = red || (line->pen().color() == QColor(255, 0, 0) && line->name() == QString::number(referenced));
        band = band || qobject_cast<QAreaSeries*>(s);
    }
    QVERIFY(red);
    QVERIFY(band);
    QVERIFY(qobject_cast<QLogValueAxis*>(sizes->chart().axes(Qt::Vertical).front()));
    // Index 1 stands for ReferenceID 2, the value stored at insertion. Index 2 stores 3 and index
    // 0 stores 1, as checked below.
    QCOMPARE(sizes->referenceList()->currentIndex(), 1);

    // Choosing another system stores it in the test and draws its band;
    // the first entry ("None") draws none.
    sizes->referenceList()->setCurrentIndex(2);
    Q_EMIT sizes->referenceList()->activated(2);
    QCOMPARE(app->database.scalar(QStringLiteral("SELECT ReferenceID FROM Log WHERE ID = ?"), {referenced}).toInt(), 3);
    QCOMPARE(sizes->chart().data().series.at(1).values.front(), std::optional<double>(64000));
    sizes->referenceList()->setCurrentIndex(0);
    Q_EMIT sizes->referenceList()->activated(0);
    QCOMPARE(app->database.scalar(QStringLiteral("SELECT ReferenceID FROM Log WHERE ID = ?"), {referenced}).toInt(), 1);
    QCOMPARE(sizes->chart().data().series.size(), std::size_t(1));
    QVERIFY(sizes->referenceText().isEmpty());
    // Hides the pane again, leaving referenced stored with ReferenceID 1, the None entry.
    action("sizeDistribution")->trigger();
}

void GraphPanesTest::sizeDistributionPaintsIntoAPageRectangle() {
    // What a printed report does: the chart of a test into a rectangle of its page.
    ReferenceSystem::tie(app->database, referenced, 1);
    const GraphData data = SizeDistributionData::forTest(app->database, referenced, QStringLiteral("Test"), app->texts);
    QCOMPARE(data.series.size(), std::size_t(3));
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QRect target(100, 300, 400, 250);
    {
        QPainter painter(&page);
        // Paints with the scale for printing at 150, into the target rectangle only.
        charts::ChartPainter::paint(painter, target, data, charts::ChartPainter::printScale(150));
    }
    int redInside = 0;
    int drawnOutside = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (target.contains(x, y))
                redInside += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
            else
                drawnOutside += p != qRgb(255, 255, 255);
        }
    }
    QVERIFY(redInside > 100);
    // Nothing outside the target may change, so the painter stays within the page rectangle it is
    // given.
    QCOMPARE(drawnOutside, 0);
}

void GraphPanesTest::axisNumbersFollowTheLanguagesDecimalPoint() {
    GraphData data;
    data.categories = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    data.series.push_back({QStringLiteral("RH"), GraphSeries::Role::Field, {0.21, 0.5, 0.74}});
    const QImage dot = charts::ChartPainter::image(data, QSize(400, 300));
    data.numberLocale = GraphData::localeWithDecimalPoint(QChar(u','));
    const QImage comma = charts::ChartPainter::image(data, QSize(400, 300));
    // Only the Y axis's labels differ: the plot and the X axis are the same.
    const QRect yLabels(0, 0, 40, 260);
    QVERIFY(dot.copy(yLabels) != comma.copy(yLabels));
    QCOMPARE(dot.copy(60, 0, 340, 300), comma.copy(60, 0, 340, 300));
}

void GraphPanesTest::legendStandsWhereTheGraphAsks() {
    GraphData data = SizeDistributionData::forTest(app->database, referenced, QStringLiteral("Test"), app->texts);
    QCOMPARE(data.series.size(), std::size_t(3));
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        GraphData::Legend legend;
        bool (*where)(const QRectF& legend, const QRectF& plot);
    };
    const Case cases[] = {
        {GraphData::Legend::Right, [](const QRectF& l, const QRectF& p) { return l.left() >= p.right(); }},
        {GraphData::Legend::Left, [](const QRectF& l, const QRectF& p) { return l.right() <= p.left(); }},
        // Under the axis and its title, starting at the plot's left edge.
        {GraphData::Legend::BelowLeft,
         [](const QRectF& l, const QRectF& p) { return l.top() > p.bottom() + 20 && qAbs(l.left() - p.left()) < 1; }},
    };
    for (const Case& c : cases) {
        QGraphicsScene scene;
        // The scene owns the chart and deletes it when the scene goes out of scope at the end of
        // each pass.
        auto* chart = new charts::GraphChart;
        scene.addItem(chart);
        chart->setGeometry(QRectF(0, 0, 900, 500));
        data.legend = c.legend;
        chart->draw(data);
        // Activates the layout and delivers posted events, so the legend's and plot's geometries
        // are final before they are read.
        chart->layout()->activate();
        QCoreApplication::sendPostedEvents();
        const QRectF legend = chart->legend()->geometry();
        QVERIFY2(c.where(legend, chart->plotArea()), qPrintable(QStringLiteral("legend %1: %2,%3 %4x%5 plot %6,%7 %8x%9")
                                                                 .arg(int(c.legend)).arg(legend.x()).arg(legend.y())
                                                                 .arg(legend.width()).arg(legend.height())
                                                                 .arg(chart->plotArea().x()).arg(chart->plotArea().y())
                                                                 .arg(chart->plotArea().width()).arg(chart->plotArea().height())));
        // In every position, the legend stays inside the 500-pixel height of the chart.
        QVERIFY2(legend.bottom() <= 500, qPrintable(QStringLiteral("%1: %2").arg(int(c.legend)).arg(legend.bottom())));
    }
}

void GraphPanesTest::logAxisWritesCountsInFull() {
    GraphData data;
    data.logAxis = true;
    data.categories = {QStringLiteral("4"), QStringLiteral("6")};
    data.series.push_back({QStringLiteral("Counts"), GraphSeries::Role::Field, {250000.0, 800.0}});
    charts::GraphChart chart;
    chart.draw(data);
    auto* axis = qobject_cast<QLogValueAxis*>(chart.axes(Qt::Vertical).front());
    QVERIFY(axis);
    // Counts of 800 and 250000 give an axis that reaches 1000000. The label format writes it in
    // full digits.
    QCOMPARE(QString::asprintf(axis->labelFormat().toLatin1().constData(), axis->max()), QStringLiteral("1000000"));
    // A range below 1 keeps its decimals.
    data.series.front().values = {0.05, 0.5};
    chart.draw(data);
    axis = qobject_cast<QLogValueAxis*>(chart.axes(Qt::Vertical).front());
    // Values of 0.05 to 0.5 give an axis that starts at 0.01. That minimum is written with its
    // decimals.
    QCOMPARE(QString::asprintf(axis->labelFormat().toLatin1().constData(), axis->min()), QStringLiteral("0.01"));
}

void GraphPanesTest::enterInTheReferencePaneShowsTheNewLimitInTheSizeDistribution() {
    // The test is tied to system 2, the second entry of the list.
    ReferenceSystem::tie(app->database, referenced, 1);
    // Remembers the current test, to restore it after the reference pane has been used.
    const qint64 shown = frame()->doc().idAt(std::max(0, frame()->doc().currentRow()));
    QVERIFY(frame()->doc().set_current_test(QString::number(referenced)));
    action("editReferenceData")->trigger();
    auto* form = qobject_cast<CReferenceForm*>(frame()->paneView());
    QVERIFY(form);
    // Next moves the editor from system 1 to system 2, the one the test is tied to.
    form->button(ReferenceEditor::Move::Next)->click();
    QCOMPARE(form->editor().id(), qint64(2));
    QLineEdit* upper14 = form->limitEdit(8 + 2);
    upper14->selectAll();
    QTest::keyClicks(upper14, QStringLiteral("1500"));
    // Enter saves the typed limit and moves the editor on to system 3.
    form->enterButton()->click();
    QCOMPARE(form->editor().id(), qint64(3));

    action("sizeDistribution")->trigger();
    const GraphData& data = frame()->sizeDistribution()->chart().data();
    QCOMPARE(data.series.size(), std::size_t(3));
    QCOMPARE(data.series[1].role, GraphSeries::Role::UpperLimit);
    // The limit series holds the 1500 that was typed, so the size distribution reads the stored
    // data again, not a copy made earlier.
    QCOMPARE(data.series[1].values[2], std::optional<double>(1500));
    action("sizeDistribution")->trigger();
    QVERIFY(frame()->doc().set_current_test(QString::number(shown)));
}

// Closes the main window before ExitInstance and destroys App last, which is the same order the
// first-start tests use.
void GraphPanesTest::cleanupTestCase() {
    app->mainFrame()->close();
    app->ExitInstance();
    app.reset();
}

QTEST_MAIN(GraphPanesTest)
#include "GraphPanesTest.moc"
