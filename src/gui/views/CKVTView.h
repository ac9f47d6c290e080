#pragma once
// The test list of a view document: one row per test the document's query
// selects, one column per chosen field, with three rows of filter boxes
// ("=", ">=", "<=") above the column headers. Rows are read through
// TestListModel, a page at a time; nothing is copied.

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QTableView;

namespace corvane {
class CKVTDoc;
class TestListModel;
enum class Hint : int;
} // namespace corvane

namespace corvane::gui {

class App;
class FilterComboBox;

class CKVTView : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelMargin = 24;
    enum FilterRow { EqualsRow = 0, FromRow = 1, ToRow = 2 };

    CKVTView(App& app, CKVTDoc& doc, const QString& importFile, QWidget* parent = nullptr);
    ~CKVTView() override;

    QTableView* table() const { return table_; }
    TestListModel* model() const { return model_; }
    // The filter box of a list column in one of the three rows.
    FilterComboBox* filterBox(FilterRow row, int column) const;
    QList<int> columnWidths() const { return widths_; }

    // Commands.
    void OnDelete();
    void OnExportData();
    void OnImportData();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnExportPdf();
    void copySelection();

    // The steps behind the dialogs (the dialogs only ask for the file).
    void deleteSelected(bool ask);
    bool exportTo(const QString& path);
    bool importFrom(const QString& path);
    // False when the file could not be written. The PDF is written beside
    // the file and put in its place once every page is in it: Cancel leaves
    // no file (and an earlier one as it was), which the status bar says.
    bool printToPdf(const QString& path);
    // Prints with a progress window whose Cancel stops after the page in
    // hand; returns the number of pages printed. On a printer, the pages
    // printed before Cancel make the job.
    int print(QPagedPaintDevice& device);
    // Before a long print: says how many pages and asks. Lists of up to
    // `pagesWithoutAsking` pages print without a question.
    static constexpr int pagesWithoutAsking = 200;
    bool confirmPageCount(const QPrinter& printer);

Q_SIGNALS:
    void detailsRequested();
    // What a command did, for the status bar.
    void statusMessage(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onHint(Hint hint);
    void buildColumns();
    void placeFilterBoxes();
    // Column widths from the header, the first rows and the filter boxes'
    // choices; `keepUserWidths` keeps columns the user made wider.
    void computeWidths(bool keepUserWidths);
    void prepareFilterLists();
    // Reads the list of a column on a worker thread, through a connection
    // of its own, so that a large table never stalls the window; the boxes
    // of the column fill when it is there.
    void loadFilterList(int column);
    void fillFilterList(FilterComboBox* box, int column);
    void onFilterChosen(FilterRow row, int column, FilterComboBox* box);
    void onHeaderClicked(int column);
    void showSortIndicator();
    void selectCurrentTest();
    void onContextMenu(const QPoint& pos);
    std::vector<qint64> selectedKeys() const;
    int rowHeight() const;

    App& app_;
    CKVTDoc& doc_;
    TestListModel* model_;
    QTableView* table_;
    std::array<QLabel*, 3> labels_{};
    std::vector<std::array<FilterComboBox*, 3>> boxes_;
    std::vector<std::optional<QStringList>> values_;
    std::vector<bool> loading_;
    // Counts the times the lists were dropped; a list read before is not used.
    int listGeneration_ = 0;
    QList<int> widths_;
    QString importFile_;
    bool shown_ = false;
    bool selecting_ = false;
};

} // namespace corvane::gui
