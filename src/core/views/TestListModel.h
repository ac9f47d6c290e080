#pragma once
// The rows of a test list: the tests a view document's query selects, in its
// order, one column per chosen field. The model never copies the tests: the
// document holds only the ordered keys (one query), and the model reads the
// rows that are shown, a page at a time by key, keeping a few pages. So
// opening, filtering, sorting and scrolling a list over a million tests
// costs one key query and a page read.
//
// When the chosen fields do not start with the key `ID`, it is put in front
// as a hidden column, so that every row still carries its key.

#include <QAbstractTableModel>
#include <QList>

#include <list>
#include <vector>

namespace corvane {

class CKVTDoc;
class TestDatabase;
enum class Hint : int;

class TestListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int pageSize = 128;
    static constexpr int keptPages = 16;
    // The key of a row's test (qint64), for any column.
    static constexpr int KeyRole = Qt::UserRole + 1;

    TestListModel(CKVTDoc& doc, TestDatabase& db, QObject* parent = nullptr);

    // Field positions (columns of qryLog) to show; unknown positions are left out.
    void setChosenFields(const QList<int>& positions);
    const QList<int>& columnPositions() const { return columns_; }
    bool hasHiddenKey() const { return hiddenKey_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString cellText(int row, int column) const;
    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const;
    // Pages read from the database so far (for tests and the bench).
    int pagesRead() const { return pagesRead_; }

    // Forgets the kept pages and tells the views that every row may differ.
    void refresh();

private:
    struct Page {
        int index = -1;
        std::vector<QStringList> rows;
    };
    void onHint(Hint hint);
    const Page& page(int index) const;

    CKVTDoc& doc_;
    TestDatabase& db_;
    QList<int> columns_;
    bool hiddenKey_ = false;
    mutable std::list<Page> pages_; // most recently used first
    mutable int pagesRead_ = 0;
};

} // namespace corvane
