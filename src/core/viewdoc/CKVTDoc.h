#pragma once
// A view document: one window onto the test database. It holds the filter
// texts and sort that select and order the tests, the graph settings, and
// the current test, which it keeps by its ID so that the same test stays
// current across every re-query. Its views (test list, graphs, report
// sheets) follow it through the hints it sends. Its file (".kvt") holds the
// view settings only, never test data.

#include "viewdoc/CKVTGraph.h"
#include "viewdoc/CKVTQuery.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQuery.h"
#include "viewdoc/RegisteredDocument.h"

#include <QObject>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corvane {

class OperationProgress;
class RowSet;
class TestDatabase;
class TextTable;

class CKVTDoc : public QObject, public RegisteredDocument {
    Q_OBJECT
public:
    // The three rows of filter boxes of the test list.
    enum class FilterRow { Equals, From, To };

    CKVTDoc(TestDatabase& db, TextTable& texts, DocumentRegistry& registry,
            QObject* parent = nullptr);
    ~CKVTDoc() override;

    // A new, unnamed view: every test, newest first; the graph shows
    // `codeFields` (ID first, then the code fields of the view format).
    void OnNewDocument(const QStringList& codeFields);

    // Reads the language file into the text table and the columns of qryLog.
    void load_fields();
    void set_default_graph_series(const QStringList& codeFields);

    // The view settings file. Loading refuses a damaged file (KvtFileError)
    // and fits what it read to the fields of this database: filter lists
    // are padded to the field count, graph series outside the fields are
    // dropped and an unknown sort becomes DateTime, newest first.
    QByteArray saveSettings() const;
    void loadSettings(const QByteArray& bytes, const QString& codePage = QString());

    // Saves the view settings, or with saveData set the export text of the
    // listed tests. Throws std::runtime_error ("ios_base::failbit set") when
    // the file cannot be written.
    void OnSaveDocument(const QString& path) const;
    bool OnOpenDocument(const QString& path, QString* error = nullptr);
    void setSaveData(bool on) { saveData_ = on; }
    bool saveData() const { return saveData_; }
    // The name a "Send Data" attachment gets: "Pumps.kvt" gives "Pumps.kv2".
    static QString dataAttachmentTitle(const QString& title);

    // Fields (columns of qryLog) by position.
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const std::vector<FieldDescription>& fields() const { return fields_; }
    int fieldPosition(const QString& name) const;
    QString field_title(int position) const;
    QString field_short_title(int position) const;
    // Values of the current test: for showing, and as numbers for graphs.
    QString field_text(int position) const;
    QString field_number_text(int position) const;

    // Filter and sort. A change re-runs the query; when the database refuses
    // it, the previous filter is restored and the error (DatabaseError) is
    // thrown for the view to show.
    const CKVTQuery& query() const { return query_; }
    void setFilterText(FilterRow row, int position, const QString& text);
    // Sorting by a column: ascending, or descending when already ascending
    // by that column.
    void sort_by_field(const QString& name);
    FilterQuery filterQuery() const;

    // The tests the query selects, in its order.
    void requery();
    int recordCount() const { return static_cast<int>(ids_.size()); }
    qint64 idAt(int row) const { return ids_.at(static_cast<std::size_t>(row)); }
    int currentRow() const { return currentRow_; }
    // The text the test list shows in `row` for the field at `position`
    // (CellText); "---" when it cannot be read. Rows are read a page at a
    // time, so a list that asks for its visible cells stays fast.
    QString cell_text(int row, int position) const;
    // The rows whose values cell_text holds: one page of the list at most,
    // however long the list and whoever reads it (the window, a printer).
    int heldRows() const { return static_cast<int>(pageRows_.size()); }
    // The entries of a filter box of the field: an empty entry (no
    // condition), then the field's distinct values as cell texts, in order.
    // A field with more than `limit` values offers those of the newest
    // tests (by ID); any other value can still be typed into the box.
    static constexpr int filterListLimit = 5000;
    QStringList filter_list_values(int position, int limit = filterListLimit) const;
    // The same list read through `db`: a connection of its own lets a
    // worker thread read it while the window stays responsive.
    static QStringList read_filter_list(TestDatabase& db, const FieldDescription& field,
                                        int limit = filterListLimit);
    // The cell texts of the listed tests whose stored values are the longest
    // (at most `count`), found by the database: with the first rows they
    // give a column's width without reading every test.
    QStringList widest_cell_texts(int position, int count) const;

    // The current test's row for the forms that edit it; none without tests.
    RowSet* currentRecord() const { return current_.get(); }

    // Makes the test current. False when an open details window kept its
    // own test (its edits could not be saved): the current test stays.
    bool set_current_test(const QString& idText);
    QString currentTestId() const { return currentTestId_; }
    // The open record details window (its show_test, false when it stays
    // on its test), or none.
    void setDetailsWindow(std::function<bool(const QString&)> showTest);

    CKVTGraph& graph() { return graph_; }
    const CKVTGraph& graph() const { return graph_; }
    // The chart commands (Bar Chart, 3D Effect, Area Chart, Log): toggle one
    // flag and send hint 5.
    enum class GraphFlag { Bar, ThreeD, Area, Log };
    void toggleGraphFlag(GraphFlag flag);
    bool graphFlag(GraphFlag flag) const;
    // New graph settings (the properties window's Apply); sends hint 5.
    void setGraph(const CKVTGraph& graph);
    // Standard graph `index` of StandardGraph::all(): "Default" draws
    // `codeFields` (ID first) with a linear axis; the others keep the X
    // field (ID when there is none), draw their own Y fields that this
    // database has and set the log flag of the graph. Sends hint 5.
    void apply_standard_graph(int index, const QStringList& codeFields);

    // Create Empty: a test whose only value is its ID; every document re-queries.
    qint64 createEmpty();
    // Deletes the tests with these keys from `db` in one transaction (all or
    // none, so it never stops half way), counting the tests deleted into
    // `progress`; for a worker with a connection of its own, whose caller
    // then sends hint 3 to the document. Throws DatabaseError.
    static void delete_tests(TestDatabase& db, const std::vector<qint64>& keys,
                             OperationProgress* progress = nullptr);
    // The export text of the tests the filters select.
    QString export_records() const;

    void update_all_views(Hint hint) override;
    // Whether `hint` makes the document read its list of tests again.
    static bool requeries(Hint hint);

Q_SIGNALS:
    void viewsUpdated(corvane::Hint hint);

private:
    enum class TextUse { Display, Graph };
    QString currentText(int position, TextUse use) const;
    void fitToFields();
    void moveToTest(qint64 id);
    void loadCurrent();

    TestDatabase& db_;
    TextTable& texts_;
    std::vector<FieldDescription> fields_;
    std::map<QString, int> fieldPositions_;
    CKVTGraph graph_;
    CKVTQuery query_;
    QString currentTestId_;
    std::vector<qint64> ids_;
    int currentRow_ = -1;
    std::unique_ptr<RowSet> current_;
    std::function<bool(const QString&)> detailsWindow_;
    // Cell values of one page of rows of the list, by row.
    mutable int cachedPage_ = -1;
    mutable std::vector<std::vector<QVariant>> pageRows_;
    bool saveData_ = false;
};

} // namespace corvane
