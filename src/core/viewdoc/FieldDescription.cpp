/*
 * Describes each column of qryLog by name and type. Columns that LogSchema knows take its type.
 * Any other column takes a type guessed from the driver's type for that field. The result follows
 * the column order of the query, so an index into it is the field position used elsewhere.
 */
#include "viewdoc/FieldDescription.h"

#include "testdb/TestDatabase.h"

#include <QSqlField>
#include <QSqlQuery>

namespace corvane {

namespace {

ColumnType typeOfMetaType(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    // Bool becomes Long, not Boolean. Anything that is not numeric, such as dates and strings,
    // falls to Text.
    case QMetaType::Bool:
        return ColumnType::Long;
    case QMetaType::Double:
    case QMetaType::Float:
        return ColumnType::Double;
    default:
        return ColumnType::Text;
    }
}

} // namespace

std::vector<FieldDescription> FieldDescription::fromRecord(const QSqlRecord& record) {
    std::vector<FieldDescription> fields;
    fields.reserve(static_cast<std::size_t>(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const auto position = LogSchema::positionOf(f.name());
        fields.push_back({f.name(), position ? LogSchema::column(*position).type
                                             : typeOfMetaType(f.metaType())});
    }
    return fields;
}

std::vector<FieldDescription> FieldDescription::ofQueryLog(const TestDatabase& db) {
    // LIMIT 0 returns no rows, but the record still holds every column's name and type, so no test
    // is read.
    return fromRecord(db.exec(QStringLiteral("SELECT * FROM \"qryLog\" LIMIT 0")).record());
}

} // namespace corvane
