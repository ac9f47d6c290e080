/*
 * Tests RecordImporter on both engines through a fixture that opens a fresh template database,
 * fixes the importer's clock and keeps every report line. Each test feeds comma-separated text
 * whose first line names the columns, then checks the counters of the returned ImportResult, the
 * stored rows in ID order and the lines reported. The cases cover how times, numbers, flags and
 * texts are read, which lines end the import or are skipped, and how duplicates by time are found
 * within and across imports and batches. They also cover rows refused by the importer or by an
 * engine trigger, locks, stopping through OperationProgress, and two imports running at once.
 */
#include "exchange/ExchangeText.h"
#include "exchange/RecordImporter.h"
#include "testdb/OperationProgress.h"
#include "text/Str.h"
#include "viewdoc/DocumentRegistry.h"

#include "EngineTest.h"
#include "ImportTestSupport.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

using namespace corvane;
using corvane::test::LinesReporter;

// Quotes each name of a list such as "Machine, DateTime".
QString quotedColumns(const char* columns) {
    // Each name is trimmed before quoting, so "Machine, DateTime" gives "\"Machine\",
    // \"DateTime\"".
    QStringList names;
    for (const QString& name : QString::fromLatin1(columns).split(u','))
        names << u'"' + name.trimmed() + u'"';
    return names.join(QStringLiteral(", "));
}

// A rule of the laboratory's own on the test table: tests of `machine`
// are refused with `message`, as a CHECK rule would refuse them.
void refuseMachine(const TestDatabase& db, const QString& machine, const QString& message) {
    // On the server a PL/pgSQL trigger raises check_violation for the machine; on SQLite a trigger
    // aborts the insert with RAISE(ABORT) and the message.
    if (db.isServer()) {
        db.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF NEW.\"Machine\" = '%1' THEN RAISE EXCEPTION '%2' USING ERRCODE = "
                               "'check_violation'; END IF; RETURN NEW; END $$")
                    .arg(machine, message));
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Log\" FOR EACH ROW "
                               "EXECUTE FUNCTION refuse()"));
    } else {
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Log WHEN NEW.Machine = '%1' "
                               "BEGIN SELECT RAISE(ABORT, '%2'); END")
                    .arg(machine, message));
    }
}

class RecordImporterTest : public test::EngineTest {
protected:
    test::TemplateDatabase t;
    DocumentRegistry registry;
    LinesReporter reporter;

    void SetUp() override {
        EngineTest::SetUp();
        if (!IsSkipped())
            t.open(newDatabase());
    }

    ImportResult import(const QString& text, int offsetMinutes = 0) {
        RecordImporter importer(t.db, &registry);
        // Every fixture import uses a clock fixed at 07:08:09.500, so times taken from it are
        // predictable; the expected rows show them stored to the whole second.
        importer.setClock([] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 500)); });
        return importer.import_records(text, &reporter, offsetMinutes);
    }
    QStringList rows(const char* columns) const {
        return t.rows(QStringLiteral("SELECT %1 FROM \"Log\" ORDER BY \"ID\"").arg(quotedColumns(columns)));
    }
};
CORVANE_ON_BOTH_ENGINES(RecordImporterTest);

TEST_P(RecordImporterTest, IdIsNeverImportedAndQuotesAreDropped) {
    // The ID column of the text is ignored, so both lines are stored with the engine's own ids 1
    // and 2 although both say 5. The comma inside quotes stays in the name.
    const auto r = import(QStringLiteral("ID,Machine,DateTime\n"
                                         "5,\"Pump, north\",\"2021-03-04 05:06:07\"\n"
                                         "5,Tank,2021-03-04 05:06:08\n"));
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(rows("ID, Machine, DateTime"),
              (QStringList{"1|Pump, north|2021-03-04 05:06:07", "2|Tank|2021-03-04 05:06:08"}));
    EXPECT_TRUE(reporter.lines.isEmpty());
}

TEST_P(RecordImporterTest, TimestampFormsAndInvalidTimestamps) {
    const auto r = import(QStringLiteral("Machine,DateTime,SampleDate\n"
                                         "A,12/3/21 14:05,x\n"
                                         "B,31/2/21 10:00,x\n"
                                         "C,,\n"
                                         "D,2021-03-04 05:06:07,\n"
                                         "E,2021-03-04 05:06:08,2021-02-01 10:00:00\n"
                                         "F,2021-03-04T05:06:09,2021-02-01T10:00:01\n"
                                         "G,2021-03-04T17:30:00,\n"
                                         "H,12/3 14:05,\n"));
    // "12/3/21 14:05" is read day first, as 12 March 2021. The invalid time of B and the empty
    // time of C take the clock's time plus one second for each such test, so B, C and H get 09, 10
    // and 11.
    EXPECT_EQ(r.added, 8);
    // Only DateTime fields are counted as invalid: B's impossible day, C's empty time and H's
    // missing year make three, while the "x" in SampleDate is not counted.
    EXPECT_EQ(r.invalidTimestamps, 3);
    // Invalid and empty times take the current time, one more second for
    // each, and so does a Date column whose own text is not a timestamp; an
    // empty field of another Date column stays empty.
    EXPECT_EQ(rows("Machine, DateTime, SampleDate"),
              (QStringList{"A|2021-03-12 14:05:00|2021-03-12 14:05:00",
                           "B|2026-05-06 07:08:09|2026-05-06 07:08:09",
                           "C|2026-05-06 07:08:10|<null>",
                           "D|2021-03-04 05:06:07|<null>", "E|2021-03-04 05:06:08|2021-02-01 10:00:00",
                           "F|2021-03-04 05:06:09|2021-02-01 10:00:01", "G|2021-03-04 17:30:00|<null>",
                           "H|2026-05-06 07:08:11|<null>"}));
    // Each report line joins the machine, the raw time text and the warning with colons.
    EXPECT_EQ(reporter.lines,
              (QStringList{"B:31/2/21 10:00:Warning: Record has invalid timestamp. Using current time instead.",
                           "C::Warning: Record has invalid timestamp. Using current time instead.",
                           "H:12/3 14:05:Warning: Record has invalid timestamp. Using current time instead."}));
}

TEST_P(RecordImporterTest, DuplicatesBySecondAlsoWithinOneImport) {
    // A and B give the same second in two forms, so B is a duplicate within this import; machine
    // and test number play no part.
    const QString text = QStringLiteral("Machine,TestNumber,DateTime\n"
                                        "A,1,2021-03-04 05:06:07\n"
                                        "B,2,2021-3-4 5:06:07\n"
                                        "C,3,2021-03-04 05:06:08\n");
    auto r = import(text);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.duplicates, 1);
    // The second import finds all three times already stored, including C's, so it adds nothing.
    r = import(text);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.duplicates, 3);
    EXPECT_EQ(rows("Machine, TestNumber"), (QStringList{"A|1", "C|3"}));
}

TEST_P(RecordImporterTest, UploadFolderOffset) {
    import(QStringLiteral("Machine,DateTime\nA,2021-03-04 05:06:07\nB,1/1/21 00:30\n"), -60);
    import(QStringLiteral("Machine,DateTime\nC,2021-03-04 00:30:00\n"), 60);
    // The offset in minutes is subtracted from each time. With -60, 05:06:07 is stored as
    // 06:06:07; with 60, 00:30 on 4 March becomes 23:30 on 3 March. The day-first time of B
    // follows the same rule.
    EXPECT_EQ(rows("Machine, DateTime"),
              (QStringList{"A|2021-03-04 06:06:07", "B|2021-01-01 01:30:00", "C|2021-03-03 23:30:00"}));
}

TEST_P(RecordImporterTest, ValuesByColumnType) {
    const auto r = import(QStringLiteral(
        "DateTime,TankVolume,Viscosity,RH,ISO_Code,TestRef,AnalysisRequestedWater,AnalysisRequestedTAN,Volume\n"
        "2021-01-01 00:00:01,\"12,5\",12.5,-1.5,\" 18 / 16 /13 \",\" spaced \",-1,0,10\n"
        "2021-01-01 00:00:02,12,,,18/16/13, one,true,,\n"));
    EXPECT_EQ(r.added, 2);
    // The decimal comma of "12,5" gives 12.5, and blanks inside an ISO code are dropped. A quoted
    // text loses its outer blanks, but an unquoted " one" keeps its leading blank. Both -1 and
    // true store 1, and empty fields store NULL.
    EXPECT_EQ(rows("TankVolume, Viscosity, RH, ISO_Code, TestRef, AnalysisRequestedWater, "
                   "AnalysisRequestedTAN, Volume"),
              (QStringList{"12.5|12.5|-1.5|18/16/13|spaced|1|0|10",
                           "12|<null>|<null>|18/16/13| one|1|<null>|<null>"}));
}

TEST_P(RecordImporterTest, LinesThatEndOrAreSkipped) {
    // The header has four fields, the last one nameless, as must every data line. B with three
    // fields and C with five are malformed, D counts with its empty fields, and the empty line
    // ends the import, so E is never read.
    const auto r = import(QStringLiteral("Machine,DateTime,Unknown,\n"
                                         "A,2021-01-01 00:00:01,x,\n"
                                         "B,2021-01-01 00:00:02,x\n"
                                         "C,2021-01-01 00:00:03,x,y,z\n"
                                         "D,2021-01-01 00:00:04,,\n"
                                         "\n"
                                         "E,2021-01-01 00:00:05,x,\n"));
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.malformed, 2);
    EXPECT_EQ(rows("Machine"), (QStringList{"A", "D"}));
    EXPECT_TRUE(reporter.lines.isEmpty());
}

TEST_P(RecordImporterTest, NoHeaderOrEmptySecondLineImportsNothing) {
    // Three texts: an empty one, one whose first line is empty, and one whose second line is
    // empty.
    for (const char* text : {"", "\nMachine,DateTime\nA,2021-01-01 00:00:01\n",
                             "Machine,DateTime\n\nA,2021-01-01 00:00:01\n"}) {
        const auto r = import(QString::fromLatin1(text));
        EXPECT_EQ(r.added, 0) << text;
        // Each result is complete exactly when it is not marked as not being an exchange text.
        EXPECT_TRUE(r.complete() == !r.notExchangeText) << text;
    }
    EXPECT_EQ(t.count(), 0);
    EXPECT_TRUE(reporter.lines.isEmpty());
}

TEST_P(RecordImporterTest, ZeroByteEndsTheText) {
    // CR LF also ends a line. Decoding stops at the zero byte, so D, which follows it in the
    // second text, is never imported.
    const QByteArray data("Machine,DateTime\r\nA,2021-01-01 00:00:01\r\nB,2021-01-01 00:00:02\r\n");
    import(ExchangeText::decode(data + QByteArray(1, '\0')));
    import(ExchangeText::decode(QByteArray("Machine,DateTime\nC,2021-01-01 00:00:03\n") +
                                QByteArray(1, '\0') + QByteArray("D,2021-01-01 00:00:04\n")));
    EXPECT_EQ(rows("Machine"), (QStringList{"A", "B", "C"}));
}

TEST_P(RecordImporterTest, RefusedValuesRejectOnlyTheirTest) {
    // TestRef of 256 characters is refused and 255 is accepted. "many" and 2147483648, one past
    // the largest 32-bit int, are refused as TestNumber. Each refused test gives two lines, its
    // reason and "Error(s) - record skipped", so three refusals make six.
    const QString longText(256, u'x');
    const auto r = import(QStringLiteral("Machine,DateTime,TestRef,TestNumber\n"
                                         "A,2021-01-01 00:00:01,%1,1\n"
                                         "B,2021-01-01 00:00:02,%2,2\n"
                                         "C,2021-01-01 00:00:03,ok,many\n"
                                         "D,2021-01-01 00:00:04,ok,2147483648\n"
                                         "E,2021-01-01 00:00:05,ok,5\n")
                              .arg(longText, QString(255, u'y')));
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.rejected, 3);
    EXPECT_EQ(rows("Machine"), (QStringList{"B", "E"}));
    ASSERT_EQ(reporter.lines.size(), 6);
    // The report shows the first 100 characters of a field.
    EXPECT_EQ(reporter.lines[0], QStringLiteral("Unable to add <TestRef> <%1>: TestRef is longer than 255 characters")
                                     .arg(QString(100, u'x')));
    EXPECT_EQ(reporter.lines[1], QStringLiteral("Error(s) - record skipped"));
    EXPECT_TRUE(reporter.lines[2].startsWith(QStringLiteral("Unable to add <TestNumber> <many>: ")));
    EXPECT_TRUE(reporter.lines[4].startsWith(QStringLiteral("Unable to add <TestNumber> <2147483648>: ")));
    // The duplicate check saw nothing of the refused tests.
    import(QStringLiteral("Machine,DateTime\nA2,2021-01-01 00:00:01\n"));
    // A2 has A's time but is stored, because A was refused: B, E and A2 make three.
    EXPECT_EQ(t.count(), 3);
}

TEST_P(RecordImporterTest, EngineErrorsAreReportedAndTheImportGoesOn) {
    refuseMachine(t.db, QStringLiteral("bad"), QStringLiteral("refused by the lab rules"));
    RecordImporter importer(t.db, &registry);
    // With batches of two, "bad" shares its batch with "a", yet "a" and every later test are
    // stored. Only "bad" is counted as rejected, with one report line that carries the engine's
    // message.
    importer.setBatchSize(2);
    const auto r = importer.import_records(QStringLiteral("Machine,DateTime\n"
                                                          "a,2021-01-01 00:00:01\n"
                                                          "bad,2021-01-01 00:00:02\n"
                                                          "c,2021-01-01 00:00:03\n"
                                                          "d,2021-01-01 00:00:04\n"
                                                          "e,2021-01-01 00:00:05\n"),
                                           &reporter, 0);
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_EQ(rows("Machine"), (QStringList{"a", "c", "d", "e"}));
    ASSERT_EQ(reporter.lines.size(), 1);
    EXPECT_TRUE(reporter.lines[0].startsWith(QStringLiteral("Skipping record :bad:2021-01-01 00:00:02:")));
    EXPECT_TRUE(reporter.lines[0].contains(QStringLiteral("refused by the lab rules")));
}

// On a server the tests go in batches, and the engine's refusal of one is
// known only when its batch is stored: the report still follows the lines.
TEST_P(RecordImporterTest, TheReportFollowsTheLinesWhenTheEngineRefusesATestOfABatch) {
    refuseMachine(t.db, QStringLiteral("bad"), QStringLiteral("refused by the lab rules"));
    RecordImporter importer(t.db, &registry);
    importer.setClock([] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)); });
    // One batch of 100 holds all six lines, so the engine's refusals become known only when that
    // batch is stored.
    importer.setBatchSize(100);
    const auto r = importer.import_records(QStringLiteral("Machine,DateTime,RH\n"
                                                          "a,2021-01-01 00:00:01,1\n"
                                                          "bad,2021-01-01 00:00:02,1\n"
                                                          "c,2021-01-01 00:00:03,abc\n"
                                                          "bad,2021-01-01 00:00:04,2\n"
                                                          "d,never,3\n"
                                                          "e,2021-01-01 00:00:05,4\n"),
                                           &reporter, 0);
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(r.rejected, 2);
    EXPECT_EQ(rows("Machine, RH"), (QStringList{"a|1", "c|<null>", "d|3", "e|4"}));
    // The report keeps the order of the text: the first bad, c's RH, the second bad, then d's
    // time. c keeps its test with RH left empty, and d is stored with the clock's time.
    ASSERT_EQ(reporter.lines.size(), 4) << reporter.lines.join(u'\n').toStdString();
    EXPECT_TRUE(reporter.lines[0].startsWith(QStringLiteral("Skipping record :bad:2021-01-01 00:00:02:")));
    EXPECT_EQ(reporter.lines[1], "Unable to add <RH> <abc>: The text is not a number. " + builtinText(Str::FieldLeftEmpty));
    EXPECT_TRUE(reporter.lines[2].startsWith(QStringLiteral("Skipping record :bad:2021-01-01 00:00:04:")));
    EXPECT_TRUE(reporter.lines[3].startsWith(QStringLiteral("d:never:")));
}

TEST_P(RecordImporterTest, EveryDocumentHearsOfNewTests) {
    // Both documents register with the fixture's registry, and one import that adds a test sends
    // each of them a single TestsChanged hint.
    test::HintRecorder a(registry);
    test::HintRecorder b(registry);
    import(QStringLiteral("Machine,DateTime\nA,2021-01-01 00:00:01\n"));
    EXPECT_EQ(a.hints, std::vector<Hint>{Hint::TestsChanged});
    EXPECT_EQ(b.hints, std::vector<Hint>{Hint::TestsChanged});
    // Without a reporter nothing is reported and the import works the same.
    RecordImporter importer(t.db);
    // "bad" is no time, so the test is still added, with the current time; with no reporter the
    // warning goes nowhere.
    EXPECT_EQ(importer.import_records(QStringLiteral("Machine,DateTime\nB,bad\n"), nullptr, 0).added, 1);
}

TEST_P(RecordImporterTest, LegacyCodePageFile) {
    // The first text is decoded with no code page named, and the second with windows-1251 named;
    // both must give the texts compared at the end.
    const QByteArray bytes("Machine,DateTime,TestRef\r\nK\xfchler \x80,2021-01-01 00:00:01,Gr\xf6\xdf" "e\r\n");
    import(ExchangeText::decode(bytes));
    import(ExchangeText::decode(QByteArray("Machine,DateTime\n\xcc\xe0\xf8\xe8\xed\xe0,2021-01-01 00:00:02\n"),
                                QStringLiteral("windows-1251")));
    EXPECT_EQ(rows("Machine, TestRef"), (QStringList{"Kühler €|Größe", "Машина|<null>"}));
}

TEST_P(RecordImporterTest, AFirstLineWithoutATestColumnIsNoExchangeText) {
    // Bytes of no text format at all, which split into lines and fields.
    QByteArray noise;
    // A fixed seed gives the same 4096 bytes on every run, with the top byte of each state kept.
    quint32 state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        noise.append(char(state >> 24));
    }
    // These are the noise, a header with no known name, a header with only ID (which is never
    // imported), and an empty text. Each must be marked as no exchange text and store nothing.
    const QString texts[] = {
        ExchangeText::decode(noise),
        QStringLiteral("Name,When\nA,2021-01-01 00:00:01\nB,2021-01-01 00:00:02\n"),
        QStringLiteral("ID\n1\n2\n"),
        QString(),
    };
    for (const QString& text : texts) {
        const auto r = import(text);
        EXPECT_TRUE(r.notExchangeText) << text.left(40).toStdString();
        EXPECT_FALSE(r.complete());
        EXPECT_EQ(r.added, 0);
        EXPECT_EQ(r.summary(), builtinText(Str::NotAnExchangeText));
    }
    EXPECT_EQ(t.count(), 0);
    // One known column is enough; a row without DateTime gets the current time.
    const auto r = import(QStringLiteral("Machine,Other\nA,x\n"));
    EXPECT_FALSE(r.notExchangeText);
    EXPECT_EQ(rows("Machine, DateTime"), QStringList{"A|2026-05-06 07:08:09"});
    // Without a stop, the summary lists added, duplicates and rejected.
    EXPECT_EQ(r.summary(), QStringLiteral("added 1, duplicates 0, rejected 0"));
}

TEST_P(RecordImporterTest, NumberFieldsKeepTheTestWhereTheEngineWould) {
    // "-" and "abc" in RH are not numbers, so that field is left empty and the test is kept. For
    // the flags, "00", "-0" and "+0" store 0, while 5 and -7 store 1. "maybe" refuses D, which
    // gives 3 added, 1 rejected and an incomplete result.
    const auto r = import(QStringLiteral(
        "Machine,DateTime,RH,AnalysisRequestedWater,AnalysisRequestedTAN\n"
        "A,2021-01-01 00:00:01,-,00,-0\n"
        "B,2021-01-01 00:00:02,abc,5,-7\n"
        "C,2021-01-01 00:00:03,12.5,+0,1\n"
        "D,2021-01-01 00:00:04,1,maybe,0\n"));
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_FALSE(r.complete());
    EXPECT_EQ(rows("Machine, RH, AnalysisRequestedWater, AnalysisRequestedTAN"),
              (QStringList{"A|<null>|0|0", "B|<null>|1|1", "C|12.5|0|1"}));
    EXPECT_EQ(reporter.lines,
              (QStringList{"Unable to add <RH> <->: The text is not a number. " + builtinText(Str::FieldLeftEmpty),
                           "Unable to add <RH> <abc>: The text is not a number. " + builtinText(Str::FieldLeftEmpty),
                           "Unable to add <AnalysisRequestedWater> <maybe>: The text is not a yes/no value.",
                           "Error(s) - record skipped"}));
    EXPECT_EQ(r.summary(), QStringLiteral("added 3, duplicates 0, rejected 1"));
}

TEST_P(RecordImporterTest, ADatabaseWithoutItsTestTableIsAnErrorNotAStrangeText) {
    // With Log renamed away, the import must throw a DatabaseError naming Log rather than return a
    // result as for a text with no known column.
    t.db.exec(QStringLiteral("ALTER TABLE \"Log\" RENAME TO \"LogElsewhere\""));
    try {
        const auto r = import(QStringLiteral("Machine,DateTime\na,2021-01-01 00:00:01\n"));
        ADD_FAILURE() << "imported into a missing table: " << r.summary().toStdString();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Log"))) << e.text().toStdString();
    }
}

TEST_P(RecordImporterTest, ALockedTableStopsTheWholeImportOnTheServer) {
    if (!onServer())
        GTEST_SKIP() << "the file's lock: ALockedDatabaseStopsTheWholeImport";
    const QString text = QStringLiteral("Machine,DateTime\n"
                                        "a,2021-01-01 00:00:01\n"
                                        "b,2021-01-01 00:00:02\n");
    TestDatabase other;
    // This second connection to the same server database holds an exclusive lock on Log inside its
    // transaction until the block ends.
    other.open(t.db.path());
    {
        TestDatabase::Transaction lock(other);
        other.exec(QStringLiteral("LOCK TABLE \"Log\" IN EXCLUSIVE MODE"));
        // With only 100 ms to wait, the import throws an error that is not a refused row, reports
        // nothing and stores nothing. Once the block ends and releases the lock, the same text
        // imports both tests.
        t.db.setBusyTimeout(100);
        try {
            import(text);
            ADD_FAILURE() << "the import went on past a locked table";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.refusedRow());
            EXPECT_TRUE(e.text().contains(QStringLiteral("lock timeout"))) << e.text().toStdString();
        }
        EXPECT_TRUE(reporter.lines.isEmpty());
        EXPECT_EQ(t.count(), 0);
    }
    const auto r = import(text);
    EXPECT_EQ(r.added, 2);
}

TEST_P(RecordImporterTest, ALockedDatabaseStopsTheWholeImport) {
    if (onServer())
        GTEST_SKIP() << "a server locks tables, not files: ALockedTableStopsTheWholeImportOnTheServer";
    const QString text = QStringLiteral("Machine,DateTime\n"
                                        "a,2021-01-01 00:00:01\n"
                                        "b,2021-01-01 00:00:02\n"
                                        "c,2021-01-01 00:00:03\n");
    sqlite3* other = nullptr;
    // A raw SQLite connection opens the same file, and BEGIN IMMEDIATE takes its write lock and
    // keeps it.
    ASSERT_EQ(sqlite3_open(t.db.path().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // With 100 ms to wait, the import throws an error that mentions the lock, and nothing is
    // reported.
    t.db.setBusyTimeout(100);
    try {
        import(text);
        ADD_FAILURE() << "the import went on past a locked database";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("locked"))) << e.text().toStdString();
    }
    EXPECT_TRUE(reporter.lines.isEmpty());

    // A lock that ends within the wait is waited out, and every row is stored.
    t.db.setBusyTimeout(60'000);
    // The thread has its own copy of the handle and commits after 300 ms, which frees the lock
    // well within the 60 s wait. The handle is closed only after join.
    std::thread writer([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto r = import(text);
    writer.join();
    sqlite3_close(other);
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(rows("Machine"), (QStringList{"a", "b", "c"}));
}

// The duplicate check asks the engine only about times within the stored
// range and remembers the times it added itself: every route (before,
// within and after the stored times, within one transaction and across
// transactions, a refused test's time) must give the answer a lookup of
// every time gives, whatever the transaction size.
TEST_P(RecordImporterTest, DuplicatesFoundOnEveryRouteAndTransactionSize) {
    const QString text = QStringLiteral("Machine,DateTime\n"
                                        "early,2021-01-01 09:59:59\n"
                                        "stored,2021-01-01 10:00:05\n"
                                        "between,2021-01-01 10:00:03\n"
                                        "late,2021-01-01 10:00:11\n"
                                        "late again,2021-01-01 10:00:11\n"
                                        "bad,2021-01-01 10:00:12\n"
                                        "after bad,2021-01-01 10:00:12\n"
                                        "between again,2021-01-01 10:00:03\n"
                                        "early again,2021-01-01 09:59:59\n"
                                        "stored again,2021-01-01 10:00:10\n");
    for (const int batch : {1, 2, 3, 100}) {
        test::TemplateDatabase d;
        d.open(newDatabase());
        // The stored times 10:00:00, 10:00:05 and 10:00:10 set the range the engine is asked
        // about.
        for (const char* time : {"2021-01-01 10:00:00", "2021-01-01 10:00:05", "2021-01-01 10:00:10"})
            d.db.exec(QStringLiteral("INSERT INTO \"Log\" (\"Machine\", \"DateTime\") VALUES ('old', ?)"),
                      {QString::fromLatin1(time)});
        refuseMachine(d.db, QStringLiteral("bad"), QStringLiteral("refused"));
        RecordImporter importer(d.db);
        // Batch sizes 1, 2, 3 and 100 cut the same text into transactions at different places.
        importer.setBatchSize(batch);
        const auto r = importer.import_records(text, nullptr, 0);
        // early, before the range, and between, at :03 within it, are added. late, at :11 after
        // the range, is added, and late again is found among the importer's own times. bad is
        // refused, so after bad at the same :12 is added. between again, early again, stored and
        // stored again are duplicates. That gives 4 added, 5 duplicates and 1 rejected.
        EXPECT_EQ(r.added, 4) << "batch " << batch;
        EXPECT_EQ(r.duplicates, 5) << "batch " << batch;
        EXPECT_EQ(r.rejected, 1) << "batch " << batch;
        EXPECT_EQ(d.rows(QStringLiteral("SELECT \"Machine\" FROM \"Log\" WHERE \"Machine\" <> 'old' ORDER BY \"ID\"")),
                  (QStringList{"early", "between", "late", "after bad"}))
            << "batch " << batch;
    }
}

// A reporter that asks the import to stop at the first line it is told of.
class StoppingReporter : public ImportReporter {
public:
    explicit StoppingReporter(OperationProgress& progress) : progress_(progress) {}
    // Any reported line asks for the stop; the line itself is not kept.
    void report_line(const QString&) override { progress_.requestStop(); }

private:
    OperationProgress& progress_;
};

TEST_P(RecordImporterTest, ProgressCountsTheTextToItsEnd) {
    const QString text = QStringLiteral("Machine,DateTime\nA,2021-03-04 05:06:07\nB,2021-03-04 05:06:08\n");
    OperationProgress progress;
    RecordImporter importer(t.db);
    importer.setProgress(&progress);
    const ImportResult r = importer.import_records(text, nullptr, 0);
    EXPECT_EQ(r.added, 2);
    EXPECT_FALSE(r.stopped);
    // Progress is measured in characters of the text, so a full import ends with done equal to
    // total, both text.size().
    EXPECT_EQ(progress.total(), text.size());
    EXPECT_EQ(progress.done(), text.size());
}

TEST_P(RecordImporterTest, StopKeepsTheCommittedTestsAndCountsThem) {
    // Line 5 has no valid time: its report asks to stop. The tests up to
    // it are stored whole, in batches of two and the batch in hand; none
    // after it is read.
    QString text = QStringLiteral("Machine,DateTime\n");
    for (int line = 1; line <= 8; ++line)
        text += line == 5 ? QStringLiteral("M5,never\n")
                          : QStringLiteral("M%1,2021-03-04 05:06:0%1\n").arg(line);
    text += QStringLiteral("M1,2021-03-04 05:06:01\n"); // a duplicate after the stop
    OperationProgress progress;
    StoppingReporter stopper(progress);
    RecordImporter importer(t.db);
    importer.setBatchSize(2);
    importer.setProgress(&progress);
    const ImportResult r = importer.import_records(text, &stopper, 0);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.complete());
    // With batches of two, M1 to M4 are committed in two transactions. M5, whose report asked for
    // the stop, is in the batch in hand and is still stored, with the current time: 5 added. The
    // repeated M1 line is never read, so duplicates stays 0 and done stays below total.
    EXPECT_EQ(r.added, 5);
    EXPECT_EQ(r.duplicates, 0);
    EXPECT_EQ(t.count(), r.added);
    EXPECT_EQ(rows("Machine"), (QStringList{"M1", "M2", "M3", "M4", "M5"}));
    EXPECT_LT(progress.done(), progress.total());
    // A stopped import's summary begins with the stop before the counts.
    EXPECT_EQ(r.summary(), QStringLiteral("stopped at Cancel: added 5, duplicates 0, rejected 0"));
}

TEST_P(RecordImporterTest, StopBeforeTheFirstLineStoresNothing) {
    OperationProgress progress;
    // The stop is requested before the import starts, so not even the first test is stored.
    progress.requestStop();
    RecordImporter importer(t.db);
    importer.setProgress(&progress);
    const ImportResult r =
        importer.import_records(QStringLiteral("Machine,DateTime\nA,2021-03-04 05:06:07\n"), nullptr, 0);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(t.count(), 0);
}

TEST_P(RecordImporterTest, TwoDesksImportingTheSameTestsAtOnceStoreEachOnce) {
    // Each desk has its own connection; their transactions interleave.
    QString text = QStringLiteral("Machine,DateTime\n");
    const QDateTime first(QDate(2024, 1, 1), QTime(0, 0));
    // There are 2000 tests one second apart from 2024-01-01 00:00:00, so every time is distinct.
    constexpr int tests = 2000;
    for (int i = 0; i < tests; ++i)
        text += QStringLiteral("M%1,%2\n").arg(i).arg(first.addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QString location = t.db.path();
    // Each desk opens its own connection to the same database, waits up to 60 s on locks and
    // imports in batches of 25. std::launch::async runs both desks at once.
    const auto desk = [&location, &text] {
        TestDatabase db;
        db.open(location);
        db.setBusyTimeout(60'000);
        RecordImporter importer(db);
        importer.setBatchSize(25);
        return importer.import_records(text, nullptr, 0);
    };
    auto one = std::async(std::launch::async, desk);
    auto two = std::async(std::launch::async, desk);
    const ImportResult a = one.get();
    const ImportResult b = two.get();
    // Each test is stored by one desk and found as a duplicate by the other, so added and
    // duplicates each sum to 2000. The count of distinct times equals the row count, so no time is
    // stored twice.
    EXPECT_EQ(a.added + b.added, tests);
    EXPECT_EQ(a.duplicates + b.duplicates, tests);
    EXPECT_EQ(a.rejected + b.rejected, 0);
    EXPECT_EQ(t.count(), tests);
    EXPECT_EQ(t.db.scalar(QStringLiteral("SELECT count(DISTINCT \"DateTime\") FROM \"Log\"")).toInt(), tests);
}
