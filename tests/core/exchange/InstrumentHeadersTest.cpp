/*
 * Checks the header lines and record lines written for the instrument formats, then feeds them to
 * RecordImporter to show that each value lands in the column the instrument meant. Header texts
 * are compared whole, or by their start, middle and end. Each record line is built field by field
 * through the chained ExchangeRecordLine setters, and its text() is checked before it is imported
 * after its own header.
 */
#include "exchange/ExchangeRecordLine.h"
#include "exchange/ExchangeText.h"
#include "exchange/InstrumentHeaders.h"
#include "exchange/RecordImporter.h"

#include "ImportTestSupport.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(InstrumentHeaders, ExactLayouts) {
    // The kvt2 header has 45 names: 11 leading columns from Machine to Volume, then 32 particle
    // counts (8 totals plus 8 for each of three stages), then RH and Temperature. The trimmed text
    // must therefore split into 11 + 32 + 2 fields.
    const QString kvt2 = InstrumentHeaders::write_kvt2_header();
    EXPECT_TRUE(kvt2.startsWith(QStringLiteral(
        "\"Machine\",\"TestNumber\",\"Type\",\"DateTime\",\"TestRef\",\"ISO_Code\",\"ISO4\",\"ISO6\","
        "\"ISO14\",\"NAS_Code\",\"Volume\",\"TotalCount4\",\"TotalCount6\",\"TotalCount14\",")));
    EXPECT_TRUE(kvt2.contains(QStringLiteral(",\"TotalCount68\",\"Stage1Count4\",")));
    EXPECT_TRUE(kvt2.endsWith(QStringLiteral(",\"Stage3Count50\",\"Stage3Count68\",\"RH\",\"Temperature\"\n")));
    EXPECT_EQ(ExchangeText::splitFields(kvt2.trimmed()).size(), 11 + 32 + 2);

    const QString kvt3 = InstrumentHeaders::write_kvt3_header();
    // kvt3 has one nameless field where kvt2 has NAS_Code and Volume, and it has no stage counts,
    // so its RH follows TotalCount68 directly.
    EXPECT_EQ(kvt3, QStringLiteral("\"Machine\",\"TestNumber\",\"Type\",\"DateTime\",\"TestRef\",\"ISO_Code\","
                                   "\"ISO4\",\"ISO6\",\"ISO14\",,\"TotalCount4\",\"TotalCount6\","
                                   "\"TotalCount14\",\"TotalCount21\",\"TotalCount25\",\"TotalCount38\","
                                   "\"TotalCount50\",\"TotalCount68\",\"RH\",\"Temperature\"\n"));
    EXPECT_EQ(InstrumentHeaders::write_wqn_header(false), kvt3);
    // With its flag set, the wqn header is the kvt3 header with its newline cut off, eight more
    // count names appended, and a new newline at the end.
    EXPECT_EQ(InstrumentHeaders::write_wqn_header(true),
              kvt3.chopped(1) + QStringLiteral(",\"TotalCount4.2\",\"TotalCount4.6\",\"TotalCount6.4\","
                                               "\"TotalCount9.8\",\"TotalCount13.6\",\"TotalCountS0\","
                                               "\"TotalCountS1\",\"TotalCountS2\"\n"));
}

TEST(InstrumentHeaders, RecordLinesImportAsTheInstrumentsMeantThem) {
    ExchangeRecordLine kvt2;
    // In TestRef the two quotes, the comma, the CR and the LF each become one blank, so "Line
    // \"7\", pump\r\n" is written as "Line  7   pump  " and stays one quoted field. kvt2DateTime
    // writes month, day and hour without leading zeros.
    kvt2.machine(4711).testNumber(12).type(1).kvt2DateTime(2021, 3, 4, 5, 6, 7)
        .testRef(QStringLiteral("Line \"7\", pump\r\n")).isoCodes(18, 16, 13).integer(8).fixed(QStringLiteral("10"));
    // The 32 count fields run from 1000 down to 969, so 969 is the last count before the two empty
    // reals.
    for (int i = 0; i < 32; ++i)
        kvt2.integer(1000 - i);
    kvt2.real(std::nullopt).real(std::nullopt);
    EXPECT_TRUE(kvt2.text().startsWith(
        QStringLiteral("4711,12,1,\"2021-3-4 5:06:07\",\"Line  7   pump  \",\"18/16/13\",18,16,13,8,10,1000,")));
    EXPECT_TRUE(kvt2.text().endsWith(QStringLiteral(",969,\"\",\"\"\n")));

    ExchangeRecordLine kvt3;
    // localDateTime writes the time zero-padded and unquoted. An empty TestRef is still written as
    // "", and empty() leaves the nameless kvt3 field blank.
    kvt3.machine(5).testNumber(1).type(2).localDateTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)))
        .testRef(QString()).isoCodes(17, 15, 12).empty();
    for (int i = 0; i < 8; ++i)
        kvt3.integer(i);
    // real writes six decimals, so 45.5 becomes 45.500000, while a missing real becomes "".
    kvt3.real(45.5).real(std::nullopt);
    EXPECT_EQ(kvt3.text(), QStringLiteral("5,1,2,2021-03-04 05:06:08,\"\",\"17/15/12\",17,15,12,,0,1,2,3,4,5,6,7,"
                                          "45.500000,\"\"\n"));
    ExchangeRecordLine noTime;
    // A missing time is still written, as an empty field, and text() ends the line there: "5,\n".
    noTime.machine(5).localDateTime(std::nullopt);
    EXPECT_EQ(noTime.text(), QStringLiteral("5,\n"));

    test::TestEnvironment env;
    test::TemplateDatabase t{env};
    const auto r = RecordImporter(t.db).import_records(
        InstrumentHeaders::write_kvt2_header() + kvt2.text(),
        nullptr, 0);
    EXPECT_EQ(r.added, 1);
    RecordImporter(t.db).import_records(InstrumentHeaders::write_kvt3_header() + kvt3.text(), nullptr, 0);
    // kvt2's unpadded time is stored zero-padded, its fixed "10" lands in Volume, and its empty
    // reals become NULL. kvt3's empty TestRef becomes NULL, its line has no Volume or stage
    // columns, and its first real lands in RH.
    EXPECT_EQ(t.rows(QStringLiteral("SELECT Machine, TestNumber, Type, DateTime, TestRef, ISO_Code, ISO14, "
                                    "Volume, TotalCount4, Stage3Count68, RH, Temperature FROM Log ORDER BY ID")),
              (QStringList{"4711|12|1|2021-03-04 05:06:07|Line  7   pump  |18/16/13|13|10|1000|969|<null>|<null>",
                           "5|1|2|2021-03-04 05:06:08|<null>|17/15/12|12|<null>|0|<null>|45.5|<null>"}));
}
