/*
 * Splits a line into field views at commas outside quotes, counting each field's quote characters.
 * unquoted() uses that count to either slice the line or copy the field into assembled_.
 */
#include "exchange/ExchangeFields.h"

namespace corvane {

void ExchangeFields::split(QStringView line) {
    fields_.clear();
    assembled_.clear();
    // A field rebuilt without quotes is never longer than the line, so this reserve keeps
    // assembled_ from reallocating and the earlier views into it stay valid.
    assembled_.reserve(static_cast<std::size_t>(line.size()));
    bool quoted = false;
    int quotes = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            quoted = !quoted;
            ++quotes;
        } else if (c == u',' && !quoted) {
            fields_.push_back(unquoted(line.sliced(start, i - start), quotes));
            start = i + 1;
            quotes = 0;
        }
    }
    fields_.push_back(unquoted(line.sliced(start), quotes));
}

QStringView ExchangeFields::unquoted(QStringView raw, int quotes) {
    if (quotes == 0)
        return raw;
    // A lone leading quote, or one pair around the whole field, is sliced off without copying:
    // "ab" gives ab.
    if (raw.front() == u'"') {
        if (quotes == 1)
            return raw.sliced(1);
        if (quotes == 2 && raw.back() == u'"')
            return raw.sliced(1, raw.size() - 2);
    }
    // Any other placement, such as "a""b", is copied without its quotes into assembled_, giving
    // ab.
    const std::size_t begin = assembled_.size();
    for (const QChar c : raw) {
        if (c != u'"')
            assembled_.push_back(c);
    }
    return QStringView(assembled_.data() + begin, static_cast<qsizetype>(assembled_.size() - begin));
}

} // namespace corvane
