/*
 * Tests ReferenceEditor, a form that steps through the rows of the Reference table one system at a
 * time among nine. Limits are read and typed as text by column index. Typed text is stored when
 * the form moves to another system or on save, and a refused store keeps the form where it is.
 * SizeDistributionData then shows those stored limits for a test tied to the system. SetUp fills
 * the text table with the report lists and then opens the editor, which starts on system 1.
 */
#include "graphs/SizeDistributionData.h"
#include "reports/ReferenceEditor.h"

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Members are built in declaration order, so env and the template database exist before the editor
// is built from t.db and texts.
class ReferenceEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::addReportLists(texts);
        editor.open();
    }
    test::TestEnvironment env;
    test::TemplateDatabase t{env};
    TextTable texts;
    ReferenceEditor editor{t.db, texts};
};

// Column index of the Count14_Upper limit, which the first test confirms through column().
constexpr int upper14 = 8 + 2;

} // namespace

TEST_F(ReferenceEditorTest, EnterStoresTheLimitAndShowsTheNextSystem) {
    ASSERT_EQ(editor.count(), 9);
    ASSERT_EQ(editor.move(ReferenceEditor::Move::Next), std::nullopt);
    ASSERT_EQ(editor.id(), 2);
    EXPECT_EQ(ReferenceEditor::column(upper14), "Count14_Upper");
    EXPECT_EQ(editor.limitText(upper14), "1000");
    editor.setLimitText(upper14, "1200");
    // A move returns nullopt when it succeeded; this one stores the typed 1200 in row 2 while
    // Count14 stays 500.
    ASSERT_EQ(editor.move(ReferenceEditor::Move::Next), std::nullopt);
    EXPECT_EQ(editor.id(), 3);
    EXPECT_EQ(t.rows("SELECT Count14_Upper, Count14 FROM Reference WHERE ID = 2"), QStringList{"1200|500"});

    // The size distribution of a test tied to system 2 shows the new limit at column 3.
    const qint64 test = t.db.insert(QStringLiteral("Log"), {{"DateTime", "2021-03-01 08:00:00"},
                                                              {"TotalCount4", 100},
                                                              {"ReferenceID", 2}});
    const GraphData data = SizeDistributionData::forTest(t.db, test, QStringLiteral("T"), texts);
    ASSERT_GE(data.series.size(), 2u);
    EXPECT_EQ(data.series[1].role, GraphSeries::Role::UpperLimit);
    // series[1] is the upper-limit line, and values[2] is its third size class, now the stored
    // 1200.
    EXPECT_EQ(data.series[1].values[2], 1200);
}

TEST_F(ReferenceEditorTest, ClearedLimitsAreNoneAndUnchangedSystemsAreNotWritten) {
    editor.move(ReferenceEditor::Move::Next);
    editor.setLimitText(0, "");
    editor.setLimitText(15, "-1");
    ASSERT_EQ(editor.save(), std::nullopt);
    // An emptied limit is stored as NULL, while the typed "-1" is stored as it stands.
    EXPECT_EQ(t.rows("SELECT Count4, Count68_Upper FROM Reference WHERE ID = 2"), QStringList{"<null>|-1"});
    t.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Reference BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // Nothing typed: moving writes nothing, so the trigger never fires.
    EXPECT_EQ(editor.move(ReferenceEditor::Move::Next), std::nullopt);
    editor.setLimitText(1, "5");
    // After an edit the move must write, the trigger aborts it, and the returned message carries
    // the trigger's text.
    const auto refused = editor.move(ReferenceEditor::Move::Next);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains("no"));
    // The refused move leaves the form on system 3.
    EXPECT_EQ(editor.id(), 3);
}

TEST_F(ReferenceEditorTest, ALimitThatIsNoWholeNumberKeepsTheFormOnItsSystem) {
    editor.move(ReferenceEditor::Move::Last);
    // Each of these is refused, "-7" included, although "-1" is taken in the test above. The
    // message names the field's title, the form stays on system 9 and the typed text remains.
    for (const char* bad : {"12.5", "many", "-7"}) {
        editor.setLimitText(upper14, QString::fromUtf8(bad));
        const auto problem = editor.move(ReferenceEditor::Move::First);
        ASSERT_TRUE(problem.has_value()) << bad;
        EXPECT_TRUE(problem->contains("Upper Limit 14")) << problem->toStdString();
        EXPECT_EQ(editor.id(), 9);
        EXPECT_EQ(editor.limitText(upper14), QString::fromUtf8(bad));
    }
    EXPECT_EQ(t.rows("SELECT Count14_Upper FROM Reference WHERE ID = 9"), QStringList{"130000"});
}

TEST_F(ReferenceEditorTest, MovesStopAtTheEndsAndNamesComeFromTheTextTable) {
    struct Case {
        ReferenceEditor::Move move;
        qint64 id;
    };
    // Previous on the first system stays at 1 and Next on the last stays at 9, and both still
    // return nullopt.
    const Case cases[] = {{ReferenceEditor::Move::Previous, 1}, {ReferenceEditor::Move::Last, 9},
                          {ReferenceEditor::Move::Next, 9},     {ReferenceEditor::Move::Previous, 8},
                          {ReferenceEditor::Move::First, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(editor.move(c.move), std::nullopt);
        EXPECT_EQ(editor.id(), c.id);
    }
    // From system 1, two moves reach system 3, whose name and explanation come from the text
    // table.
    editor.move(ReferenceEditor::Move::Next);
    editor.move(ReferenceEditor::Move::Next);
    EXPECT_EQ(editor.name(), "Band 16/14/11");
    EXPECT_EQ(editor.explanation(), "Target 16/14/11");
}
