#pragma once
// The trend graph pane: the chosen fields of the listed tests drawn
// against the X field, redrawn whenever the document's tests or graph
// settings change. It copies itself to the clipboard as an 800 x 600
// picture and prints into the page less an inch on every side.

#include "views/ListPrinter.h"

#include <QChartView>

class QPrinter;

namespace corvane {
class CKVTDoc;
enum class Hint : int;
} // namespace corvane

namespace corvane::charts {
class GraphChart;
}

namespace corvane::gui {

class App;

class CKVTGraphView : public QChartView {
    Q_OBJECT
public:
    CKVTGraphView(App& app, CKVTDoc& doc, QWidget* parent = nullptr);

    charts::GraphChart& chart() const { return *chart_; }
    void redraw();

    void OnEditCopy();
    void OnFilePrint();
    void OnFilePrintPreview();
    // Paints the graph on `printer`'s page; the page decoration on paper only.
    void print(QPrinter& printer, bool preview) const;
    // The same on a page of `page`'s size: the page less an inch on every
    // side, its upper half on upright paper.
    void paintPage(QPainter& painter, const ListPrinter::Page& page, bool preview) const;

    // The size of the copied picture.
    static QSize copySize() { return {800, 600}; }

private:
    void OnUpdate(Hint hint);

    App& app_;
    CKVTDoc& doc_;
    charts::GraphChart* chart_;
};

} // namespace corvane::gui
