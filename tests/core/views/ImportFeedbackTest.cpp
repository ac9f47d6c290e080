/*
 * Checks what the views report about an import. A RecordImporter run on a fresh database returns
 * counts and fills an ImportFeedback with reasons, and ImportFeedback::rejectedText words the
 * rejected lines. listCountText shows the number of tests and, once the document filters, how many
 * of them pass. SetUp creates a separate database for each test in the test environment's folder.
 */
#include "TestEnvironment.h"
#include "exchange/RecordImporter.h"
#include "lang/TextTable.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"
#include "views/ImportFeedback.h"
#include "views/ListCountText.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class FeedbackTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    TestDatabase db;
    void SetUp() override {
        const QString path = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(path);
        db.open(path);
    }
};

} // namespace

TEST_F(FeedbackTest, NamesTheRejectedLinesWithTheirReasons) {
    ImportFeedback feedback;
    // A and B are added, B with its Temperature left empty; C lacks a field and is rejected; D has
    // the same DateTime as A and counts as a duplicate even though its other fields differ.
    const QString text = QStringLiteral("Machine,DateTime,Temperature\n"
                                        "A,2026-01-01 10:00:00,20\n"
                                        "B,2026-01-02 10:00:00,warm\n"
                                        "C,2026-01-03 10:00:00\n"
                                        "D,2026-01-01 10:00:00,21\n");
    RecordImporter importer(db);
    const ImportResult result = importer.import_records(text, &feedback, 0);
    // The counts are the import's own summary: the line of the wrong shape is
    // rejected, the test whose temperature the table cannot take is stored
    // with that field empty.
    EXPECT_EQ(result.summary(), QStringLiteral("added 2, duplicates 1, rejected 1"));
    EXPECT_TRUE(ImportFeedback::rejectedText(result).startsWith(QStringLiteral("1 lines")))
        << ImportFeedback::rejectedText(result).toStdString();
    // The field left empty says which it was and why.
    const QString reasons = feedback.reasons().join(u'\n');
    EXPECT_TRUE(reasons.contains(QStringLiteral("Temperature")) &&
                reasons.contains(builtinText(Str::FieldLeftEmpty)))
        << reasons.toStdString();
    // An import that stored every line has no message.
    EXPECT_EQ(ImportFeedback::rejectedText(importer.import_records(
                  QStringLiteral("Machine,DateTime\nE,2026-02-01 00:00:00\n"), nullptr, 0)),
              QString());
}

TEST_F(FeedbackTest, ListCountNamesTheTotalOnlyWhenFiltered) {
    // Three tests, two of them from machine B, so filtering on B leaves two of three.
    RecordImporter(db).import_records(QStringLiteral("Machine,DateTime\n"
                                                     "A,2026-01-01 10:00:00\n"
                                                     "B,2026-01-02 10:00:00\n"
                                                     "B,2026-01-03 10:00:00\n"),
                                      nullptr, 0);
    TextTable texts;
    DocumentRegistry registry;
    CKVTDoc doc(db, texts, registry);
    doc.OnNewDocument({QStringLiteral("ID")});
    EXPECT_EQ(listCountText(doc, db), QStringLiteral("3 tests"));
    // An Equals filter on the Machine field; the count text then names both the filtered number
    // and the total.
    doc.setFilterText(CKVTDoc::FilterRow::Equals, doc.fieldPosition(QStringLiteral("Machine")), QStringLiteral("B"));
    EXPECT_EQ(listCountText(doc, db), QStringLiteral("2 of 3 tests (filtered)"));
}
