#include "views/TestListModel.h"

#include "testdb/TestDatabase.h"
#include "viewdoc/CKVTDoc.h"
#include "views/CellText.h"

#include <QHash>

namespace corvane {

TestListModel::TestListModel(CKVTDoc& doc, TestDatabase& db, QObject* parent)
    : QAbstractTableModel(parent), doc_(doc), db_(db) {
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &TestListModel::onHint);
}

void TestListModel::setChosenFields(const QList<int>& positions) {
    beginResetModel();
    columns_.clear();
    for (const int p : positions) {
        if (p >= 0 && p < doc_.fieldCount() && !columns_.contains(p))
            columns_ << p;
    }
    hiddenKey_ = columns_.isEmpty() || columns_.front() != 0;
    if (hiddenKey_) {
        columns_.removeAll(0);
        columns_.prepend(0);
    }
    pages_.clear();
    endResetModel();
}

void TestListModel::onHint(Hint hint) {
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
    beginResetModel();
    pages_.clear();
    endResetModel();
}

int TestListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : doc_.recordCount();
}

int TestListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

qint64 TestListModel::keyAt(int row) const {
    return row >= 0 && row < doc_.recordCount() ? doc_.idAt(row) : -1;
}

int TestListModel::rowOfKey(qint64 key) const {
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
    return doc_.field_title(columns_[section]);
}

QString TestListModel::cellText(int row, int column) const {
    if (row < 0 || row >= doc_.recordCount() || column < 0 || column >= columns_.size())
        return {};
    const Page& p = page(row / pageSize);
    const auto offset = static_cast<std::size_t>(row % pageSize);
    if (offset >= p.rows.size() || p.rows[offset].isEmpty())
        return CellText::unreadable();
    return p.rows[offset][column];
}

const TestListModel::Page& TestListModel::page(int index) const {
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->index == index) {
            pages_.splice(pages_.begin(), pages_, it);
            return pages_.front();
        }
    }
    Page fresh;
    fresh.index = index;
    const int first = index * pageSize;
    const int last = std::min(doc_.recordCount(), first + pageSize);
    fresh.rows.resize(static_cast<std::size_t>(std::max(0, last - first)));
    try {
        QStringList columns{QStringLiteral("\"ID\"")};
        for (const int p : columns_)
            columns << quoteIdentifier(doc_.fields()[static_cast<std::size_t>(p)].name);
        QStringList marks;
        QVariantList keys;
        QHash<qint64, int> rowOfKey;
        for (int row = first; row < last; ++row) {
            marks << QStringLiteral("?");
            keys << doc_.idAt(row);
            rowOfKey.insert(doc_.idAt(row), row - first);
        }
        QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + columns.join(u',') +
                                   QStringLiteral(" FROM \"qryLog\" WHERE \"ID\" IN (") +
                                   marks.join(u',') + u')',
                               keys);
        while (q.next()) {
            const auto it = rowOfKey.constFind(q.value(0).toLongLong());
            if (it == rowOfKey.constEnd())
                continue;
            QStringList texts;
            for (int c = 0; c < columns_.size(); ++c) {
                const auto& field = doc_.fields()[static_cast<std::size_t>(columns_[c])];
                texts << CellText::format(field.type, q.value(c + 1));
            }
            fresh.rows[static_cast<std::size_t>(*it)] = texts;
        }
    } catch (const DatabaseError&) {
        // Rows left empty show as unreadable.
    }
    ++pagesRead_;
    pages_.push_front(std::move(fresh));
    if (pages_.size() > keptPages)
        pages_.pop_back();
    return pages_.front();
}

} // namespace corvane
