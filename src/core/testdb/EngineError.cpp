#include "testdb/EngineError.h"

#include <QRegularExpression>
#include <QSqlError>

namespace corvane {

namespace {

QString sqliteText(const QSqlError& e) {
    const QString driver = e.driverText().trimmed();
    const QString database = e.databaseText().trimmed();
    if (database.isEmpty())
        return driver;
    if (driver.isEmpty() || database.contains(driver))
        return database;
    return driver + QStringLiteral(": ") + database;
}

// libpq's message is "ERROR:  what failed\nDETAIL:  ...", to which the
// driver appends "(SQLSTATE)". Only the first line is for the person: the
// detail of a refused row lists all of its values.
QString serverText(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    const QString state = e.nativeErrorCode();
    if (!state.isEmpty() && text.endsWith(u'(' + state + u')'))
        text.chop(state.size() + 2);
    text = text.section(u'\n', 0, 0).trimmed();
    static const QRegularExpression severity(QStringLiteral("^[A-Z]+:\\s+"));
    text.remove(severity);
    if (text.isEmpty())
        return e.driverText().trimmed();
    // A CHECK rule's name is its message (23514: check_violation).
    static const QRegularExpression check(QStringLiteral("\"([^\"]+)\"\\s*$"));
    if (state == u"23514") {
        if (const QRegularExpressionMatch m = check.match(text); m.hasMatch())
            return QStringLiteral("CHECK constraint failed: ") + m.captured(1);
    }
    return text;
}

} // namespace

DatabaseError engineError(const QSqlError& error, DatabaseLocation::Engine engine) {
    if (engine == DatabaseLocation::Engine::SQLite)
        return DatabaseError(sqliteText(error), error.nativeErrorCode().toInt());
    const QString state = error.nativeErrorCode();
    // Class 22 (data exception: a value the column's type cannot take) and
    // class 23 (integrity constraint violation) refuse one row only.
    if (state.startsWith(QStringLiteral("22")) || state.startsWith(QStringLiteral("23")))
        return DatabaseError::refusedRowError(serverText(error));
    return DatabaseError(serverText(error));
}

} // namespace corvane
