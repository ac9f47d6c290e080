#include "codes/As4059Text.h"

#include <QTextStream>

namespace corvane::codes {
namespace {

constexpr std::size_t CountedItemChars = 4;
// Typed classes above this read as not set; 13 itself is kept as typed and
// prints like 15.
constexpr int HighestTypedClass = 13;

QChar sizeLetter(int sizeCode) {
    return QChar(u'A' + sizeCode);
}

// Class part of an item: "000" and "00" by their names, "*" (how a class
// that is not set is printed) as not set, so that a printed set reads back
// unchanged; anything else like C's atoi (an optional sign and the digits
// that follow; no number reads 0).
int readClass(QStringView digits) {
    if (digits == u"000")
        return Class000;
    if (digits == u"00")
        return Class00;
    if (digits == u"*")
        return ClassNotSet;
    const bool negative = digits.startsWith(u'-');
    qsizetype i = negative || digits.startsWith(u'+') ? 1 : 0;
    int value = 0;
    for (; i < digits.size() && digits[i] >= u'0' && digits[i] <= u'9'; ++i)
        value = value * 10 + (digits[i].unicode() - u'0');
    return negative ? -value : value;
}

int clampParsedClass(int cls) {
    if (cls < Class000)
        return Class000;
    if (cls > HighestTypedClass)
        return ClassNotSet;
    return cls;
}

// One item of operator input: reads `item` into `set` when it names a size code.
void readItem(QStringView item, As4059ClassSet& set) {
    std::array<QChar, CountedItemChars> counted;
    std::size_t n = 0;
    for (const QChar c : item) {
        if (c.isSpace())
            continue;
        if (n == counted.size())
            break;
        counted[n++] = c.toUpper();
    }
    if (n == 0)
        return;
    const int sizeCode = counted[n - 1].unicode() - u'A';
    if (sizeCode < 0 || sizeCode >= As4059SizeCount)
        return;
    const QStringView classText(counted.data(), static_cast<qsizetype>(n - 1));
    set[static_cast<std::size_t>(sizeCode)] =
        static_cast<std::int8_t>(clampParsedClass(readClass(classText)));
}

} // namespace

QString as4059_class_text(int cls) {
    if (cls <= Class000)
        return QStringLiteral("000");
    if (cls == Class00)
        return QStringLiteral("00");
    if (cls > HighestClass)
        return QStringLiteral("*");
    return QString::number(cls);
}

QString as4059_max_class_text(const As4059ClassSet& set) {
    return as4059_class_text(as4059_max_class(set));
}

QString as4059_codes_text(const As4059ClassSet& set) {
    QString text;
    for (int code = 0; code < As4059SizeCount; ++code) {
        if (code > 0)
            text += u'/';
        text += as4059_class_text(set[static_cast<std::size_t>(code)]);
        text += sizeLetter(code);
    }
    return text;
}

int as4059_codes_text(const As4059ClassSet& set, QTextStream& out) {
    const QString text = as4059_codes_text(set);
    out << text;
    return static_cast<int>(text.size());
}

As4059ClassSet as4059_parse(QStringView text) {
    As4059ClassSet set;
    set.fill(ClassNotSet);
    if (text == u"0")
        return set;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'/', start);
        if (end < 0)
            end = text.size();
        readItem(text.sliced(start, end - start), set);
        start = end + 1;
    }
    for (int code = 0; code < As4059SizeCount; ++code) {
        auto& cls = set[static_cast<std::size_t>(code)];
        cls = static_cast<std::int8_t>(as4059_raise_shared_limit(code, cls));
    }
    return set;
}

QString AS4059Text(const StoredAs4059Classes& classes) {
    As4059ClassSet set{};
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (!classes[i] || *classes[i] < Class000 || *classes[i] > ClassNotSet)
            return QStringLiteral("NULL");
        set[i] = static_cast<std::int8_t>(*classes[i]);
    }
    return as4059_codes_text(set);
}

} // namespace corvane::codes
