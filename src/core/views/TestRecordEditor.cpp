#include "views/TestRecordEditor.h"

#include "exchange/ExchangeTimestamp.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/CellText.h"

namespace corvane {

bool TestRecordEditor::load(qint64 id) {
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
    dateText_ = storedDate_;
    reference_ = storedReference_;
    return loaded();
}

QString TestRecordEditor::text(const QString& column) const {
    const int index = record_.indexOf(column);
    if (index < 0)
        return {};
    const auto position = LogSchema::positionOf(column);
    const ColumnType type = position ? LogSchema::column(*position).type : ColumnType::Text;
    return CellText::of(type, record_.value(index));
}

void TestRecordEditor::setDateText(const QString& text) { dateText_ = text; }
void TestRecordEditor::setReference(const QString& text) { reference_ = text; }

bool TestRecordEditor::modified() const {
    return loaded() && (dateText_ != storedDate_ || reference_ != storedReference_);
}

bool TestRecordEditor::dateReadable() const {
    return dateText_.trimmed().isEmpty() || ExchangeTimestamp::parse(dateText_.trimmed()).has_value();
}

std::optional<QString> TestRecordEditor::save() {
    if (!modified())
        return std::nullopt;
    if (!dateReadable())
        return QStringLiteral("The date \"%1\" cannot be read; write it as YYYY-MM-DD HH:MM:SS.")
            .arg(dateText_);
    if (reference_.size() > maxTextLength)
        return QStringLiteral("The test reference is longer than %1 characters.").arg(maxTextLength);
    const QString date = dateText_.trimmed();
    const QVariant dateValue = date.isEmpty()
                                   ? QVariant(QMetaType::fromType<QString>())
                                   : QVariant(ExchangeTimestamp::storedText(*ExchangeTimestamp::parse(date)));
    const QVariant referenceValue =
        reference_.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(reference_);
    try {
        db_.update(QStringLiteral("Log"), id_,
                   {{QStringLiteral("DateTime"), dateValue}, {QStringLiteral("TestRef"), referenceValue}});
    } catch (const DatabaseError& e) {
        return e.text();
    }
    load(id_);
    return std::nullopt;
}

} // namespace corvane
