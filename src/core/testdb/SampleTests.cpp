/*
 * Fills the Log table with random but consistent tests. Each test's channel counts come from a
 * random level and slope, and every code and class column is computed from those counts, so the
 * stored codes agree with the counts. The same seed gives the same tests. Rows go through one
 * RowInserter in a single transaction, stored whenever it is full and once more at the end.
 */
#include "testdb/SampleTests.h"

#include "codes/As4059.h"
#include "codes/As4059Text.h"
#include "codes/Iso4406.h"
#include "codes/Nas1638.h"
#include "codes/SizeChannels.h"
#include "exchange/ExchangeTimestamp.h"
#include "testdb/TestDatabase.h"

#include <cmath>
#include <random>

namespace corvane {

namespace {

// The order of these names is the order of the values bound below; the two must change together.
const char* const columns[] = {
    "Machine", "TestNumber", "Type", "DateTime", "TestRef", "ISO_Code", "NAS_Class", "AS4059",
    "Temperature", "RH", "ISO4", "ISO6", "ISO14", "Volume", "TotalCount4", "TotalCount6",
    "TotalCount14", "TotalCount21", "TotalCount25", "TotalCount38", "TotalCount50",
    "TotalCount68", "AS4059_A", "AS4059_B", "AS4059_C", "AS4059_D", "AS4059_E", "AS4059_F",
    "NASTotalCount5_15", "NASTotalCount15_25", "NASTotalCount25_50", "NASTotalCount50_100",
    "NASTotalCount100", "NAS_CLASS_5_15", "NAS_CLASS_15_25", "NAS_CLASS_25_50", "NAS_CLASS_50_100",
    "NAS_CLASS_100", "AS4059E1_TotalCount6_14", "AS4059E1_TotalCount14_21", "AS4059E1_TotalCount21_38",
    "AS4059E1_TotalCount38_70", "AS4059E1_TotalCount70", "AS4059E1_CLASS_6_14", "AS4059E1_CLASS_14_21",
    "AS4059E1_CLASS_21_38", "AS4059E1_CLASS_38_70", "AS4059E1_CLASS_70", "AS4059E1_CLASS"};

const char* const references[] = {"Hydraulic unit A", "Gearbox oil", "Test rig 3",
                                  "Press line 2", "Filter cart outlet", "Tank sample"};

} // namespace

void SampleTests::add(TestDatabase& db, int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QStringList names;
    for (const char* c : columns)
        names << QLatin1String(c);
    // Many tests a statement on a server: a million of them one by one
    // would take a round trip each.
    const std::unique_ptr<RowInserter> insert = db.inserter(QStringLiteral("Log"), names, 500);

    TestDatabase::Transaction transaction(db);
    QDateTime time(QDate(2026, 6, 30), QTime(12, 0));
    // The next test number per instrument, so each of the five instruments numbers its own tests
    // from 1.
    std::vector<int> testNumbers(5, 0);
    for (int i = 0; i < count; ++i) {
        const int instrument = static_cast<int>(random() % testNumbers.size());
        // Counts per 100 ml: a cleanliness level and a slope, falling by size.
        const double level = 20.0 * std::pow(10.0, 2.2 * unit(random));
        const double slope = 1.0 + 0.5 * unit(random);
        codes::ChannelCounts counts{};
        const double sizes[] = {4, 6, 14, 21, 25, 38, 50, 70};
        // For level 20 and slope 1, the first channel (size 4) gets 20 * 100 = 2000 and the second
        // (size 6) gets 2000 * (4/6)^2, truncated to 888.
        for (std::size_t c = 0; c < counts.size(); ++c)
            counts[c] = static_cast<std::uint32_t>(level * 100.0 * std::pow(4.0 / sizes[c], 2.0 * slope));
        const int iso4 = codes::iso_code(counts[0]);
        const int iso6 = codes::iso_code(counts[1]);
        const int iso14 = codes::iso_code(counts[2]);
        const codes::As4059ClassSet classes = codes::as4059_classify(counts);
        // NAS 1638 and AS4059 Table 1 share their ranges and limits.
        const codes::NasRangeCounts ranges = codes::nas_range_counts(counts);
        const codes::NasClassSet nasClasses = codes::nas1638_classify(ranges);
        const int nas = codes::nas1638_max_class(nasClasses);

        // Values follow the order of columns: temperature falls between 20 and 60 and RH between
        // 10 and 70, both rounded to one decimal, and Volume is always 100.
        QVariantList values{
            QStringLiteral("KV3-%1").arg(1001 + instrument),
            ++testNumbers[static_cast<std::size_t>(instrument)],
            1,
            ExchangeTimestamp::storedText(time),
            QString::fromLatin1(references[random() % std::size(references)]),
            QStringLiteral("%1/%2/%3").arg(iso4).arg(iso6).arg(iso14),
            nas,
            codes::as4059_codes_text(classes),
            std::round((20.0 + 40.0 * unit(random)) * 10.0) / 10.0,
            std::round((10.0 + 60.0 * unit(random)) * 10.0) / 10.0,
            iso4, iso6, iso14, 100};
        for (const std::uint32_t n : counts)
            values << static_cast<qlonglong>(n);
        for (const std::int8_t c : classes)
            values << int(c);
        // Twice: the NAS 1638 columns, then those of AS4059 Table 1.
        for (int table = 0; table < 2; ++table) {
            for (const std::uint32_t n : ranges)
                values << static_cast<qlonglong>(n);
            for (const std::int8_t c : nasClasses)
                values << int(c);
        }
        values << nas;
        for (int v = 0; v < values.size(); ++v)
            insert->bind(v, values[v]);
        insert->add();
        // Storing as soon as the inserter is full keeps it from holding more rows than it was made
        // for (500 here).
        if (insert->full())
            insert->store();
        // Each test is 7 to 20 minutes before the one added before it, so times run backwards and
        // stay distinct.
        time = time.addSecs(-60 * (7 + static_cast<int>(random() % 14)));
    }
    // Stores the rows left over after the last full batch, then commits them all at once.
    insert->store();
    transaction.commit();
}

} // namespace corvane
