#include "exchange/ExchangeTimestamp.h"

#include <array>

namespace corvane {

namespace {

template <std::size_t N>
struct Scanned {
    std::array<int, N> parts{}; // numbers not reached stay 0
    std::size_t count = 0;      // how many numbers were read
};

// Reads whole numbers separated by the literal characters of `separators`,
// as the C scanf "%d" conversions would: blanks before a number and before
// a separator that is a blank are skipped, reading stops at the first
// mismatch. The separator 'T' is the one of ISO 8601 between date and
// time, which may also be written as blanks.
template <std::size_t N>
Scanned<N> scanNumbers(QStringView text, QStringView separators) {
    Scanned<N> result;
    auto& parts = result.parts;
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    };
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            const QChar sep = separators[static_cast<qsizetype>(i - 1)];
            if (sep == u'T' && pos < text.size() && text[pos] == u'T') {
                ++pos;
            } else if (sep == u' ' || sep == u'T') {
                skipBlanks();
            } else if (pos < text.size() && text[pos] == sep) {
                ++pos;
            } else {
                break;
            }
        }
        skipBlanks();
        bool negative = false;
        if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+'))
            negative = text[pos++] == u'-';
        const qsizetype digitsStart = pos;
        long long value = 0;
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
            if (value < 1'000'000'000)
                value = value * 10 + (text[pos].unicode() - u'0');
            ++pos;
        }
        if (pos == digitsStart)
            break;
        parts[i] = static_cast<int>(negative ? -value : value);
        result.count = i + 1;
    }
    return result;
}

std::optional<QDateTime> make(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> ExchangeTimestamp::parse(const QString& text) {
    if (text.contains(u'-')) {
        const auto p = scanNumbers<6>(text, u"--T::").parts;
        return make(p[0], p[1], p[2], p[3], p[4], p[5]);
    }
    const auto scanned = scanNumbers<5>(text, u"// :");
    if (scanned.count < 3)
        return std::nullopt; // a date without its year
    const auto& p = scanned.parts;
    const int year = p[2] >= 0 && p[2] <= 99 ? p[2] + 2000 : p[2];
    return make(year, p[1], p[0], p[3], p[4], 0);
}

QDateTime ExchangeTimestamp::shifted(const QDateTime& time, int offsetMinutes) {
    return time.addSecs(-60LL * offsetMinutes);
}

QString ExchangeTimestamp::storedText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> ExchangeTimestamp::fromStoredText(const QString& text) {
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    return parse(text);
}

} // namespace corvane
