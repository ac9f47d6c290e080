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
    // The value as graphs read it: whole numbers and doubles as numbers
    // (C locale), dates as their day count since 30 December 1899 with the
    // time of day as fraction, texts as their leading whole number (0
    // without one, as C's atol reads it), booleans as -1 or 0; null as
    // nothing.
    static QString numberText(ColumnType type, const QVariant& value);
    // The value as the forms show it: numbers as graphs read them, dates as
    // "yyyy/MMM/dd HH:mm", texts as stored; null as nothing.
    static QString formText(ColumnType type, const QVariant& value);
    // Shown for a cell that could not be read.
    static QString unreadable() { return QStringLiteral("---"); }
};

} // namespace corvane
