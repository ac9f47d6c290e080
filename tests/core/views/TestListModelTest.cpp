/*
 * Runs TestListModel and TestRecordEditor against a test database of each engine. The model reads
 * the CKVTDoc built in openDoc, so the document's sort, filter and delete hints reach it as model
 * resets, and rows are looked up by the key the model holds for each row. The key column is put in
 * front when the chosen fields lack it. Out-of-range cells give empty text, and a row whose test
 * is gone shows "---". The record editor loads one test by key, saves only to it, and on a failed
 * save keeps its edits and returns an error.
 */
#include "EngineTest.h"
#include "QtPrinters.h"
#include "lang/TextTable.h"
#include "testdb/SampleTests.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"
#include "views/TestListModel.h"
#include "views/TestRecordEditor.h"

#include <gtest/gtest.h>


using namespace corvane;

// The list, its sort, filter and deletes and the record editor on a test
// database of either engine.
class TestListModelTest : public test::EngineTest {
protected:
    TestDatabase db;
    TextTable texts;
    DocumentRegistry registry;
    std::unique_ptr<CKVTDoc> doc;

    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine gets no database.
        if (!IsSkipped())
            db.open(newDatabase());
    }
    void openDoc() {
        doc = std::make_unique<CKVTDoc>(db, texts, registry);
        doc->OnNewDocument({QStringLiteral("ID")});
    }
    // Returns the key of the new test; a temperature left out is stored from a null QVariant.
    qint64 addTest(const QString& machine, const QString& time, const QVariant& temperature = {}) {
        return db.insert(QStringLiteral("Log"), {{QStringLiteral("Machine"), machine},
                                                 {QStringLiteral("DateTime"), time},
                                                 {QStringLiteral("Temperature"), temperature}});
    }
};
// Instantiates every TEST_P below once per engine.
CORVANE_ON_BOTH_ENGINES(TestListModelTest);

TEST_P(TestListModelTest, KeyColumnIsPutInFrontWhenNotChosen) {
    const qint64 id = addTest(QStringLiteral("M1"), QStringLiteral("2026-01-01 10:00:00"));
    openDoc();
    TestListModel model(*doc);
    // Position 0 is the key field; choosing {4, 1} without it puts it in front, so column 1 shows
    // field 4 (the date) and column 2 shows field 1 (the machine).
    model.setChosenFields({4, 1});
    EXPECT_TRUE(model.hasHiddenKey());
    EXPECT_EQ(model.columnPositions(), (QList<int>{0, 4, 1}));
    EXPECT_EQ(model.cellText(0, 0), QString::number(id));
    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("2026-01-01 10:00:00"));
    EXPECT_EQ(model.cellText(0, 2), QStringLiteral("M1"));

    // 999 and -3 are not field positions and are dropped; with the key chosen first, nothing is
    // added in front.
    model.setChosenFields({0, 1, 999, -3});
    EXPECT_FALSE(model.hasHiddenKey());
    EXPECT_EQ(model.columnPositions(), (QList<int>{0, 1}));
}

TEST_P(TestListModelTest, RowsFollowTheQueryOrderFarFromTheTop) {
    // A thousand rows puts rows 500, 501 and 999 far from the top.
    SampleTests::add(db, 1000, 7);
    openDoc();
    TestListModel model(*doc);
    model.setChosenFields({0, 4, 1});
    ASSERT_EQ(model.rowCount(), 1000);
    // Newest first: the rows in the middle have the times the database sorts there.
    for (const int row : {500, 501, 999, 0}) {
        // The database's own descending order with OFFSET is the reference for each row.
        const QString expected =
            db.scalar(QStringLiteral("SELECT \"DateTime\" FROM \"Log\" ORDER BY \"DateTime\" DESC LIMIT 1 OFFSET ?"), {row})
                .toString();
        EXPECT_EQ(model.cellText(row, 1), expected) << row;
        // KeyRole gives the same key as keyAt, here read from column 2 of the row.
        EXPECT_EQ(model.data(model.index(row, 2), TestListModel::KeyRole).toLongLong(), model.keyAt(row));
    }
    // rowOfKey is the inverse of keyAt.
    EXPECT_EQ(model.rowOfKey(model.keyAt(777)), 777);
}

TEST_P(TestListModelTest, FollowsTheDocumentsFilterSortAndDeletes) {
    addTest(QStringLiteral("B"), QStringLiteral("2026-01-02 10:00:00"));
    addTest(QStringLiteral("A"), QStringLiteral("2026-01-01 10:00:00"));
    addTest(QStringLiteral("C"), QStringLiteral("2026-01-03 10:00:00"));
    openDoc();
    TestListModel model(*doc);
    model.setChosenFields({0, 1});
    int resets = 0;
    // Each change below that resets the model adds one.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    // The first sort on Machine is ascending (A first); the second sort on the same field reverses
    // it (C first).
    doc->sort_by_field(QStringLiteral("Machine"));
    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("A"));
    doc->sort_by_field(QStringLiteral("Machine"));
    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("C"));

    // Position 4 is DateTime; a From of 2 January keeps B and C, and clearing the text removes the
    // filter again.
    doc->setFilterText(CKVTDoc::FilterRow::From, 4, QStringLiteral("2026-01-02 00:00:00"));
    EXPECT_EQ(model.rowCount(), 2);
    doc->setFilterText(CKVTDoc::FilterRow::From, 4, QString());
    EXPECT_EQ(model.rowCount(), 3);

    // The delete goes straight to the database, and the TestsDeleted hint is what the model
    // follows; with the descending sort row 0 is C, so B is first afterwards.
    CKVTDoc::delete_tests(db, {model.keyAt(0)});
    doc->update_all_views(Hint::TestsDeleted);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("B"));
    // Two sorts, two filter changes and one delete give five resets.
    EXPECT_EQ(resets, 5);
}

TEST_P(TestListModelTest, RowDeletedBehindTheListShowsUnreadable) {
    addTest(QStringLiteral("A"), QStringLiteral("2026-01-01 10:00:00"));
    openDoc();
    TestListModel model(*doc);
    model.setChosenFields({0, 1});
    // The test is removed behind the document's back, so the model still holds its key but finds
    // no record for it.
    db.remove(QStringLiteral("Log"), model.keyAt(0));
    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("---"));
}

TEST_P(TestListModelTest, HeadersAreTheFieldTitlesAndOutOfRangeCellsEmpty) {
    addTest(QStringLiteral("A"), QStringLiteral("2026-01-01 10:00:00"), 21.5);
    openDoc();
    TestListModel model(*doc);
    // Position 9 holds the temperature, stored as 21.5.
    model.setChosenFields({0, 9});
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), doc->field_title(9));
    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("21.5"));
    // Column 2 is past the two chosen columns and row 5 is past the only row; both give empty
    // text, and keyAt gives -1.
    EXPECT_EQ(model.cellText(0, 2), QString());
    EXPECT_EQ(model.cellText(5, 1), QString());
    EXPECT_EQ(model.keyAt(5), -1);
}

TEST_P(TestListModelTest, SampleTestsCountsFallWithSizeAndCodesMatchThem) {
    // Checks the generated data: every DateTime is distinct, no TotalCount in the checked pairs
    // exceeds the one before it, and ISO_Code equals ISO4, ISO6 and ISO14 joined by slashes.
    SampleTests::add(db, 200, 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 200);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT \"DateTime\") FROM \"Log\"")).toInt(), 200);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\" WHERE \"TotalCount4\" < \"TotalCount6\" "
                                       "OR \"TotalCount6\" < \"TotalCount14\" OR \"TotalCount21\" < \"TotalCount68\""))
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\" WHERE \"ISO_Code\" <> \"ISO4\" || '/' || "
                                       "\"ISO6\" || '/' || \"ISO14\""))
                  .toInt(),
              0);
}

TEST_P(TestListModelTest, RecordEditorSavesIntoItsOwnTestByKey) {
    const qint64 first = addTest(QStringLiteral("A"), QStringLiteral("2026-01-01 10:00:00"));
    const qint64 second = addTest(QStringLiteral("B"), QStringLiteral("2026-01-02 10:00:00"));
    // The editor works on the database alone, without a document.
    TestRecordEditor editor(db);
    ASSERT_TRUE(editor.load(first));
    EXPECT_FALSE(editor.modified());
    // With nothing changed, save succeeds and returns no error.
    EXPECT_EQ(editor.save(), std::nullopt);
    editor.setReference(QStringLiteral("Pump 7"));
    editor.setDateText(QStringLiteral("2026-01-05 09:30:00"));
    // Both edits go to the first test only; the second test's reference stays null.
    EXPECT_EQ(editor.save(), std::nullopt);
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"TestRef\" FROM \"Log\" WHERE \"ID\" = ?"), {first}).toString(),
              QStringLiteral("Pump 7"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"DateTime\" FROM \"Log\" WHERE \"ID\" = ?"), {first}).toString(),
              QStringLiteral("2026-01-05 09:30:00"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT \"TestRef\" FROM \"Log\" WHERE \"ID\" = ?"), {second}).isNull());
}

TEST_P(TestListModelTest, RecordEditorKeepsEditsItCannotSave) {
    const qint64 id = addTest(QStringLiteral("A"), QStringLiteral("2026-01-01 10:00:00"));
    TestRecordEditor editor(db);
    ASSERT_TRUE(editor.load(id));
    // 31 February cannot be read as a date, so the save fails, returns its error and leaves the
    // edit pending.
    editor.setDateText(QStringLiteral("31.02.2026"));
    EXPECT_FALSE(editor.dateReadable());
    EXPECT_TRUE(editor.save().has_value());
    EXPECT_TRUE(editor.modified());
    editor.setDateText(QStringLiteral("2026-01-01 10:00:00"));
    // The date is valid again, but a 300-character reference still makes the save fail, and the
    // reference is not stored.
    editor.setReference(QString(300, u'x'));
    EXPECT_TRUE(editor.save().has_value());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"TestRef\" FROM \"Log\" WHERE \"ID\" = ?"), {id}).isNull(), true);
    // Loading a key that has no test fails.
    EXPECT_FALSE(editor.load(id + 100));
}
