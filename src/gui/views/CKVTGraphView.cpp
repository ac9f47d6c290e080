/*
 * Draws the document's trend graph in a chart view and redraws it on the hints TrendGraphData
 * marks as relevant. Copy and print render the chart's current data through ChartPainter, so both
 * show what the pane holds without reading the database again.
 */
#include "views/CKVTGraphView.h"

#include "ChartPainter.h"
#include "GraphChart.h"
#include "app/App.h"
#include "graphs/TrendGraphData.h"
#include "testdb/DatabaseError.h"
#include "viewdoc/CKVTDoc.h"
#include "views/PageDecoration.h"
#include "views/PrintCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

namespace corvane::gui {

CKVTGraphView::CKVTGraphView(App& app, CKVTDoc& doc, QWidget* parent)
    : QChartView(parent), app_(app), doc_(doc), chart_(new charts::GraphChart) {
    setObjectName(QStringLiteral("CKVTGraphView"));
    setChart(chart_);
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::ClickFocus);
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &CKVTGraphView::OnUpdate);
    redraw();
}

void CKVTGraphView::OnUpdate(Hint hint) {
    if (TrendGraphData::redrawsOn(hint))
        redraw();
}

void CKVTGraphView::redraw() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A database failure leaves an empty graph instead of an error window.
    try {
        chart_->draw(TrendGraphData::of(doc_, app_.database, app_.texts));
    } catch (const DatabaseError&) {
        // The list shows the database's complaint; the graph stays empty.
        chart_->draw(GraphData{});
    }
    QApplication::restoreOverrideCursor();
}

void CKVTGraphView::OnEditCopy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rendered at copySize(), whatever the pane's size on screen.
    QGuiApplication::clipboard()->setImage(charts::ChartPainter::image(chart_->data(), copySize()));
    QApplication::restoreOverrideCursor();
}

void CKVTGraphView::print(QPrinter& printer, bool preview) const {
    QPainter painter;
    // A printer that cannot start painting produces no page.
    if (!painter.begin(&printer))
        return;
    paintPage(painter, ListPrinter::pageOf(printer.pageLayout(), printer.resolution()), preview);
}

void CKVTGraphView::paintPage(QPainter& painter, const ListPrinter::Page& page, bool preview) const {
    const int dpi = page.dpi;
    // dpi pixels make one inch at the page's resolution. At 300 dpi on a 2550 x 3300 page the
    // target is 1950 x 2700; it is taller than wide, so its height is halved to 1350.
    QRect target = page.paper.adjusted(dpi, dpi, -dpi, -dpi);
    if (target.height() > target.width())
        target.setHeight(target.height() / 2);
    charts::ChartPainter::paint(painter, target, chart_->data(), charts::ChartPainter::printScale(dpi));
    // In a preview the page decoration is left out; on paper it frames the page.
    if (!preview)
        drawPageDecoration(painter, page.paper, dpi);
}

void CKVTGraphView::OnFilePrint() {
    // PrintCommands passes whether the output is paper; the lambda turns that into preview =
    // !paper for both commands.
    PrintCommands::print(app_.printer(), this, [this](QPrinter& printer, bool paper) { print(printer, !paper); });
}

void CKVTGraphView::OnFilePrintPreview() {
    PrintCommands::preview(app_.printer(), this, [this](QPrinter& printer, bool paper) { print(printer, !paper); });
}

} // namespace corvane::gui
