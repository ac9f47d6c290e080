#include "views/ListPrinter.h"

#include "testdb/DatabaseError.h"
#include "viewdoc/CKVTDoc.h"
#include "views/ListPrintLayout.h"
#include "views/PageDecoration.h"
#include "views/TestListModel.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <climits>

namespace corvane::gui {

namespace {

QFont printFont(int pixelSize) {
    // "Arial" in the layout's terms; Liberation Sans has the same metrics.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

} // namespace

namespace {

// The area inside half an inch of margin.
QRect pageArea(const QRect& printable, int dpi) {
    return printable.adjusted(dpi / 2, dpi / 2, -dpi / 2, -dpi / 2);
}

int rowsOnPage(const QRect& area) { return ListPrintLayout::rowsPerPage(area.width() > area.height(), false); }

} // namespace

int ListPrinter::pageCount(const QPrinter& printer) const {
    const int dpi = printer.resolution();
    const QRect printable = printer.pageLayout().paintRectPixels(dpi);
    const int rows = rowsOnPage(pageArea(QRect(QPoint(), printable.size()), dpi));
    return std::max(1, (model_.rowCount() + rows - 1) / rows);
}

int ListPrinter::print(QPrinter& printer, bool preview, const std::function<bool(int)>& pagePainted) const {
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int dpi = printer.resolution();
    const QRect printable = printer.pageLayout().paintRectPixels(dpi);
    const QRect full = printer.pageLayout().fullRectPixels(dpi);
    const Page page{QRect(0, 0, printer.width(), printer.height()), full.translated(-printable.topLeft()), dpi};
    int done = 0;
    const int pages = paint(painter, page, preview, [&] {
        ++done;
        return (!pagePainted || pagePainted(done)) && printer.newPage();
    });
    painter.end();
    if (pagePainted)
        pagePainted(pages);
    return pages;
}

int ListPrinter::paint(QPainter& painter, const Page& page, bool preview,
                       const std::function<bool()>& newPage) const {
    const int dpi = page.dpi;
    const QRect area = pageArea(page.printable, dpi);
    const int rows = rowsOnPage(area);

    std::vector<int> columns;
    for (int c = model_.hasHiddenKey() ? 1 : 0; c < model_.columnCount(); ++c)
        columns.push_back(c);
    const int records = model_.rowCount();

    // Column widths measured with a font 1000 pixels high.
    const QFontMetrics measure(printFont(1000), painter.device());
    std::vector<long long> widths;
    QStringList headers;
    for (const int c : columns) {
        const QString header = doc_.field_title(model_.columnPositions()[c]);
        headers << header;
        long long width = 0;
        for (const QString& word : header.split(u' ', Qt::SkipEmptyParts))
            width = std::max<long long>(width, measure.horizontalAdvance(word));
        for (int r = 0; r < std::min(records, measuredRows); ++r)
            width = std::max<long long>(width, measure.horizontalAdvance(model_.cellText(r, c)));
        try {
            for (const QString& text : doc_.widest_cell_texts(model_.columnPositions()[c], 3))
                width = std::max<long long>(width, measure.horizontalAdvance(text));
        } catch (const DatabaseError&) {
            // The sample of the first rows has to do.
        }
        widths.push_back(width + 1000);
    }
    long long sum = 0;
    for (const long long w : widths)
        sum += w;
    std::vector<int> rightEdges;
    long long running = 0;
    for (const long long w : widths) {
        running += w;
        rightEdges.push_back(area.left() + static_cast<int>(running * area.width() / std::max(1LL, sum)));
    }
    const int h = ListPrintLayout::fontHeight(area.width(), area.height(),
                                              static_cast<int>(std::min<long long>(sum, INT_MAX)), rows, dpi);
    const int header = ListPrintLayout::headerHeight(h);
    painter.setFont(printFont(h));
    painter.setPen(QColor(Qt::black));

    int pages = 0;
    int record = 0;
    for (;;) {
        ++pages;
        int left = area.left();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A fifth of an inch between headers, but never more than the
            // column's own spare room, so that no header word is cut.
            const int gap = std::min(dpi / 5, h);
            const QRect cell(left, area.top(), std::max(1, rightEdges[c] - gap - left), header);
            painter.drawText(cell, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom,
                             headers[static_cast<qsizetype>(c)]);
            left = rightEdges[c];
        }
        const int body = area.height() - header;
        for (int j = 1; j <= rows && record < records; ++j, ++record) {
            const int y = area.top() + header + j * body / rows;
            left = area.left();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                painter.drawText(QPoint(left, y), model_.cellText(record, columns[c]));
                left = rightEdges[c];
            }
        }
        if (!preview)
            drawPageDecoration(painter, page.paper, dpi);
        if (record >= records || !newPage())
            break;
    }
    return pages;
}

} // namespace corvane::gui
