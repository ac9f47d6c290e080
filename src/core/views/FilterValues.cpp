/*
 * Lists the distinct non-null values of one field as cell texts for a filter box. It picks the
 * table, checks that the column exists there, runs one sorted DISTINCT query, and formats each
 * result with CellText.
 */
#include "views/FilterValues.h"

#include "testdb/TestDatabase.h"
#include "views/CellText.h"

namespace corvane {

QStringList FilterValues::distinct(const TestDatabase& db, const FieldDescription& field) {
    // NAS_Class and AS4059 are always read from qryLog, even when the table Log has columns of
    // those names.
    const bool fromView = field.name == u"NAS_Class" || field.name == u"AS4059" ||
                          !db.hasColumn(QStringLiteral("Log"), field.name);
    const QString table = fromView ? QStringLiteral("qryLog") : QStringLiteral("Log");
    // An unknown column returns before any SQL is built, so only a checked name is ever placed
    // into the query.
    if (!db.hasColumn(table, field.name))
        return {};
    const QString column = quoteIdentifier(field.name);
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM ") +
                          quoteIdentifier(table) + QStringLiteral(" WHERE ") + column +
                          QStringLiteral(" IS NOT NULL ORDER BY ") + column);
    QStringList values;
    while (q.next()) {
        // Results arrive ordered by stored value, so values that show alike come one after
        // another; comparing each with the last entry is enough.
        const QString text = CellText::format(field.type, q.value(0));
        // Two stored values may show alike (1.0 and 1 as "%g"): list it once.
        if (!text.isEmpty() && (values.isEmpty() || values.last() != text))
            values << text;
    }
    return values;
}

} // namespace corvane
