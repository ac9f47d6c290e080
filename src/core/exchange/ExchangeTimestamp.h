#pragma once
// The timestamp of an exchange line (field "DateTime"): either
// "year-month-day hour:minute:second" (also with ISO 8601's "T" between
// date and time) or "day/month/year hour:minute", whose year is required.
// Parts the text does not supply are 0; the result is valid only when the
// parts form a real calendar date and time of day.

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

class ExchangeTimestamp {
public:
    // The timestamp of `text`, or none when it is not a valid date and time.
    // A two-digit year (0 to 99) of the slash form means 2000 to 2099.
    static std::optional<QDateTime> parse(const QString& text);

    // `time` moved back by `offsetMinutes` (times in UTC with a bias of -60
    // become an hour later). Calendar arithmetic only, no time zone rules.
    static QDateTime shifted(const QDateTime& time, int offsetMinutes);

    // The form dates are stored and exported in: "YYYY-MM-DD HH:MM:SS".
    static QString storedText(const QDateTime& time);
    static std::optional<QDateTime> fromStoredText(const QString& text);
};

} // namespace corvane
