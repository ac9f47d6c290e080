/*
 * Lays a test list out on pages. measure picks the model's columns and estimates their relative
 * widths once, in units of a 1000-pixel font; paintPage scales them to the page width only when it
 * paints. pageCount and paintPage both go through pageArea and rowsOnPage, so the count of pages
 * and the rows each page draws always agree. paint loops over the pages and asks a callback before
 * each new one; print drives paint on a paged device with preview false, so paper gets the
 * decoration.
 */
#include "views/ListPrinter.h"

#include "testdb/DatabaseError.h"
#include "viewdoc/CKVTDoc.h"
#include "views/ListPrintLayout.h"
#include "views/PageDecoration.h"
#include "views/TestListModel.h"

#include <QPainter>
#include <QPagedPaintDevice>

#include <algorithm>
#include <climits>

namespace corvane::gui {

namespace {

// A pixel size, not a point size, so text is sized in the device's own pixels; a height below 1 is
// raised to 1.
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
    // E.g. at 600 dpi each side loses 300 pixels.
    return printable.adjusted(dpi / 2, dpi / 2, -dpi / 2, -dpi / 2);
}

int rowsOnPage(const QRect& area) { return ListPrintLayout::rowsPerPage(area.width() > area.height(), false); }

} // namespace

ListPrinter::Page ListPrinter::pageOf(const QPageLayout& layout, int dpi) {
    const QRect printable = layout.paintRectPixels(dpi);
    const QRect full = layout.fullRectPixels(dpi);
    // The printable area is moved to the origin and the full sheet shifted by the same amount, so
    // the sheet's top-left goes negative by the device's margins.
    return {QRect(QPoint(), printable.size()), full.translated(-printable.topLeft()), dpi};
}

int ListPrinter::pageCount(const QPagedPaintDevice& device) const {
    return pageCount(pageOf(device.pageLayout(), device.logicalDpiX()));
}

int ListPrinter::print(QPagedPaintDevice& device, const std::function<bool(int)>& pagePainted) const {
    QPainter painter;
    // A device that refuses a painter prints nothing and returns 0.
    if (!painter.begin(&device))
        return 0;
    const Page page = pageOf(device.pageLayout(), device.logicalDpiX());
    int done = 0;
    const int pages = paint(painter, page, false, [&] {
        ++done;
        // Runs only between pages, never after the last; false from the callback or a failed
        // newPage stops the loop before the next page is started.
        return (!pagePainted || pagePainted(done)) && device.newPage();
    });
    painter.end();
    // The final call reports the total, which covers the last page that never reaches the newPage
    // callback.
    if (pagePainted)
        pagePainted(pages);
    return pages;
}

ListPrinter::Columns ListPrinter::measure(QPaintDevice* device) const {
    Columns result;
    // Column 0 is left out when the model has a hidden key.
    for (int c = model_.hasHiddenKey() ? 1 : 0; c < model_.columnCount(); ++c)
        result.columns.push_back(c);
    const int records = model_.rowCount();
    // Column widths measured with a font 1000 pixels high.
    const QFontMetrics measure(printFont(1000), device);
    for (const int c : result.columns) {
        const QString header = doc_.field_title(model_.columnPositions()[c]);
        result.headers << header;
        long long width = 0;
        // A header counts only its longest word, since headers wrap at spaces.
        for (const QString& word : header.split(u' ', Qt::SkipEmptyParts))
            width = std::max<long long>(width, measure.horizontalAdvance(word));
        // At most measuredRows (200) rows are read, so measuring costs the same for a list of any
        // length.
        for (int r = 0; r < std::min(records, measuredRows); ++r)
            width = std::max<long long>(width, measure.horizontalAdvance(model_.cellText(r, c)));
        // The database's three widest texts catch long values beyond the sampled rows; on a
        // DatabaseError the sample alone decides.
        try {
            for (const QString& text : doc_.widest_cell_texts(model_.columnPositions()[c], 3))
                width = std::max<long long>(width, measure.horizontalAdvance(text));
        } catch (const DatabaseError&) {
            // The sample of the first rows has to do.
        }
        // One font height of spare room per column, so even a column of empty texts keeps a width.
        result.widths.push_back(width + 1000);
    }
    return result;
}

int ListPrinter::pageCount(const Page& page) const {
    const int rows = rowsOnPage(pageArea(page.printable, page.dpi));
    // Rounds up, and an empty list still gives one page; e.g. 95 rows at 40 per page give (95 +
    // 39) / 40 = 3.
    return std::max(1, (model_.rowCount() + rows - 1) / rows);
}

int ListPrinter::paint(QPainter& painter, const Page& page, bool preview,
                       const std::function<bool()>& newPage) const {
    // Measured against the painter's own device, so printing uses the printer's metrics.
    const Columns columns = measure(painter.device());
    const int pages = pageCount(page);
    for (int index = 0;; ++index) {
        paintPage(painter, page, columns, index, preview);
        // Stops after the last page or when newPage refuses; the return counts the page just
        // painted.
        if (index + 1 >= pages || !newPage())
            return index + 1;
    }
}

void ListPrinter::paintPage(QPainter& painter, const Page& page, const Columns& measured, int index,
                            bool preview) const {
    const int dpi = page.dpi;
    const QRect area = pageArea(page.printable, dpi);
    const int rows = rowsOnPage(area);
    long long sum = 0;
    for (const long long w : measured.widths)
        sum += w;
    std::vector<int> rightEdges;
    long long running = 0;
    for (const long long w : measured.widths) {
        running += w;
        // Edges come from running sums scaled to the area width, so the last one lands exactly on
        // the area's right side; e.g. widths 1 and 3 over 800 pixels give edges at left + 200 and
        // left + 800. The max keeps an empty sum from dividing by zero.
        rightEdges.push_back(area.left() + static_cast<int>(running * area.width() / std::max(1LL, sum)));
    }
    // The sum is capped at INT_MAX to fit the layout's int parameter.
    const int h = ListPrintLayout::fontHeight(area.width(), area.height(),
                                              static_cast<int>(std::min<long long>(sum, INT_MAX)), rows, dpi);
    const int header = ListPrintLayout::headerHeight(h);
    painter.setFont(printFont(h));
    painter.setPen(QColor(Qt::black));

    int left = area.left();
    for (std::size_t c = 0; c < measured.columns.size(); ++c) {
        // A fifth of an inch between headers, but never more than the
        // column's own spare room, so that no header word is cut.
        const int gap = std::min(dpi / 5, h);
        // The width is at least 1, so a crowded column still gets a rectangle to draw in.
        const QRect cell(left, area.top(), std::max(1, rightEdges[c] - gap - left), header);
        painter.drawText(cell, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom,
                         measured.headers[static_cast<qsizetype>(c)]);
        left = rightEdges[c];
    }
    const int body = area.height() - header;
    const int records = model_.rowCount();
    // Each page starts at its own offset into the rows; the last page stops at the end of the
    // model.
    int record = index * rows;
    for (int j = 1; j <= rows && record < records; ++j, ++record) {
        // Row j's baseline sits at j / rows of the body, so the first row's text lies one row
        // below the header and the last on the body's bottom edge.
        const int y = area.top() + header + j * body / rows;
        left = area.left();
        for (std::size_t c = 0; c < measured.columns.size(); ++c) {
            painter.drawText(QPoint(left, y), model_.cellText(record, measured.columns[c]));
            left = rightEdges[c];
        }
    }
    if (!preview)
        drawPageDecoration(painter, page.paper, dpi);
}

} // namespace corvane::gui
