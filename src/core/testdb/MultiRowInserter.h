#pragma once
// RowInserter for a database on a server, where every statement costs a
// round trip: the rows taken are stored together by one multi-row
// INSERT ... VALUES (...), (...) ... ON CONFLICT DO NOTHING, the values
// bound, within a savepoint. The server's count of the rows it added tells
// the added from the duplicates. When a rule of the table refuses a row,
// the statement stores none: the savepoint takes it back, and the rows are
// stored once more one by one, each within a savepoint of its own, so that
// only the refused ones stay out.

#include "testdb/RowInserter.h"

#include <QList>

#include <memory>

namespace corvane {

class PreparedStatement;
class TestDatabase;

class MultiRowInserter final : public RowInserter {
public:
    // `head`: INSERT INTO "table" ("a", "b", ...); the statement of `rows`
    // rows of `columns` values is made once and run for every full batch.
    MultiRowInserter(TestDatabase& db, const QString& head, int columns, int rows);
    ~MultiRowInserter() override;

    void bind(int index, const QVariant& value) override { row_[index] = value; }
    void bindNull(int index) override { row_[index] = QVariant(); }
    void bindInt(int index, qint64 value) override { row_[index] = value; }
    void bindDouble(int index, double value) override { row_[index] = value; }
    void bindText(int index, QStringView text) override { row_[index] = text.toString(); }

    void add() override;
    int waiting() const override { return waiting_; }
    bool full() const override { return waiting_ >= rows_; }
    StoredRows store() override;

private:
    std::unique_ptr<PreparedStatement> statementOf(int rows) const;
    void bindRows(PreparedStatement& statement, int first, int count) const;
    StoredRows storeOneByOne();

    TestDatabase& db_;
    QString head_;
    int columns_;
    int rows_;
    QList<QVariant> row_;    // the row being bound
    QList<QVariant> values_; // the rows taken, one after the other
    int waiting_ = 0;
    std::unique_ptr<PreparedStatement> full_; // made at the first full batch
    std::unique_ptr<PreparedStatement> one_;  // made at the first refusal
};

} // namespace corvane
