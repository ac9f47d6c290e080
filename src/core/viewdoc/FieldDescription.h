#pragma once
// One column of the view qryLog as the documents see it: its name and the
// kind of value it holds. Columns of the test table take their type from the
// schema (dates and yes/no values are stored as text and integers); further
// columns of the view take it from the values the engine reports.

#include "testdb/LogSchema.h"

#include <QSqlRecord>
#include <QString>

#include <vector>

namespace corvane {

class TestDatabase;

struct FieldDescription {
    QString name;
    ColumnType type = ColumnType::Text;

    // The columns of `record` in order.
    static std::vector<FieldDescription> fromRecord(const QSqlRecord& record);

    // The columns of the view qryLog of `db`.
    static std::vector<FieldDescription> ofQueryLog(const TestDatabase& db);
};

} // namespace corvane
