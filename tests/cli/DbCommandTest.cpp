#include "CliRun.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "testdb/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCorvane;

TEST(DbCommand, InitMakesADatabaseAndNeverOverwrites) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("x/db5.sqlite"));
    auto r = runCorvane({"db", "init", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    TestDatabase db;
    db.open(path);
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    EXPECT_EQ(db.columnsOf(QStringLiteral("Log")).size(), 144);

    r = runCorvane({"db", "init", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("exists already"))) << r.err.toStdString();
}

TEST(DbCommand, CompactAsksUnlessYesIsGiven) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    ASSERT_EQ(runCorvane({"db", "init", path}).exitCode, 0);
    auto r = runCorvane({"--database", path, "db", "compact"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--yes")));
    r = runCorvane({"--database", path, "db", "compact", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Compaction complete.\n"));
}

TEST(DbCommand, BadDatabasesAndUsageErrors) {
    test::TestEnvironment env;
    const QString text = env.writeFile(QStringLiteral("notes.txt"), "hello");
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--database", text, "db", "compact", "--yes"}, 1, "Unable to open tests database: "},
        {{"--database", env.path(QStringLiteral("none.sqlite")), "db", "compact", "--yes"}, 1,
         "does not exist"},
        {{"db"}, 2, "Usage: corvane db"},
        {{"db", "shrink"}, 2, "unknown db action"},
        {{"db", "init"}, 2, "one PATH"},
        {{"db", "upgrade", text}, 2, "OLD and NEW"},
        {{"nonsense"}, 2, "unknown command"},
    };
    for (const auto& c : cases) {
        const auto r = runCorvane(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("hello"));
}

TEST(DbCommand, UpgradePrintsTheLogPath) {
    test::TestEnvironment env;
    const QString oldPath = env.path(QStringLiteral("old.sqlite"));
    const QString newPath = env.path(QStringLiteral("new.sqlite"));
    ASSERT_EQ(runCorvane({"db", "init", oldPath}).exitCode, 0);
    ASSERT_EQ(runCorvane({"db", "init", newPath}).exitCode, 0);
    {
        TestDatabase db;
        db.open(oldPath);
        db.insert(QStringLiteral("Log"), {{QStringLiteral("ID"), 3}, {QStringLiteral("Machine"), QStringLiteral("press")}});
    }
    const auto r = runCorvane({"db", "upgrade", oldPath, newPath, "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("database-upgrade-log.txt")));
    TestDatabase db;
    db.open(newPath);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Machine FROM Log WHERE ID = 3")).toString(),
              QStringLiteral("press"));
}
