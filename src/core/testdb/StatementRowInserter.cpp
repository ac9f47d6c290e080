/*
 * Stores rows one at a time for an SQLite file. The caller binds a row's values, add() marks that
 * row as waiting, and store() runs the prepared INSERT once inside TestDatabase::storeRow, then
 * resets it for the next row. Each result counts the row as added, as a duplicate, or as refused
 * with the engine's text.
 */
#include "testdb/StatementRowInserter.h"

#include "testdb/TestDatabase.h"

namespace corvane {

StatementRowInserter::StatementRowInserter(TestDatabase& db, const QString& insert)
    : db_(db), statement_(db.prepare(insert)) {}

StatementRowInserter::~StatementRowInserter() = default;

void StatementRowInserter::bind(int index, const QVariant& value) { statement_->bind(index, value); }
void StatementRowInserter::bindNull(int index) { statement_->bindNull(index); }
void StatementRowInserter::bindInt(int index, qint64 value) { statement_->bindInt(index, value); }
void StatementRowInserter::bindDouble(int index, double value) { statement_->bindDouble(index, value); }
void StatementRowInserter::bindText(int index, QStringView text) { statement_->bindText(index, text); }

StoredRows StatementRowInserter::store() {
    StoredRows stored;
    // With no row waiting, the result is empty and no SQL runs.
    if (!waiting_)
        return stored;
    // The flag is cleared before the step, so a row that fails is not stored again by the next
    // call.
    waiting_ = false;
    PreparedStatement& statement = *statement_;
    try {
        db_.storeRow([&statement] {
            statement.step();
            statement.reset();
        });
    } catch (const DatabaseError& e) {
        // Only a row refused by a table's rule is reported. Any other engine failure propagates to
        // the caller.
        if (!e.refusedRow())
            throw;
        stored.refused.emplace_back(0, e.text());
        return stored;
    }
    // ON CONFLICT DO NOTHING leaves 0 changed rows when the row's unique key is stored already.
    if (statement.rowsChanged() > 0)
        ++stored.added;
    else
        ++stored.duplicates;
    return stored;
}

} // namespace corvane
