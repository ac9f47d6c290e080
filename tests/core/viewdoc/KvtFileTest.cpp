#include "viewdoc/KvtFile.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

KvtFile::Content sample() {
    KvtFile::Content c;
    c.graph.series = {0, 7, 8, 9, 105};
    c.graph.seriesCount = 5;
    c.graph.three_d = true;
    c.graph.log = true;
    c.query.equalsTexts = {"", "Pump \"A\", line 1", "", "Größe"};
    c.query.fromTexts = {"", "", "", "", "2021-01-01 00:00:00"};
    c.query.toTexts = {QString(300, u'x'), "", "", "", ""};
    c.query.sortField = QStringLiteral("DateTime");
    c.query.sortDirection = QStringLiteral(" DESC");
    return c;
}

} // namespace

TEST(KvtFile, RoundTripAndLayout) {
    const KvtFile::Content c = sample();
    const QByteArray bytes = KvtFile::write(c);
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
    c.query.sortField = QString(70000, u'y');
    c.graph.series.assign(70000, 3);
    const QByteArray bytes = KvtFile::write(c);
    EXPECT_EQ(bytes.left(6), QByteArray("\xff\xff\x70\x11\x01\x00", 6));
    EXPECT_TRUE(bytes.contains(QByteArray("\xff\xff\xff\x70\x11\x01\x00yyy", 10)));
    EXPECT_EQ(KvtFile::read(bytes), c);
}

TEST(KvtFile, LegacyStrings) {
    QByteArray bytes("\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                     "\x00\x00\x00\x00" "\x00\x00\x00\x00", 22);
    bytes += QByteArray("\x01\x00\x03M\xfcl", 6);
    bytes += QByteArray("\x00\x00\x00\x00\x00\x03ler", 9);
    const KvtFile::Content c = KvtFile::read(bytes);
    EXPECT_EQ(c.query.equalsTexts, QStringList{QStringLiteral("Mül")});
    EXPECT_EQ(c.query.sortField, QStringLiteral("ler"));
}

TEST(KvtFile, EveryTruncationIsRefused) {
    const QByteArray bytes = KvtFile::write(sample());
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(KvtFile::read(bytes.left(n)), KvtFileError) << n;
}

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
