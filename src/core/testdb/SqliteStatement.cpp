#include "testdb/SqliteStatement.h"

#include "testdb/TestDatabase.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace corvane {

SqliteStatement::SqliteStatement(TestDatabase& db, const QString& sql) {
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The test database is not open."));
    const QVariant handle = db.connection().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.isValid())
        throw DatabaseError(QStringLiteral("The test database is not an SQLite database."));
    handle_ = *static_cast<sqlite3* const*>(handle.data());
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &statement_, nullptr) !=
        SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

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

void SqliteStatement::bindText(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text(statement_, index + 1, utf8.constData(), int(utf8.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int index, const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        bindInt(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        break;
    default:
        bindText(index, value.toString());
        break;
    }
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

} // namespace corvane
