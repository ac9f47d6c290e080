#include "QtPrinters.h"
#include "ScriptedUi.h"
#include "TestEnvironment.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/DatabaseUpgrade.h"
#include "testdb/TestDatabase.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace corvane;

namespace {

// An older-layout database: a Log without most columns and with one the new
// layout does not know, and a Reference table.
void makeOldDatabase(const QString& path, const QStringList& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QStringList all{"CREATE TABLE Log (ID INTEGER PRIMARY KEY, Machine TEXT, DateTime TEXT, "
                    "OldOnly TEXT)",
                    "CREATE TABLE Reference (ID INTEGER PRIMARY KEY, Description_en TEXT)"};
    all += statements;
    for (const QString& s : all)
        ASSERT_EQ(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << s.toStdString();
    sqlite3_close(db);
}

QString readLog() {
    QFile f(upgradeLogPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QList<qint64> keys(const TestDatabase& db, const QString& table) {
    QList<qint64> result;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID FROM \"%1\" ORDER BY ID").arg(table));
    while (q.next())
        result << q.value(0).toLongLong();
    return result;
}

} // namespace

class UpgradeTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    test::ScriptedUi ui;
    QString oldPath = env.path(QStringLiteral("kvt.sqlite"));
    QString newPath = env.path(QStringLiteral("db5.sqlite"));
    void SetUp() override { createTestDatabase(newPath); }
};

TEST_F(UpgradeTest, MergesByKeyAndKeepsOldKeys) {
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (1, 'one', '2020-01-01 00:00:01', 'x')",
                              "INSERT INTO Log VALUES (2, 'two', '2020-01-01 00:00:02', 'x')",
                              "INSERT INTO Log VALUES (5, 'five', '2020-01-01 00:00:05', 'x')"});
    {
        TestDatabase db;
        db.open(newPath);
        db.insert(QStringLiteral("Log"), {{QStringLiteral("ID"), 1}, {QStringLiteral("Machine"), QStringLiteral("new")}});
    }
    ASSERT_TRUE(upgrade_database(oldPath, newPath, ui));
    TestDatabase db;
    db.open(newPath);
    EXPECT_EQ(keys(db, QStringLiteral("Log")), (QList<qint64>{1, 2, 5}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Machine FROM Log WHERE ID = 1")).toString(), QStringLiteral("one"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DateTime FROM Log WHERE ID = 5")).toString(),
              QStringLiteral("2020-01-01 00:00:05"));

    const QString log = readLog();
    EXPECT_EQ(log.count(QStringLiteral("\tRecord 1 exists in old and new database. Updating new version with old version\n")), 1);
    EXPECT_EQ(log.count(QStringLiteral("exists in old, but not the new database. Appending to table in new database.\n")), 2);
    EXPECT_EQ(log.count(QStringLiteral("\tDiscarding all data in field <OldOnly>; new database has no matching field\n")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Upgrading database...\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Converting from old database <%1> (opening read only)\n").arg(oldPath)));
    EXPECT_TRUE(log.contains(QStringLiteral("To new database <%1>\n").arg(newPath)));
    EXPECT_TRUE(log.contains(QStringLiteral("Upgrading Table <Log>\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\nCONVERSION COMPLETE ")));
    EXPECT_FALSE(QFile::exists(newPath + QStringLiteral(".before-upgrade")));
}

TEST_F(UpgradeTest, ReferenceKeepsNewRowsAndDropsUnwantedOnes) {
    QStringList rows;
    for (int i = 1; i <= 7; ++i)
        rows << QStringLiteral("INSERT INTO Reference VALUES (%1, 'old %1')").arg(i);
    makeOldDatabase(oldPath, rows); // the template has Reference keys 1 to 9
    ASSERT_TRUE(upgrade_database(oldPath, newPath, ui));
    TestDatabase db;
    db.open(newPath);
    EXPECT_EQ(keys(db, QStringLiteral("Reference")), (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT Description_en FROM Reference WHERE ID = 2"))
                    .toString().startsWith(QStringLiteral("ISO 4406")));
    const QString log = readLog();
    EXPECT_EQ(log.count(QStringLiteral("Keeping new version\n")), 7);
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 8 exists in new, but not the old database. Unwanted Record - Removing from new database\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 9 exists in new, but not the old database. Unwanted Record")));
    // An empty old table leaves the new one alone and logs no row.
    EXPECT_FALSE(log.contains(QStringLiteral("Record 1 exists in old and new database. Updating")));
}

TEST_F(UpgradeTest, OldRowsBelowTheNewKeysAreDiscarded) {
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (3, 'three', NULL, NULL)",
                              "INSERT INTO Log VALUES (9, 'nine', NULL, NULL)"});
    {
        TestDatabase db;
        db.open(newPath);
        db.insert(QStringLiteral("Log"), {{QStringLiteral("ID"), 4}});
    }
    ASSERT_TRUE(upgrade_database(oldPath, newPath, ui));
    TestDatabase db;
    db.open(newPath);
    EXPECT_EQ(keys(db, QStringLiteral("Log")), (QList<qint64>{9}));
    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 3 exists in old, but not the new database. RECORD DISCARDED\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tRecord 4 exists in new, but not the old database. Unwanted Record")));
}

TEST_F(UpgradeTest, CancelAndEngineErrorsLeaveTheTargetUnchanged) {
    makeOldDatabase(oldPath, {"INSERT INTO Log VALUES (1, 'one', 'not a date', NULL)"});
    ui.answer = false;
    EXPECT_FALSE(upgrade_database(oldPath, newPath, ui));
    ASSERT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(ui.questions.front().contains(oldPath));

    ui.answer = true;
    EXPECT_FALSE(upgrade_database(oldPath, newPath, ui)); // the date is refused
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.front().startsWith(QStringLiteral("Problem upgrading database:\n")));
    EXPECT_TRUE(readLog().contains(ui.errors.front() + QStringLiteral("\n\n")));
    TestDatabase db;
    db.open(newPath);
    EXPECT_TRUE(keys(db, QStringLiteral("Log")).isEmpty());
    EXPECT_EQ(keys(db, QStringLiteral("Reference")).size(), 9);
}
