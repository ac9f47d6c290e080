/*
 * Formatting helpers for instrument values built on printfFormat and the built-in strings, plus
 * conversion of instrument seconds to local time and of raw result codes to a code string.
 */
#include "instruments/InstrumentTexts.h"

#include <limits>

#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane::InstrumentTexts {

QString faultText(int state) { return printfFormat(QStringLiteral("FAULT# %d"), {state}); }

QString versionText(unsigned version) {
    // For example, 1234 gives "1.234" and 1005 gives "1.5".
    return printfFormat(QStringLiteral("%d.%d"), {version / 1000, version % 1000});
}

QString climateText(double rh, double temperature) {
    return printfFormat(builtinText(Str::RhAndTemperature), {rh, temperature});
}

QString listingLine(const QString& name, const QString& value) {
    return name + u',' + value + u'\n';
}

QString listingLine(const QString& name, std::int64_t value) {
    return listingLine(name, QString::number(value));
}

QString listingLine(const QString& name, double value) {
    return listingLine(name, QString::number(value, 'f', 2));
}

std::optional<QDateTime> instrumentTime(std::int64_t seconds) {
    // Zero and negative values are rejected, as are the missing mark 0x80000000 and anything
    // beyond the unsigned 32-bit range.
    if (seconds <= 0 || seconds == 0x80000000LL || seconds > 0xFFFFFFFFLL)
        return std::nullopt;
    QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    // A conversion the local time zone cannot represent is also treated as no time.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString resultCodeText(codes::ResultSource family, bool resultPresent, int reportingFormat,
                       const std::array<int, 8>& codes) {
    if (!resultPresent)
        return {};
    codes::InstrumentResult result;
    result.valid = true;
    result.reportingFormat = reportingFormat;
    for (std::size_t i = 0; i < codes.size(); ++i)
        result.values[i] = codes[i] == std::numeric_limits<int>::min() ? codes::NoResultValue
                                                                       : codes[i];
    return codes::result_code_string(family, result);
}

} // namespace corvane::InstrumentTexts
