#pragma once
// The rows of a test list: the tests a view document's query selects, in its
// order, one column per chosen field. The model never copies the tests: the
// document holds only the ordered keys (one query) and reads the rows that
// are shown a page at a time by key (CKVTDoc::cell_text). So opening,
// filtering, sorting and scrolling a list over a million tests costs one key
// query and a page read.
//
// When the chosen fields do not start with the key `ID`, it is put in front
// as a hidden column, so that every row still carries its key.

#include <QAbstractTableModel>
#include <QList>


namespace corvane {

class CKVTDoc;
enum class Hint : int;

class TestListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The key of a row's test (qint64), for any column.
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit TestListModel(CKVTDoc& doc, QObject* parent = nullptr);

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

    // Tells the views that every row may differ.
    void refresh();

private:
    void onHint(Hint hint);

    CKVTDoc& doc_;
    QList<int> columns_;
    bool hiddenKey_ = false;
};

} // namespace corvane
