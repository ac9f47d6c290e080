/*
 * Converts one exported CSV field into the value stored for its column's kind, throwing a
 * DatabaseError that names the table, the field's decoded text, the column and the expected kind
 * when the text does not parse.
 */
#include "accessdb/MdbValue.h"

#include "exchange/LegacyText.h"
#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace corvane {
namespace {

// Date and time are checked apart, so that a local time that a clock change
// skips is still read as the time the instrument wrote.
bool isDateTime(const QByteArray& text) {
    // The length is checked first so that index 10 and both slices are in range.
    return text.size() == 19 && text[10] == ' ' &&
           QDate::fromString(QString::fromLatin1(text.left(10)), QStringLiteral("yyyy-MM-dd")).isValid() &&
           QTime::fromString(QString::fromLatin1(text.mid(11)), QStringLiteral("HH:mm:ss")).isValid();
}

} // namespace

QVariant MdbValue::convert(const MdbField& field, const MdbColumn& column, const QString& table,
                           const QString& codePage) {
    // Only an unquoted empty field is null; a quoted empty one goes on, becoming an empty text or
    // failing a number parse.
    if (!field.quoted && field.bytes.isEmpty())
        return {};
    const auto unreadable = [&](Str kind) {
        return DatabaseError(printfFormat(builtinText(Str::MdbValueUnreadable),
                                          {table, LegacyText::decode(field.bytes, codePage),
                                           column.name, builtinText(kind)}));
    };
    bool ok = false;
    switch (column.kind) {
    case MdbColumn::Kind::Integer: {
        const qlonglong value = field.bytes.toLongLong(&ok);
        if (!ok)
            throw unreadable(Str::MdbWholeNumber);
        return value;
    }
    case MdbColumn::Kind::Real: {
        const double value = field.bytes.toDouble(&ok);
        // A text that parses but gives infinity or NaN is refused too.
        if (!ok || !std::isfinite(value))
            throw unreadable(Str::MdbNumber);
        return value;
    }
    case MdbColumn::Kind::Boolean:
        // Only the exact texts 1 and 0 pass; any other text, a padded 1 included, throws.
        if (field.bytes == "1")
            return 1;
        if (field.bytes == "0")
            return 0;
        throw unreadable(Str::MdbYesNo);
    case MdbColumn::Kind::DateTime:
        if (!isDateTime(field.bytes))
            throw unreadable(Str::MdbDate);
        // The checked text is kept as it was written, not turned into a date value.
        return QString::fromLatin1(field.bytes);
    case MdbColumn::Kind::Text:
        break;
    }
    if (field.bytes.isEmpty())
        return QStringLiteral(""); // an empty text, not a null one
    return LegacyText::decode(field.bytes, codePage);
}

} // namespace corvane
