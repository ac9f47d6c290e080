/*
 * Tests CKVTDoc, the document behind a list of tests, on both database engines. Each test gets a
 * fresh template database seeded with three tests: ID 1 is Pump 9 on 1 March, ID 2 is Pump 10 on 3
 * March and ID 3 is Tank 100 on 2 March. The tests check how the query selects and orders the
 * listed IDs: per-field equals/from/to texts plus a sort field and direction. They also check how
 * cells and filter lists are formatted, how rows are paged, how the current test is kept by its
 * ID, which viewsUpdated hints are sent, and how settings and data exports are written to files.
 */
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"
#include "viewdoc/KvtFile.h"

#include "exchange/RecordImporter.h"
#include "lang/TextTable.h"
#include "testdb/OperationProgress.h"
#include "testdb/RowSet.h"

#include "../exchange/ImportTestSupport.h"
#include "EngineTest.h"
#include "QtPrinters.h"

#include <QFile>

#include <future>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Passed to OnNewDocument; the graph series become position 0 followed by the positions of the
// three ISO fields.
const QStringList isoCodeFields{"ID", "ISO4", "ISO6", "ISO14"};

} // namespace

class CKVTDocTest : public test::EngineTest {
protected:
    test::TemplateDatabase t;
    TextTable texts;
    // Shared by every document in a test, so an import given this registry reaches them all.
    DocumentRegistry registry;
    // Hints in the order the documents emitted them.
    std::vector<Hint> hints;

    void SetUp() override {
        EngineTest::SetUp();
        // EngineTest::SetUp can skip an engine that is unavailable; no database is opened then.
        if (IsSkipped())
            return;
        t.open(newDatabase());
        // The seed gives IDs 1 to 3 in row order; the volumes 12.5, 1000000 and 0.1 and the
        // TestRef texts "7 bar" and "abc" feed the formatting checks.
        RecordImporter(t.db).import_records(
            QStringLiteral("Machine,TestNumber,DateTime,TankVolume,ISO4,TestRef\n"
                           "Pump,9,2021-03-01 10:00:00,12.5,18,7 bar\n"
                           "Pump,10,2021-03-03 10:00:00,1000000,19,abc\n"
                           "Tank,100,2021-03-02 10:00:00,0.1,17,\n"),
            nullptr, 0);
    }
    std::unique_ptr<CKVTDoc> newDoc() {
        auto doc = std::make_unique<CKVTDoc>(t.db, texts, registry);
        // Connected before OnNewDocument, so hints from the first query are caught as well.
        QObject::connect(doc.get(), &CKVTDoc::viewsUpdated, [this](Hint h) { hints.push_back(h); });
        doc->OnNewDocument(isoCodeFields);
        return doc;
    }
    // IDs in list order, read row by row through idAt.
    static std::vector<qint64> ids(const CKVTDoc& doc) {
        std::vector<qint64> result;
        for (int i = 0; i < doc.recordCount(); ++i)
            result.push_back(doc.idAt(i));
        return result;
    }
};
// Runs every TEST_P of this fixture once per database engine.
CORVANE_ON_BOTH_ENGINES(CKVTDocTest);

// Sorted by DateTime DESC, the seed lists as 2 (3 March), 3 (2 March), 1 (1 March); row 0 is
// current, so field 0 reads "2".
TEST_P(CKVTDocTest, NewViewShowsAllTestsNewestFirst) {
    const auto doc = newDoc();
    EXPECT_EQ(doc->query().sortField, QStringLiteral("DateTime"));
    EXPECT_EQ(doc->query().sortDirection, QStringLiteral(" DESC"));
    // Each field position has an empty equals, from and to text.
    EXPECT_EQ(doc->fieldCount(), 144);
    for (const QStringList* list : {&doc->query().equalsTexts, &doc->query().fromTexts, &doc->query().toTexts}) {
        EXPECT_EQ(list->size(), 144);
        EXPECT_EQ(list->count(QString()), 144);
    }
    EXPECT_EQ(ids(*doc), (std::vector<qint64>{2, 3, 1}));
    EXPECT_EQ(doc->graph().series, (std::vector<std::int32_t>{0, doc->fieldPosition("ISO4"),
                                                               doc->fieldPosition("ISO6"),
                                                               doc->fieldPosition("ISO14")}));
    EXPECT_EQ(doc->graph().seriesCount, 4);
    EXPECT_EQ(doc->currentRow(), 0);
    EXPECT_EQ(doc->field_text(0), QStringLiteral("2"));
}

TEST_P(CKVTDocTest, FieldTitlesFromTheLanguageFile) {
    t.db.exec(QStringLiteral("DROP VIEW \"qryLog\""));
    t.db.exec(QStringLiteral("CREATE VIEW \"qryLog\" AS SELECT *, 1 AS \"Extra\" FROM \"Log\""));
    const auto doc = newDoc();
    const int iso = doc->fieldPosition(QStringLiteral("ISO_Code"));
    EXPECT_EQ(doc->field_title(iso), QStringLiteral("ISO 4406 Code"));
    EXPECT_EQ(doc->field_short_title(iso), QStringLiteral("ISO Code"));
    const int extra = doc->fieldPosition(QStringLiteral("Extra"));
    ASSERT_EQ(extra, 144);
    EXPECT_EQ(doc->field_short_title(extra), QStringLiteral("xx:??"));
    EXPECT_EQ(doc->field_title(extra), QStringLiteral("xx:??"));
}

TEST_P(CKVTDocTest, FieldTextsOfTheCurrentTest) {
    const auto doc = newDoc();
    doc->set_current_test(QStringLiteral("1"));
    const auto text = [&](const char* name) { return doc->field_text(doc->fieldPosition(name)); };
    const auto number = [&](const char* name) { return doc->field_number_text(doc->fieldPosition(name)); };
    EXPECT_EQ(text("Machine"), QStringLiteral("Pump"));
    EXPECT_EQ(text("TestNumber"), QStringLiteral("9"));
    // Doubles get six decimals, dates are shown as year/month name/day hours:minutes, and NULL
    // gives an empty text.
    EXPECT_EQ(text("TankVolume"), QStringLiteral("12.500000"));
    EXPECT_EQ(text("DateTime"), QStringLiteral("2021/Mar/01 10:00"));
    EXPECT_EQ(text("Temperature"), QString());
    // The number text of a date counts days, with the time as a fraction: 10:00 is 10/24 =
    // 0.416667.
    EXPECT_EQ(number("DateTime"), QStringLiteral("44256.416667"));
    // "7 bar" yields its leading 7; "abc" in test 2 yields 0.
    EXPECT_EQ(number("TestRef"), QStringLiteral("7"));
    EXPECT_EQ(number("TankVolume"), QStringLiteral("12.500000"));
    doc->set_current_test(QStringLiteral("2"));
    EXPECT_EQ(number("TestRef"), QStringLiteral("0"));
}

// Adds IDs 4 (Big), 5 (Small) and 6 (Same). Newest first, the volume texts are Same, Small, Big,
// then 2, 3, 1, each shown in %g form, so 12.5000001 reads "12.5".
TEST_P(CKVTDocTest, CellTextsAndFilterListsMatchTheFilters) {
    RecordImporter(t.db).import_records(
        QStringLiteral("Machine,DateTime,TankVolume,AnalysisRequestedWater\n"
                       "Big,2021-04-01 00:00:00,123456789,-1\n"
                       "Small,2021-04-02 00:00:00,0.000012345,0\n"
                       "Same,2021-04-03 00:00:00,12.5000001,\n"),
        nullptr, 0);
    const auto doc = newDoc();
    const int volume = doc->fieldPosition("TankVolume");
    QStringList shown;
    for (int row = 0; row < doc->recordCount(); ++row)
        shown << doc->cell_text(row, volume);
    EXPECT_EQ(shown, (QStringList{"12.5", "1.2345e-05", "1.23457e+08", "1e+06", "0.1", "12.5"}));
    EXPECT_EQ(doc->cell_text(0, doc->fieldPosition("DateTime")), QStringLiteral("2021-04-03 00:00:00"));
    EXPECT_EQ(doc->cell_text(0, doc->fieldPosition("ISO4")), QString());
    // Big stored -1 in a yes/no field and shows "1"; row 99 is past the end and gives an empty
    // text.
    EXPECT_EQ(doc->cell_text(2, doc->fieldPosition("AnalysisRequestedWater")), QStringLiteral("1"));
    EXPECT_EQ(doc->cell_text(1, doc->fieldPosition("AnalysisRequestedWater")), QStringLiteral("0"));
    EXPECT_EQ(doc->cell_text(99, volume), QString());

    // The list starts with an empty entry, then each distinct shown text in numeric order; 12.5
    // and 12.5000001 merge into one entry, and that entry selects both rows.
    const QStringList entries = doc->filter_list_values(volume);
    EXPECT_EQ(entries, (QStringList{"", "1.2345e-05", "0.1", "12.5", "1e+06", "1.23457e+08"}));
    // Every entry of the box selects exactly the rows that show it.
    for (const QString& entry : entries.mid(1)) {
        doc->setFilterText(CKVTDoc::FilterRow::Equals, volume, entry);
        EXPECT_EQ(doc->recordCount(), shown.count(entry)) << entry.toStdString();
        for (int row = 0; row < doc->recordCount(); ++row)
            EXPECT_EQ(doc->cell_text(row, volume), entry);
    }
    doc->setFilterText(CKVTDoc::FilterRow::Equals, volume, QString());
    // Text fields sort alphabetically; a field with only NULLs offers just the empty entry, and
    // the new tests without TestNumber add nothing.
    EXPECT_EQ(doc->filter_list_values(doc->fieldPosition("Machine")),
              (QStringList{"", "Big", "Pump", "Same", "Small", "Tank"}));
    EXPECT_EQ(doc->filter_list_values(doc->fieldPosition("NAS_Class")), QStringList{""});
    EXPECT_EQ(doc->filter_list_values(doc->fieldPosition("TestNumber")),
              (QStringList{"", "9", "10", "100"}));
}

// Adds IDs 4 to 253 with TestNumbers 1000 to 1249, so 253 tests in all, read out of order across
// row pages.
TEST_P(CKVTDocTest, CellTextsAcrossPages) {
    QString text = QStringLiteral("Machine,TestNumber,DateTime\n");
    for (int i = 0; i < 250; ++i)
        text += QStringLiteral("M%1,%2,2022-01-01 00:%3:%4\n")
                    .arg(i)
                    .arg(1000 + i)
                    .arg(i / 60, 2, 10, QChar(u'0'))
                    .arg(i % 60, 2, 10, QChar(u'0'));
    RecordImporter(t.db).import_records(text, nullptr, 0);
    const auto doc = newDoc();
    doc->sort_by_field(QStringLiteral("TestNumber"));
    const int number = doc->fieldPosition("TestNumber");
    // The three tests of every case come first (9, 10, 100), then 1000 on.
    EXPECT_EQ(doc->cell_text(0, number), QStringLiteral("9"));
    EXPECT_EQ(doc->cell_text(252, number), QStringLiteral("1249"));
    // Row 150 is the 148th test from 1000 on (rows 0 to 2 hold 9, 10 and 100): 1000 + 147 = 1147.
    // Row 99 is likewise TestNumber 1096, machine M96.
    EXPECT_EQ(doc->cell_text(150, number), QStringLiteral("1147"));
    EXPECT_EQ(doc->cell_text(99, doc->fieldPosition("Machine")), QStringLiteral("M96"));
    EXPECT_EQ(doc->cell_text(2, number), QStringLiteral("100"));
    EXPECT_EQ(doc->cell_text(253, number), QString());
}

TEST_P(CKVTDocTest, CurrentTestIsKeptByItsIdAcrossRequeries) {
    const auto doc = newDoc();
    hints.clear();
    doc->set_current_test(QStringLiteral("3"));
    // Changing comes before Changed; in the list 2, 3, 1, test 3 sits at row 1.
    EXPECT_EQ(hints, (std::vector<Hint>{Hint::CurrentTestChanging, Hint::CurrentTestChanged}));
    EXPECT_EQ(doc->currentRow(), 1);
    // A newer test arrives and moves test 3 down the list; it stays current.
    RecordImporter(t.db, &registry)
        .import_records(QStringLiteral("Machine,DateTime\nNew,2022-01-01 00:00:00\n"), nullptr, 0);
    EXPECT_EQ(hints.back(), Hint::TestsChanged);
    EXPECT_EQ(ids(*doc), (std::vector<qint64>{4, 2, 3, 1}));
    EXPECT_EQ(doc->currentRow(), 2);
    EXPECT_EQ(doc->field_text(0), QStringLiteral("3"));
    // An ID that does not exist leaves the first test current.
    doc->set_current_test(QStringLiteral("99"));
    // The unknown ID is still kept as the current ID, but no row matches, so row 0 is used.
    EXPECT_EQ(doc->currentTestId(), QStringLiteral("99"));
    EXPECT_EQ(doc->currentRow(), 0);
    EXPECT_EQ(doc->field_text(0), QStringLiteral("4"));
    // A text that is not a plain ID also finds no row.
    doc->set_current_test(QStringLiteral("1 OR 1=1"));
    EXPECT_EQ(doc->currentRow(), 0);
    // An empty text does nothing.
    hints.clear();
    doc->set_current_test(QString());
    EXPECT_TRUE(hints.empty());
}

// The details window is called with the new ID before the switch, and its answer decides: on
// false, set_current_test returns false, the old test stays, and only CurrentTestChanging is sent.
TEST_P(CKVTDocTest, DetailsWindowIsHandedTheTest) {
    const auto doc = newDoc();
    QStringList shown;
    bool accepts = true;
    doc->setDetailsWindow([&](const QString& id) {
        shown << id;
        return accepts;
    });
    EXPECT_TRUE(doc->set_current_test(QStringLiteral("3")));
    EXPECT_EQ(shown, QStringList{"3"});
    EXPECT_EQ(doc->field_text(0), QStringLiteral("3"));
    // A form that cannot save its edits keeps its test, and so does the document.
    accepts = false;
    hints.clear();
    EXPECT_FALSE(doc->set_current_test(QStringLiteral("1")));
    EXPECT_EQ(shown, (QStringList{"3", "1"}));
    EXPECT_EQ(doc->currentTestId(), QStringLiteral("3"));
    EXPECT_EQ(doc->field_text(0), QStringLiteral("3"));
    EXPECT_EQ(hints, std::vector<Hint>{Hint::CurrentTestChanging});
}

TEST_P(CKVTDocTest, LongFilterListsOfferTheNewestValues) {
    const auto doc = newDoc();
    const int machine = doc->fieldPosition("Machine");
    // Pump (tests 1 and 2), Tank (test 3): the newest first, shown in order.
    EXPECT_EQ(doc->filter_list_values(machine, 1), (QStringList{"", "Tank"}));
    EXPECT_EQ(doc->filter_list_values(machine, 2), (QStringList{"", "Pump", "Tank"}));
    const int number = doc->fieldPosition("TestNumber");
    EXPECT_EQ(doc->filter_list_values(number, 2), (QStringList{"", "10", "100"}));
    // The same list, read on a thread of its own through its own connection.
    const FieldDescription field = doc->fields()[static_cast<std::size_t>(machine)];
    const QString path = t.db.path();
    // read_filter_list is static and needs only a connection and a field description, so it can
    // run on another thread; the field is captured by value.
    auto list = std::async(std::launch::async, [path, field] {
        TestDatabase db;
        db.open(path, TestDatabase::Access::ReadOnly);
        return CKVTDoc::read_filter_list(db, field, 1);
    });
    EXPECT_EQ(list.get(), (QStringList{"", "Tank"}));
}

TEST_P(CKVTDocTest, WidestCellTextsOfTheListedTests) {
    const auto doc = newDoc();
    const int volume = doc->fieldPosition("TankVolume");
    // Stored 12.5, 1000000 and 0.1: the longest first, as the list shows them.
    EXPECT_EQ(doc->widest_cell_texts(volume, 2), (QStringList{"1e+06", "12.5"}));
    EXPECT_EQ(doc->widest_cell_texts(doc->fieldPosition("TestRef"), 1), QStringList{"7 bar"});
    // Only the tests the filter lets through.
    doc->setFilterText(CKVTDoc::FilterRow::Equals, doc->fieldPosition("Machine"), QStringLiteral("Tank"));
    EXPECT_EQ(doc->widest_cell_texts(volume, 3), QStringList{"0.1"});
    // Asking for zero texts returns an empty list.
    EXPECT_TRUE(doc->widest_cell_texts(volume, 0).isEmpty());
}

TEST_P(CKVTDocTest, ClosingTheDetailsWindowRequeries) {
    const auto doc = newDoc();
    ASSERT_EQ(doc->recordCount(), 3);
    // The form changed the database behind the document's back.
    RecordImporter(t.db).import_records(QStringLiteral("Machine,DateTime\nNew,2022-01-01 00:00:00\n"), nullptr, 0);
    // This import bypasses the registry, so the document still lists 3 until the
    // DetailsWindowClosed hint makes it requery.
    EXPECT_EQ(doc->recordCount(), 3);
    doc->update_all_views(Hint::DetailsWindowClosed);
    EXPECT_EQ(doc->recordCount(), 4);
}

TEST_P(CKVTDocTest, FiltersCompareLikeTheListShowsThem) {
    const auto doc = newDoc();
    const auto filter = [&](CKVTDoc::FilterRow row, const char* field, const QString& text) {
        doc->setFilterText(row, doc->fieldPosition(field), text);
        return ids(*doc);
    };
    using R = CKVTDoc::FilterRow;
    // Numbers compare as numbers: "10" is above "9".
    EXPECT_EQ(filter(R::From, "TestNumber", "10"), (std::vector<qint64>{2, 3}));
    EXPECT_EQ(filter(R::To, "TestNumber", "99.5"), (std::vector<qint64>{2}));
    filter(R::From, "TestNumber", QString());
    filter(R::To, "TestNumber", QString());
    // A Double "equals" matches the "%g" text the list shows.
    EXPECT_EQ(filter(R::Equals, "TankVolume", "1e+06"), (std::vector<qint64>{2}));
    EXPECT_EQ(filter(R::Equals, "TankVolume", "0.1"), (std::vector<qint64>{3}));
    filter(R::Equals, "TankVolume", QString());
    // Dates as the stored text, also from the other accepted forms.
    EXPECT_EQ(filter(R::From, "DateTime", "2021-03-02 00:00:00"), (std::vector<qint64>{2, 3}));
    // Read day first, "2/3/21 10:00" is 2 March 2021 10:00; combined with From 2 March 00:00 only
    // test 3 passes.
    EXPECT_EQ(filter(R::To, "DateTime", "2/3/21 10:00"), (std::vector<qint64>{3}));
    EXPECT_EQ(hints.back(), Hint::FilterChanged);
    filter(R::From, "DateTime", QString());
    filter(R::To, "DateTime", QString());
    EXPECT_EQ(filter(R::Equals, "Machine", "Pump"), (std::vector<qint64>{2, 1}));
    // A text that cannot be a number matches nothing; with no rows left there is no current row,
    // and field texts are empty.
    EXPECT_EQ(filter(R::Equals, "TestNumber", "not a number"), (std::vector<qint64>{}));
    EXPECT_EQ(doc->currentRow(), -1);
    EXPECT_EQ(doc->field_text(0), QString());
}

TEST_P(CKVTDocTest, FilterAndSortTextsCannotChangeTheQuery) {
    const auto doc = newDoc();
    // Each text is set as an Equals and then a From filter on a text, integer, date and double
    // field; Equals must match nothing, and afterwards the table and the list still hold 3 tests.
    const QString attacks[] = {
        QStringLiteral("x\" OR \"\"=\""),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("Pump\"; DROP TABLE Log; --"),
        QStringLiteral("1; DELETE FROM Log"),
        QStringLiteral("#1/1/2000# OR 1=1"),
    };
    for (const QString& attack : attacks) {
        for (const char* field : {"Machine", "TestNumber", "DateTime", "TankVolume"}) {
            for (const auto row : {CKVTDoc::FilterRow::Equals, CKVTDoc::FilterRow::From}) {
                doc->setFilterText(row, doc->fieldPosition(field), attack);
                if (row == CKVTDoc::FilterRow::Equals) {
                    EXPECT_EQ(doc->recordCount(), 0) << attack.toStdString() << field;
                }
                doc->setFilterText(row, doc->fieldPosition(field), QString());
            }
        }
    }
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(doc->recordCount(), 3);
}

// Sorting by a new field starts ascending (empty direction), each repeat flips the direction, and
// an unknown name leaves the sort field as it was.
TEST_P(CKVTDocTest, SortingByAColumnTogglesItsDirection) {
    const auto doc = newDoc();
    doc->sort_by_field(QStringLiteral("TestNumber"));
    EXPECT_EQ(doc->query().sortDirection, QString());
    EXPECT_EQ(ids(*doc), (std::vector<qint64>{1, 2, 3}));
    doc->sort_by_field(QStringLiteral("TestNumber"));
    EXPECT_EQ(doc->query().sortDirection, QStringLiteral(" DESC"));
    EXPECT_EQ(ids(*doc), (std::vector<qint64>{3, 2, 1}));
    doc->sort_by_field(QStringLiteral("TestNumber"));
    EXPECT_EQ(ids(*doc), (std::vector<qint64>{1, 2, 3}));
    doc->sort_by_field(QStringLiteral("NoSuchColumn\" DESC; DROP TABLE Log"));
    EXPECT_EQ(doc->query().sortField, QStringLiteral("TestNumber"));
}

TEST_P(CKVTDocTest, ChartCommandsToggleTheirFlag) {
    const auto doc = newDoc();
    hints.clear();
    doc->toggleGraphFlag(CKVTDoc::GraphFlag::Log);
    doc->toggleGraphFlag(CKVTDoc::GraphFlag::ThreeD);
    doc->toggleGraphFlag(CKVTDoc::GraphFlag::ThreeD);
    doc->toggleGraphFlag(CKVTDoc::GraphFlag::Area);
    EXPECT_TRUE(doc->graph().log);
    EXPECT_FALSE(doc->graph().three_d);
    EXPECT_TRUE(doc->graph().area);
    EXPECT_FALSE(doc->graph().bar);
    // Each toggle flips one flag and sends one hint, so toggling ThreeD twice leaves it off but
    // still sends two hints.
    EXPECT_EQ(hints, std::vector<Hint>(4, Hint::GraphSettingsChanged));
}

// The filters, sort and graph flag saved to the .kvt file come back equal on reopen and again
// select tests 1 and 2.
TEST_P(CKVTDocTest, SettingsFileRoundTrip) {
    const auto doc = newDoc();
    doc->setFilterText(CKVTDoc::FilterRow::Equals, 1, QStringLiteral("Pump"));
    doc->setFilterText(CKVTDoc::FilterRow::From, 4, QStringLiteral("2021-03-01 00:00:00"));
    doc->sort_by_field(QStringLiteral("TestNumber"));
    doc->toggleGraphFlag(CKVTDoc::GraphFlag::Bar);
    const QString path = env.path(QStringLiteral("Pumps.kvt"));
    doc->OnSaveDocument(path);

    const auto reopened = std::make_unique<CKVTDoc>(t.db, texts, registry);
    QString error;
    ASSERT_TRUE(reopened->OnOpenDocument(path, &error)) << error.toStdString();
    EXPECT_EQ(reopened->query(), doc->query());
    EXPECT_EQ(reopened->graph(), doc->graph());
    EXPECT_EQ(ids(*reopened), (std::vector<qint64>{1, 2}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("\x04\x00", 2));
}

// loadSettings fits the stored content to the 144 fields: series 144 and -1 are dropped, leaving
// 0, 7, 8, and seriesCount is cut to 3. The filter lists are padded to 144. A sort field that
// names no field falls back to DateTime DESC, and an unknown direction becomes " DESC".
TEST_P(CKVTDocTest, SettingsFileIsFittedToTheFields) {
    KvtFile::Content c;
    c.graph.series = {0, 7, 144, -1, 8};
    c.graph.seriesCount = 12;
    c.query.equalsTexts = {"", "Tank"};
    c.query.sortField = QStringLiteral("DateTime\" ; DROP TABLE Log; --");
    c.query.sortDirection = QStringLiteral(" ASC; DELETE FROM Log");
    const auto doc = std::make_unique<CKVTDoc>(t.db, texts, registry);
    doc->loadSettings(KvtFile::write(c));
    EXPECT_EQ(doc->graph().series, (std::vector<std::int32_t>{0, 7, 8}));
    EXPECT_EQ(doc->graph().seriesCount, 3);
    EXPECT_EQ(doc->query().equalsTexts.size(), 144);
    EXPECT_EQ(doc->query().fromTexts.size(), 144);
    EXPECT_EQ(doc->query().sortField, QStringLiteral("DateTime"));
    EXPECT_EQ(doc->query().sortDirection, QStringLiteral(" DESC"));
    EXPECT_EQ(ids(*doc), std::vector<qint64>{3});
    EXPECT_EQ(t.count(), 3);

    // A bracketed field name is accepted as the bare name, and an empty direction is kept.
    c.query.sortField = QStringLiteral("[TestNumber]");
    c.query.sortDirection = QString();
    doc->loadSettings(KvtFile::write(c));
    EXPECT_EQ(doc->query().sortField, QStringLiteral("TestNumber"));
    EXPECT_EQ(doc->query().sortDirection, QString());
}

TEST_P(CKVTDocTest, DamagedSettingsFileIsNotOpened) {
    const QString path = env.writeFile(QStringLiteral("bad.kvt"), QByteArray("\xff\xff\xff\xff\xff\x7f", 6));
    const auto doc = std::make_unique<CKVTDoc>(t.db, texts, registry);
    QString error;
    // A file that cannot be read as settings fails with an error mentioning "damaged"; a missing
    // file also fails.
    EXPECT_FALSE(doc->OnOpenDocument(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
    EXPECT_FALSE(doc->OnOpenDocument(env.path(QStringLiteral("missing.kvt")), &error));
}

TEST_P(CKVTDocTest, SendDataWritesTheExportOfTheListedTests) {
    // The title's extension is replaced by .kv2, or .kv2 is appended when the title has none.
    EXPECT_EQ(CKVTDoc::dataAttachmentTitle(QStringLiteral("Pumps.kvt")), QStringLiteral("Pumps.kv2"));
    EXPECT_EQ(CKVTDoc::dataAttachmentTitle(QStringLiteral("View1")), QStringLiteral("View1.kv2"));
    const auto doc = newDoc();
    doc->setFilterText(CKVTDoc::FilterRow::Equals, doc->fieldPosition("Machine"), QStringLiteral("Tank"));
    // While save-data is on, OnSaveDocument writes an export of the listed tests: a header plus
    // one line for the single Tank test, hence two newlines.
    doc->setSaveData(true);
    const QString data = env.path(QStringLiteral("Pumps.kv2"));
    doc->OnSaveDocument(data);
    doc->setSaveData(false);
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith(",\"Machine\""));
    EXPECT_EQ(text.count('\n'), 2);
    EXPECT_TRUE(text.contains("\" Tank \""));
    const QString view = env.path(QStringLiteral("Pumps.kvt"));
    // With save-data off again, the same call writes the settings that KvtFile::read parses back.
    doc->OnSaveDocument(view);
    QFile v(view);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(KvtFile::read(v.readAll()).query, doc->query());
    EXPECT_THROW(doc->OnSaveDocument(env.path(QStringLiteral("no/such/folder/x.kvt"))), std::runtime_error);
}

// The new row has NULL Machine and DateTime, and both documents see it through the shared
// registry.
TEST_P(CKVTDocTest, CreateEmptyShowsInEveryDocument) {
    const auto a = newDoc();
    const auto b = newDoc();
    const qint64 id = a->createEmpty();
    EXPECT_EQ(t.rows(QStringLiteral("SELECT count(*) FROM \"Log\" WHERE \"ID\" = %1 AND \"Machine\" IS NULL "
                                    "AND \"DateTime\" IS NULL").arg(id)),
              QStringList{"1"});
    EXPECT_EQ(a->recordCount(), 4);
    EXPECT_EQ(b->recordCount(), 4);
}

// The import adds IDs 4 and 5; after deleting 1, 3 and 5, the requery lists 4 (2022) before 2.
TEST_P(CKVTDocTest, DeleteRemovesExactlyTheGivenTests) {
    const auto doc = newDoc();
    RecordImporter(t.db).import_records(
        QStringLiteral("Machine,DateTime\nX,2022-01-01 00:00:00\nY,2022-01-02 00:00:00\n"), nullptr, 0);
    doc->update_all_views(Hint::TestsChanged);
    hints.clear();
    CKVTDoc::delete_tests(t.db, {1, 3, 5});
    doc->update_all_views(Hint::TestsDeleted);
    EXPECT_EQ(t.rows(QStringLiteral("SELECT \"ID\" FROM \"Log\" ORDER BY \"ID\"")), (QStringList{"2", "4"}));
    EXPECT_EQ(ids(*doc), (std::vector<qint64>{4, 2}));
}

// Storing the current record writes to Log, and the document's field text shows the new value.
TEST_P(CKVTDocTest, CurrentRecordEditsGoToTheTable) {
    const auto doc = newDoc();
    doc->set_current_test(QStringLiteral("1"));
    RowSet* record = doc->currentRecord();
    ASSERT_NE(record, nullptr);
    record->edit();
    record->setValue(QStringLiteral("Customer"), QStringLiteral("ACME"));
    record->store();
    EXPECT_EQ(doc->field_text(doc->fieldPosition("Customer")), QStringLiteral("ACME"));
    EXPECT_EQ(t.rows(QStringLiteral("SELECT \"Customer\" FROM \"Log\" WHERE \"ID\" = 1")), QStringList{"ACME"});
}

// delete_tests counts each deleted test in the progress object, and the deletion shows through the
// fixture's own connection.
TEST_P(CKVTDocTest, DeletingOnAnotherConnectionCountsEachTest) {
    OperationProgress progress;
    TestDatabase worker;
    worker.open(t.db.path());
    CKVTDoc::delete_tests(worker, {1, 3}, &progress);
    EXPECT_EQ(progress.total(), 2);
    EXPECT_EQ(progress.done(), 2);
    EXPECT_EQ(t.rows(QStringLiteral("SELECT \"ID\" FROM \"Log\"")), QStringList{"2"});
}

TEST_P(CKVTDocTest, ReadingEveryCellHoldsOnePageOfRowsAtMost) {
    // A printer reads every row of a long list once: the document never
    // holds more than one page of rows, wherever the reading is.
    QString text = QStringLiteral("Machine,DateTime\n");
    // 450 tests plus the 3 seeded ones give 453, so reading every cell crosses five pages of at
    // most 100 rows.
    for (int i = 0; i < 450; ++i)
        text += QStringLiteral("M%1,2022-01-01 %2:%3:%4\n")
                    .arg(i)
                    .arg(i / 3600, 2, 10, QLatin1Char('0'))
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'));
    RecordImporter(t.db).import_records(text, nullptr, 0);
    const auto doc = newDoc();
    ASSERT_EQ(doc->recordCount(), 453);
    const int machine = doc->fieldPosition(QStringLiteral("Machine"));
    int most = 0;
    QStringList machines;
    for (int row = 0; row < doc->recordCount(); ++row) {
        machines << doc->cell_text(row, machine);
        most = std::max(most, doc->heldRows());
    }
    EXPECT_EQ(most, 100);
    EXPECT_EQ(machines.size(), 453);
    EXPECT_EQ(machines.front(), QStringLiteral("M449")); // newest first
    // The last page holds 453 - 400 = 53 rows.
    EXPECT_EQ(doc->heldRows(), 53); // the last page alone
}
