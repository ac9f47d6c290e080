#include "testdb/MultiRowInserter.h"

#include "testdb/TestDatabase.h"

#include <QStringList>

namespace corvane {

MultiRowInserter::MultiRowInserter(TestDatabase& db, const QString& head, int columns, int rows)
    : db_(db), head_(head), columns_(columns), rows_(rows > 0 ? rows : 1), row_(columns) {
    values_.reserve(qsizetype(columns_) * rows_);
}

MultiRowInserter::~MultiRowInserter() = default;

void MultiRowInserter::add() {
    values_.append(row_);
    ++waiting_;
}

std::unique_ptr<PreparedStatement> MultiRowInserter::statementOf(int rows) const {
    QString marks = QStringLiteral("(?");
    for (int c = 1; c < columns_; ++c)
        marks += QStringLiteral(",?");
    marks += u')';
    QStringList tuples;
    tuples.reserve(rows);
    for (int r = 0; r < rows; ++r)
        tuples << marks;
    return db_.prepare(head_ + QStringLiteral(" VALUES ") + tuples.join(u',') +
                       QStringLiteral(" ON CONFLICT DO NOTHING"));
}

void MultiRowInserter::bindRows(PreparedStatement& statement, int first, int count) const {
    const qsizetype from = qsizetype(first) * columns_;
    const int values = count * columns_;
    for (int i = 0; i < values; ++i)
        statement.bind(i, values_.at(from + i));
}

StoredRows MultiRowInserter::store() {
    StoredRows stored;
    if (waiting_ == 0)
        return stored;
    // The remainder at the end of an import gets a statement of its own size.
    std::unique_ptr<PreparedStatement> partial;
    if (waiting_ == rows_ && !full_)
        full_ = statementOf(rows_);
    else if (waiting_ != rows_)
        partial = statementOf(waiting_);
    PreparedStatement& statement = waiting_ == rows_ ? *full_ : *partial;
    bindRows(statement, 0, waiting_);
    try {
        db_.storeRow([&statement] {
            statement.step();
            statement.reset();
        });
        stored.added = int(statement.rowsChanged());
        stored.duplicates = waiting_ - stored.added;
    } catch (const DatabaseError& e) {
        if (!e.refusedRow())
            throw;
        stored = storeOneByOne();
    }
    values_.clear();
    waiting_ = 0;
    return stored;
}

StoredRows MultiRowInserter::storeOneByOne() {
    StoredRows stored;
    if (!one_)
        one_ = statementOf(1);
    PreparedStatement& statement = *one_;
    for (int r = 0; r < waiting_; ++r) {
        bindRows(statement, r, 1);
        try {
            db_.storeRow([&statement] {
                statement.step();
                statement.reset();
            });
        } catch (const DatabaseError& e) {
            if (!e.refusedRow())
                throw;
            stored.refused.emplace_back(r, e.text());
            continue;
        }
        if (statement.rowsChanged() > 0)
            ++stored.added;
        else
            ++stored.duplicates;
    }
    return stored;
}

} // namespace corvane
