#include "exchange/RecordExporter.h"

#include "exchange/ExchangeValue.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQuery.h"

#include <QSqlQuery>

namespace corvane {

namespace {

QString valueText(const FieldDescription& field, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (field.type) {
    case ColumnType::Boolean:
        return value.toLongLong() != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    case ColumnType::Long:
        return ExchangeValue::exportLong(value.toLongLong());
    case ColumnType::Double:
        return ExchangeValue::exportDouble(value.toDouble());
    case ColumnType::Date:
        return ExchangeValue::exportDate(value.toString());
    case ColumnType::Text:
        return ExchangeValue::exportText(field.name, value.toString());
    }
    return {};
}

} // namespace

QString RecordExporter::export_records(const TestDatabase& db, const FilterQuery& filter) {
    QSqlQuery q = db.exec(filter.select(QStringLiteral("*"), false), filter.values);
    const std::vector<FieldDescription> fields = FieldDescription::fromRecord(q.record());
    QString text;
    const auto appendLine = [&](const auto& cellOf) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == u"ID")
                continue;
            if (i > 0)
                text += u',';
            text += cellOf(i);
        }
        text += u'\n';
    };
    bool first = true;
    while (q.next()) {
        if (first) {
            appendLine([&](std::size_t i) { return u'"' + fields[i].name + u'"'; });
            first = false;
        }
        appendLine([&](std::size_t i) { return valueText(fields[i], q.value(static_cast<int>(i))); });
    }
    return text;
}

} // namespace corvane
