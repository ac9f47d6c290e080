/*
 * Loads the IDs of the Reference table once and then reads and writes the sixteen limit columns of
 * one system at a time. show() reads the stored texts and makes the typed texts a copy of them;
 * save() writes only the limits whose trimmed text differs from the stored one. move() saves
 * before it moves, so a refused save keeps the form where it is.
 */
#include "reports/ReferenceEditor.h"

#include "lang/TextTable.h"
#include "testdb/DatabaseError.h"
#include "testdb/TestDatabase.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QSqlQuery>

#include <algorithm>

namespace corvane {

namespace {

// Column suffixes and label sizes share positions; they differ only in the last entry (column 68,
// label 70).
const char* const sizes[] = {"4", "6", "14", "21", "25", "38", "50", "68"};
const char* const sizeLabels[] = {"4", "6", "14", "21", "25", "38", "50", "70"};

} // namespace

// Position modulo 8 picks the size, and 8 or above adds the upper suffix. For example, column(9)
// is "Count6_Upper" and label(9) is "Upper Limit 6 µm(c)".
QString ReferenceEditor::column(int i) {
    const QString base = QStringLiteral("Count") + QLatin1StringView(sizes[i % 8]);
    return i < 8 ? base : base + QStringLiteral("_Upper");
}

QString ReferenceEditor::label(int i) {
    return (i < 8 ? QStringLiteral("Count ") : QStringLiteral("Upper Limit ")) + QLatin1StringView(sizeLabels[i % 8]) +
           QStringLiteral(" \u00b5m(c)");
}

void ReferenceEditor::open() {
    // Reopening replaces the ID list and drops any unsaved typing, since show() resets the typed
    // texts.
    ids_.clear();
    QSqlQuery q = db_.exec(QStringLiteral("SELECT \"ID\" FROM \"Reference\" ORDER BY \"ID\""));
    while (q.next())
        ids_.push_back(q.value(0).toLongLong());
    show(0);
}

qint64 ReferenceEditor::id() const {
    return index_ >= 0 ? ids_[static_cast<std::size_t>(index_)] : -1;
}

// A system with ID 3 takes its name from key 1003 and its explanation from key 1103.
QString ReferenceEditor::name() const { return id() < 0 ? QString() : texts_.text_translation(1000 + int(id())); }
QString ReferenceEditor::explanation() const {
    return id() < 0 ? QString() : texts_.text_translation(1100 + int(id()));
}

void ReferenceEditor::show(int index) {
    // The index is clamped, so moving before the first or past the last system stays put, and an
    // empty table gives -1 with all limits empty.
    index_ = ids_.empty() ? -1 : std::clamp(index, 0, count() - 1);
    stored_.fill(QString());
    if (index_ >= 0) {
        QStringList columns;
        for (int i = 0; i < limitCount; ++i)
            columns << u'"' + column(i) + u'"';
        QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + columns.join(u',') +
                                   QStringLiteral(" FROM \"Reference\" WHERE \"ID\" = ?"),
                               {id()});
        // A row that has vanished leaves all limits empty, and a NULL column shows as an empty
        // text.
        if (q.next()) {
            for (int i = 0; i < limitCount; ++i)
                stored_[static_cast<std::size_t>(i)] = q.value(i).isNull() ? QString() : q.value(i).toString();
        }
    }
    // The typed texts start equal to the stored ones, so modified() is false right after a show.
    typed_ = stored_;
}

// Returns nullopt both when nothing needed saving and on success; a returned text means nothing
// was written.
std::optional<QString> ReferenceEditor::save() {
    if (index_ < 0 || !modified())
        return std::nullopt;
    ColumnValues values;
    for (int i = 0; i < limitCount; ++i) {
        const QString text = typed_[static_cast<std::size_t>(i)].trimmed();
        if (text == stored_[static_cast<std::size_t>(i)])
            continue;
        bool ok = true;
        // Empty text becomes a NULL of type qlonglong. -1 is accepted, but "-2" or "12a" returns
        // the unreadable-limit message with the untrimmed typed text and the limit's label.
        const qlonglong limit = text.isEmpty() ? 0 : text.toLongLong(&ok);
        if (!ok || limit < -1)
            return printfFormat(builtinText(Str::ReferenceLimitUnreadable), {typed_[std::size_t(i)], label(i)});
        values.emplace_back(column(i), text.isEmpty() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(limit));
    }
    try {
        db_.update(QStringLiteral("Reference"), id(), values);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    // Re-reading after the update makes the stored texts what the database now holds.
    show(index_);
    return std::nullopt;
}

std::optional<QString> ReferenceEditor::move(Move move) {
    // A failed save returns before the switch, so the form stays on the system with the typed
    // texts.
    if (auto problem = save())
        return problem;
    switch (move) {
    case Move::First: show(0); break;
    case Move::Previous: show(index_ - 1); break;
    case Move::Next: show(index_ + 1); break;
    case Move::Last: show(count() - 1); break;
    }
    return std::nullopt;
}

} // namespace corvane
