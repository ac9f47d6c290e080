#pragma once
// The text a test list cell shows for a stored value: whole numbers in
// decimal, decimals in the shortest general form ("%g", C locale, empty when
// null), dates as "YYYY-MM-DD HH:MM:SS", texts as stored. The same texts fill
// the filter lists, so that a chosen entry goes back into the query as it was read.

#include "testdb/LogSchema.h"

#include <QString>
#include <QVariant>

namespace corvane::CellText {

QString format(ColumnType type, const QVariant& value);

// Shown for a cell that could not be read.
inline QString unreadable() { return QStringLiteral("---"); }

} // namespace corvane::CellText
