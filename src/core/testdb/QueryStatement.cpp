/*
 * Wraps one QSqlQuery prepared at construction. step() runs it once per reset and then walks its
 * result, and a driver failure becomes a DatabaseError through engineError.
 */
#include "testdb/QueryStatement.h"

#include "testdb/EngineError.h"

#include <QSqlError>

namespace corvane {

QueryStatement::QueryStatement(const QSqlDatabase& db, DatabaseLocation::Engine engine,
                               const QString& sql)
    : query_(db), engine_(engine) {
    // Rows are only walked forward, so the driver need not keep those already read.
    query_.setForwardOnly(true);
    if (!query_.prepare(sql))
        throw engineError(query_.lastError(), engine_);
}

// The driver takes every value as a QVariant: one that is one already goes
// as it is.
void QueryStatement::bind(int index, const QVariant& value) { query_.bindValue(index, value); }

void QueryStatement::bindNull(int index) { query_.bindValue(index, QVariant()); }

void QueryStatement::bindInt(int index, qint64 value) { query_.bindValue(index, value); }

void QueryStatement::bindDouble(int index, double value) { query_.bindValue(index, value); }

void QueryStatement::bindText(int index, QStringView text) {
    query_.bindValue(index, text.toString());
}

bool QueryStatement::step() {
    // Only the first step() after construction or reset() executes; later calls move to the next
    // result row.
    if (!ran_) {
        if (!query_.exec())
            throw engineError(query_.lastError(), engine_);
        ran_ = true;
    }
    return query_.next();
}

void QueryStatement::reset() { ran_ = false; }

qint64 QueryStatement::rowsChanged() const { return query_.numRowsAffected(); }

} // namespace corvane
