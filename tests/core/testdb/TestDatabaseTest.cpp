/*
 * Checks the test database layer on each engine: a new template holds the Log table and the qryLog
 * view with columns in LogSchema order, and the engine refuses values the Log table cannot hold
 * with a one-line DatabaseError. It also checks that unknown names throw instead of reaching SQL,
 * and how keys, value types, a second connection and read-only access behave. Each parameterised
 * test gets a new database path from the fixture's SetUp. The three plain tests at the end use
 * files in a TestEnvironment: opening never creates a file, and making the template never
 * overwrites or follows what is at the path.
 */
#include "EngineTest.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace corvane;

// Fixture for the engine-parameterised tests; each test opens its own TestDatabase on the path
// made here.
class TestDatabaseTest : public test::EngineTest {
protected:
    // Location of the new database made for this test; stays empty when the base SetUp skipped the
    // test.
    QString path;
    void SetUp() override {
        EngineTest::SetUp();
        // newDatabase is called only when the base SetUp did not skip, so a skipped engine makes
        // no database.
        if (!IsSkipped())
            path = newDatabase();
    }
};
// Each TEST_P below runs once per engine parameter; bodies call onServer() where the expected
// engine text differs.
CORVANE_ON_BOTH_ENGINES(TestDatabaseTest);

TEST_P(TestDatabaseTest, TemplateHasTheTestTableAndViewInFieldOrder) {
    TestDatabase db;
    db.open(path);
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    const QStringList logColumns = db.columnsOf(QStringLiteral("Log"));
    // ASSERT rather than EXPECT, so front() below is never called on an empty list.
    ASSERT_EQ(logColumns.size(), 144);
    EXPECT_EQ(logColumns.front(), QStringLiteral("ID"));

    const QSqlRecord view = db.exec(QStringLiteral("SELECT * FROM \"qryLog\"")).record();
    ASSERT_EQ(view.count(), 144);
    // The first nine names are spelled out here, so a LogSchema that had moved these columns would
    // still fail even though the loop below compares against LogSchema itself.
    const char* expectedHead[] = {"ID", "Machine", "TestNumber", "Type", "DateTime",
                                  "TestRef", "ISO_Code", "NAS_Class", "AS4059"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(view.fieldName(i), QString::fromLatin1(expectedHead[i]));
    // Every one of the 144 view columns must sit at the position LogSchema::column gives for it.
    for (int i = 0; i < view.count(); ++i)
        EXPECT_EQ(view.fieldName(i), QString::fromLatin1(LogSchema::column(FieldPosition(i)).name));
    for (const QString& table : {QStringLiteral("Reference"), QStringLiteral("FieldTranslations"),
                                QStringLiteral("CountingFailureReasons"),
                                QStringLiteral("SampleMethods"), QStringLiteral("Version")})
        EXPECT_TRUE(db.tables().contains(table)) << table.toStdString();
    // tables() lists Log first; UpgradeFixture::content walks tables in this order.
    EXPECT_EQ(db.tables().front(), QStringLiteral("Log"));
    // The template ships with reference rows, so the insert below lands after them.
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM \"Reference\"")).toInt(), 0);
    // New reference systems follow the template's own.
    const qint64 own = db.insert(QStringLiteral("Reference"), {{QStringLiteral("Description_en"), QStringLiteral("own")}});
    // The returned key equals the row count, e.g. template keys 1 to 9 give the new row key 10 and
    // a count of 10; this holds only while the template's keys have no gaps.
    EXPECT_EQ(own, db.scalar(QStringLiteral("SELECT count(*) FROM \"Reference\"")).toLongLong());
}

TEST_P(TestDatabaseTest, EngineRefusesWhatTheTestTableCannotHold) {
    TestDatabase db;
    db.open(path);
    struct Case {
        const char* column;
        QVariant value;
        const char* engineText;
    };
    // Each case is one column with a value just past what it can hold, and a fragment of the
    // engine's message; only the Volume text differs between the engines.
    const Case cases[] = {
        {"TestRef", QString(256, u'x'), "TestRef is longer than 255 characters"},
        {"TestNumber", qint64(2147483648LL), "TestNumber is out of the 32-bit integer range"},
        {"TestNumber", qint64(-2147483649LL), "TestNumber is out of the 32-bit integer range"},
        {"Volume", QStringLiteral("abc"), onServer() ? "invalid input syntax for type bigint"
                                                     : "cannot store TEXT value in INTEGER column Log.Volume"},
        {"DateTime", QStringLiteral("31/12/2026"), "DateTime is not a date"},
        {"AS4059E1_Stage1Count14_21", qint64(1) << 40,
         "CHECK constraint failed: AS4059E1_Stage1Count14_21 is out of the 32-bit integer range"},
        {"AnalysisRequestedWater", 2, "CHECK constraint failed: AnalysisRequestedWater is not a yes/no value"},
    };
    for (const auto& c : cases) {
        try {
            // Each insert carries a single column, so the message can only be about that column.
            db.insert(QStringLiteral("Log"), {{QString::fromLatin1(c.column), c.value}});
            ADD_FAILURE() << "accepted " << c.column;
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.engineText))) << e.text().toStdString();
            // refusedRow must be set for every case, as the engine refused the row itself.
            EXPECT_TRUE(e.refusedRow()) << e.text().toStdString();
            // One line for the person, not the refused row's values.
            EXPECT_FALSE(e.text().contains(u'\n')) << e.text().toStdString();
        }
    }
    // None of the refused inserts left a row behind.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 0);
    // The limits themselves are accepted.
    db.insert(QStringLiteral("Log"), {{QStringLiteral("TestRef"), QString(255, u'y')},
                                      {QStringLiteral("TestNumber"), qint64(2147483647)},
                                      {QStringLiteral("Volume"), QStringLiteral("25")}});
    // The text "25" is stored in the integer column and read back as 25, while "abc" above was
    // refused.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"Volume\" FROM \"Log\"")).toInt(), 25);
}

TEST_P(TestDatabaseTest, UnknownColumnsNeverReachSql) {
    TestDatabase db;
    db.open(path);
    // A column name carrying quotes and a second statement is refused with DatabaseError because
    // it is not a Log column.
    EXPECT_THROW(db.insert(QStringLiteral("Log"), {{QStringLiteral("Machine\" ) ; DROP TABLE Log; --"),
                                                    QStringLiteral("x")}}),
                 DatabaseError);
    // An unknown table throws even with no values to insert.
    EXPECT_THROW(db.insert(QStringLiteral("NoSuchTable"), {}), DatabaseError);
    // Log still exists with all 144 columns after the attempt above.
    EXPECT_EQ(db.columnsOf(QStringLiteral("Log")).size(), 144);
}

TEST_P(TestDatabaseTest, ExplicitKeysAreKeptAndNewKeysFollowThem) {
    TestDatabase db;
    db.open(path);
    // An explicit key is stored as given and returned by insert.
    EXPECT_EQ(db.insert(QStringLiteral("Log"), {{QStringLiteral("ID"), 41}}), 41);
    // With no key given, the next key follows the largest so far: 41 gives 42.
    EXPECT_EQ(db.insert(QStringLiteral("Log"), {}), 42);
    // A smaller key given later does not take the numbering back.
    EXPECT_EQ(db.insert(QStringLiteral("Log"), {{QStringLiteral("ID"), 7}}), 7);
    // After keys 41, 42 and 7, the next key is 43: the largest plus one, not 8.
    EXPECT_EQ(db.insert(QStringLiteral("Log"), {}), 43);
}

TEST_P(TestDatabaseTest, ValuesComeBackAsTheyWentIn) {
    // The same types on both engines: the list, the export and the forms
    // read them without knowing the engine.
    TestDatabase db;
    db.open(path);
    // The values test round-trips: non-ASCII text, the largest 32-bit integer, a date as text, and
    // 0.1 + 0.2, which is not exactly 0.3, so the exact comparison below catches any rounding on
    // the way.
    const qint64 id = db.insert(QStringLiteral("Log"),
                                {{QStringLiteral("Machine"), QStringLiteral("Pr\u00fcfstand \u00b5")},
                                 {QStringLiteral("TestNumber"), 2147483647},
                                 {QStringLiteral("DateTime"), QStringLiteral("2026-03-01 08:09:10")},
                                 {QStringLiteral("Viscosity"), 0.1 + 0.2},
                                 {QStringLiteral("AnalysisRequestedWater"), 1}});
    // Read back through the qryLog view with the key bound as a parameter.
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"Machine\", \"TestNumber\", \"DateTime\", \"Viscosity\", "
                                         "\"AnalysisRequestedWater\", \"Fluid\", \"Volume\" FROM \"qryLog\" "
                                         "WHERE \"ID\" = ?"),
                          {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0), QVariant(QStringLiteral("Pr\u00fcfstand \u00b5")));
    EXPECT_EQ(q.value(1).toLongLong(), 2147483647);
    EXPECT_EQ(q.value(2), QVariant(QStringLiteral("2026-03-01 08:09:10")));
    // Exact double equality, not a tolerance, so the stored value must be bit-for-bit the one
    // inserted.
    EXPECT_EQ(q.value(3).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(q.value(4).toInt(), 1);
    // Fluid and Volume were not set in the insert and must come back as null, not as empty text or
    // 0.
    EXPECT_TRUE(q.value(5).isNull());
    EXPECT_TRUE(q.value(6).isNull());
}

TEST_P(TestDatabaseTest, AConnectionSeesWhatAnotherStored) {
    // Two connections to the same database, standing for two desks.
    TestDatabase desk1;
    desk1.open(path);
    TestDatabase desk2;
    desk2.open(path);
    {
        // The insert is committed through the transaction before desk2 reads, so desk2 must see
        // it.
        TestDatabase::Transaction t(desk1);
        desk1.insert(QStringLiteral("Log"), {{QStringLiteral("Machine"), QStringLiteral("one")}});
        t.commit();
    }
    EXPECT_EQ(desk2.scalar(QStringLiteral("SELECT \"Machine\" FROM \"Log\"")).toString(), QStringLiteral("one"));
    // The delete goes through the other connection, and desk1 then counts no rows.
    desk2.exec(QStringLiteral("DELETE FROM \"Log\""));
    EXPECT_EQ(desk1.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 0);
}

TEST_P(TestDatabaseTest, AReadOnlyConnectionWritesNothing) {
    TestDatabase db;
    // Opened read-only, so any write must throw.
    db.open(path, TestDatabase::Access::ReadOnly);
    EXPECT_THROW(db.insert(QStringLiteral("Log"), {{QStringLiteral("Machine"), QStringLiteral("x")}}),
                 DatabaseError);
    // Reopened read-write to show the refused insert stored nothing.
    db.close();
    db.open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 0);
}

TEST(TestDatabaseOpen, NeverCreatesAndRefusesWhatIsNotADatabase) {
    test::TestEnvironment env;
    TestDatabase db;
    const QString missing = env.path(QStringLiteral("missing.sqlite"));
    // Opening a path with no file throws, and the file is not created.
    EXPECT_THROW(db.open(missing), DatabaseError);
    EXPECT_FALSE(QFile::exists(missing));

    // A text file with a database-like name must be refused as "not a database".
    const QString text = env.writeFile(QStringLiteral("notes.sqlite"), "just some text\n");
    try {
        db.open(text);
        ADD_FAILURE() << "opened a text file";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("not a database"))) << e.text().toStdString();
    }
    // After the failed open the object is not left open.
    EXPECT_FALSE(db.isOpen());
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refused file's bytes are unchanged.
    EXPECT_EQ(f.readAll(), QByteArray("just some text\n"));
}

TEST(TestDatabaseTemplate, RefusesToOverwrite) {
    test::TestEnvironment env;
    const QString existing = env.writeFile(QStringLiteral("db5.sqlite"), "keep me");
    // createTestDatabase throws when a file is already at the path, and leaves that file's content
    // as it was.
    EXPECT_THROW(createTestDatabase(existing), DatabaseError);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(TestDatabaseTemplate, ALinkAtThePathIsNeitherFollowedNorRemoved) {
    // Whatever another program put at the path, also a link to a file that
    // does not exist yet, stays as it was: the database file is made
    // exclusively or not at all.
    test::TestEnvironment env;
    const QString elsewhere = env.path(QStringLiteral("elsewhere.sqlite"));
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    // A link to a file that does not exist yet, so a plain existence check on path reports no
    // file.
    ASSERT_TRUE(QFile::link(elsewhere, path));
    try {
        createTestDatabase(path);
        ADD_FAILURE() << "a database was made through the link";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("exists already"))) << e.text().toStdString();
    }
    // Nothing was made at the link's target.
    EXPECT_FALSE(QFile::exists(elsewhere));
    // The link is still there and still points to the same target.
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), elsewhere);
}
