/*
 * Tests the report forms and how a test's values are edited and shown. The sheets take typed
 * values, while the printed pages only show them. NumberedList maps text-table list keys to stored
 * numbers and back, and TestRecordEditor writes typed texts into a Log row by the type of each
 * column. ReportValues turns stored or unsaved values into the texts and ticks the forms print.
 * Fixture tests add their rows to the template database's Log table, and the text table is filled
 * with the report lists before each test.
 */
#include "reports/NumberedList.h"
#include "reports/ReportForm.h"
#include "reports/ReportValues.h"
#include "testdb/LogSchema.h"
#include "views/TestRecordEditor.h"

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class ReportFormTest : public ::testing::Test {
protected:
    void SetUp() override { test::addReportLists(texts); }
    // Every row gets the same DateTime appended to the given values; the new row's ID is returned.
    qint64 addTest(ColumnValues values) {
        values.emplace_back(QStringLiteral("DateTime"), QStringLiteral("2021-03-01 08:00:00"));
        return t.db.insert(QStringLiteral("Log"), values);
    }

    test::TestEnvironment env;
    test::TemplateDatabase t{env};
    TextTable texts;
};

} // namespace

TEST(ReportForms, EveryControlIsBoundToAColumnOfTheTestQuery) {
    std::vector<const ReportForm*> forms;
    for (int n = 1; n <= ReportForm::sheetCount; ++n)
        forms.push_back(&ReportForm::sheet(n));
    for (int n = 1; n <= ReportForm::pageCount; ++n)
        forms.push_back(&ReportForm::page(n));
    for (const ReportForm* form : forms) {
        for (const ReportField& f : form->fields()) {
            // These two names are shown by the forms but are no columns of Log, so only they may
            // lack a schema position.
            const bool computed = f.column == "AS4059" || f.column == "ReferenceExplanation";
            EXPECT_TRUE(computed || LogSchema::positionOf(f.column).has_value())
                << form->title.toStdString() << ": " << f.column.toStdString();
        }
    }
}

TEST(ReportForms, TheSheetsEditWhatTheLaboratoryTypes) {
    struct Case {
        int sheet;
        QStringList editable;
    };
    const Case cases[] = {
        {1, {"Customer", "Fluid", "TankVolume", "Viscosity", "WorkingHours", "Contamination", "SampleMethodID",
             "SampleDate"}},
        {2, {"AnalysisRequestedCounting", "AnalysisRequestedWater", "AnalysisRequestedFilterability",
             "AnalysisRequestedMembrane", "AnalysisRequestedPhotography", "AnalysisRequestedViscosity",
             "AnalysisRequestedTAN", "ResultWater", "ResultFilterability", "ResultViscosity", "ResultViscosityTemp",
             "ResultTAN", "CountingNotes"}},
        {3, {"FilterabilityVolume", "FilterabilityTime", "FilterabilityArea", "ResultFilterability",
             "FilterabilityIndex", "CountingFailureID"}},
        {4, {"MembraneSize", "MembraneVolume", "MembranePoreSize", "ContaminationLightMetal",
             "ContaminationDarkMetal", "ContaminationYellowMetal", "ContaminationSilica",
             "ContaminationRubberPlastic", "ContaminationFibre", "ContaminationOther"}},
    };
    for (const Case& c : cases) {
        const ReportForm& sheet = ReportForm::sheet(c.sheet);
        // Compared as lists, so the editable columns must also come in this order.
        EXPECT_EQ(sheet.editableColumns(), c.editable) << c.sheet;
        // Every sheet names its test, read-only.
        ASSERT_TRUE(sheet.field("ID").has_value()) << c.sheet;
        EXPECT_FALSE(sheet.field("ID")->editable());
    }
    // firstKey is the text-table key where the field's list of entries starts.
    EXPECT_EQ(ReportForm::sheet(1).field("SampleMethodID")->firstKey, 3001);
    EXPECT_EQ(ReportForm::sheet(3).field("CountingFailureID")->firstKey, 2001);
    EXPECT_EQ(ReportForm::page(3).field("ReferenceID")->kind, ReportField::Kind::Reference);
    // The printed pages only show.
    for (int n = 1; n <= ReportForm::pageCount; ++n) {
        for (const ReportField& f : ReportForm::page(n).fields())
            EXPECT_TRUE(f.kind != ReportField::Kind::Edit && f.kind != ReportField::Kind::Notes) << f.column.toStdString();
    }
}

TEST(NumberedLists, EntriesUpToTheFirstMissingKeyStoredAsPositionPlusOne) {
    TextTable texts;
    test::addReportLists(texts);
    // Entries are read from key 3001 on and stop at the first key the table lacks.
    EXPECT_EQ(NumberedList::entries(texts, 3001), (QStringList{"Bottle sample", "Online", "Sampling valve"}));
    // The names stop before the explanations at 1101 even when all 99 are there.
    TextTable full;
    // Keys 1001 to 1110 are all present, yet only 99 entries are taken.
    for (int key = 1001; key <= 1110; ++key)
        test::addTexts(full, {{key, "x"}});
    EXPECT_EQ(NumberedList::entries(full, 1001).size(), 99);
    // With no text at the first key the list is empty.
    EXPECT_TRUE(NumberedList::entries(TextTable{}, 2001).isEmpty());

    // A stored number is the list position plus one, and position -1, meaning no entry, is stored
    // as an empty text.
    EXPECT_EQ(NumberedList::storedText(0), "1");
    EXPECT_EQ(NumberedList::storedText(2), "3");
    EXPECT_EQ(NumberedList::storedText(-1), "");
    struct Case {
        const char* stored;
        int position;
    };
    // For a list of 3, "4" and "0" lie outside it, and empty or non-numeric texts also give -1.
    for (const Case c : {Case{"1", 0}, Case{"3", 2}, Case{"", -1}, Case{"4", -1}, Case{"0", -1}, Case{"x", -1}})
        EXPECT_EQ(NumberedList::position(QString::fromUtf8(c.stored), 3), c.position) << c.stored;
}

// Typed texts are converted by column type and saved by save(), which returns nullopt on success.
TEST_F(ReportFormTest, TypedValuesAreStoredByTheirColumnTypes) {
    const qint64 id = addTest({{"Customer", "Old"}, {"TankVolume", 10.0}, {"SampleMethodID", 1}});
    TestRecordEditor editor(t.db);
    ASSERT_TRUE(editor.load(id));
    editor.setValue("Customer", "Hydraulik AG");
    editor.setValue("TankVolume", "12,5");
    editor.setValue("SampleMethodID", NumberedList::storedText(1));
    editor.setValue("SampleDate", "2021-02-27");
    editor.setValue("AnalysisRequestedWater", "1");
    editor.setValue("CountingFailureID", NumberedList::storedText(-1));
    editor.setValue("CountingNotes", "line 1\nline 2");
    ASSERT_TRUE(editor.modified());
    EXPECT_EQ(editor.save(), std::nullopt);
    EXPECT_EQ(t.rows(QStringLiteral("SELECT Customer, TankVolume, SampleMethodID, SampleDate, "
                                     "AnalysisRequestedWater, CountingFailureID, CountingNotes FROM Log WHERE ID = ") +
                     QString::number(id)),
              QStringList{"Hydraulik AG|12.5|2|2021-02-27 00:00:00|1|<null>|line 1\nline 2"});
    // A successful save clears the modified state.
    EXPECT_FALSE(editor.modified());
}

TEST_F(ReportFormTest, AnUnreadableEntryKeepsTheTestAndNamesTheField) {
    const qint64 id = addTest({{"Customer", "Old"}, {"TankVolume", 10.0}});
    TestRecordEditor editor(t.db);
    ASSERT_TRUE(editor.load(id));
    editor.setValue("Customer", "New");
    // The third argument is the field's title, which the save message names together with the
    // unreadable text.
    editor.setValue("TankVolume", "ten litres", "Volume of Tank");
    EXPECT_EQ(editor.unreadableColumn(), QStringLiteral("TankVolume"));
    const auto problem = editor.save();
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains("Volume of Tank")) << problem->toStdString();
    EXPECT_TRUE(problem->contains("ten litres"));
    // Nothing was written, and the typed texts are still there.
    EXPECT_EQ(t.rows("SELECT Customer, TankVolume FROM Log"), QStringList{"Old|10"});
    EXPECT_EQ(editor.value("TankVolume"), "ten litres");
    EXPECT_EQ(editor.value("Customer"), "New");

    // TankVolume is emptied first, so the failing save is due to the bad date alone.
    for (const char* bad : {"31.02.2021x", "yesterday"}) {
        editor.setValue("TankVolume", "");
        editor.setValue("SampleDate", bad, "Sample Date");
        ASSERT_TRUE(editor.save().has_value()) << bad;
    }
}

TEST_F(ReportFormTest, TheEnginesRefusalIsGivenOnce) {
    const qint64 id = addTest({});
    TestRecordEditor editor(t.db);
    ASSERT_TRUE(editor.load(id));
    // The trigger aborts every UPDATE on Log, so save must pass on the engine's own message.
    t.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Log BEGIN SELECT RAISE(ABORT, 'locked by QA'); END"));
    editor.setValue("Customer", "X");
    const auto problem = editor.save();
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains("locked by QA")) << problem->toStdString();
}

TEST_F(ReportFormTest, ValuesShownOnTheFormsAndPages) {
    const qint64 id = addTest({{"SampleMethodID", 2},
                               {"CountingFailureID", 7},
                               {"AnalysisRequestedTAN", 1},
                               {"ReferenceID", 3},
                               {"Customer", "Works 4"}});
    TestRecordEditor editor(t.db);
    ASSERT_TRUE(editor.load(id));
    const ReportValues values(t.db, texts);
    // Stored 2 is position 1 of the list, which is "Online".
    EXPECT_EQ(values.text(editor, *ReportForm::sheet(1).field("SampleMethodID")), "Online");
    // A stored number off the list shows nothing.
    EXPECT_EQ(values.text(editor, *ReportForm::sheet(3).field("CountingFailureID")), "");
    EXPECT_TRUE(values.ticked(editor, *ReportForm::sheet(2).field("AnalysisRequestedTAN")));
    EXPECT_FALSE(values.ticked(editor, *ReportForm::sheet(2).field("AnalysisRequestedWater")));
    // Page 3 names the system by the table's own texts.
    const ReportForm& page3 = ReportForm::page(3);
    EXPECT_EQ(values.text(editor, *page3.field("ReferenceID")), "ISO 4406 16/14/11");
    EXPECT_EQ(values.text(editor, *page3.field("ReferenceExplanation")), "Target cleanliness ISO 4406 16/14/11");
    EXPECT_EQ(values.entries(*page3.field("ReferenceID")).size(), 9);
    // Unsaved edits are what prints.
    editor.setValue("Customer", "Works 5");
    EXPECT_EQ(values.text(editor, *ReportForm::page(1).field("Customer")), "Works 5");
    // Clearing the unsaved ReferenceID also clears the computed explanation derived from it.
    editor.setValue("ReferenceID", "");
    EXPECT_EQ(values.text(editor, *page3.field("ReferenceExplanation")), "");
}
