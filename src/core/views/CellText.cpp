/*
 * Formats one stored value as the text of a list cell, chosen by the column's type. A null value
 * gives an empty text whatever the type.
 */
#include "views/CellText.h"

#include "exchange/ExchangeTimestamp.h"

namespace corvane::CellText {

QString format(ColumnType type, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Long:
    case ColumnType::Boolean:
        return QString::number(value.toLongLong());
    case ColumnType::Double:
        // "%g" keeps six significant digits: 1.0 shows as "1" and 1234567.0 as "1.23457e+06".
        return QString::asprintf("%g", value.toDouble());
    case ColumnType::Date: {
        const auto time = ExchangeTimestamp::fromStoredText(value.toString());
        // A date text that fromStoredText cannot read is shown as stored, not dropped.
        return time ? ExchangeTimestamp::storedText(*time) : value.toString();
    }
    case ColumnType::Text:
        return value.toString();
    }
    return {};
}

} // namespace corvane::CellText
