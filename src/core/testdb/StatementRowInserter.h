#pragma once
// RowInserter for an SQLite file: the engine runs in this process, so one
// prepared statement run once per row is its fastest way, and each row is
// stored as soon as it is taken.

#include "testdb/RowInserter.h"

#include <memory>

namespace corvane {

class PreparedStatement;
class TestDatabase;

class StatementRowInserter final : public RowInserter {
public:
    // `insert`: INSERT ... VALUES (?, ...) ON CONFLICT DO NOTHING for one row.
    StatementRowInserter(TestDatabase& db, const QString& insert);
    ~StatementRowInserter() override;

    void bind(int index, const QVariant& value) override;
    void bindNull(int index) override;
    void bindInt(int index, qint64 value) override;
    void bindDouble(int index, double value) override;
    void bindText(int index, QStringView text) override;

    void add() override { waiting_ = true; }
    int waiting() const override { return waiting_ ? 1 : 0; }
    bool full() const override { return waiting_; }
    StoredRows store() override;

private:
    TestDatabase& db_;
    std::unique_ptr<PreparedStatement> statement_;
    bool waiting_ = false;
};

} // namespace corvane
