/*
 * Appends fields to one growing QString. Every setter except machine() starts with its own comma,
 * so a line begins with machine() and the other setters follow in header order; text() adds the
 * line feed.
 */
#include "exchange/ExchangeRecordLine.h"

#include "exchange/ExchangeValue.h"

namespace corvane {

ExchangeRecordLine& ExchangeRecordLine::machine(std::int64_t value) {
    line_ += QString::number(value);
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::testNumber(std::int64_t value) { return integer(value); }

ExchangeRecordLine& ExchangeRecordLine::type(int value) { return integer(value); }

ExchangeRecordLine& ExchangeRecordLine::kvt2DateTime(int year, int month, int day, int hour,
                                                     int minute, int second) {
    // Only minute and second are padded to two digits: hour 7, minute 4, second 9 give 7:04:09,
    // and date parts stay unpadded.
    line_ += QStringLiteral(",\"%1-%2-%3 %4:%5:%6\"")
                 .arg(year)
                 .arg(month)
                 .arg(day)
                 .arg(hour)
                 .arg(minute, 2, 10, QChar(u'0'))
                 .arg(second, 2, 10, QChar(u'0'));
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::localDateTime(const std::optional<QDateTime>& time) {
    line_ += u',';
    if (time)
        line_ += time->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::testRef(const QString& text) {
    QString clean = ExchangeValue::quotable(text);
    // Besides what quotable() changes, commas become spaces.
    clean.replace(u',', u' ');
    line_ += QStringLiteral(",\"") + clean + u'"';
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::isoCodes(int iso4, int iso6, int iso14) {
    // Each placeholder appears twice, so one arg() fills both places: 4, 6, 14 give
    // ,"4/6/14",4,6,14.
    line_ += QStringLiteral(",\"%1/%2/%3\",%1,%2,%3").arg(iso4).arg(iso6).arg(iso14);
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::integer(std::int64_t value) {
    line_ += u',' + QString::number(value);
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::fixed(const QString& text) {
    line_ += u',' + text;
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::empty() {
    line_ += u',';
    return *this;
}

ExchangeRecordLine& ExchangeRecordLine::real(const std::optional<double>& value) {
    // A missing value is written as a quoted empty string, unlike empty(), which writes a bare
    // comma.
    line_ += value ? u',' + ExchangeValue::exportDouble(*value) : QStringLiteral(",\"\"");
    return *this;
}

} // namespace corvane
