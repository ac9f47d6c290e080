#pragma once
// The size-distribution pane: the eight channel counts of the current test
// on a logarithmic axis in red, between the lower and upper limits of the
// reference system the test is tied to. The list above the chart ties the
// test to another system (stored at once) and shows the system's
// explanation. Print and Print Preview give the three-page laboratory
// report of the current test.

#include <QWidget>

class QComboBox;
class QLabel;
class QPrinter;

namespace corvane {
class CKVTDoc;
class RowSet;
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

    // Prints the laboratory report of the current test onto `printer`;
    // `paper` adds the page decoration. False without a current test.
    bool print(QPrinter& printer, bool paper) const;
    void OnFilePrint();
    void OnFilePrintPreview();

private:
    // The document's record set on its current test; null without one.
    const RowSet* currentTest() const;
    void OnUpdate(Hint hint);
    void OnReferenceChosen(int entry);

    App& app_;
    CKVTDoc& doc_;
    QComboBox* list_;
    QLabel* reference_;
    charts::GraphChart* chart_;
};

} // namespace corvane::gui
