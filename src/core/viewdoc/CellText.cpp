#include "viewdoc/CellText.h"

#include "exchange/ExchangeTimestamp.h"

namespace corvane {

QString CellText::of(ColumnType type, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Long:
    case ColumnType::Boolean:
        return QString::number(value.toLongLong());
    case ColumnType::Double:
        return QString::number(value.toDouble(), 'g', 6);
    case ColumnType::Date: {
        const auto time = ExchangeTimestamp::fromStoredText(value.toString());
        return time ? ExchangeTimestamp::storedText(*time) : QString();
    }
    case ColumnType::Text:
        return value.toString();
    }
    return {};
}

} // namespace corvane
