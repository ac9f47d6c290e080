/*
 * Presents a CKVTDoc's selected tests as a table model. Row count, keys, titles and cell texts all
 * come from the document on demand, and columns_ maps each shown column to a field position.
 * Document hints that can change rows reset the whole model.
 */
#include "views/TestListModel.h"

#include "viewdoc/CKVTDoc.h"

namespace corvane {

TestListModel::TestListModel(CKVTDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), doc_(doc) {
    // The model follows the document's hints for its whole life; the document must outlive the
    // model, which keeps only a reference to it.
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &TestListModel::onHint);
}

void TestListModel::setChosenFields(const QList<int>& positions) {
    beginResetModel();
    columns_.clear();
    for (const int p : positions) {
        // Out-of-range and repeated positions are dropped, and the first occurrence keeps its
        // place.
        if (p >= 0 && p < doc_.fieldCount() && !columns_.contains(p))
            columns_ << p;
    }
    // Position 0 is moved to the front whenever it is not already first. {3,0,5} becomes {0,3,5}
    // with hasHiddenKey true, and an empty list becomes {0}.
    hiddenKey_ = columns_.isEmpty() || columns_.front() != 0;
    if (hiddenKey_) {
        columns_.removeAll(0);
        columns_.prepend(0);
    }
    endResetModel();
}

void TestListModel::onHint(Hint hint) {
    // Hints about graphs, formats or the current test leave the rows alone.
    switch (hint) {
    case Hint::Update:
    case Hint::Repaint:
    case Hint::TestsChanged:
    case Hint::TestsDeleted:
    case Hint::FilterChanged:
    case Hint::DetailsWindowClosed:
        refresh();
        break;
    default:
        break;
    }
}

void TestListModel::refresh() {
    // A reset with nothing in between makes the views ask again for counts and every visible cell.
    beginResetModel();
    endResetModel();
}

int TestListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : doc_.recordCount();
}

int TestListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

qint64 TestListModel::keyAt(int row) const {
    // A row outside the document's range gives -1 rather than reaching idAt.
    return row >= 0 && row < doc_.recordCount() ? doc_.idAt(row) : -1;
}

int TestListModel::rowOfKey(qint64 key) const {
    // This is a linear scan over the ordered keys, one idAt call per row until a match; -1 means
    // the key is not listed.
    for (int row = 0; row < doc_.recordCount(); ++row) {
        if (doc_.idAt(row) == key)
            return row;
    }
    return -1;
}

QVariant TestListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == KeyRole)
        return keyAt(index.row());
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    return {};
}

QVariant TestListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // A section is a shown column; columns_ maps it to the field position that the document
    // titles.
    return doc_.field_title(columns_[section]);
}

QString TestListModel::cellText(int row, int column) const {
    if (column < 0 || column >= columns_.size())
        return {};
    return doc_.cell_text(row, columns_[column]);
}

} // namespace corvane
