#pragma once
// The columns of the test table as the program knows them: name and type of
// every column of the view qryLog, in field-position order. The template in
// data/schema.sql is generated from the same list (tools/gen_schema.py).

#include "testdb/FieldPosition.h"

#include <QString>

#include <optional>
#include <span>

namespace corvane {

enum class ColumnType { Long, Text, Date, Double, Boolean };

struct LogColumn {
    const char* name;
    ColumnType type;
};

namespace LogSchema {

// Layout version written in the template's table Version.
int layoutVersion();

// Every column in field-position order (144 entries).
std::span<const LogColumn> columns();

const LogColumn& column(FieldPosition position);
std::optional<FieldPosition> positionOf(const QString& name);
bool isColumn(const QString& name);

// The column name quoted as an SQL identifier, for names already checked with isColumn().
QString quoted(const QString& name);

// Dates are stored as text in this form, in local time.
inline constexpr const char* dateFormat = "yyyy-MM-dd HH:mm:ss";

} // namespace LogSchema

// An SQL identifier in double quotes, with embedded quotes doubled.
QString quoteIdentifier(const QString& name);

} // namespace corvane
