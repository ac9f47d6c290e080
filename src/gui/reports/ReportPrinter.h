#pragma once
// The three-page laboratory report of one test, drawn from the printed
// report forms: each page is laid out at a fixed form width, then fitted
// into the printable area keeping its proportions. Page 3 carries the
// test's size distribution with its reference band. The page decoration
// goes on paper only, never into a preview.

#include "views/ListPrinter.h"

#include <QRectF>

class QPagedPaintDevice;
class QPainter;

namespace corvane {
struct GraphData;
struct ReportForm;
struct ReportGroup;
class TestDatabase;
class TestRecordEditor;
class TextTable;
} // namespace corvane

namespace corvane::gui {

class ReportPrinter {
public:
    static constexpr int pageCount = 3;

    ReportPrinter(const TestDatabase& db, const TextTable& texts) : db_(db), texts_(texts) {}

    // Prints the three pages of the test `editor` shows, with its unsaved
    // edits; `paper` adds the page decoration. False when the device
    // cannot be painted on.
    bool print(QPagedPaintDevice& device, const TestRecordEditor& editor, bool paper) const;
    // Paints page `number` (1 .. 3) alone.
    void paintPage(QPainter& painter, const ListPrinter::Page& page, int number, const TestRecordEditor& editor,
                   bool paper) const;

private:
    class Layout;

    // Lays out page `number` at the form width; paints when `painter` is
    // given. Returns the form's height.
    qreal layoutPage(QPainter* painter, int number, const TestRecordEditor& editor) const;
    // The size-distribution chart of the test into `target`.
    void paintChart(QPainter& painter, const QRectF& target, const TestRecordEditor& editor) const;

    const TestDatabase& db_;
    const TextTable& texts_;
};

} // namespace corvane::gui
