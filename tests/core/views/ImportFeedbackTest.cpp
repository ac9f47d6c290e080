#include "TestEnvironment.h"
#include "exchange/RecordImporter.h"
#include "lang/TextTable.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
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

TEST_F(FeedbackTest, CountsAddedDuplicatesAndRejectedLinesWithTheirReasons) {
    ImportFeedback feedback;
    EXPECT_EQ(feedback.rejectedText(), QString());
    const QString text = QStringLiteral("Machine,DateTime,Temperature\n"
                                        "A,2026-01-01 10:00:00,20\n"
                                        "B,2026-01-02 10:00:00,warm\n"
                                        "C,2026-01-03 10:00:00\n"
                                        "D,2026-01-01 10:00:00,21\n");
    RecordImporter importer(db);
    feedback.add(importer.import_records(text, &feedback, 0));
    EXPECT_EQ(feedback.total().added, 1);
    EXPECT_EQ(feedback.total().duplicates, 1);
    EXPECT_EQ(feedback.rejected(), 2);
    EXPECT_EQ(feedback.statusText(), QStringLiteral("Import: 1 added, 1 duplicates, 2 rejected."));
    EXPECT_TRUE(feedback.rejectedText().startsWith(QStringLiteral("2 lines")));
    // Each rejected line says why.
    EXPECT_GE(feedback.reasons().size(), 2);
    EXPECT_TRUE(feedback.reasons().join(u'\n').contains(QStringLiteral("Temperature")))
        << feedback.reasons().join(u'\n').toStdString();
    // A second import adds to the counts.
    feedback.add(importer.import_records(QStringLiteral("Machine,DateTime\nE,2026-02-01 00:00:00\n"), &feedback, 0));
    EXPECT_EQ(feedback.statusText(), QStringLiteral("Import: 2 added, 1 duplicates, 2 rejected."));
}

TEST_F(FeedbackTest, ListCountNamesTheTotalOnlyWhenFiltered) {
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
    doc.setFilterText(CKVTDoc::FilterRow::Equals, doc.fieldPosition(QStringLiteral("Machine")), QStringLiteral("B"));
    EXPECT_EQ(listCountText(doc, db), QStringLiteral("2 of 3 tests (filtered)"));
}
