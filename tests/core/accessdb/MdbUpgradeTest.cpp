/*
 * Follows the Windows installation's Access database, as the fake mdbtools deliver it from the
 * windows-db5 fixtures, through two paths. MdbUpgradeSource lists the tables and streams a table's
 * rows in order of a key column. upgrade_database carries the same data into a new test database
 * on each engine that CORVANE_ON_BOTH_ENGINES sets up. The upgrade cases compare stored values
 * both as text and by kind, read the upgrade log, and check that a row that cannot be read, or
 * missing mdbtools, ends the upgrade with the target as it was. Other cases give mdb-export output
 * that does not fit the schema and expect the reason for the refusal.
 */
#include "accessdb/MdbUpgradeSource.h"

#include "FakeMdbTools.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "UpgradeFixture.h"


#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Whether a value is a whole number, a fraction or a text, whichever width
// and signedness the engine's driver gives a whole number.
const char* kindOf(const QVariant& v) {
    // A type outside these groups returns its own type name, so a date or byte array coming back
    // differs from the expected kind and the failure shows which type arrived.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return "whole number";
    case QMetaType::Double:
        return "fraction";
    case QMetaType::QString:
        return "text";
    default:
        return v.typeName();
    }
}

} // namespace

// The Windows installation's database as mdbtools delivers it (fixtures
// windows-db5), read table by table.
class MdbUpgradeSourceTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    test::FakeMdbTools fake{env, QStringLiteral("windows-db5")};
    // oldPath is set from fake, which works only because fake is declared first and members are
    // initialized in the order they are declared.
    QString oldPath = fake.accessFile(QStringLiteral("db5.mdb"));
};

// The same carried through the upgrade into a new test database, a file or
// one on the server.
class MdbUpgradeTest : public test::UpgradeFixture {
protected:
    test::FakeMdbTools fake{env, QStringLiteral("windows-db5")};
    // The same order rule applies here: fake must come before oldPath.
    QString oldPath = fake.accessFile(QStringLiteral("db5.mdb"));
};
CORVANE_ON_BOTH_ENGINES(MdbUpgradeTest);

TEST_F(MdbUpgradeSourceTest, RowsComeInKeyOrderWithTheirValues) {
    const MdbUpgradeSource source(oldPath, QStringLiteral("windows-1252"));
    // Seven tables, the same list MdbToolsTest expects from mdb-tables for this fixture.
    EXPECT_EQ(source.tables().size(), 7);
    const auto rows = source.rows(QStringLiteral("Log"), QStringLiteral("ID"));
    EXPECT_EQ(rows->columns().size(), 16);
    EXPECT_EQ(rows->columns().last(), QStringLiteral("OldOnly"));
    QList<qint64> order;
    // The IDs come out ascending by the key column, 2, 3 then 7, and next() stays false once the
    // rows are used up.
    while (rows->next())
        order << rows->value(0).toLongLong();
    EXPECT_EQ(order, (QList<qint64>{2, 3, 7}));
    EXPECT_FALSE(rows->next());

    // Ordering by a column the table does not have throws instead of giving rows.
    EXPECT_THROW(source.rows(QStringLiteral("Log"), QStringLiteral("Key")), DatabaseError);
}

TEST_P(MdbUpgradeTest, TheWindowsDatabaseArrivesWithKeysTextsAndDates) {
    // If the upgrade does not end Done, the joined errors are printed and the remaining checks are
    // skipped.
    ASSERT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Done) << ui.errors.join(u'\n').toStdString();
    EXPECT_EQ(keys(QStringLiteral("Log")), (QList<qint64>{2, 3, 7}));
    const auto logValue = [&](int id, const char* column) {
        return value(QStringLiteral("Log"), id, QString::fromLatin1(column));
    };
    const struct {
        int id;
        const char* column;
        // Row 7 holds a quoted text with a comma and quotes, non-ASCII characters read through
        // windows-1252, and CR LF inside a value; row 3 holds a negative count and a value near
        // 1e20 that must keep every digit.
        QVariant expected;
    } cases[] = {
        {7, "Machine", QStringLiteral("Presse 3")},
        {7, "TestNumber", 12},
        {7, "Type", 1},
        {7, "DateTime", QStringLiteral("2019-11-02 14:05:09")},
        {7, "TestRef", QStringLiteral("Probe \"A\", Tank 2")},
        {7, "ISO_Code", QStringLiteral("18/16/13")},
        {7, "ISO4", 18},
        {7, "TotalCount4", 1500},
        {7, "Customer", QStringLiteral(u"Müller 4 µm(c) at 40 °C")},
        {7, "TankVolume", 2.5},
        {7, "SampleDate", QStringLiteral("2019-11-01 00:00:00")},
        {7, "AnalysisRequestedCounting", 1},
        {7, "CountingNotes", QStringLiteral("line one\r\nline two, with a comma")},
        {7, "Temperature", 40.25},
        {2, "Machine", QStringLiteral(u"Prüfstand")},
        {2, "DateTime", QStringLiteral("2018-01-31 23:59:59")},
        {2, "AnalysisRequestedCounting", 0},
        {3, "Machine", QStringLiteral(u"Kühler µ °")},
        {3, "DateTime", QStringLiteral("2021-03-28 02:30:00")},
        {3, "TotalCount4", -1},
        {3, "TankVolume", 1.0000000000000002e+20},
        {3, "Temperature", 21.5},
    };
    for (const auto& c : cases) {
        const QVariant v = logValue(c.id, c.column);
        // Comparing text alone would accept a number that was stored as text, so the kind is
        // checked too: TestNumber must be the whole number 12, not "12".
        EXPECT_EQ(v.toString(), c.expected.toString()) << c.id << " " << c.column;
        EXPECT_EQ(kindOf(v), kindOf(c.expected)) << c.id << " " << c.column;
    }
    // Row 2 leaves these columns empty in the old table, and they must arrive as NULL, not as
    // empty text or zero.
    for (const char* empty : {"TestRef", "ISO_Code", "ISO4", "Customer", "TankVolume", "SampleDate",
                              "CountingNotes", "Temperature"})
        EXPECT_TRUE(logValue(2, empty).isNull()) << empty;

    // Reference keeps the new database's rows where the keys meet.
    EXPECT_EQ(keys(QStringLiteral("Reference")), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(value(QStringLiteral("Reference"), 3, QStringLiteral("Description_en"))
                    .toString().startsWith(QStringLiteral("ISO 4406")));

    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Converting from old database <%1> (opening read only)\n").arg(oldPath)));
    // OldOnly has no column in the new Log table, so its loss is logged once for the table, not
    // once for each row.
    EXPECT_EQ(log.count(QStringLiteral("\tDiscarding all data in field <OldOnly>; new database has no matching field\n")), 1);
    for (int key : {2, 3, 7})
        EXPECT_TRUE(log.contains(QStringLiteral("\tRecord %1 exists in old, but not the new database. Appending to table in new database.\n").arg(key)));
    EXPECT_EQ(log.count(QStringLiteral("Keeping new version\n")), 3);
    EXPECT_EQ(log.count(QStringLiteral("Unwanted Record - Removing from new database\n")), 6);
    EXPECT_TRUE(log.contains(QStringLiteral("\nCONVERSION COMPLETE ")));
    // The tables the new database provides are never read from the old one.
    EXPECT_FALSE(fake.calls().contains(QStringLiteral("\nFieldTranslations\n")));
    EXPECT_FALSE(fake.calls().contains(QStringLiteral("\nSwitchboard Items\n")));
}

TEST_P(MdbUpgradeTest, AnUnreadableRowFailsTheUpgradeAndLeavesTheTargetAsItWas) {
    const QString where = absentOrEmptyTarget();
    // "for a; do t=$a; done" leaves the last argument, the table name, in t. For Log the script
    // prints a row whose ID is "x", and other tables still come from the fixture exports.
    fake.setScript("mdb-export",
                   QStringLiteral("for a; do t=$a; done\n"
                                  "if [ \"$t\" = Log ]; then printf 'ID,Machine\\n1,\"a\"\\nx,\"b\"\\n'; "
                                  "else exec cat '%1/export-'\"$t\"'.csv'; fi")
                       .arg(test::FakeMdbTools::fixtureDir(QStringLiteral("windows-db5"))));
    // The schema is cut down to ID and Machine to match the export, so the failure comes from the
    // value and not from the column check.
    fake.setScript("mdb-schema", QStringLiteral("printf 'CREATE TABLE [Log]\\n (\\n\\t[ID]\\t\\t\\tLong Integer, \\n"
                                                "\\t[Machine]\\t\\t\\tText (255)\\n);\\n'"));
    EXPECT_EQ(upgrade_database(oldPath, where, ui), UpgradeOutcome::Failed);
    ASSERT_EQ(ui.errors.size(), 1);
    // The error names the table, the column and the value that is not a whole number.
    EXPECT_EQ(ui.errors.front(), QStringLiteral("Problem upgrading database:\nTable <Log> of the old database: "
                                                "the value <x> in column <ID> is not a whole number."));
    // The same error goes into the upgrade log, followed by a blank line.
    EXPECT_TRUE(readLog().contains(ui.errors.front() + QStringLiteral("\n\n")));
    EXPECT_TRUE(leftAsItWas(where));
}

TEST_F(MdbUpgradeSourceTest, ExportsThatDoNotFitTheSchemaAreRefusedWithTheirReason) {
    // The schema of Reference is ID, Description_en, Count4.
    const struct {
        const char* csv;
        const char* why;
    } cases[] = {
        {"ID,Description_en\n1,\"a\"\n",
         "its columns <ID,Description_en> are not the columns <ID,Description_en,Count4> that mdb-schema describes"},
        {"ID,Description_en,Count4\n1,\"a\",2\n2,\"b\"\n", "a row has 2 values for 3 columns"},
        {"ID,Description_en,Count4\n1,\"a,2\n", "a quoted value is not closed"},
        {"", "its columns <> are not the columns <ID,Description_en,Count4> that mdb-schema describes"},
    };
    // The source is built once, so the schema stays the fixture's while each case replaces only
    // the mdb-export script.
    const MdbUpgradeSource source(oldPath, QStringLiteral("windows-1252"));
    for (const auto& c : cases) {
        env.writeFile(QStringLiteral("export.csv"), c.csv);
        // The script ignores its arguments, so whichever table is asked for, the written file
        // comes back.
        fake.setScript("mdb-export", QStringLiteral("exec cat '%1'").arg(env.path(QStringLiteral("export.csv"))));
        try {
            source.rows(QStringLiteral("Reference"), QStringLiteral("ID"));
            ADD_FAILURE() << "accepted " << c.csv;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("mdb-export gave unreadable rows of table <Reference>: ") +
                                    QString::fromLatin1(c.why));
        }
    }
}

TEST_P(MdbUpgradeTest, MissingMdbtoolsIsRefusedBeforeTheQuestion) {
    const QString where = absentOrEmptyTarget();
    env.setEnv("PATH", env.path(QStringLiteral("no-programs-here")).toUtf8());
    EXPECT_EQ(upgrade_database(oldPath, where, ui), UpgradeOutcome::Failed);
    // mdbtools is found to be missing before the user is asked anything, so no question was
    // recorded.
    EXPECT_TRUE(ui.questions.isEmpty());
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.front().contains(QStringLiteral("needs the program mdb-tables of mdbtools")));
    EXPECT_TRUE(leftAsItWas(where));
}
