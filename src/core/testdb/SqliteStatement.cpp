/*
 * Runs one prepared SQL statement straight through SQLite's C interface, on the connection that
 * TestDatabase opened through Qt. The constructor borrows the raw sqlite3 handle from Qt's driver
 * and prepares the text once. The bind methods take indices counted from 0 and pass index + 1,
 * because SQLite counts parameters from 1. Callers bind a row, call step() until it returns false,
 * then reset() before binding the next row. Every engine failure reaches fail() or step(), which
 * throw DatabaseError with the engine's message and code.
 */
#include "testdb/SqliteStatement.h"

#include "testdb/TestDatabase.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace corvane {

SqliteStatement::SqliteStatement(TestDatabase& db, const QString& sql) {
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The test database is not open."));
    const QVariant handle = db.connection().driver()->handle();
    // The handle is cast only when its type name says it is a sqlite3 pointer, so a connection of
    // another driver is refused before the cast below.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.isValid())
        throw DatabaseError(QStringLiteral("The test database is not an SQLite database."));
    // The handle stays owned by the Qt connection: this object only borrows it, and the destructor
    // finalizes the statement alone.
    handle_ = *static_cast<sqlite3* const*>(handle.data());
    const QByteArray text = sql.toUtf8();
    // Passing the byte length spares the engine a scan for a terminating zero. A syntax error or
    // an unknown table fails here.
    if (sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &statement_, nullptr) !=
        SQLITE_OK)
        fail();
    // One text buffer per parameter, sized once from the statement's parameter count, so bindText
    // can check its index and reuse the same buffer row after row.
    texts_.resize(static_cast<std::size_t>(sqlite3_bind_parameter_count(statement_)));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

// The message and the extended code describe the connection's latest failed call, so this must run
// right after that call.
void SqliteStatement::fail() const {
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle_)), sqlite3_extended_errcode(handle_));
}

void SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(statement_, index + 1) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindInt(int index, qint64 value) {
    if (sqlite3_bind_int64(statement_, index + 1, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindDouble(int index, double value) {
    if (sqlite3_bind_double(statement_, index + 1, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindText(int index, QStringView text) {
    // Only bindText checks its index itself, because it indexes texts_.
    if (index < 0 || static_cast<std::size_t>(index) >= texts_.size())
        throw DatabaseError(QStringLiteral("The statement has no parameter %1.").arg(index + 1));
    // The buffer outlives the binding (until this parameter is bound again
    // or the statement ends), so the engine need not copy it.
    std::string& utf8 = texts_[static_cast<std::size_t>(index)];
    // Fast path: while every UTF-16 unit is below 0x80 the text is ASCII and each unit is one
    // UTF-8 byte, so "ISO 4406" is copied as 8 bytes in place. The first unit at or above 0x80
    // replaces the whole buffer with a full conversion, whose length may differ, and ends the
    // loop.
    utf8.resize(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            const QByteArray converted = text.toUtf8();
            utf8.assign(converted.constData(), static_cast<std::size_t>(converted.size()));
            break;
        }
        utf8[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    if (sqlite3_bind_text(statement_, index + 1, utf8.data(), int(utf8.size()), SQLITE_STATIC) !=
        SQLITE_OK)
        fail();
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message belongs to the failed step; reset() keeps the statement usable.
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle_));
    sqlite3_reset(statement_);
    throw DatabaseError(text, rc);
}

void SqliteStatement::reset() { sqlite3_reset(statement_); }

// This counts the rows changed by the connection's latest completed write, so it is read right
// after step(). An insert skipped by ON CONFLICT DO NOTHING gives 0.
qint64 SqliteStatement::rowsChanged() const { return sqlite3_changes64(handle_); }

} // namespace corvane
