#pragma once
// The size-distribution pane: the eight channel counts of the current test
// on a logarithmic axis in red, between the lower and upper limits of the
// reference system the test is tied to. The list above the chart ties the
// test to another system (stored at once) and shows the system's
// explanation.

#include <QWidget>

class QComboBox;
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
    QComboBox* referenceList() const { return list_; }
    void redraw();

private:
    void OnUpdate(Hint hint);
    void OnReferenceChosen(int entry);

    App& app_;
    CKVTDoc& doc_;
    QComboBox* list_;
    QLabel* reference_;
    charts::GraphChart* chart_;
};

} // namespace corvane::gui
