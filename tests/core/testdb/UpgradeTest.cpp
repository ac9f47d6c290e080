/*
 * Tests upgrade_database, which carries an older-layout SQLite file into the fixture's empty
 * current target on either engine. Each test builds the old file through the sqlite3 C API with
 * makeOldDatabase, runs the upgrade with the ScriptedUi answering its questions, then checks the
 * outcome, the target's keys and values through the fixture's helpers, and lines of the upgrade
 * log. The cases cover keeping keys, merging Reference rows against the template's, declining,
 * engine errors, refused targets, a missing target, rows held only in a write-ahead log, and the
 * log's date under a German time locale.
 */
#include "QtPrinters.h"
#include "UpgradeFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <clocale>
#include <string>

using namespace corvane;

namespace {

// An older-layout database: a Log without most columns and with one the new
// layout does not know, and a Reference table.
void makeOldDatabase(const QString& path, const QStringList& statements) {
    // A failed ASSERT here returns only from this helper, so the calling test goes on and then
    // fails on the upgrade's outcome instead.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The two base tables are always made first, so the caller's statements can insert into them.
    QStringList all{"CREATE TABLE Log (ID INTEGER PRIMARY KEY, Machine TEXT, DateTime TEXT, "
                    "OldOnly TEXT)",
                    "CREATE TABLE Reference (ID INTEGER PRIMARY KEY, Description_en TEXT)"};
    all += statements;
    for (const QString& s : all)
        ASSERT_EQ(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << s.toStdString();
    // The handle is closed before the upgrade opens the file.
    sqlite3_close(db);
}

} // namespace

// The old database is always a file (this program's older layout); the new
// one a file or a database on the server.
class UpgradeTest : public test::UpgradeFixture {
protected:
    // The old file sits under the test environment at a fixed name; on both engines it is a file.
    QString oldPath = env.path(QStringLiteral("kvt.sqlite"));
};
CORVANE_ON_BOTH_ENGINES(UpgradeTest);

TEST_P(UpgradeTest, CarriesTheTestsWithTheirKeys) {
    // Keys 1, 2 and 5 leave a gap, so the upgrade must keep keys and not renumber the rows.
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (1, 'one', '2020-01-01 00:00:01', 'x')",
                              "INSERT INTO Log VALUES (2, 'two', '2020-01-01 00:00:02', 'x')",
                              "INSERT INTO Log VALUES (5, 'five', '2020-01-01 00:00:05', 'x')"});
    ASSERT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Done);
    EXPECT_EQ(keys(QStringLiteral("Log")), (QList<qint64>{1, 2, 5}));
    EXPECT_EQ(value(QStringLiteral("Log"), 1, QStringLiteral("Machine")).toString(), QStringLiteral("one"));
    EXPECT_EQ(value(QStringLiteral("Log"), 5, QStringLiteral("DateTime")).toString(),
              QStringLiteral("2020-01-01 00:00:05"));

    const QString log = readLog();
    // One "Appending" line per carried row: three rows give three lines.
    EXPECT_EQ(log.count(QStringLiteral("exists in old, but not the new database. Appending to table in new database.\n")), 3);
    // The unknown column is reported once per field, not once per row.
    EXPECT_EQ(log.count(QStringLiteral("\tDiscarding all data in field <OldOnly>; new database has no matching field\n")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Upgrading database...\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Converting from old database <%1> (opening read only)\n").arg(oldPath)));
    EXPECT_TRUE(log.contains(QStringLiteral("To new database <%1>\n").arg(target)));
    EXPECT_TRUE(log.contains(QStringLiteral("Upgrading Table <Log>\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\nCONVERSION COMPLETE ")));
    // A successful upgrade leaves no .before-upgrade copy beside the target.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".before-upgrade")));
}

TEST_P(UpgradeTest, ReferenceKeepsNewRowsAndDropsUnwantedOnes) {
    QStringList rows;
    for (int i = 1; i <= 7; ++i)
        rows << QStringLiteral("INSERT INTO Reference VALUES (%1, 'old %1')").arg(i);
    // Old keys 1 to 7 against the template's 1 to 9.
    makeOldDatabase(oldPath, rows); // the template has Reference keys 1 to 9
    ASSERT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Done);
    // Keys 1 to 7 stay; 8 and 9 are in the template only and are removed.
    EXPECT_EQ(keys(QStringLiteral("Reference")), (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
    // Key 2 keeps the template's text, not "old 2": for rows in both databases the new version
    // wins, as the seven "Keeping new version" lines show.
    EXPECT_TRUE(value(QStringLiteral("Reference"), 2, QStringLiteral("Description_en"))
                    .toString().startsWith(QStringLiteral("ISO 4406")));
    const QString log = readLog();
    EXPECT_EQ(log.count(QStringLiteral("Keeping new version\n")), 7);
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 8 exists in new, but not the old database. Unwanted Record - Removing from new database\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 9 exists in new, but not the old database. Unwanted Record")));
}

TEST_P(UpgradeTest, AnEmptyOldTableLeavesTheNewOneAlone) {
    // The old Reference table is empty, so the template's Reference rows must all survive.
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (4, 'four', '2020-01-01 00:00:04', NULL)"});
    ASSERT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Done);
    EXPECT_EQ(keys(QStringLiteral("Reference")), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(keys(QStringLiteral("Log")), (QList<qint64>{4}));
    // No row was removed from the new Reference table.
    EXPECT_FALSE(readLog().contains(QStringLiteral("exists in new, but not the old database")));
}

TEST_P(UpgradeTest, OldRowsBelowTheNewKeysAreDiscarded) {
    // Old Reference keys 0, 3 and 12 against the template's 1 to 9.
    makeOldDatabase(oldPath, {"INSERT INTO Reference VALUES (0, 'zero')",
                              "INSERT INTO Reference VALUES (3, 'three')",
                              "INSERT INTO Reference VALUES (12, 'twelve')"});
    ASSERT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Done);
    // 0 lies below the template's lowest key and is discarded; 3 is in both and kept; 1, 2 and 4
    // to 9 are only in the template and removed; 12 is only in the old file and appended.
    EXPECT_EQ(keys(QStringLiteral("Reference")), (QList<qint64>{3, 12}));
    EXPECT_EQ(value(QStringLiteral("Reference"), 12, QStringLiteral("Description_en")).toString(),
              QStringLiteral("twelve"));
    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 0 exists in old, but not the new database. RECORD DISCARDED\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 4 exists in new, but not the old database. Unwanted Record")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 12 exists in old, but not the new database. Appending")));
}

TEST_P(UpgradeTest, CancelAndEngineErrorsLeaveTheTargetUnchanged) {
    // The DateTime text is one the engine refuses, so the upgrade fails once it is allowed to run.
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (1, 'one', 'not a date', NULL)"});
    // The first run is declined at the single question, which names the old file.
    ui.answer = false;
    EXPECT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Declined);
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions.front().contains(oldPath));

    ui.answer = true;
    // Agreed this time, the upgrade reaches the Log row and fails on its date.
    EXPECT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Failed); // the date is refused
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.front().startsWith(QStringLiteral("Problem upgrading database:\n")));
    // The error shown to the person is also written to the log, followed by a blank line.
    EXPECT_TRUE(readLog().contains(ui.errors.front() + QStringLiteral("\n\n")));
    // After both runs the target holds no tests and all nine template reference rows.
    EXPECT_TRUE(keys(QStringLiteral("Log")).isEmpty());
    EXPECT_EQ(keys(QStringLiteral("Reference")).size(), 9);
}

TEST_P(UpgradeTest, TargetWithTestsOrOfANewerLayoutIsRefusedUntouched) {
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (1, 'old', '2020-01-01 00:00:01', NULL)"});
    // Each case makes a new database unacceptable as a target, paired with the text the refusal
    // must contain.
    const struct {
        const char* change;
        const char* why;
    } cases[] = {
        {"INSERT INTO \"Log\" (\"ID\", \"Machine\") VALUES (40, 'kept')", "holds tests already"},
        {"UPDATE \"Version\" SET \"Layout\" = 99", "is not a current test database"},
    };
    for (const auto& c : cases) {
        // A separate database per case, so the first case's row cannot affect the second.
        const QString location = newDatabase();
        {
            // The block closes this connection before the content is taken and the upgrade runs.
            TestDatabase db;
            db.open(location);
            db.exec(QString::fromLatin1(c.change));
        }
        const QStringList before = content(location);
        // A file is not even rewritten.
        QFile file(location);
        // Raw bytes for the file engine; on a server the location is not a file, the bytes stay
        // empty and are not compared.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        // Cleared so the counts below belong to this case alone.
        ui.errors.clear();
        ui.questions.clear();

        EXPECT_EQ(upgrade_database(oldPath, location, ui), UpgradeOutcome::Failed) << c.change;
        // The target is refused before the person is asked anything.
        EXPECT_TRUE(ui.questions.isEmpty()) << c.change;
        ASSERT_EQ(ui.errors.size(), 1) << c.change;
        EXPECT_TRUE(ui.errors.front().contains(QLatin1StringView(c.why))) << ui.errors.front().toStdString();
        // Same rows in every table as before the attempt.
        EXPECT_EQ(content(location), before) << c.change;
        if (!onServer()) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes) << c.change;
        }
        // A refused target gets no .before-upgrade copy.
        EXPECT_FALSE(QFile::exists(location + QStringLiteral(".before-upgrade"))) << c.change;
    }
}

TEST_P(UpgradeTest, AMissingTargetIsMadeOnlyWhenThePersonAgrees) {
    // Skipped on a server, where the test database is made with db init first.
    if (onServer())
        GTEST_SKIP() << "a server's test database is made with db init first: "
                        "ServerDatabaseTest.AnOlderFileIsUpgradedIntoATestDatabaseOnTheServer";
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (6, 'six', '2020-01-01 00:00:06', NULL)"});
    const QString missing = env.path(QStringLiteral("made/db5.sqlite"));
    ui.answer = false;
    // Declined, so no file appears at the path.
    EXPECT_EQ(upgrade_database(oldPath, missing, ui), UpgradeOutcome::Declined);
    EXPECT_FALSE(QFile::exists(missing));

    ui.answer = true;
    // Agreed, the upgrade makes a current database at the path and carries the test with key 6.
    ASSERT_EQ(upgrade_database(oldPath, missing, ui), UpgradeOutcome::Done);
    TestDatabase db;
    db.open(missing);
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    EXPECT_EQ(keys(QStringLiteral("Log"), missing), (QList<qint64>{6}));
}

TEST_P(UpgradeTest, AFailedUpgradeRestoresWhatOnlyTheWriteAheadLogHeld) {
    if (onServer())
        GTEST_SKIP() << "a file's write-ahead log; the server's transaction: "
                        "CancelAndEngineErrorsLeaveTheTargetUnchanged";
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (1, 'one', 'not a date', NULL)"});
    // A reference row committed to the log but not yet to the file itself,
    // as a program that ended without a checkpoint leaves it.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(target.toUtf8().constData(), &handle), SQLITE_OK);
    // With checkpoint on close turned off, closing leaves the reference row in the -wal file and
    // not in the main file.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (const char* s : {"PRAGMA journal_mode=WAL",
                          "INSERT INTO Reference (ID, Description_en) VALUES (20, 'lab rule')"})
        ASSERT_EQ(sqlite3_exec(handle, s, nullptr, nullptr, nullptr), SQLITE_OK) << s;
    sqlite3_close(handle);
    // The -wal file must still exist, or the test would not cover what it is about.
    ASSERT_TRUE(QFile::exists(target + QStringLiteral("-wal")));

    // The Log row's date makes the upgrade fail after it has started.
    EXPECT_EQ(upgrade_database(oldPath, target, ui), UpgradeOutcome::Failed);
    // Row 20, held only in the write-ahead log, is still in the target after the failure.
    EXPECT_EQ(value(QStringLiteral("Reference"), 20, QStringLiteral("Description_en")).toString(),
              QStringLiteral("lab rule"));
    EXPECT_TRUE(keys(QStringLiteral("Log")).isEmpty());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".before-upgrade")));
    // Neither the copy nor a write-ahead log of the copy is left behind.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".before-upgrade-wal")));
}

TEST_P(UpgradeTest, TheLogDateIsEnglishInEveryLocale) {
    // The current LC_TIME is saved so it can be put back.
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    if (!std::setlocale(LC_TIME, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // No extra statements, so the upgrade has nothing to carry and must end Done.
    makeOldDatabase(oldPath, {});
    const UpgradeOutcome outcome = upgrade_database(oldPath, target, ui);
    // Restored before the ASSERT below, so a failed ASSERT does not leave the German locale set
    // for later tests.
    std::setlocale(LC_TIME, saved.c_str());
    ASSERT_EQ(outcome, UpgradeOutcome::Done);
    // asctime form with English day and month names; the day of the month is padded with a space,
    // e.g. " 1" or "17".
    const QRegularExpression asctime(QStringLiteral(
        "DATABASE UPGRADE LOG on (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] \\d\\d:\\d\\d:\\d\\d \\d{4}\\n"));
    EXPECT_TRUE(asctime.match(readLog()).hasMatch()) << readLog().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("CONVERSION COMPLETE (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "))
                    .match(readLog())
                    .hasMatch());
}
