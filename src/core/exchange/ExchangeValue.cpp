#include "exchange/ExchangeValue.h"

#include "exchange/ExchangeTimestamp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// Calls `read(begin, end)` on the Latin-1 bytes of `text` (a character
// beyond Latin-1 becomes '?', which no number contains), on the stack for
// the short texts numbers are, so that reading a field allocates nothing.
template <typename Read>
auto withLatin1(QStringView text, Read read) {
    constexpr qsizetype onStack = 64;
    if (text.size() > onStack) {
        QByteArray bytes = text.toLatin1();
        return read(bytes.data(), bytes.data() + bytes.size());
    }
    char bytes[onStack];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[i] = c < 256 ? static_cast<char>(c) : '?';
    }
    return read(bytes, bytes + text.size());
}

} // namespace

std::optional<double> ExchangeValue::parseDouble(QStringView text) {
    return withLatin1(text.trimmed(), [](char* begin, char* end) -> std::optional<double> {
        // The first of "." and "," is the decimal separator.
        char* const separator = std::find_if(begin, end, [](char c) { return c == '.' || c == ','; });
        if (separator != end)
            *separator = '.';
        if (begin != end && *begin == '+')
            ++begin;
        double value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value))
            return std::nullopt;
        return value;
    });
}

std::optional<std::int32_t> ExchangeValue::parseLong(QStringView text) {
    return withLatin1(text.trimmed(), [](const char* begin, const char* end) -> std::optional<std::int32_t> {
        if (begin != end && *begin == '+')
            ++begin;
        std::int32_t value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || ptr != end || begin == end)
            return std::nullopt;
        return value;
    });
}

std::optional<bool> ExchangeValue::parseBoolean(QStringView text) {
    const QStringView t = text.trimmed();
    // The words in any case, as QString::toLower sees them.
    const auto is = [t](QStringView word) {
        if (t.size() != word.size())
            return false;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i].toLower() != word[i])
                return false;
        }
        return true;
    };
    if (is(u"true") || is(u"yes") || is(u"on"))
        return true;
    if (is(u"false") || is(u"no") || is(u"off"))
        return false;
    // A whole number of any length and sign: zero is false, anything else
    // true, as the database engine converts numbers to yes/no.
    QStringView digits = t;
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    bool nonZero = false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        nonZero = nonZero || c != u'0';
    }
    return nonZero;
}

QString ExchangeValue::isoCode(QStringView text) {
    QString code = text.toString();
    code.remove(u' ');
    return code;
}

QStringView ExchangeValue::importedText(QStringView text) {
    if (text.size() >= 2 && text.front() == u' ' && text.back() == u' ')
        return text.sliced(1, text.size() - 2);
    return text;
}

QString ExchangeValue::exportLong(std::int64_t value) {
    return QString::number(value);
}

QString ExchangeValue::exportDouble(double value) {
    return QString::number(value, 'f', 6);
}

QString ExchangeValue::exportText(const QString& column, const QString& text) {
    if (column == u"ISO_Code")
        return u'"' + quotable(text) + u'"';
    return QStringLiteral("\" ") + quotable(text) + QStringLiteral(" \"");
}

QString ExchangeValue::exportDate(const QString& storedText) {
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
