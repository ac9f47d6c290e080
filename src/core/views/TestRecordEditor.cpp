/*
 * Edits one test: load reads its qryLog row by ID and keeps the stored DateTime and TestRef texts.
 * The setters keep the typed date, reference and per-column texts, and modified compares them with
 * the stored cell texts. save checks every changed value, writes the row to the table Log, and
 * reloads it so the editor matches what was stored.
 */
#include "views/TestRecordEditor.h"

#include "exchange/ExchangeTimestamp.h"
#include "testdb/TestDatabase.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/CellText.h"


namespace corvane {

bool TestRecordEditor::load(qint64 id) {
    // Clearing first means that an ID with no row leaves the editor with id_ -1, no record and no
    // edits.
    id_ = -1;
    record_.clear();
    storedDate_.clear();
    storedReference_.clear();
    QSqlQuery q = db_.exec(QStringLiteral("SELECT * FROM \"qryLog\" WHERE \"ID\" = ?"), {id});
    if (q.next()) {
        id_ = id;
        record_ = q.record();
        storedDate_ = text(QStringLiteral("DateTime"));
        storedReference_ = text(QStringLiteral("TestRef"));
    }
    // The edit texts start equal to the stored ones, so modified() is false right after a load.
    dateText_ = storedDate_;
    reference_ = storedReference_;
    edits_.clear();
    return loaded();
}

QString TestRecordEditor::text(const QString& column) const {
    const int index = record_.indexOf(column);
    if (index < 0)
        return {};
    const auto position = LogSchema::positionOf(column);
    // Columns unknown to LogSchema, such as ones only the view has, are formatted as text.
    const ColumnType type = position ? LogSchema::column(*position).type : ColumnType::Text;
    return CellText::of(type, record_.value(index));
}

void TestRecordEditor::setDateText(const QString& text) { dateText_ = text; }
void TestRecordEditor::setReference(const QString& text) { reference_ = text; }

void TestRecordEditor::setValue(const QString& column, const QString& text, const QString& label) {
    // A second edit of the same column replaces the first. The label, which defaults to the column
    // name, is what the unreadable-value message names.
    edits_[column] = {text, label.isEmpty() ? column : label};
}

QString TestRecordEditor::value(const QString& column) const {
    const auto edit = edits_.find(column);
    return edit != edits_.end() ? edit->second.text : text(column);
}

bool TestRecordEditor::modified() const {
    if (!loaded())
        return false;
    if (dateText_ != storedDate_ || reference_ != storedReference_)
        return true;
    for (const auto& [column, edit] : edits_) {
        // An edit that retypes the stored text does not count as a change.
        if (edit.text != text(column))
            return true;
    }
    return false;
}

// Returns no value when the text cannot be stored: an unknown column, ID, an unreadable number or
// date, or an overlong text. A blank text gives a null QVariant, which clears the column.
std::optional<QVariant> TestRecordEditor::storedValue(const QString& column, const QString& typed) const {
    const auto position = LogSchema::positionOf(column);
    if (!position || column == QLatin1String("ID"))
        return std::nullopt;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    bool ok = false;
    switch (LogSchema::column(*position).type) {
    case ColumnType::Text:
        // Text keeps the untyped spaces; only the length of the untrimmed text is checked.
        if (typed.size() > maxTextLength)
            return std::nullopt;
        return QVariant(typed);
    case ColumnType::Long: {
        const qlonglong v = text.toLongLong(&ok);
        return ok ? std::optional(QVariant(v)) : std::nullopt;
    }
    case ColumnType::Boolean: {
        const qlonglong v = text.toLongLong(&ok);
        // Any readable non-zero number is stored as 1: "5" gives 1, and "abc" gives no value.
        return ok ? std::optional(QVariant(v != 0 ? 1 : 0)) : std::nullopt;
    }
    case ColumnType::Double: {
        // A decimal comma is read as the point, as laboratories type it.
        QString number = text;
        // "3,5" reads as 3.5, but "1,234.5" becomes "1.234.5" and fails.
        number.replace(u',', u'.');
        const double v = number.toDouble(&ok);
        return ok ? std::optional(QVariant(v)) : std::nullopt;
    }
    case ColumnType::Date: {
        auto time = ExchangeTimestamp::parse(text);
        if (!time) {
            // A day without a time is taken as midnight UTC.
            const QDate day = QDate::fromString(text, Qt::ISODate);
            if (!day.isValid())
                return std::nullopt;
            time = QDateTime(day, QTime(0, 0), Qt::UTC);
        }
        return QVariant(ExchangeTimestamp::storedText(*time));
    }
    }
    return std::nullopt;
}

std::optional<QString> TestRecordEditor::unreadableColumn() const {
    for (const auto& [column, edit] : edits_) {
        // Only edits that differ from the stored text are checked, the same ones that save writes.
        if (edit.text != text(column) && !storedValue(column, edit.text))
            return column;
    }
    return std::nullopt;
}

bool TestRecordEditor::dateReadable() const {
    // An empty date is accepted; save stores it as null.
    return dateText_.trimmed().isEmpty() || ExchangeTimestamp::parse(dateText_.trimmed()).has_value();
}

std::optional<QString> TestRecordEditor::save() {
    // Having nothing to save returns no message, the same as a successful save.
    if (!modified())
        return std::nullopt;
    // The checks run in this order and the first failure is returned; nothing is written until all
    // of them pass.
    if (!dateReadable())
        return QStringLiteral("The date \"%1\" cannot be read; write it as YYYY-MM-DD HH:MM:SS.")
            .arg(dateText_);
    if (reference_.size() > maxTextLength)
        return QStringLiteral("The test reference is longer than %1 characters.").arg(maxTextLength);
    if (const auto column = unreadableColumn()) {
        const Edit& edit = edits_.at(*column);
        return printfFormat(builtinText(Str::ReportValueUnreadable), {edit.text, edit.label});
    }
    const QString date = dateText_.trimmed();
    const QVariant dateValue = date.isEmpty()
                                   ? QVariant(QMetaType::fromType<QString>())
                                   : QVariant(ExchangeTimestamp::storedText(*ExchangeTimestamp::parse(date)));
    const QVariant referenceValue =
        reference_.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(reference_);
    // DateTime and TestRef are written on every save, even when only other columns changed.
    ColumnValues values{{QStringLiteral("DateTime"), dateValue}, {QStringLiteral("TestRef"), referenceValue}};
    for (const auto& [column, edit] : edits_) {
        if (edit.text != text(column))
            values.emplace_back(column, *storedValue(column, edit.text));
    }
    try {
        db_.update(QStringLiteral("Log"), id_, values);
    } catch (const DatabaseError& e) {
        // On a database error the edits are kept, so the user can correct them and save again.
        return e.text();
    }
    // Reloading refreshes the stored texts and clears the edits, so modified() is false after a
    // successful save.
    load(id_);
    return std::nullopt;
}

} // namespace corvane
