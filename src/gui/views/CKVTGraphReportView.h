#pragma once
// The size-distribution pane: the eight channel counts of the current test
// on a logarithmic axis in red, between the lower and upper limits of the
// reference system the test is tied to (its name and explanation above).

#include <QWidget>

class QLabel;

namespace corvane {
class CKVTDoc;
enum class Hint : int;
} // namespace corvane

namespace corvane::charts {
class GraphChart;
}

namespace corvane::gui {

class App;

class CKVTGraphReportView : public QWidget {
    Q_OBJECT
public:
    CKVTGraphReportView(App& app, CKVTDoc& doc, QWidget* parent = nullptr);

    charts::GraphChart& chart() const { return *chart_; }
    QString referenceText() const;
    void redraw();

private:
    void OnUpdate(Hint hint);

    App& app_;
    CKVTDoc& doc_;
    QLabel* reference_;
    charts::GraphChart* chart_;
};

} // namespace corvane::gui
