/*
 * Writes the tests selected by a filter as exchange text: one header line of column names, then
 * one line per row. Each cell is converted by its column type through the ExchangeValue export
 * forms. export_records collects write_records' UTF-8 output in a memory buffer and decodes it.
 */
#include "exchange/RecordExporter.h"

#include "exchange/ExchangeValue.h"
#include "testdb/OperationProgress.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQuery.h"

#include <QBuffer>
#include <QSqlQuery>

namespace corvane {

namespace {

QString valueText(const FieldDescription& field, const QVariant& value) {
    // A NULL value leaves the field empty between its commas.
    if (value.isNull())
        return {};
    switch (field.type) {
    case ColumnType::Boolean:
        // Any non-zero stored value is written as -1, the form the files use and parseBoolean
        // reads back.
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
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write_records(db, filter, buffer);
    // Without a progress, write_records never stops early, so its result is not needed here.
    return QString::fromUtf8(buffer.data());
}

bool RecordExporter::write_records(const TestDatabase& db, const FilterQuery& filter, QIODevice& out,
                                   OperationProgress* progress) {
    // The count runs only when there is a progress, so that the total is known before the first
    // line is written.
    if (progress)
        progress->setTotal(db.scalar(filter.select(QStringLiteral("count(*)"), false), filter.values).toLongLong());
    QSqlQuery q = db.exec(filter.select(QStringLiteral("*"), false), filter.values);
    // The field list comes from the result's record, so the columns follow the query's column
    // order.
    const std::vector<FieldDescription> fields = FieldDescription::fromRecord(q.record());
    QString line;
    const auto writeLine = [&](const auto& cellOf) {
        line.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == u"ID")
                continue;
            if (i > 0)
                line += u',';
            line += cellOf(i);
        }
        line += u'\n';
        out.write(line.toUtf8());
    };
    qint64 written = 0;
    while (q.next()) {
        // The request is checked before each row, so a stopped export holds only whole lines.
        if (progress && progress->stopRequested())
            return false;
        // The header is written only once the first row exists, which is why no selected test
        // gives an empty text.
        if (written == 0)
            writeLine([&](std::size_t i) { return u'"' + fields[i].name + u'"'; });
        writeLine([&](std::size_t i) { return valueText(fields[i], q.value(static_cast<int>(i))); });
        ++written;
        if (progress)
            progress->setDone(written);
    }
    return true;
}

} // namespace corvane
