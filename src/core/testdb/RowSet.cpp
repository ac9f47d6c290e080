/*
 * Reads every row of its query into rows_ at construction and again after each store() or
 * requery(). Writes go through TestDatabase's insert, update and remove on baseTable_ by its key.
 * pending_ gathers one row's values between addNew() or edit() and store() or cancel().
 */
#include "testdb/RowSet.h"

#include <QSqlField>

#include <algorithm>

namespace corvane {

RowSet RowSet::fromTable(const TestDatabase& db, const QString& table) {
    const QString key = db.keyColumn(table);
    return RowSet(db,
                  QStringLiteral("SELECT * FROM ") + quoteIdentifier(table) +
                      QStringLiteral(" ORDER BY ") + quoteIdentifier(key),
                  {}, table);
}

RowSet::RowSet(const TestDatabase& db, QString sql, QVariantList params, QString baseTable)
    : db_(&db), sql_(std::move(sql)), params_(std::move(params)),
      baseTable_(std::move(baseTable)) {
    load();
}

void RowSet::load() {
    QSqlQuery q = db_->exec(sql_, params_);
    record_ = q.record();
    rows_.clear();
    const int n = record_.count();
    while (q.next()) {
        std::vector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        rows_.push_back(std::move(row));
    }
    current_ = 0;
}

ColumnDescription RowSet::column(int index) const {
    const QSqlField f = record_.field(index);
    return {f.name(), f.metaType()};
}

bool RowSet::moveFirst() { return moveTo(0); }
bool RowSet::moveNext() { return moveTo(current_ + 1); }
bool RowSet::moveLast() { return moveTo(rowCount() - 1); }

bool RowSet::moveTo(int row) {
    // A row past the end clamps to rowCount(), the at-end place; a negative row clamps to 0 but
    // still reports false.
    current_ = std::clamp(row, 0, rowCount());
    return !atEnd() && row >= 0;
}

QVariant RowSet::value(int index) const {
    if (atEnd() || index < 0 || index >= columnCount())
        return {};
    return rows_[current_][index];
}

QVariant RowSet::value(const QString& name) const { return value(indexOf(name)); }

bool RowSet::find(const QString& column, const QVariant& value) {
    const int index = indexOf(column);
    if (index >= 0) {
        for (int row = 0; row < rowCount(); ++row) {
            if (rows_[row][index] == value) {
                current_ = row;
                return true;
            }
        }
    }
    // An unknown column or no match leaves the set at end, so value() then returns null.
    current_ = rowCount();
    return false;
}

QVariant RowSet::currentKey() const {
    if (baseTable_.isEmpty())
        throw DatabaseError(QStringLiteral("This set of rows cannot be changed."));
    if (atEnd())
        throw DatabaseError(QStringLiteral("No current record."));
    // The key is read from the loaded row, so the key column must be among the query's columns.
    return value(db_->keyColumn(baseTable_));
}

void RowSet::addNew() {
    if (baseTable_.isEmpty())
        throw DatabaseError(QStringLiteral("This set of rows cannot be changed."));
    pending_.clear();
    mode_ = Mode::Adding;
}

void RowSet::edit() {
    // Called only for its checks: a read-only set or one at end throws before editing starts.
    currentKey();
    pending_.clear();
    mode_ = Mode::Editing;
}

void RowSet::setValue(const QString& column, const QVariant& value) {
    if (mode_ == Mode::None)
        throw DatabaseError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (!db_->hasColumn(baseTable_, column))
        throw DatabaseError(
            QStringLiteral("The table '%1' has no column '%2'.").arg(baseTable_, column));
    // Setting a column twice keeps one pending entry, holding the latest value.
    for (auto& [name, v] : pending_) {
        if (name == column) {
            v = value;
            return;
        }
    }
    pending_.emplace_back(column, value);
}

qint64 RowSet::store() {
    if (mode_ == Mode::None)
        throw DatabaseError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    qint64 key = 0;
    if (mode_ == Mode::Adding) {
        // insert() gives the new row's key; an edit takes the key of the current row.
        key = db_->insert(baseTable_, pending_);
    } else {
        key = currentKey().toLongLong();
        db_->update(baseTable_, key, pending_);
    }
    mode_ = Mode::None;
    pending_.clear();
    load();
    // After reloading, the set moves back to the stored row by its key, so currentRow() shows it
    // wherever the ordering put it.
    find(db_->keyColumn(baseTable_), key);
    return key;
}

void RowSet::cancel() {
    mode_ = Mode::None;
    pending_.clear();
}

void RowSet::deleteCurrent() {
    const qint64 key = currentKey().toLongLong();
    db_->remove(baseTable_, key);
    // Only the in-memory copy drops the row, without a reload; current_ now points at the row
    // after it, or at the end.
    rows_.erase(rows_.begin() + current_);
}

void RowSet::requery() {
    cancel();
    load();
}

} // namespace corvane
