/*
 * Checks the size distribution graph data built for one test: one category per channel in µm(c), a
 * log axis, the test's counts as the first series and, when the test is tied to a reference system
 * other than the first, upper and lower limit series. Each test inserts a Log row through the
 * fixture, may edit the template's Reference rows with SQL, and compares what forTest,
 * forPrintedReport and of return. It also covers reading, naming and tying ReferenceSystem, and
 * which Hint values make each graph redraw.
 */
#include "graphs/ReferenceSystem.h"
#include "graphs/SizeDistributionData.h"
#include "graphs/TrendGraphData.h"

#include "GraphTestSupport.h"
#include "lang/TextTable.h"
#include "QtPrinters.h"

using namespace corvane;

namespace {

using Values = std::vector<std::optional<double>>;

class SizeDistributionDataTest : public test::GraphFixture {
protected:
    // Falling counts per channel, ending with 0 at 50 µm(c) to show the log axis gap; a null
    // referenceId leaves the test without a reference system.
    static ColumnValues counts(QVariant referenceId) {
        return {{"TotalCount4", 20000}, {"TotalCount6", 5000}, {"TotalCount14", 600},
                {"TotalCount21", 80},   {"TotalCount25", 30},  {"TotalCount38", 4},
                {"TotalCount50", 0},    {"ReferenceID", referenceId}};
    }
};

} // namespace

TEST_F(SizeDistributionDataTest, TheTestBetweenItsLimits) {
    // System 2 of the template has limits for 4, 6 and 14 µm(c); give it an
    // upper limit of "none" (-1) at 70 µm(c) and one at 50.
    t.db.exec(QStringLiteral("UPDATE Reference SET Count68_Upper = -1, Count50_Upper = 90 WHERE ID = 2"));
    // The counts are tied to system 2, so the result has a band of limits.
    const qint64 id = addTest(0, counts(2));
    const GraphData data = SizeDistributionData::forTest(t.db, id, QStringLiteral("Pump 7"), texts);
    EXPECT_EQ(data.categories, (QStringList{"4", "6", "14", "21", "25", "38", "50", "70"}));
    EXPECT_TRUE(data.logAxis);
    ASSERT_EQ(data.series.size(), 3u);
    EXPECT_EQ(data.series[0].title, QStringLiteral("Pump 7"));
    EXPECT_EQ(data.series[0].role, GraphSeries::Role::Test);
    // 0 at 50 µm(c) cannot go on the log axis; 70 µm(c) has no count.
    EXPECT_EQ(data.series[0].values, (Values{20000, 5000, 600, 80, 30, 4, std::nullopt, std::nullopt}));
    EXPECT_EQ(data.series[1].title, QStringLiteral("Upper Limit"));
    EXPECT_EQ(data.series[1].role, GraphSeries::Role::UpperLimit);
    // Upper limits 32000, 8000 and 1000 come from system 2 of the template, 90 from the UPDATE
    // above, gaps where no limit is set, and a gap at 70 because -1 means none.
    EXPECT_EQ(data.series[1].values,
              (Values{32000, 8000, 1000, std::nullopt, std::nullopt, std::nullopt, 90, std::nullopt}));
    EXPECT_EQ(data.series[2].title, QStringLiteral("Lower Limit"));
    // In system 2 each lower limit is half the upper one, and no lower limit was added above 14
    // µm(c).
    EXPECT_EQ(data.series[2].values,
              (Values{16000, 4000, 500, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

// Page 3 of the printed report: the legend under the chart, and the upper
// limits of the ISO code's channels (4, 6, 14 µm(c)) only.
TEST_F(SizeDistributionDataTest, ThePrintedReportsChart) {
    // Count21 = 40 adds a lower limit at 21 µm(c) that the printed chart keeps, while the upper
    // limit of 90 at 50 µm(c) is dropped there.
    t.db.exec(QStringLiteral("UPDATE Reference SET Count21 = 40, Count50_Upper = 90 WHERE ID = 2"));
    const qint64 id = addTest(0, counts(2));
    const GraphData pane = SizeDistributionData::forTest(t.db, id, QStringLiteral("Pump 7"), texts);
    const GraphData printed = SizeDistributionData::forPrintedReport(t.db, id, QStringLiteral("Pump 7"), texts);
    EXPECT_EQ(pane.legend, GraphData::Legend::Right);
    EXPECT_EQ(printed.legend, GraphData::Legend::BelowLeft);
    ASSERT_EQ(printed.series.size(), 3u);
    EXPECT_EQ(printed.series[0].values, pane.series[0].values);
    // The pane still holds the 50 µm(c) upper limit, so its absence in the printed series comes
    // from forPrintedReport alone.
    EXPECT_EQ(pane.series[1].values[6], 90);
    EXPECT_EQ(printed.series[1].values, (Values{32000, 8000, 1000, std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt}));
    EXPECT_EQ(printed.series[2].values, (Values{16000, 4000, 500, 40, std::nullopt, std::nullopt, std::nullopt,
                                                std::nullopt}));
    // Without a reference system: the test's counts alone.
    const qint64 alone = addTest(1, counts(QVariant()));
    // A null ReferenceID gives one series, the test's counts.
    EXPECT_EQ(SizeDistributionData::forPrintedReport(t.db, alone, QStringLiteral("x"), texts).series.size(), 1u);
}

TEST_F(SizeDistributionDataTest, NoBandWithoutAReferenceOrWithTheFirstSystem) {
    // Null, the first system and an ID with no Reference row all give no band.
    for (const QVariant& reference : {QVariant(), QVariant(1), QVariant(99)}) {
        const qint64 id = addTest(0, counts(reference));
        const GraphData data = SizeDistributionData::forTest(t.db, id, QStringLiteral("x"), texts);
        ASSERT_EQ(data.series.size(), 1u) << reference.toString().toStdString();
        EXPECT_EQ(data.series[0].role, GraphSeries::Role::Test);
    }
    // An ID with no Log row yields empty data.
    EXPECT_TRUE(SizeDistributionData::forTest(t.db, 12345, QStringLiteral("x"), texts).isEmpty());
}

TEST_F(SizeDistributionDataTest, CurrentTestOfAViewLabelledWithItsXField) {
    // This first test gets ID 1 and is tied to system 3; the second is newer and so current once
    // the document opens.
    addTest(0, counts(3));
    const qint64 second = addTest(5, {{"Machine", "Tank"}, {"TotalCount4", 70}, {"ReferenceID", 1}});
    auto doc = newDoc();
    GraphData data = SizeDistributionData::of(*doc, t.db, texts);
    // The newest test is current; X is ID.
    EXPECT_EQ(data.series.size(), 1u);
    EXPECT_EQ(data.series[0].title, QString::number(second));
    EXPECT_EQ(data.series[0].values.front(), 70);
    // The current test is chosen by its X field text, here ID 1, whose system 3 has an upper limit
    // of 64000 at 4 µm(c).
    ASSERT_TRUE(doc->set_current_test(QStringLiteral("1")));
    data = SizeDistributionData::of(*doc, t.db, texts);
    ASSERT_EQ(data.series.size(), 3u);
    EXPECT_EQ(data.series[1].values.front(), 64000);
    // A filter that matches no test leaves nothing current, so the graph is empty.
    doc->setFilterText(CKVTDoc::FilterRow::Equals, doc->fieldPosition("Machine"), QStringLiteral("none"));
    EXPECT_TRUE(SizeDistributionData::of(*doc, t.db, texts).isEmpty());
}

TEST(ReferenceSystem, LimitsOfMinusOneAreNone) {
    test::TestEnvironment env;
    test::TemplateDatabase t{env};
    // Index 0 of lower and upper is 4 µm(c), then 6, 14 and 21, so Count14 is lower[2], which -1
    // leaves empty, and Count21 is lower[3].
    t.db.exec(QStringLiteral("UPDATE Reference SET Count14 = -1, Count21 = 7 WHERE ID = 3"));
    const auto system = ReferenceSystem::read(t.db, 3);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->lower[1], 8000);
    EXPECT_EQ(system->lower[2], std::nullopt);
    EXPECT_EQ(system->lower[3], 7);
    EXPECT_EQ(system->upper[2], 2000);
    // Like forTest, ofTest gives no system for the first system or a null ID.
    EXPECT_FALSE(ReferenceSystem::ofTest(t.db, QVariant(1)));
    EXPECT_FALSE(ReferenceSystem::ofTest(t.db, QVariant()));
    EXPECT_TRUE(ReferenceSystem::ofTest(t.db, QVariant(3)));
    EXPECT_FALSE(ReferenceSystem::read(t.db, 42));
}

TEST_F(SizeDistributionDataTest, ListOfSystemsAndTyingATest) {
    // The names come from texts, which stay unread until a document is created.
    const auto doc = newDoc(); // reads the language file
    const QStringList names = ReferenceSystem::names(texts);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names[0], QStringLiteral("None"));
    // List index i names system i + 1, after "None" at index 0.
    EXPECT_EQ(names[2], ReferenceSystem::name(texts, 3));
    // The list stops at the first missing text.
    EXPECT_EQ(ReferenceSystem::name(texts, names.size() + 1), TextTable::missingText());

    const qint64 id = addTest(0, counts(QVariant()));
    // tie takes a list index: index 2 stores ReferenceID 3, and -1 stores NULL.
    ReferenceSystem::tie(t.db, id, 2);
    EXPECT_EQ(t.db.scalar(QStringLiteral("SELECT ReferenceID FROM Log WHERE ID = ?"), {id}).toInt(), 3);
    EXPECT_EQ(SizeDistributionData::forTest(t.db, id, QStringLiteral("x"), texts).series.size(), 3u);
    ReferenceSystem::tie(t.db, id, -1);
    EXPECT_TRUE(t.db.scalar(QStringLiteral("SELECT ReferenceID FROM Log WHERE ID = ?"), {id}).isNull());
}

// Hint values 0 to 12: the trend graph redraws on all but 7 and 8, the size distribution graph on
// all but 1, 2, 3, 4, 6 and 9.
TEST(GraphRedraw, HintsEachGraphFollows) {
    for (int h = 0; h <= 12; ++h) {
        const auto hint = static_cast<Hint>(h);
        EXPECT_EQ(TrendGraphData::redrawsOn(hint), h != 7 && h != 8) << h;
        EXPECT_EQ(SizeDistributionData::redrawsOn(hint), h != 1 && h != 2 && h != 3 && h != 4 && h != 6 && h != 9) << h;
    }
}
