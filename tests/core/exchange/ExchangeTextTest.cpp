/*
 * Tests the exchange-file text helpers: the line reader, both field splitters, timestamp parsing
 * with its stored form and offset, and value parsing and export that ignore the user locale. It
 * also covers decoding of file bytes as UTF-8, UTF-16 with its mark, or a legacy code page taken
 * from the LegacyCodePage setting or the call. TestEnvironment scopes the setting, so each test
 * starts without it.
 */
#include "exchange/ExchangeFields.h"
#include "exchange/ExchangeText.h"
#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"
#include "exchange/LegacyText.h"

#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace corvane;

namespace {

// Drains the reader, turning each line view into a QString before the next call.
QStringList allLines(const QString& text) {
    ExchangeText reader(text);
    QStringList lines;
    while (!reader.atEnd())
        lines.append(reader.nextLine().toString());
    return lines;
}

} // namespace

TEST(ExchangeText, LineEnds) {
    struct Case {
        QString text;
        QStringList lines;
    };
    // \n, \r\n, \n\r and a lone \r each end one line, so "a\n\rb\rc" gives a, b, c. A NUL byte
    // ends the text, so "c\nd" is never reached, and empty text gives no lines.
    const Case cases[] = {
        {QStringLiteral("a\nb\n"), {"a", "b"}},
        {QStringLiteral("a\r\nb\r\n"), {"a", "b"}},
        {QStringLiteral("a\n\rb\rc"), {"a", "b", "c"}},
        {QStringLiteral("a\r\n\r\nb"), {"a", "", "b"}},
        {QStringLiteral("a\n\nb"), {"a", "", "b"}},
        {QString::fromUtf8("a\nb\0c\nd", 7), {"a", "b"}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allLines(c.text), c.lines) << c.text.toStdString();
}

TEST(ExchangeText, Fields) {
    struct Case {
        QString line;
        QStringList fields;
    };
    // Fields are not trimmed, and an empty line gives one empty field. A quoted field may hold
    // commas. A doubled quote inside quotes adds nothing, so "a""b" gives ab. An unclosed quote
    // runs to the end of the line.
    const Case cases[] = {
        {QString(), {""}},
        {QStringLiteral("1, 2 ,3"), {"1", " 2 ", "3"}},
        {QStringLiteral("\"a,b\",c"), {"a,b", "c"}},
        {QStringLiteral("\"a\"\"b\",c"), {"ab", "c"}},
        {QStringLiteral(",,"), {"", "", ""}},
        {QStringLiteral("\"open,to end"), {"open,to end"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExchangeText::splitFields(c.line), c.fields) << c.line.toStdString();
}

TEST(ExchangeTimestamp, Forms) {
    struct Case {
        const char* text;
        const char* stored;   // nullptr: invalid
    };
    // Accepted forms: ISO dates with unpadded parts, a date alone (midnight), T as the separator
    // with optional seconds, and day/month/year with a time. A two-digit year is 20yy, so 12/3/21
    // is 12 March 2021 and 1/1/0 is 2000. A slash date needs a time. Impossible dates and times, a
    // lone time, and negative or huge years are refused.
    const Case cases[] = {
        {"2021-03-04 05:06:07", "2021-03-04 05:06:07"},
        {"2021-3-4 5:6:7", "2021-03-04 05:06:07"},
        {"2021-03-04", "2021-03-04 00:00:00"},
        {"2021-03-04T05:06:07", "2021-03-04 05:06:07"},
        {"2021-03-04T05:06", "2021-03-04 05:06:00"},
        {"12/3/21 14:05", "2021-03-12 14:05:00"},
        {"12/3/2021 14:05", "2021-03-12 14:05:00"},
        {"1/1/0 0:00", "2000-01-01 00:00:00"},
        {"5/6/1999 10:00", "1999-06-05 10:00:00"},
        {"31/2/21 10:00", nullptr},
        {"12/3 14:05", nullptr},
        {"12/3", nullptr},
        {"2021-02-29 10:00:00", nullptr},
        {"2021-03-04 24:00:00", nullptr},
        {"2021-03-04 23:60:00", nullptr},
        {"14:05", nullptr},
        {"", nullptr},
        {"Invalid DateTime", nullptr},
        {"-5-01-01 00:00:00", nullptr},
        {"99999999999999-01-01", nullptr},
    };
    for (const Case& c : cases) {
        const auto t = ExchangeTimestamp::parse(QString::fromLatin1(c.text));
        if (c.stored) {
            ASSERT_TRUE(t.has_value()) << c.text;
            EXPECT_EQ(ExchangeTimestamp::storedText(*t), QString::fromLatin1(c.stored)) << c.text;
        } else {
            EXPECT_FALSE(t.has_value()) << c.text;
        }
    }
}

TEST(ExchangeTimestamp, OffsetMovesAcrossDays) {
    const auto t = ExchangeTimestamp::parse(QStringLiteral("2021-03-04 05:06:07"));
    ASSERT_TRUE(t);
    // The offset is in minutes and is subtracted. -60 adds an hour, while 330 takes away 5 h 30
    // min: 05:06 minus 5:30 gives 23:36 on the day before.
    EXPECT_EQ(ExchangeTimestamp::storedText(ExchangeTimestamp::shifted(*t, -60)),
              QStringLiteral("2021-03-04 06:06:07"));
    EXPECT_EQ(ExchangeTimestamp::storedText(ExchangeTimestamp::shifted(*t, 330)),
              QStringLiteral("2021-03-03 23:36:07"));
}

TEST(ExchangeValue, Doubles) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A comma or a point is the decimal mark, and surrounding spaces and a leading plus are
    // allowed. Digit grouping, inf, nan and trailing text are refused.
    const Case cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"-1.5", -1.5}, {"-0,25", -0.25}, {" 3.75 ", 3.75},
        {"+2.5", 2.5}, {"12", 12.0}, {"45.500000", 45.5}, {"1,234.5", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1.5x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExchangeValue::parseDouble(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ExchangeValue, DoublesIgnoreTheUserLocale) {
    // The locale name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next call. The locale is restored before the checks, so a failed check
    // cannot leave the German locale in place.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    const auto parsed = ExchangeValue::parseDouble(QStringLiteral("45.5"));
    const QString written = ExchangeValue::exportDouble(45.5);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(parsed, 45.5);
    // Export always uses a point and six decimals.
    EXPECT_EQ(written, QStringLiteral("45.500000"));
}

TEST(ExchangeValue, LongsAndBooleans) {
    EXPECT_EQ(ExchangeValue::parseLong(QStringLiteral(" 42 ")), 42);
    // The range is 32-bit: INT32_MIN is accepted and 2^31 is refused. A fraction is refused too.
    EXPECT_EQ(ExchangeValue::parseLong(QStringLiteral("-2147483648")), INT32_MIN);
    EXPECT_EQ(ExchangeValue::parseLong(QStringLiteral("2147483648")), std::nullopt);
    EXPECT_EQ(ExchangeValue::parseLong(QStringLiteral("4.5")), std::nullopt);
    // Booleans: any whole number as the engine converts it, 0 false, else true.
    const struct {
        const char* text;
        std::optional<bool> value;
    } booleans[] = {
        {"-1", true}, {"0", false}, {"True", true}, {"off", false}, {"2", true},
        {"00", false}, {"-0", false}, {"+0", false}, {" 1 ", true},
        {"100000000000000000000000", true}, {"000000000000000000000000", false},
        {"", std::nullopt}, {"-", std::nullopt}, {"1.5", std::nullopt}, {"maybe", std::nullopt},
        {"1 0", std::nullopt},
    };
    for (const auto& c : booleans)
        EXPECT_EQ(ExchangeValue::parseBoolean(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ExchangeValue, Texts) {
    // isoCode drops every space. importedText changes " Pump 1 " but keeps " Pump 1" and " " as
    // they are. For Machine, exportText turns the quote, CR and LF each into a space and wraps the
    // text as "␣…␣". For ISO_Code there is no padding. exportDate quotes a valid stored date and
    // writes Invalid DateTime unquoted for anything else.
    EXPECT_EQ(ExchangeValue::isoCode(QStringLiteral(" 18 / 16 /13 ")), QStringLiteral("18/16/13"));
    EXPECT_EQ(ExchangeValue::importedText(QStringLiteral(" Pump 1 ")), QStringLiteral("Pump 1"));
    EXPECT_EQ(ExchangeValue::importedText(QStringLiteral(" Pump 1")), QStringLiteral(" Pump 1"));
    EXPECT_EQ(ExchangeValue::importedText(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(ExchangeValue::exportText(QStringLiteral("Machine"), QStringLiteral("a\"b\r\nc,d")),
              QStringLiteral("\" a b  c,d \""));
    EXPECT_EQ(ExchangeValue::exportText(QStringLiteral("ISO_Code"), QStringLiteral("18/16/13")),
              QStringLiteral("\"18/16/13\""));
    EXPECT_EQ(ExchangeValue::exportDate(QStringLiteral("2021-03-04 05:06:07")),
              QStringLiteral("\"2021-03-04 05:06:07\""));
    EXPECT_EQ(ExchangeValue::exportDate(QStringLiteral("2021-02-30 05:06:07")),
              QStringLiteral("Invalid DateTime"));
    EXPECT_EQ(ExchangeValue::exportDate(QStringLiteral("yesterday")), QStringLiteral("Invalid DateTime"));
}

TEST(LegacyText, Utf8OrCodePage) {
    // Valid UTF-8 wins, and its mark is dropped. Otherwise the bytes are read in the default
    // windows-1252, so 0x80 is €. An explicit code page is used when given, and an unknown name
    // still decodes, giving ä.
    EXPECT_EQ(LegacyText::decode(QByteArray("Gr\xc3\xb6\xc3\x9f" "e")), QStringLiteral("Größe"));
    EXPECT_EQ(LegacyText::decode(QByteArray("\xef\xbb\xbf" "abc")), QStringLiteral("abc"));
    EXPECT_EQ(LegacyText::decode(QByteArray("Gr\xf6\xdf" "e \x80")), QStringLiteral("Größe €"));
    EXPECT_EQ(LegacyText::decode(QByteArray("\xe4"), QStringLiteral("ISO-8859-7")), QStringLiteral("δ"));
    EXPECT_EQ(LegacyText::decode(QByteArray("\xe4"), QStringLiteral("no-such-codepage")),
              QStringLiteral("ä"));
}

TEST(LegacyText, SettingNamesTheCodePage) {
    const QByteArray bytes("\xcf\xf0\xe8");
    // Each root gets a fresh environment, so the setting starts absent and the first decode uses
    // windows-1252. A code page written under either root is then used by both decoders.
    for (const auto root : {CRegistry::Root::LocalMachine, CRegistry::Root::CurrentUser}) {
        test::TestEnvironment env;
        EXPECT_EQ(LegacyText::decode(bytes), QStringLiteral("Ïðè"));
        ASSERT_TRUE(CRegistry(root).write_text(SettingName::LegacyCodePage, QStringLiteral("windows-1251")));
        EXPECT_EQ(LegacyText::configuredCodePage(), QStringLiteral("windows-1251"));
        EXPECT_EQ(LegacyText::decode(bytes), QStringLiteral("При"));
        EXPECT_EQ(ExchangeText::decode(bytes), QStringLiteral("При"));
        // An explicit code page wins; UTF-8 stays UTF-8.
        EXPECT_EQ(LegacyText::decode(bytes, QStringLiteral("windows-1252")), QStringLiteral("Ïðè"));
        EXPECT_EQ(LegacyText::decode(QByteArray("\xc3\xa4")), QStringLiteral("ä"));
    }
}

// Fields with quotes inside are put together in the splitter's own buffer;
// several of them on one line must all stay intact, as must a field that is
// a plain view of the line, until the next line is split.
TEST(ExchangeFields, ViewsOfOneLineStayIntact) {
    // Trace: "a""b" gives ab, while "c"d and e"f"g show that text before or after a quoted part
    // joins it, giving cd and efg. " x " keeps its spaces, and the unclosed "open runs to the end.
    // The result must equal splitFields on the same line.
    const QString line = QStringLiteral("\"a\"\"b\",\"c\"d,e\"f\"g,\" x \",y,\"open");
    ExchangeFields fields;
    fields.split(line);
    QStringList seen;
    for (qsizetype i = 0; i < fields.size(); ++i)
        seen << fields[i].toString();
    EXPECT_EQ(seen, (QStringList{"ab", "cd", "efg", " x ", "y", "open"}));
    EXPECT_EQ(seen, ExchangeText::splitFields(line));

    // The second split reuses the same object. The field 23 is rebuilt from "2""3" the same way.
    fields.split(u"1,\"2\"\"3\"");
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0], u"1");
    EXPECT_EQ(fields[1], u"23");
}

// The stored form is written digit by digit; it must be the form the
// general date formatter gives, over the whole range of years.
TEST(ExchangeTimestamp, StoredTextOverTheRangeOfYears) {
    // Years from 1 to 9999 are padded to four digits. The 999 ms are dropped, not rounded, so 58 s
    // stays 58. An invalid QDateTime gives empty text.
    for (const int year : {1, 9, 99, 999, 1000, 2024, 9999}) {
        const QDateTime t(QDate(year, 12, 31), QTime(23, 59, 58, 999), Qt::UTC);
        EXPECT_EQ(ExchangeTimestamp::storedText(t), t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) << year;
    }
    EXPECT_EQ(ExchangeTimestamp::storedText(QDateTime()), QString());
}

TEST(ExchangeText, Utf16FilesWithTheirMarkAreReadWhole) {
    test::TestEnvironment env; // no LegacyCodePage setting: windows-1252
    const QString text = QStringLiteral(u"Machine,DateTime,TestRef\r\nKühler µ,2021-01-01 00:00:01,40 °C\r\n");
    // Builds UTF-16LE with its mark; the comma operator appends two bytes for each code unit.
    QByteArray little("\xff\xfe", 2);
    for (const QChar c : text)
        little += char(c.unicode() & 0xFF), little += char(c.unicode() >> 8);
    EXPECT_EQ(ExchangeText::decode(little), text);
    EXPECT_EQ(LegacyText::decode(little), text);
    // Without the mark a zero byte still ends the text.
    EXPECT_EQ(ExchangeText::decode(QByteArray("a,b\n\x00" "c", 6)), QStringLiteral("a,b\n"));
    // A lone 0xFF at the start is no mark; bytes after the mark that are no
    // whole UTF-16 (an odd count, an unpaired surrogate) are 8-bit text.
    EXPECT_EQ(LegacyText::decode(QByteArray("\xff" "abc")), QStringLiteral(u"ÿabc"));
    // A mark followed by an odd number of bytes is not UTF-16, so all the bytes are read as 8-bit
    // text, the mark becoming ÿþ.
    EXPECT_EQ(LegacyText::decode(QByteArray("\xff\xfe" "a")), QStringLiteral(u"ÿþa"));
    // After the mark come the units a and 0xD800, an unpaired surrogate, so the bytes are again
    // read as 8-bit text. The two zero bytes stay in the result here.
    EXPECT_EQ(LegacyText::decode(QByteArray("\xff\xfe" "a\x00\x00\xd8", 6)), QStringLiteral(u"ÿþa\0\0Ø"));
}
