/*
 * Checks MdbValue::convert, which turns one exported field (its bytes and whether it was quoted)
 * into a QVariant for a column of one kind, or throws DatabaseError. The local convert helper
 * fixes the column name C, the table Log and windows-1252 as the encoding. Because of that, every
 * expected error text can be built from the bytes and a wording for the kind alone.
 */
#include "accessdb/MdbValue.h"
#include "testdb/DatabaseError.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane;
using Kind = MdbColumn::Kind;

namespace {

QVariant convert(const char* bytes, bool quoted, Kind kind) {
    return MdbValue::convert({QByteArray(bytes), quoted}, {QStringLiteral("C"), kind},
                             QStringLiteral("Log"), QStringLiteral("windows-1252"));
}

} // namespace

// Unquoted empty bytes give a null QVariant for any kind, but quoted empty bytes give an empty,
// non-null string. Integers come back as qlonglong and date-times stay as their text. Valid UTF-8
// is read as UTF-8, while other bytes are read as windows-1252, so 0x80 becomes the euro sign.
TEST(MdbValue, ValuesAsTheTestDatabaseStoresThem) {
    const struct {
        const char* bytes;
        bool quoted;
        Kind kind;
        QVariant expected;
    } cases[] = {
        {"", false, Kind::Integer, QVariant()},
        {"", false, Kind::Text, QVariant()},
        {"", true, Kind::Text, QStringLiteral("")},
        {"-2147483648", false, Kind::Integer, qlonglong(-2147483648LL)},
        {"2.5", false, Kind::Real, 2.5},
        {"1e+20", false, Kind::Real, 1e20},
        {"-0.125", false, Kind::Real, -0.125},
        {"1", false, Kind::Boolean, 1},
        {"0", false, Kind::Boolean, 0},
        {"2019-11-02 14:05:09", true, Kind::DateTime, QStringLiteral("2019-11-02 14:05:09")},
        // a local time that the spring clock change skips is still that time
        {"2021-03-28 02:30:00", true, Kind::DateTime, QStringLiteral("2021-03-28 02:30:00")},
        {"1899-12-30 00:00:00", true, Kind::DateTime, QStringLiteral("1899-12-30 00:00:00")},
        {"M\xC3\xBCller 4 \xC2\xB5m 40 \xC2\xB0" "C", true, Kind::Text, QStringLiteral(u"Müller 4 µm 40 °C")},
        {"K\xFChler \xB5 \xB0 \x80", true, Kind::Text, QStringLiteral(u"Kühler µ ° €")},
        {"12", false, Kind::Text, QStringLiteral("12")},
    };
    for (const auto& c : cases) {
        const QVariant v = convert(c.bytes, c.quoted, c.kind);
        EXPECT_EQ(v, c.expected) << c.bytes;
        // Nullness is checked on its own, so a case expecting null and one expecting an empty
        // string are each held to exactly that.
        EXPECT_EQ(v.isNull(), c.expected.isNull()) << c.bytes;
        if (v.typeId() == QMetaType::QString) {
            EXPECT_FALSE(v.toString().isNull()) << c.bytes; // a null QString would be stored as NULL
        }
    }
}

// Every case is passed unquoted. A comma decimal, inf, TRUE and -1 are all refused. A date-time
// needs the year-first form with a time, and a date that does not exist, such as 30 February, is
// refused.
TEST(MdbValue, TextsThatDoNotFitTheirColumnAreErrors) {
    const struct {
        const char* bytes;
        Kind kind;
        const char* what;
    } cases[] = {
        {"12.5", Kind::Integer, "a whole number"},
        {"abc", Kind::Integer, "a whole number"},
        {"1,5", Kind::Real, "a number"},
        {"inf", Kind::Real, "a number"},
        {"TRUE", Kind::Boolean, "a yes/no value"},
        {"-1", Kind::Boolean, "a yes/no value"},
        {"11/02/19 14:05:09", Kind::DateTime, "a date and time"},
        {"2019-02-30 14:05:09", Kind::DateTime, "a date and time"},
        {"2019-11-02", Kind::DateTime, "a date and time"},
    };
    for (const auto& c : cases) {
        try {
            convert(c.bytes, false, c.kind);
            ADD_FAILURE() << "no error for " << c.bytes;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Table <Log> of the old database: the value <%1> in column <C> is not %2.")
                                    .arg(QString::fromLatin1(c.bytes), QString::fromLatin1(c.what)));
        }
    }
}
