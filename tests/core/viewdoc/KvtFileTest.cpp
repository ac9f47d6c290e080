/*
 * Checks the view file format that KvtFile reads and writes: a 16-bit series count, 32-bit
 * positions, the series count and four 32-bit flags, then three counted lists of filter texts, the
 * sort direction and the sort field. Counts and lengths switch to longer forms behind 0xFF
 * markers. Texts written by the Windows program arrive in windows-1252 or UTF-16. Every
 * truncation, inflated count or invalid UTF-16 text ends in KvtFileError. WindowsKvt builds such
 * files byte by byte, so the reader can be checked against both Windows text forms.
 */
#include "viewdoc/KvtFile.h"

#include "QtPrinters.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

KvtFile::Content sample() {
    KvtFile::Content c;
    c.graph.series = {0, 7, 8, 9, 105};
    c.graph.seriesCount = 5;
    c.graph.three_d = true;
    c.graph.log = true;
    // Covers an empty text, quotes with a comma, and letters that need more than one byte in
    // UTF-8.
    c.query.equalsTexts = {"", "Pump \"A\", line 1", "", "Größe"};
    c.query.fromTexts = {"", "", "", "", "2021-01-01 00:00:00"};
    // 300 characters is past the one-byte length limit, which forces the longer length form.
    c.query.toTexts = {QString(300, u'x'), "", "", "", ""};
    c.query.sortField = QStringLiteral("DateTime");
    c.query.sortDirection = QStringLiteral(" DESC");
    return c;
}

} // namespace

TEST(KvtFile, RoundTripAndLayout) {
    const KvtFile::Content c = sample();
    const QByteArray bytes = KvtFile::write(c);
    // Equality covers the whole content, so any field the reader drops or reorders fails here.
    EXPECT_EQ(KvtFile::read(bytes), c);
    // Series count as a 16-bit number, then the positions.
    EXPECT_EQ(bytes.left(6), QByteArray("\x05\x00\x00\x00\x00\x00", 6));
    // The file ends with the sort direction and the sort field.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x05 DESC\x08" "DateTime")));
    // A 300-byte string has the 0xFF marker and a 16-bit length.
    EXPECT_TRUE(bytes.contains(QByteArray("\xff\x2c\x01xxx", 6)));
}

TEST(KvtFile, LongStringsAndCounts) {
    KvtFile::Content c;
    // 70000 does not fit in 16 bits, so both the series count and the sort field length need the
    // 32-bit form: 0xFFFF as the escape, then 70000 as 0x00011170, low byte first.
    c.query.sortField = QString(70000, u'y');
    c.graph.series.assign(70000, 3);
    const QByteArray bytes = KvtFile::write(c);
    EXPECT_EQ(bytes.left(6), QByteArray("\xff\xff\x70\x11\x01\x00", 6));
    EXPECT_TRUE(bytes.contains(QByteArray("\xff\xff\xff\x70\x11\x01\x00yyy", 10)));
    EXPECT_EQ(KvtFile::read(bytes), c);
}

TEST(KvtFile, LegacyStrings) {
    // Twenty-two zero bytes: an empty series count, then the series count field and the four
    // flags.
    QByteArray bytes("\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                     "\x00\x00\x00\x00" "\x00\x00\x00\x00", 22);
    // One equals text of three bytes in a single-byte encoding; the reader turns the 0xFC byte
    // into ü, as the expected Mül shows.
    bytes += QByteArray("\x01\x00\x03M\xfcl", 6);
    // Empty from and to lists, an empty sort direction, then the three-byte sort field.
    bytes += QByteArray("\x00\x00\x00\x00\x00\x03ler", 9);
    const KvtFile::Content c = KvtFile::read(bytes);
    EXPECT_EQ(c.query.equalsTexts, QStringList{QStringLiteral("Mül")});
    EXPECT_EQ(c.query.sortField, QStringLiteral("ler"));
}

// Every prefix, from empty up to one byte short, must throw, so no point in the layout may be read
// past the end.
TEST(KvtFile, EveryTruncationIsRefused) {
    const QByteArray bytes = KvtFile::write(sample());
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(KvtFile::read(bytes.left(n)), KvtFileError) << n;
}

// Each case declares a count or length far larger than the bytes that follow, including the 16-bit
// and 32-bit escape forms, and must fail with a message naming the view file.
TEST(KvtFile, InflatedCountsAndLengthsAreRefused) {
    const QByteArray flags("\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                           "\x00\x00\x00\x00" "\x00\x00\x00\x00", 20);
    const QByteArray cases[] = {
        QByteArray("\xff\xff\xff\xff\xff\xff", 6) + flags,              // 4 G series
        QByteArray("\xfe\xff", 2) + flags,                              // 65534 series
        QByteArray("\x00\x00", 2) + flags + QByteArray("\xff\xff\xff\xff\xff\x7f", 6),
        QByteArray("\x00\x00", 2) + flags + QByteArray("\x01\x00\xff\xff\xff\xff\xff\xff\x7f", 9),
        QByteArray("\x00\x00", 2) + flags + QByteArray("\x01\x00\xfe", 3),
        QByteArray("\x00\x00", 2) + flags + QByteArray("\x01\x00\xff\xfe\xff", 5),
    };
    for (const QByteArray& bytes : cases) {
        try {
            KvtFile::read(bytes);
            ADD_FAILURE() << "accepted " << bytes.toHex().toStdString();
        } catch (const KvtFileError& e) {
            EXPECT_NE(std::string(e.what()).find("view file"), std::string::npos);
        }
    }
}

namespace {

// A view file as the Windows program saves it: every text in windows-1252
// bytes (an ANSI build) or, after the marker 0xFF 0xFFFE, in UTF-16 (a
// Unicode build); lengths of 255 and more in their longer forms.
class WindowsKvt {
public:
    explicit WindowsKvt(bool unicode) : unicode_(unicode) {}

    // Uses the same order the reader expects: series, series count, the four flags with only the
    // second one (area) set, the three lists, then a fixed sort direction and sort field.
    QByteArray bytes(const std::vector<std::int32_t>& series, const QStringList& equals,
                     const QStringList& from, const QStringList& to) {
        QByteArray b;
        putCount(b, series.size());
        for (std::int32_t p : series)
            put32(b, static_cast<quint32>(p));
        put32(b, static_cast<quint32>(series.size()));
        for (quint32 flag : {0u, 1u, 0u, 0u})
            put32(b, flag);
        for (const QStringList* list : {&equals, &from, &to}) {
            putCount(b, list->size());
            for (const QString& s : *list)
                putString(b, s);
        }
        putString(b, QStringLiteral(" DESC"));
        putString(b, QStringLiteral("DateTime"));
        return b;
    }

private:
    static void put16(QByteArray& b, quint16 v) { b += char(v & 0xFF), b += char(v >> 8); }
    static void put32(QByteArray& b, quint32 v) { put16(b, quint16(v & 0xFFFF)), put16(b, quint16(v >> 16)); }
    static void putCount(QByteArray& b, std::size_t n) { put16(b, quint16(n)); }
    // Below 255, one byte holds the length; from 255 upward the writer puts 0xFF and then 16 bits,
    // so 300 becomes 0xFF 0x2C 0x01.
    static void putLength(QByteArray& b, qsizetype n) {
        if (n < 0xFF) {
            b += char(n);
        } else {
            b += '\xff';
            put16(b, quint16(n));
        }
    }
    // The ANSI form counts encoded bytes, while the Unicode form counts UTF-16 units after the
    // 0xFF 0xFFFE marker and writes each unit low byte first.
    void putString(QByteArray& b, const QString& s) const {
        if (!unicode_) {
            const QByteArray cp1252 = QStringEncoder("windows-1252").encode(s);
            putLength(b, cp1252.size());
            b += cp1252;
            return;
        }
        b += '\xff';
        put16(b, 0xFFFE);
        putLength(b, s.size());
        for (const QChar c : s)
            put16(b, c.unicode());
    }

    bool unicode_;
};

} // namespace

// There are 144 entries per list, mostly empty, with letters in windows-1252's range and a
// 300-character text that takes the long length form; the files of both builds must read back the
// same content.
TEST(KvtFile, WindowsViewFilesOpenUnchanged) {
    QStringList equals(144), from(144), to(144);
    equals[1] = QStringLiteral(u"Kühler µ");
    equals[9] = QStringLiteral(u"40 °C");
    from[4] = QStringLiteral("01/03/2021");
    to[5] = QString(300, u'ä');
    for (const bool unicode : {false, true}) {
        const QByteArray bytes = WindowsKvt(unicode).bytes({0, 6, 7}, equals, from, to);
        // The codec name tells the reader how to decode single-byte texts, and the same call also
        // reads the marked UTF-16 texts.
        const KvtFile::Content c = KvtFile::read(bytes, QStringLiteral("windows-1252"));
        EXPECT_EQ(c.graph.series, (std::vector<std::int32_t>{0, 6, 7})) << unicode;
        EXPECT_EQ(c.graph.seriesCount, 3) << unicode;
        EXPECT_TRUE(c.graph.area) << unicode;
        EXPECT_EQ(c.query.equalsTexts, equals) << unicode;
        EXPECT_EQ(c.query.fromTexts, from) << unicode;
        EXPECT_EQ(c.query.toTexts, to) << unicode;
        EXPECT_EQ(c.query.sortDirection, QStringLiteral(" DESC")) << unicode;
        EXPECT_EQ(c.query.sortField, QStringLiteral("DateTime")) << unicode;
    }
}

TEST(KvtFile, AnUnpairedSurrogateInAUnicodeTextIsADamagedFile) {
    // The header is as in LegacyStrings, followed by one equals text with the Unicode marker and
    // length 1. Its single unit 0xD800 is a high surrogate with no low one after it. Empty lists
    // and sort texts follow.
    const QByteArray bytes("\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                           "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                           "\x01\x00\xff\xfe\xff\x01\x00\xd8" "\x00\x00\x00\x00\x00\x00", 36);
    try {
        KvtFile::read(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const KvtFileError& e) {
        EXPECT_STREQ(e.what(), "The view file is damaged: a text is not valid UTF-16.");
    }
}
