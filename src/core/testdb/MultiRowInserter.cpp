/*
 * Collects bound rows as QVariants and, at store(), turns each column's values into one array text
 * bound to the batch statement; a refused row sends the same rows through a one-row statement
 * instead. values_ holds the taken rows one after the other, so row r's column c sits at r *
 * columns_ + c.
 */
#include "testdb/MultiRowInserter.h"

#include "testdb/TestDatabase.h"

#include <QLocale>

#include <cmath>

namespace corvane {

namespace {

// A value as an element of an array's text form: texts quoted (a quote
// and a backslash escaped), so that no text is taken for NULL or split at
// a comma; numbers as the server reads them back to the same value.
void appendElement(QString& array, const QVariant& value) {
    // NULL goes unquoted so the server reads an SQL null, while a text that reads NULL is quoted
    // below and stays text.
    if (value.isNull()) {
        array += QStringLiteral("NULL");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        array += QString::number(value.toLongLong());
        return;
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isnan(d))
            array += QStringLiteral("NaN");
        else if (std::isinf(d))
            array += d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
        else
            array += QString::number(d, 'g', QLocale::FloatingPointShortest);
        return;
    }
    default:
        break;
    }
    // Every other type, booleans included, goes as its text form.
    array += u'"';
    for (const QChar c : value.toString()) {
        if (c == u'"' || c == u'\\')
            array += u'\\';
        array += c;
    }
    array += u'"';
}

} // namespace

// A rows count of zero or less is taken as 1, so full() turns true after each row; row_ starts
// with one null per column.
MultiRowInserter::MultiRowInserter(TestDatabase& db, const QString& head, const QString& oneRow,
                                   const QStringList& types, int rows)
    : db_(db), oneRow_(oneRow), columns_(int(types.size())), rows_(rows > 0 ? rows : 1), row_(types.size()) {
    values_.reserve(qsizetype(columns_) * rows_);
    // The rows go in as the arrays hold them, so that their keys follow
    // the order they were taken in.
    QStringList arrays;
    QStringList names;
    for (int c = 0; c < columns_; ++c) {
        // For types bigint and text the statement reads: head SELECT "v0","v1" FROM unnest(CAST(?
        // AS bigint[]),CAST(? AS text[])) WITH ORDINALITY AS "batch"("v0","v1","place") ORDER BY
        // "place" ON CONFLICT DO NOTHING.
        arrays << QStringLiteral("CAST(? AS ") + types[c] + QStringLiteral("[])");
        names << QStringLiteral("\"v%1\"").arg(c);
    }
    batch_ = db_.prepare(head + QStringLiteral(" SELECT ") + names.join(u',') + QStringLiteral(" FROM unnest(") +
                         arrays.join(u',') + QStringLiteral(") WITH ORDINALITY AS \"batch\"(") + names.join(u',') +
                         QStringLiteral(",\"place\") ORDER BY \"place\" ON CONFLICT DO NOTHING"));
}

MultiRowInserter::~MultiRowInserter() = default;

void MultiRowInserter::add() {
    // row_ is copied, not moved, so its values stay bound for the next row.
    values_.append(row_);
    ++waiting_;
}

QString MultiRowInserter::columnArray(int column) const {
    QString array = QStringLiteral("{");
    for (int r = 0; r < waiting_; ++r) {
        if (r > 0)
            array += u',';
        // With 2 columns and 3 rows waiting, column 1 takes values_ at 1, 3 and 5.
        appendElement(array, values_.at(qsizetype(r) * columns_ + column));
    }
    array += u'}';
    return array;
}

StoredRows MultiRowInserter::store() {
    StoredRows stored;
    if (waiting_ == 0)
        return stored;
    PreparedStatement& statement = *batch_;
    for (int c = 0; c < columns_; ++c)
        statement.bindText(c, columnArray(c));
    try {
        db_.storeRow([&statement] {
            statement.step();
            statement.reset();
        });
        stored.added = int(statement.rowsChanged());
        // The server skips a duplicate without an error, so 500 waiting and 497 changed means 3
        // duplicates.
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
        one_ = db_.prepare(oneRow_);
    PreparedStatement& statement = *one_;
    for (int r = 0; r < waiting_; ++r) {
        for (int c = 0; c < columns_; ++c)
            statement.bind(c, values_.at(qsizetype(r) * columns_ + c));
        try {
            db_.storeRow([&statement] {
                statement.step();
                statement.reset();
            });
        } catch (const DatabaseError& e) {
            if (!e.refusedRow())
                throw;
            // r is the row's place within this store(), as StoredRows::refused expects; the loop
            // goes on with the next row.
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
