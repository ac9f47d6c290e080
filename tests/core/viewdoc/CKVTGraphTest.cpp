/*
 * Checks how a graph's three style flags map to a chart type, how a graph is built from 1-based
 * entries, where the graph section sits in a view file, and how the view document applies the
 * standard graphs. The document tests drive a CKVTDoc made by the GraphDocTest fixture, which
 * records each hint the document sends through viewsUpdated, so a test can check that one change
 * sends exactly one GraphSettingsChanged. Graph settings survive a save and reopen, and a file cut
 * inside the graph flags is refused with an error text.
 */
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/CKVTGraph.h"
#include "viewdoc/DocumentRegistry.h"
#include "viewdoc/KvtFile.h"
#include "viewdoc/StandardGraph.h"

#include "lang/TextTable.h"

#include "../exchange/ImportTestSupport.h"
#include "QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using ChartType = CKVTGraph::ChartType;

TEST(CKVTGraph, ChartTypeOfTheFlags) {
    struct Case {
        bool bar, area, three_d;
        ChartType type;
        CKVTGraph::Style style;
    };
    // Each of the eight flag combinations appears once; bar together with area gives a step chart,
    // so neither flag alone decides the style.
    const Case cases[] = {
        {true, false, true, ChartType::Bar3D, CKVTGraph::Style::Bar},
        {true, false, false, ChartType::Bar2D, CKVTGraph::Style::Bar},
        {false, false, true, ChartType::Line3D, CKVTGraph::Style::Line},
        {false, false, false, ChartType::Line2D, CKVTGraph::Style::Line},
        {false, true, true, ChartType::Area3D, CKVTGraph::Style::Area},
        {false, true, false, ChartType::Area2D, CKVTGraph::Style::Area},
        {true, true, true, ChartType::Step3D, CKVTGraph::Style::Step},
        {true, true, false, ChartType::Step2D, CKVTGraph::Style::Step},
    };
    for (const Case& c : cases) {
        CKVTGraph g;
        g.bar = c.bar;
        g.area = c.area;
        g.three_d = c.three_d;
        g.log = true; // the axis has nothing to do with the type
        EXPECT_EQ(g.chartType(), c.type) << c.bar << c.area << c.three_d;
        EXPECT_EQ(CKVTGraph::style(c.type), c.style) << static_cast<int>(c.type);
        EXPECT_EQ(CKVTGraph::hasDepth(c.type), c.three_d) << static_cast<int>(c.type);
    }
    // Pins the enum's numeric order, so moving a member fails here even when the name-based checks
    // above still pass.
    EXPECT_EQ(static_cast<int>(ChartType::Step2D), 7);
}

TEST(CKVTGraph, PropertiesListsSkipTheEmptyEntry) {
    // X = position 0, Y1 empty, Y2 = position 7, Y3 = position 12, the rest empty.
    const CKVTGraph g = CKVTGraph::fromEntries({1, 0, 8, 13, 0, 0, 0, 0, 0}, true, false, true, false);
    EXPECT_EQ(g.series, (std::vector<std::int32_t>{0, 7, 12}));
    EXPECT_EQ(g.seriesCount, 3);
    EXPECT_TRUE(g.three_d);
    EXPECT_FALSE(g.area);
    EXPECT_TRUE(g.bar);
    EXPECT_FALSE(g.log);
    // entry() reads the compacted series, not the original slots: entry(2) is 12 + 1 = 13, and
    // entry(3), past the three series, is 0.
    EXPECT_EQ(g.entry(0), 1);
    EXPECT_EQ(g.entry(2), 13);
    EXPECT_EQ(g.entry(3), 0);
}

// Only the series and two flags are set; the 30 expected bytes are 2 for the count, 8 for the two
// positions, 4 for the series count and 16 for the four flags.
TEST(CKVTGraph, FlagsFollowTheSeriesInTheFile) {
    KvtFile::Content c;
    c.graph.series = {4, 9};
    c.graph.seriesCount = 2;
    c.graph.three_d = true;
    c.graph.bar = true;
    const QByteArray bytes = KvtFile::write(c);
    // Count, two positions, series count, then three_d, area, bar, log.
    EXPECT_EQ(bytes.left(30), QByteArray("\x02\x00" "\x04\x00\x00\x00" "\x09\x00\x00\x00"
                                         "\x02\x00\x00\x00" "\x01\x00\x00\x00" "\x00\x00\x00\x00"
                                         "\x01\x00\x00\x00" "\x00\x00\x00\x00", 30));
    // A file that stops inside the graph section is refused.
    for (qsizetype n = 0; n < 30; ++n)
        EXPECT_THROW(KvtFile::read(bytes.left(n)), KvtFileError) << n;
}

class GraphDocTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    test::TemplateDatabase t{env};
    TextTable texts;
    DocumentRegistry registry;
    std::vector<Hint> hints;
    const QStringList codeFields{"ID", "ISO4", "ISO6", "ISO14"};

    // Every document made here starts from OnNewDocument with the four code fields, and each hint
    // it sends after the connect lands in hints.
    std::unique_ptr<CKVTDoc> newDoc() {
        auto doc = std::make_unique<CKVTDoc>(t.db, texts, registry);
        QObject::connect(doc.get(), &CKVTDoc::viewsUpdated, [this](Hint h) { hints.push_back(h); });
        doc->OnNewDocument(codeFields);
        return doc;
    }
    static QStringList names(const CKVTDoc& doc) {
        QStringList result;
        // Series entries are field positions, and the lookup assumes each of them lies inside
        // fields().
        for (const std::int32_t p : doc.graph().series)
            result << doc.fields()[static_cast<std::size_t>(p)].name;
        return result;
    }
};

TEST_F(GraphDocTest, EachStandardGraph) {
    const auto doc = newDoc();
    const int date = doc->fieldPosition(QStringLiteral("DateTime"));
    const auto& graphs = StandardGraph::all();
    ASSERT_EQ(graphs.size(), 9u);
    // The loop covers indexes 1 to 8; the default graph is checked separately below through
    // StandardGraph::defaultGraph.
    for (int n = 1; n < 9; ++n) {
        // The user's X field stays.
        CKVTGraph g = doc->graph();
        g.series = {date};
        g.seriesCount = 1;
        // Log starts opposite to the standard graph's value, so the check after the apply proves
        // apply_standard_graph set it rather than kept it.
        g.log = !graphs[static_cast<std::size_t>(n)].log;
        doc->setGraph(g);
        // Cleared right before the call, so the check below sees only the hints of this one apply.
        hints.clear();
        doc->apply_standard_graph(n, codeFields);
        EXPECT_EQ(names(*doc), QStringList{"DateTime"} + graphs[static_cast<std::size_t>(n)].yFields) << n;
        EXPECT_EQ(doc->graph().seriesCount, static_cast<int>(doc->graph().series.size()));
        EXPECT_EQ(doc->graph().log, graphs[static_cast<std::size_t>(n)].log) << n;
        EXPECT_EQ(hints, std::vector<Hint>{Hint::GraphSettingsChanged}) << n;
    }
    EXPECT_EQ(builtinText(graphs[4].name), QStringLiteral("ISO Counts"));
    // The last graph the loop applied is index 8, so its log setting is the one left here.
    EXPECT_TRUE(doc->graph().log);
    // "Default" resets X to ID, draws the view format's codes and turns log off.
    doc->apply_standard_graph(StandardGraph::defaultGraph, codeFields);
    EXPECT_EQ(names(*doc), codeFields);
    EXPECT_FALSE(doc->graph().log);
    // Without series the X field becomes ID.
    CKVTGraph none;
    doc->setGraph(none);
    doc->apply_standard_graph(6, codeFields);
    EXPECT_EQ(names(*doc), (QStringList{"ID", "RH", "Temperature"}));
    // An index outside the list changes nothing.
    hints.clear();
    // Nine is one past the last index of the nine-entry list.
    doc->apply_standard_graph(9, codeFields);
    EXPECT_TRUE(hints.empty());
}

TEST_F(GraphDocTest, GraphSectionOfAViewFileWrittenAndReadBack) {
    const auto doc = newDoc();
    doc->apply_standard_graph(4, codeFields);
    // After graph 4, toggling ThreeD and Area leaves bar off, which chartType maps to Area3D once
    // the file is reopened.
    doc->toggleGraphFlag(CKVTDoc::GraphFlag::ThreeD);
    doc->toggleGraphFlag(CKVTDoc::GraphFlag::Area);
    EXPECT_TRUE(doc->graphFlag(CKVTDoc::GraphFlag::Area));
    EXPECT_FALSE(doc->graphFlag(CKVTDoc::GraphFlag::Bar));
    const QString path = env.path(QStringLiteral("counts.kvt"));
    doc->OnSaveDocument(path);

    auto reopened = std::make_unique<CKVTDoc>(t.db, texts, registry);
    QString error;
    ASSERT_TRUE(reopened->OnOpenDocument(path, &error)) << error.toStdString();
    EXPECT_EQ(reopened->graph(), doc->graph());
    EXPECT_EQ(reopened->graph().chartType(), ChartType::Area3D);
    // Log comes from standard graph 4 and is kept through the file.
    EXPECT_TRUE(reopened->graph().log);
    // All nine series, the X field included, survive the round trip.
    EXPECT_EQ(names(*reopened).size(), 9);

    // Cut inside the flags: the view is not opened.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QFile cut(env.path(QStringLiteral("cut.kvt")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Two bytes of series count, nine 4-byte positions and the 4-byte series count, then 6 of the
    // 16 flag bytes, so the cut falls inside the flags.
    cut.write(bytes.left(2 + 9 * 4 + 4 + 6));
    cut.close();
    auto refused = std::make_unique<CKVTDoc>(t.db, texts, registry);
    // OnOpenDocument reports the damaged file through its return value and the error text.
    EXPECT_FALSE(refused->OnOpenDocument(cut.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
}
