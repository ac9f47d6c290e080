#pragma once
// RowInserter for a database on a server, where every statement costs a
// round trip: the rows taken are stored together by one statement within a
// savepoint, INSERT ... SELECT ... FROM unnest(?, ?, ...) ON CONFLICT DO
// NOTHING, with one bound value per column: the array of that column's
// values, in the order the rows were taken. (The server's driver sends
// bound values as literals of an EXECUTE; a VALUES list of one literal per
// value takes the server five times as long to read as one array per
// column.) The server's count of the rows it added tells the added from
// the duplicates. When a rule of the table refuses a row, the statement
// stores none: the savepoint takes it back, and the rows are stored once
// more one by one, each within a savepoint of its own, so that only the
// refused ones stay out.

#include "testdb/RowInserter.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace corvane {

class PreparedStatement;
class TestDatabase;

class MultiRowInserter final : public RowInserter {
public:
    // `head`: INSERT INTO "table" ("a", "b", ...); `oneRow`: the same for
    // one row, VALUES (?, ...) ON CONFLICT DO NOTHING; `types`: the
    // server's type of each column, as its catalogue names it.
    MultiRowInserter(TestDatabase& db, const QString& head, const QString& oneRow, const QStringList& types,
                     int rows);
    ~MultiRowInserter() override;

    void bindNull(int index) override { row_[index] = QVariant(); }
    void bindInt(int index, qint64 value) override { row_[index] = value; }
    void bindDouble(int index, double value) override { row_[index] = value; }
    void bindText(int index, QStringView text) override { row_[index] = text.toString(); }

    void add() override;
    int waiting() const override { return waiting_; }
    bool full() const override { return waiting_ >= rows_; }
    StoredRows store() override;

private:
    QString columnArray(int column) const;
    StoredRows storeOneByOne();

    TestDatabase& db_;
    QString oneRow_;
    int columns_;
    int rows_;
    QList<QVariant> row_;    // the row being bound
    QList<QVariant> values_; // the rows taken, one after the other
    int waiting_ = 0;
    std::unique_ptr<PreparedStatement> batch_;
    std::unique_ptr<PreparedStatement> one_; // made at the first refusal
};

} // namespace corvane
