#pragma once
// Prints a test list: the chosen fields (without a hidden key column) of
// every listed test, laid out in the device's own pixels so that the paper
// is the same at any desktop scaling. Half an inch of margin on every side,
// a word-wrapped header block, a fixed number of rows per page and a font
// sized to fit the columns; every page on paper gets the page decoration.
// Column widths come from the headers, the first rows and the longest
// values the database finds, so that a list of any length is measured at
// once; pages are painted one after another and the caller may stop.

#include <QRect>
#include <QStringList>

#include <functional>
#include <vector>

class QPageLayout;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace corvane {
class CKVTDoc;
class TestListModel;
} // namespace corvane

namespace corvane::gui {

class ListPrinter {
public:
    // Where a page is drawn, in the painter's coordinates.
    struct Page {
        QRect printable; // the area the device can print on
        QRect paper;     // the whole sheet
        int dpi = 600;
    };

    ListPrinter(const CKVTDoc& doc, const TestListModel& model) : doc_(doc), model_(model) {}

    // The columns every page shows: their headers and widths relative to
    // each other, measured once for all pages.
    struct Columns {
        std::vector<int> columns;
        QStringList headers;
        std::vector<long long> widths;
    };

    // Rows measured for the column widths, besides the longest values.
    static constexpr int measuredRows = 200;

    // The page of a page layout at `dpi`, in the printable area's coordinates.
    static Page pageOf(const QPageLayout& layout, int dpi);

    // The number of pages the list takes on a printer or PDF writer.
    int pageCount(const QPagedPaintDevice& device) const;
    int pageCount(const Page& page) const;

    Columns measure(QPaintDevice* device) const;
    // Paints page `index` (from 0) alone: a preview draws the pages it shows.
    void paintPage(QPainter& painter, const Page& page, const Columns& columns, int index, bool preview) const;

    // Returns the number of pages printed, 0 when the device could not be
    // painted on. `pagePainted` hears of each page as it is done and
    // returns false to stop. Each page reads its own rows when it is
    // painted (through the document's one cached page of rows), so a list
    // of any length prints in the same memory.
    int print(QPagedPaintDevice& device, const std::function<bool(int)>& pagePainted = {}) const;

    // Paints the pages; `newPage` starts the next one and returns false to
    // stop. Returns the number of pages painted.
    int paint(QPainter& painter, const Page& page, bool preview, const std::function<bool()>& newPage) const;

private:
    const CKVTDoc& doc_;
    const TestListModel& model_;
};

} // namespace corvane::gui
