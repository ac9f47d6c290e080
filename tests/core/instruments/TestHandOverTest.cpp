/*
 * Checks that a handed-over test lands in data.csv with a trailing zero byte and in the Log table
 * once, with a repeat counted as a duplicate. It also checks that a data.csv that cannot be
 * created stops the import. Each test gets a freshly created database file in the test
 * environment's folder.
 */
#include "TestEnvironment.h"
#include "exchange/RecordImporter.h"
#include "instruments/DataCsv.h"
#include "instruments/TestHandOver.h"
#include "instruments/kvt2.h"
#include "instsettings/DetachedFields.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;

class TestHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = env.path(QStringLiteral("tests.sqlite"));
        createTestDatabase(path);
        db.open(path);
    }
    // Number of rows in the Log table, which each new test must raise by one.
    int rows() const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(); }

    // The text a KVT2 calibration hands over for its last test.
    static QString kvt2Test(std::uint32_t testNumber) {
        DetachedFields<kvt2> k;
        k.serial = 54321;
        k.result_test_number = testNumber;
        // The seconds follow testNumber % 60, so tests 17 and 18 differ in time as well as in
        // number.
        k.result_date_time = {25, 6, 1, 14, 30, int(testNumber % 60)};
        k.set.test_reference = "CALIBRATION";
        k.total_counts = {90000, 40000, 3000, 800, 400, 50, 20, 5};
        k.rh_x100 = -1;
        return kvt2::header() + k.recordLine();
    }

    test::TestEnvironment env;
    TestDatabase db;
    // Members are built in declaration order, so env and db exist before importer, and importer
    // exists before handOver, which is given it.
    RecordImporter importer{db};
    TestHandOver handOver{importer, nullptr};
};

TEST_F(TestHandOverTest, ATestGoesToDataCsvWithItsZeroByteAndIntoTheDatabaseOnce) {
    const QString text = kvt2Test(17);
    // nullopt is the no-error result; an error comes back as its message.
    EXPECT_EQ(handOver.record_and_import(text), std::nullopt);
    QFile csv(DataCsv::path());
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file holds exactly the UTF-8 text plus one '\0'.
    EXPECT_EQ(csv.readAll(), text.toUtf8() + '\0');
    EXPECT_EQ(rows(), 1);
    ASSERT_TRUE(handOver.lastImport().has_value());
    EXPECT_EQ(handOver.lastImport()->added, 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TestRef FROM Log")).toString(), QStringLiteral("CALIBRATION"));

    // The same test again is a duplicate; the next one is added.
    EXPECT_EQ(handOver.record_and_import(text), std::nullopt);
    EXPECT_EQ(handOver.lastImport()->duplicates, 1);
    // The repeat only counts as a duplicate; test 18 raises the row count to 2.
    EXPECT_EQ(handOver.record_and_import(kvt2Test(18)), std::nullopt);
    EXPECT_EQ(rows(), 2);
}

TEST_F(TestHandOverTest, WithoutDataCsvNothingReachesTheDatabase) {
    // A folder where data.csv belongs cannot be replaced by the file.
    ASSERT_TRUE(QDir().mkpath(DataCsv::path()));
    // With a directory at data.csv's path the file cannot be created. The message is returned, and
    // lastImport stays empty because no import was attempted.
    EXPECT_EQ(handOver.record_and_import(kvt2Test(17)), QStringLiteral("Could not create file: data.csv"));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(handOver.lastImport().has_value());
}
