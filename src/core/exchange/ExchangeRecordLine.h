#pragma once
// Builds one record line of "data.csv" field by field, in the conventions the
// three instrument layouts share. The instrument code calls the fields in
// the order of its header; numbers are written in the C locale.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvane {

class ExchangeRecordLine {
public:
    ExchangeRecordLine& machine(std::int64_t value);          // "%ld" (first field)
    ExchangeRecordLine& testNumber(std::int64_t value);       // ",%ld"
    ExchangeRecordLine& type(int value);                      // ",%d"
    // KVT2/FOJ2: ",\"%d-%d-%d %d:%02d:%02d\"".
    ExchangeRecordLine& kvt2DateTime(int year, int month, int day, int hour, int minute, int second);
    // KVT3/WQN: "," and "%04d-%02d-%02d %02d:%02d:%02d", empty without a time.
    ExchangeRecordLine& localDateTime(const std::optional<QDateTime>& time);
    // ",\"%s\"" with line feeds, carriage returns, quotes and commas blanked.
    ExchangeRecordLine& testRef(const QString& text);
    // ISO_Code ",\"%d/%d/%d\"" followed by ISO4, ISO6, ISO14 ",%d,%d,%d".
    ExchangeRecordLine& isoCodes(int iso4, int iso6, int iso14);
    ExchangeRecordLine& integer(std::int64_t value);          // ",%ld"
    ExchangeRecordLine& fixed(const QString& text);           // "," and the text as is
    ExchangeRecordLine& empty();                              // ","
    // ",%f", or ",\"\"" when the instrument reports no value.
    ExchangeRecordLine& real(const std::optional<double>& value);

    // The line with its "\n".
    QString text() const { return line_ + u'\n'; }

private:
    QString line_;
};

} // namespace corvane
