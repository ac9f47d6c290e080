/*
 * Fills printf-style placeholders by scanning the format once and copying plain text as it goes.
 * Each spec is rebuilt from its flags, width and precision, and formatOne formats it through
 * QString::asprintf with a type chosen by the conversion letter. Arguments are taken strictly by
 * position, one per conversion.
 */
#include "text/PrintfFormat.h"

#include <QByteArray>

#include <vector>

namespace corvane {
namespace {

bool isFlag(QChar c) {
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

// Length modifiers are dropped from the spec, because formatOne adds its own "ll" for integers.
bool isLengthModifier(QChar c) {
    return c == u'l' || c == u'h' || c == u'L' || c == u'q' || c == u'j' || c == u'z' ||
           c == u't' || c == u'I';
}

// Formats one argument under one conversion spec ("%-5.2f" without length
// modifiers), always through QString::asprintf, which ignores the process locale.
QString formatOne(const QByteArray& spec, char conversion, const QVariant& arg) {
    switch (conversion) {
    case 'd':
    case 'i':
        // Every integer is formatted as long long. For example, "%5d" with 42 becomes the spec
        // "%5lld" and gives "   42".
        return QString::asprintf((spec + "lld").constData(), arg.toLongLong());
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return QString::asprintf((spec + "ll" + conversion).constData(), arg.toULongLong());
    case 'c': {
        // A string argument gives its first character; any other argument is read as a character
        // code.
        const QString s = arg.typeId() == QMetaType::QString ? arg.toString().left(1)
                                                             : QString(QChar(arg.toInt()));
        return QString::asprintf((spec + "s").constData(), s.toUtf8().constData());
    }
    case 's':
        return QString::asprintf((spec + "s").constData(), arg.toString().toUtf8().constData());
    default: // e, E, f, F, g, G
        return QString::asprintf((spec + conversion).constData(), arg.toDouble());
    }
}

} // namespace

QString printfFormat(const QString& format, std::initializer_list<QVariant> args) {
    const std::vector<QVariant> values(args);
    std::size_t next = 0;
    QString out;
    out.reserve(format.size() + 16);
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        // A '%' that is the last character is kept as it is.
        if (c != u'%' || i + 1 >= n) {
            out += c;
            continue;
        }
        if (format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        QByteArray spec("%");
        qsizetype j = i + 1;
        while (j < n && isFlag(format[j]))
            spec += char(format[j++].unicode());
        while (j < n && (format[j].isDigit() || format[j] == u'.'))
            spec += char(format[j++].unicode());
        while (j < n && isLengthModifier(format[j]))
            ++j;
        // Text such as "%1>" stops at '>', which is not a conversion letter, so "%1" is copied
        // unchanged.
        if (j >= n || !QByteArrayView("diuxXocseEfFgG").contains(char(format[j].unicode()))) {
            out += format.mid(i, j - i); // not a conversion: keep the text as written
            // j - 1 makes the loop's ++i resume at the character that ended the scan.
            i = j - 1;
            continue;
        }
        // A placeholder with no argument left gets an invalid QVariant, so it prints as 0 or as
        // empty text.
        const QVariant arg = next < values.size() ? values[next++] : QVariant();
        out += formatOne(spec, char(format[j].unicode()), arg);
        i = j;
    }
    return out;
}

} // namespace corvane
