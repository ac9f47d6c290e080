/*
 * Checks the trend graph data built from the tests a view document selects: categories are the X
 * field's text for each test, one series per further field, and the document's list order reversed
 * so its first test is right-most. Tests fill Log through the fixture, shape the view with
 * setGraph, filters, sorting and the language's decimal point, then compare what
 * TrendGraphData::of returns, together with the notes xAxisTitle adds for ISO codes and classes.
 */
#include "graphs/TrendGraphData.h"

#include "GraphTestSupport.h"
#include "QtPrinters.h"

using namespace corvane;

namespace {

using Values = std::vector<std::optional<double>>;

class TrendGraphDataTest : public test::GraphFixture {};

} // namespace

TEST_F(TrendGraphDataTest, TwoHundredNewestTestsTheFirstRightMost) {
    {
        // The 350 inserts go in one transaction, committed before the document reads them.
        TestDatabase::Transaction transaction(t.db);
        for (int i = 0; i < 350; ++i)
            addTest(i, {{"ISO4", 10 + i % 10}, {"ISO6", 8}, {"ISO14", 5}});
        transaction.commit();
    }
    const auto doc = newDoc();
    const GraphData data = TrendGraphData::of(*doc, t.db, texts);
    // Of the 350 tests, only 200 are plotted.
    ASSERT_EQ(data.categories.size(), 200);
    // Newest first in the list: test 350 is right-most, 151 left-most.
    EXPECT_EQ(data.categories.front(), QStringLiteral("151"));
    EXPECT_EQ(data.categories.back(), QStringLiteral("350"));
    ASSERT_EQ(data.series.size(), 3u);
    EXPECT_EQ(data.series[0].title, QStringLiteral("ISO 4406 Code 4 µm(c)"));
    EXPECT_EQ(data.series[0].values.size(), 200u);
    // Test 350 was added with i = 349, so its ISO4 is 10 + 9 = 19; test 151 had i = 150, giving
    // 10.
    EXPECT_EQ(data.series[0].values.back(), 10 + 349 % 10);
    EXPECT_EQ(data.series[0].values.front(), 10 + 150 % 10);
    // The default graph of newDoc plots ID against ISO4, ISO6 and ISO14, so the ISO code note is
    // added.
    EXPECT_EQ(data.xAxisTitle, QStringLiteral("Test ID.             NOTE: ISO codes over 24 INVALID."));
    EXPECT_FALSE(data.logAxis);
    EXPECT_EQ(data.chartType, CKVTGraph::ChartType::Line2D);
    EXPECT_EQ(data.legend, GraphData::Legend::Left);

    // Oldest first: the first 200 of that order, the oldest right-most.
    doc->sort_by_field(QStringLiteral("DateTime"));
    const GraphData ascending = TrendGraphData::of(*doc, t.db, texts);
    EXPECT_EQ(ascending.categories.front(), QStringLiteral("200"));
    EXPECT_EQ(ascending.categories.back(), QStringLiteral("1"));
}

TEST_F(TrendGraphDataTest, GapsForEmptyValuesAndOnTheLogAxisForZeroAndBelow) {
    addTest(0, {{"TotalCount4", 1200}, {"TotalCount6", 0}, {"Temperature", 21.5}});
    addTest(1, {{"TotalCount4", -5}, {"TotalCount6", 300}});
    addTest(2, {{"TotalCount6", 40}, {"Temperature", -2.25}});
    const auto doc = newDoc();
    CKVTGraph g;
    // The first position is the X field, so seriesCount counts it too, and three value series
    // result.
    g.series = {doc->fieldPosition("ID"), doc->fieldPosition("TotalCount4"), doc->fieldPosition("TotalCount6"),
                doc->fieldPosition("Temperature")};
    g.seriesCount = 4;
    doc->setGraph(g);

    GraphData data = TrendGraphData::of(*doc, t.db, texts);
    EXPECT_EQ(data.categories, (QStringList{"1", "2", "3"}));
    // Test 3 has no TotalCount4, which gives a gap, while -5 stays on a linear axis.
    EXPECT_EQ(data.series[0].values, (Values{1200, -5, std::nullopt}));
    EXPECT_EQ(data.series[1].values, (Values{0, 300, 40}));
    EXPECT_EQ(data.series[2].values, (Values{21.5, std::nullopt, -2.25}));
    EXPECT_EQ(data.xAxisTitle, QStringLiteral("Test ID")); // counts carry no note

    g.log = true;
    doc->setGraph(g);
    data = TrendGraphData::of(*doc, t.db, texts);
    EXPECT_TRUE(data.logAxis);
    // On the log axis zero and negative values become gaps: 0 and -5 drop, and so does -2.25.
    EXPECT_EQ(data.series[0].values, (Values{1200, std::nullopt, std::nullopt}));
    EXPECT_EQ(data.series[1].values, (Values{std::nullopt, 300, 40}));
    EXPECT_EQ(data.series[2].values, (Values{21.5, std::nullopt, std::nullopt}));
}

TEST_F(TrendGraphDataTest, XAxisNotes) {
    struct Case {
        QStringList yFields;
        QString title;
    };
    const QString note = QStringLiteral(".             NOTE: ");
    // The notes follow one ".             NOTE: " separator, the ISO note before the class note,
    // each ending in a period; count fields and RH add none.
    const Case cases[] = {
        {{"ISO4", "NAS_Class"}, "Date" + note + "ISO codes over 24 INVALID.Classes over 12 INVALID."},
        {{"AS4059_A"}, "Date" + note + "Classes over 12 INVALID."},
        {{"ISO_Code"}, "Date" + note + "ISO codes over 24 INVALID."},
        {{"TotalCount4", "NASTotalCount5_15", "AS4059E1_TotalCount6_14"}, "Date"},
        {{"RH"}, "Date"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrendGraphData::xAxisTitle(QStringLiteral("Date"), c.yFields), c.title) << c.yFields.join(u',').toStdString();
}

TEST_F(TrendGraphDataTest, EmptyGraphs) {
    addTest(0, {{"Machine", "Pump"}, {"ISO4", 17}});
    const auto doc = newDoc();
    // Fewer than two series.
    CKVTGraph one;
    // Only the X field is given, so there is no value series.
    one.series = {doc->fieldPosition("ID")};
    one.seriesCount = 1;
    doc->setGraph(one);
    EXPECT_TRUE(TrendGraphData::of(*doc, t.db, texts).isEmpty());
    // No tests selected.
    doc->apply_standard_graph(1, {});
    EXPECT_FALSE(TrendGraphData::of(*doc, t.db, texts).isEmpty());
    doc->setFilterText(CKVTDoc::FilterRow::Equals, doc->fieldPosition("Machine"), QStringLiteral("Tank"));
    EXPECT_TRUE(TrendGraphData::of(*doc, t.db, texts).isEmpty());
}

TEST_F(TrendGraphDataTest, FiltersSelectTheTestsAndLabelsAreTheXFieldsTexts) {
    addTest(0, {{"Machine", "Pump"}, {"ISO4", 17}});
    addTest(10, {{"Machine", "Tank"}, {"ISO4", 19}});
    addTest(20, {{"Machine", "Pump"}, {"ISO4", 18}});
    const auto doc = newDoc();
    CKVTGraph g;
    // With DateTime as X, the labels are the stored timestamps, 08:00 and 08:20 for minutes 0 and
    // 20.
    g.series = {doc->fieldPosition("DateTime"), doc->fieldPosition("ISO4")};
    g.seriesCount = 2;
    doc->setGraph(g);
    // Only tests 1 and 3 are from Pump; test 2, with ISO4 19, is left out.
    doc->setFilterText(CKVTDoc::FilterRow::Equals, doc->fieldPosition("Machine"), QStringLiteral("Pump"));
    const GraphData data = TrendGraphData::of(*doc, t.db, texts);
    EXPECT_EQ(data.categories, (QStringList{"2021-03-01 08:00:00", "2021-03-01 08:20:00"}));
    EXPECT_EQ(data.series[0].values, (Values{17, 18}));
}

TEST_F(TrendGraphDataTest, DecimalPointOfTheLanguage) {
    addTest(0, {{"Temperature", 21.5}});
    const auto doc = newDoc();
    GraphData data = TrendGraphData::of(*doc, t.db, texts);
    EXPECT_EQ(data.valueText(21.5), QStringLiteral("21.5"));
    // A DecimalPoint entry in the language changes the locale of data built afterwards; whole
    // numbers such as 12000 still show no decimals.
    texts.read({QStringLiteral("<DecimalPoint>,</DecimalPoint>")});
    data = TrendGraphData::of(*doc, t.db, texts);
    EXPECT_EQ(data.numberLocale.decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(data.valueText(21.5), QStringLiteral("21,5"));
    EXPECT_EQ(data.valueText(12000), QStringLiteral("12000"));
    // With no decimal point given, the locale uses ".".
    EXPECT_EQ(GraphData::localeWithDecimalPoint(std::nullopt).decimalPoint(), QStringLiteral("."));
}
