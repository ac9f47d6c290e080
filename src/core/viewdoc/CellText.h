#pragma once
// How the test list shows a value: whole numbers in decimal, doubles in the
// shortest general form ("%g"), dates as "YYYY-MM-DD HH:MM:SS", texts as
// stored; null and any other value as nothing. The filter boxes offer the
// same texts, and the filter query compares with them.

#include "testdb/LogSchema.h"

#include <QString>
#include <QVariant>

namespace corvane {

class CellText {
public:
    static QString of(ColumnType type, const QVariant& value);
    // Shown for a cell that could not be read.
    static QString unreadable() { return QStringLiteral("---"); }
};

} // namespace corvane
