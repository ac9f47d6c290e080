/*
 * Converts single exchange-text fields to typed values and typed values back to exchange text.
 * Parsing trims the text first and reads numbers with std::from_chars, which ignores the locale.
 * Export uses QString::number, and texts pass through quotable so that they can stand between
 * quotes.
 */
#include "exchange/ExchangeValue.h"

#include "exchange/ExchangeTimestamp.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace corvane {

std::optional<double> ExchangeValue::parseDouble(const QString& text) {
    QByteArray bytes = text.trimmed().toLatin1();
    const qsizetype dot = bytes.indexOf('.');
    const qsizetype comma = bytes.indexOf(',');
    // The comma counts as the separator only when it comes before any dot. "1,5" becomes "1.5". In
    // "1.234,5" the dot comes first, so the comma stays and from_chars stops there, which refuses
    // the text.
    if (comma >= 0 && (dot < 0 || comma < dot))
        bytes[comma] = '.';
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes a leading minus but not a plus, so one plus is skipped here; an empty text
    // or a lone "+" leaves begin == end and is refused below.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // ptr != end refuses trailing characters, and a value outside the double range sets ec.
    // isfinite refuses "inf" and "nan", which from_chars would otherwise accept.
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ExchangeValue::parseLong(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // A value beyond the 32-bit range sets ec; "1.5" stops at the dot and fails ptr != end.
    if (ec != std::errc() || ptr != end || begin == end)
        return std::nullopt;
    return value;
}

std::optional<bool> ExchangeValue::parseBoolean(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"yes" || t == u"on")
        return true;
    if (t == u"false" || t == u"no" || t == u"off")
        return false;
    // A whole number of any length and sign: zero is false, anything else
    // true, as the database engine converts numbers to yes/no.
    QStringView digits(t);
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    bool nonZero = false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Only a digit other than 0 makes the value true, so "-000" is false; no number is built,
        // so "99999999999999999999" is simply true.
        nonZero = nonZero || c != u'0';
    }
    return nonZero;
}

QString ExchangeValue::isoCode(const QString& text) {
    QString code = text;
    code.remove(u' ');
    return code;
}

QString ExchangeValue::importedText(const QString& text) {
    // " abc " becomes "abc" and "  " becomes empty; a lone " " has size 1 and stays.
    if (text.size() >= 2 && text.front() == u' ' && text.back() == u' ')
        return text.mid(1, text.size() - 2);
    return text;
}

QString ExchangeValue::exportLong(std::int64_t value) {
    return QString::number(value);
}

QString ExchangeValue::exportDouble(double value) {
    // Fixed notation with six decimals: 2.5 becomes "2.500000", and no exponent is ever written.
    return QString::number(value, 'f', 6);
}

QString ExchangeValue::exportText(const QString& column, const QString& text) {
    if (column == u"ISO_Code")
        return u'"' + quotable(text) + u'"';
    return QStringLiteral("\" ") + quotable(text) + QStringLiteral(" \"");
}

QString ExchangeValue::exportDate(const QString& storedText) {
    // A stored text that does not parse is written unquoted as the words Invalid DateTime.
    if (!ExchangeTimestamp::fromStoredText(storedText))
        return QStringLiteral("Invalid DateTime");
    return u'"' + storedText + u'"';
}

QString ExchangeValue::quotable(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c == u'\r' || c == u'\n' || c == u'"' || c == u'\0')
            c = u' ';
    }
    return result;
}

} // namespace corvane
