#include "viewdoc/CellText.h"

#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"

#include <QLocale>

namespace corvane {

namespace {

// The leading whole number of a text, as C's atol reads it; 0 without one.
qlonglong leadingInteger(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && end < 19 && t[end] >= u'0' && t[end] <= u'9')
        ++end;
    return t.left(end).toLongLong();
}

// A date as the day count of the Windows program's date type: days since
// 30 December 1899, the fraction the time of day (before that day the
// fraction is counted away from zero, as that type does).
double dayCount(const QDateTime& time) {
    const qint64 days = QDate(1899, 12, 30).daysTo(time.date());
    const double fraction = time.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace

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

QString CellText::numberText(ColumnType type, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Long:
        return QString::number(value.toLongLong());
    case ColumnType::Boolean:
        return value.toLongLong() != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    case ColumnType::Double:
        return ExchangeValue::exportDouble(value.toDouble());
    case ColumnType::Date: {
        const auto time = ExchangeTimestamp::fromStoredText(value.toString());
        return time ? ExchangeValue::exportDouble(dayCount(*time)) : QString();
    }
    case ColumnType::Text:
        return QString::number(leadingInteger(value.toString()));
    }
    return {};
}

QString CellText::formText(ColumnType type, const QVariant& value) {
    if (value.isNull())
        return {};
    switch (type) {
    case ColumnType::Date: {
        const auto time = ExchangeTimestamp::fromStoredText(value.toString());
        return time ? QLocale::c().toString(*time, QStringLiteral("yyyy/MMM/dd HH:mm")) : QString();
    }
    case ColumnType::Text:
        return value.toString();
    default:
        return numberText(type, value);
    }
}

} // namespace corvane
