/*
 * Fills a new database with 500 generated tests through SampleTests::add. For each row it
 * recomputes every stored code from the row's own channel counts with the codes functions. It
 * compares the ISO codes, the AS4059 class per size letter and its text, and the NAS range counts
 * and classes, which the AS4059E1 columns must repeat. It also requires the sample to span at
 * least six distinct NAS classes.
 */
#include "TestEnvironment.h"
#include "codes/As4059.h"
#include "codes/As4059Text.h"
#include "codes/Iso4406.h"
#include "codes/Nas1638.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/SampleTests.h"
#include "testdb/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <set>

using namespace corvane;

// Every code a sample test stores is the one its own counts give.
TEST(SampleTests, EveryCodeFollowsFromTheCounts) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    TestDatabase db;
    db.open(path);
    SampleTests::add(db, 500);

    QSqlQuery q(db.connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM Log")));
    // Column suffixes of the eight channel counts, in the order of the ChannelCounts array.
    const char* const channels[] = {"4", "6", "14", "21", "25", "38", "50", "68"};
    const char* const nasRanges[] = {"5_15", "15_25", "25_50", "50_100", "100"};
    const char* const table1Ranges[] = {"6_14", "14_21", "21_38", "38_70", "70"};
    const char* const letters = "ABCDEF";
    int rows = 0;
    std::set<int> nasClassesSeen;
    while (q.next()) {
        ++rows;
        const QSqlRecord r = q.record();
        const auto value = [&](const QString& name) { return r.value(name); };
        // Zero-initialised, then filled from the TotalCount columns.
        codes::ChannelCounts counts{};
        for (std::size_t c = 0; c < counts.size(); ++c)
            counts[c] = value(QStringLiteral("TotalCount") + QLatin1String(channels[c])).toUInt();
        const QString id = value(QStringLiteral("ID")).toString();
        // The ISO code uses the first three channels, and its text joins them with slashes.
        const int iso[] = {codes::iso_code(counts[0]), codes::iso_code(counts[1]), codes::iso_code(counts[2])};
        EXPECT_EQ(value("ISO4").toInt(), iso[0]) << id.toStdString();
        EXPECT_EQ(value("ISO14").toInt(), iso[2]);
        EXPECT_EQ(value("ISO_Code").toString(), QStringLiteral("%1/%2/%3").arg(iso[0]).arg(iso[1]).arg(iso[2]));

        const codes::As4059ClassSet as4059 = codes::as4059_classify(counts);
        for (int s = 0; s < codes::As4059SizeCount; ++s) {
            // AS4059_A to AS4059_F, one column per size, and none of them may be NULL.
            const QVariant stored = value(QStringLiteral("AS4059_") + QLatin1Char(letters[s]));
            ASSERT_FALSE(stored.isNull()) << id.toStdString();
            EXPECT_EQ(stored.toInt(), as4059[static_cast<std::size_t>(s)]);
        }
        EXPECT_EQ(value("AS4059").toString(), codes::as4059_codes_text(as4059));

        const codes::NasRangeCounts ranges = codes::nas_range_counts(counts);
        const codes::NasClassSet nas = codes::nas1638_classify(ranges);
        // The NAS ranges and the AS4059E1 table columns share index n, so both hold the same
        // counts and classes.
        for (std::size_t n = 0; n < ranges.size(); ++n) {
            EXPECT_EQ(value(QStringLiteral("NASTotalCount") + QLatin1String(nasRanges[n])).toUInt(), ranges[n]);
            EXPECT_EQ(value(QStringLiteral("NAS_CLASS_") + QLatin1String(nasRanges[n])).toInt(), nas[n]);
            EXPECT_EQ(value(QStringLiteral("AS4059E1_TotalCount") + QLatin1String(table1Ranges[n])).toUInt(),
                      ranges[n]);
            EXPECT_EQ(value(QStringLiteral("AS4059E1_CLASS_") + QLatin1String(table1Ranges[n])).toInt(), nas[n]);
        }
        // The overall class is the largest of the per-range classes, stored under both names.
        EXPECT_EQ(value("NAS_Class").toInt(), codes::nas1638_max_class(nas));
        EXPECT_EQ(value("AS4059E1_CLASS").toInt(), codes::nas1638_max_class(nas));
        nasClassesSeen.insert(value("NAS_Class").toInt());
    }
    EXPECT_EQ(rows, 500);
    // The sample spans clean and dirty fluids.
    EXPECT_GE(nasClassesSeen.size(), 6u);
}
