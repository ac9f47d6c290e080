#include "instruments/InstrumentTexts.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane::InstrumentTexts {

QString faultText(int state) { return printfFormat(QStringLiteral("FAULT# %d"), {state}); }

QString versionText(unsigned version) {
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
    if (seconds <= 0 || seconds == 0x80000000LL || seconds > 0xFFFFFFFFLL)
        return std::nullopt;
    QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace corvane::InstrumentTexts
