/*
 * Runs the compaction tests on both engines. Each fixture fills a new database's Log table with
 * 2000 rows of 200-character notes, then checkpoints so an SQLite file holds the full size. The
 * tests delete most rows and expect compact_database to shrink the space to below a quarter, with
 * messages going to the ScriptedUi. They also check the refusals and errors when another
 * connection holds a write lock, when the question is declined, and when a worker cannot open its
 * file. size() measures the file on SQLite and the table's total relation size on the server.
 */
#include "EngineTest.h"
#include "QtPrinters.h"
#include "ScriptedUi.h"
#include "TestEnvironment.h"
#include "testdb/DatabaseCompaction.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/OwnConnection.h"
#include "testdb/TestDatabase.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>

using namespace corvane;

class CompactionTest : public test::EngineTest {
protected:
    test::ScriptedUi ui;
    QString path;
    TestDatabase db;
    void SetUp() override {
        EngineTest::SetUp();
        // A skipped engine gets no database, so SetUp stops before touching db.
        if (IsSkipped())
            return;
        path = newDatabase();
        db.open(path);
        TestDatabase::Transaction t(db);
        for (int i = 0; i < 2000; ++i)
            db.insert(QStringLiteral("Log"), {{QStringLiteral("CountingNotes"), QString(200, u'n')}});
        t.commit();
        checkpoint();
    }
    void checkpoint() {
        if (!onServer())
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // What the tests take up: the file, or the test table on the server.
    qint64 size() const {
        if (onServer())
            return db.scalar(QStringLiteral("SELECT pg_total_relation_size('\"Log\"')")).toLongLong();
        return QFileInfo(path).size();
    }
};
CORVANE_ON_BOTH_ENGINES(CompactionTest);

TEST_P(CompactionTest, RecoversTheSpaceOfDeletedTests) {
    db.exec(QStringLiteral("DELETE FROM \"Log\" WHERE \"ID\" > 10"));
    checkpoint();
    const qint64 before = size();
    ASSERT_TRUE(compact_database(db, ui));
    // With 10 of 2000 rows left, compaction must bring the size below a quarter of the earlier
    // one.
    EXPECT_LT(size(), before / 4);
    EXPECT_EQ(ui.information, QStringList{QStringLiteral("Compaction complete.")});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 10);
}

TEST_P(CompactionTest, RefusedWhileAnotherProgramWritesTheFile) {
    if (onServer())
        GTEST_SKIP() << "a server compacts beside other sessions' writes";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock and holds it with an uncommitted insert. With a
    // 100 ms busy timeout, compaction fails instead of waiting.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO Log (Machine) VALUES ('other');",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    db.setBusyTimeout(100);
    EXPECT_FALSE(compact_database(db, ui));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.front().startsWith(QStringLiteral("Unable to complete compaction of the database:\n")));
    EXPECT_GT(ui.errors.front().size(), 50); // the engine's text follows
    // The other program's write still lands.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 2001);
}

TEST_P(CompactionTest, DeclinedQuestionChangesNothing) {
    // Declining the question returns false and produces no message of either kind.
    ui.answer = false;
    EXPECT_FALSE(compact_database(db, ui));
    EXPECT_TRUE(ui.information.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_P(CompactionTest, AWorkerCompactsOnAConnectionOfItsOwn) {
    // As the window does it: its own connection stays open (and reading)
    // while a worker's connection compacts.
    db.exec(QStringLiteral("DELETE FROM \"Log\" WHERE \"ID\" > 10"));
    checkpoint();
    const qint64 before = size();
    QString workerError = QStringLiteral("not run");
    std::thread worker;
    // This form of compact_database takes the work as a callable. The worker thread opens its own
    // read-write connection through OwnConnection::run, which returns an error text that is
    // expected to be empty on success. The callable turns a non-empty text into a DatabaseError.
    ASSERT_TRUE(compact_database(ui, [&] {
        worker = std::thread([&] {
            workerError = OwnConnection::run(path, TestDatabase::Access::ReadWrite, &vacuum_database);
        });
        worker.join();
        if (!workerError.isEmpty())
            throw DatabaseError(workerError);
    }));
    EXPECT_EQ(workerError, QString());
    EXPECT_LT(size(), before / 4);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 10);
}

TEST_P(CompactionTest, AWorkersFailureIsReportedWithTheEngineText) {
    const QString missing = env.path(QStringLiteral("gone.sqlite"));
    // The file this test never created makes the worker fail, and the error arrives with the usual
    // prefix and no completion message.
    EXPECT_FALSE(compact_database(ui, [&] {
        const QString error = OwnConnection::run(missing, TestDatabase::Access::ReadWrite, &vacuum_database);
        if (!error.isEmpty())
            throw DatabaseError(error);
    }));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.front().startsWith(QStringLiteral("Unable to complete compaction of the database:\n")));
    EXPECT_TRUE(ui.information.isEmpty());
}
