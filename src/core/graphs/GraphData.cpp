#include "graphs/GraphData.h"

namespace corvane {

QString GraphData::valueText(double value) const { return numberLocale.toString(value, 'g', 10); }

QLocale GraphData::localeWithDecimalPoint(std::optional<QChar> decimalPoint) {
    QLocale c = QLocale::c();
    if (!decimalPoint || *decimalPoint == c.decimalPoint())
        return c;
    // The first locale with that separator; its group separator is left out
    // so that numbers read as the language file's texts do.
    for (QLocale locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                   QLocale::AnyTerritory)) {
        if (locale.decimalPoint() == QString(*decimalPoint) && locale.zeroDigit() == c.zeroDigit() &&
            locale.negativeSign() == c.negativeSign()) {
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            return locale;
        }
    }
    return c;
}

std::optional<double> GraphData::plotted(const std::optional<double>& value) const {
    if (!value || (logAxis && *value <= 0))
        return std::nullopt;
    return value;
}

} // namespace corvane
