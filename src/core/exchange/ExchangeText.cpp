/*
 * Turns the bytes of an exchange file into text. The reader then walks that text as a view with a
 * position, one line at a time, and copies a line's fields out of ExchangeFields views into owned
 * strings.
 */
#include "exchange/ExchangeText.h"

#include "exchange/ExchangeFields.h"
#include "exchange/LegacyText.h"

namespace corvane {

QString ExchangeText::decode(const QByteArray& bytes, const QString& codePage) {
    // UTF-16 text has zero bytes in every ASCII character: it is decoded
    // whole, and the reader ends it at its first zero character instead.
    if (LegacyText::isUtf16(bytes))
        return LegacyText::decode(bytes, codePage);
    // For 8-bit text the first zero byte ends it before decoding: bytes a, b, 0, c give ab.
    const qsizetype zero = bytes.indexOf('\0');
    return LegacyText::decode(zero >= 0 ? bytes.left(zero) : bytes, codePage);
}

ExchangeText::ExchangeText(QStringView text) : text_(text) {
    // Ends the view at its first zero character, which also covers UTF-16 text that was decoded
    // whole.
    const qsizetype zero = text_.indexOf(QChar(u'\0'));
    if (zero >= 0)
        text_ = text_.left(zero);
}

QStringView ExchangeText::nextLine() {
    const qsizetype start = pos_;
    while (pos_ < text_.size() && text_[pos_] != u'\n' && text_[pos_] != u'\r')
        ++pos_;
    const QStringView line = text_.mid(start, pos_ - start);
    if (pos_ < text_.size()) {
        const QChar end = text_[pos_++];
        // Only the opposite line-end character is swallowed, so CR LF is one end but CR CR gives
        // an empty line.
        const QChar pair = end == u'\n' ? u'\r' : u'\n';
        if (pos_ < text_.size() && text_[pos_] == pair)
            ++pos_;
    }
    return line;
}

QStringList ExchangeText::splitFields(QStringView line) {
    ExchangeFields split;
    split.split(line);
    QStringList fields;
    fields.reserve(split.size());
    for (qsizetype i = 0; i < split.size(); ++i)
        fields.append(split[i].toString());
    return fields;
}

} // namespace corvane
