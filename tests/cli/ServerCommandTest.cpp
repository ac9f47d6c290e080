// The command line on a test database on a PostgreSQL server: made with
// db init in an empty database, shared by several imports at once, and
// every way of not reaching it a clear failure that changes nothing.

#include "CliRun.h"
#include "EngineTest.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "testdb/DatabaseLocation.h"
#include "testdb/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCorvane;

namespace {

// The exit status of a command that failed.
constexpr int exitFailure = 1;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An exchange text of `tests` tests, one a minute, with values of every kind.
QByteArray exchangeText(int tests) {
    QByteArray text = "Machine,TestNumber,DateTime,TankVolume,ISO_Code,Customer,AnalysisRequestedWater,TotalCount4\n";
    const QDateTime first(QDate(2023, 6, 1), QTime(8, 0));
    for (int i = 0; i < tests; ++i)
        text += QStringLiteral("Pump %1,%2,%3,%4,18/16/%5,K\u00fchler \u0141\u00f3d\u017a,%6,%7\n")
                    .arg(i % 7)
                    .arg(i)
                    .arg(first.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .arg(i * 0.37, 0, 'g', 12)
                    .arg(10 + i % 5)
                    .arg(i % 2 ? -1 : 0)
                    .arg(1000000 + i)
                    .toUtf8();
    return text;
}

} // namespace

class ServerCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::testServerUrl().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for the tests: set CORVANE_TEST_PG_URL "
                            "(tools/test-postgres.sh starts one)";
    }
    test::TestEnvironment env;
};

TEST_F(ServerCommand, InitMakesTheSchemaInAnEmptyDatabaseOnly) {
    const test::ServerDatabase database;
    auto r = runCorvane({"db", "init", database.url()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("created %1\n").arg(database.url()));
    r = runCorvane({"db", "init", database.url()});
    EXPECT_EQ(r.exitCode, exitFailure);
    EXPECT_TRUE(r.err.contains(QStringLiteral("holds a test database already"))) << r.err.toStdString();
    r = runCorvane({"--database", database.url(), "db", "compact", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Compaction complete.\n"));
}

TEST_F(ServerCommand, EveryWayOfNotGettingThereFailsClearlyAndChangesNothing) {
    const test::ServerDatabase database;
    const DatabaseLocation server = DatabaseLocation::parse(database.url());
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    probe.close();
    const QString refused =
        DatabaseLocation::server(server.user(), QStringLiteral("127.0.0.1"), closedPort, server.database()).text();
    const QString missing =
        DatabaseLocation::server(server.user(), server.host(), server.port(), QStringLiteral("corvane_nowhere")).text();
    const QString file = env.writeFile(QStringLiteral("a.kv2"), exchangeText(3));

    struct Case {
        const char* what;
        QStringList args;
        QByteArray password;
        QStringList said; // each in the message
    };
    const Case cases[] = {
        {"no user", {"db", "init", "postgresql://localhost/tests"}, {},
         {"postgresql://USER@HOST[:PORT]/DBNAME"}},
        {"password in the URL", {"db", "init", "postgresql://lab:secret@localhost/tests"}, {},
         {"must not hold a password"}},
        {"another scheme", {"--database", "mysql://lab@localhost/tests", "export"}, {}, {"'mysql'"}},
        {"refused", {"db", "init", refused}, {},
         {QStringLiteral("on the server 127.0.0.1:%1").arg(closedPort), "Connection refused"}},
        {"missing database", {"db", "init", missing}, {},
         {"corvane_nowhere", server.serverName(), "does not exist"}},
        {"wrong password", {"db", "init", database.url()}, "wrong-password",
         {server.serverName(), "password authentication failed"}},
        {"no test database", {"--database", database.url(), "import", file}, {},
         {server.serverName(), "holds no test database", "corvane db init " + database.url()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestEnvironment local;
        if (!c.password.isEmpty())
            local.setEnv("PGPASSWORD", c.password);
        const auto r = runCorvane(c.args);
        EXPECT_EQ(r.exitCode, exitFailure);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        for (const QString& text : c.said)
            EXPECT_TRUE(r.err.contains(text)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("secret")));
        EXPECT_FALSE(r.err.contains(QStringLiteral("wrong-password")));
    }
    // A URL is never taken for a file path: no folder "postgresql:" anywhere.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("postgresql:")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("mysql:")));
    TestDatabase db;
    db.open(database.url());
    EXPECT_TRUE(db.tables().isEmpty());
}

TEST_F(ServerCommand, TwoImportsAtOnceStoreEachTestOnce) {
    const test::ServerDatabase database;
    ASSERT_EQ(runCorvane({"db", "init", database.url()}).exitCode, 0);
    constexpr int tests = 3000;
    const QString file = env.writeFile(QStringLiteral("all.kv2"), exchangeText(tests));
    QProcess desks[2];
    for (QProcess& desk : desks)
        desk.start(QStringLiteral(CORVANE_CLI), {"--database", database.url(), "import", file});
    int added = 0;
    int duplicates = 0;
    for (QProcess& desk : desks) {
        ASSERT_TRUE(desk.waitForFinished(300'000));
        EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
        // "added A, duplicates D, rejected 0"
        const QStringList parts = QString::fromUtf8(desk.readAllStandardOutput()).split(QStringLiteral(", "));
        ASSERT_EQ(parts.size(), 3);
        added += parts[0].section(u' ', 1).toInt();
        duplicates += parts[1].section(u' ', 1).toInt();
        EXPECT_EQ(parts[2].trimmed(), QStringLiteral("rejected 0"));
    }
    EXPECT_EQ(added, tests);
    EXPECT_EQ(duplicates, tests);
    TestDatabase db;
    db.open(database.url());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), tests);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT \"DateTime\") FROM \"Log\"")).toInt(), tests);
}

TEST_F(ServerCommand, ExportsOfTheSameImportedFileAreByteIdenticalOnBothEngines) {
    const test::ServerDatabase database;
    const QString file = env.path(QStringLiteral("db5.sqlite"));
    const QString text = env.writeFile(QStringLiteral("in.kv2"), exchangeText(500));
    QByteArray exports[2];
    int i = 0;
    for (const QString& location : {file, database.url()}) {
        ASSERT_EQ(runCorvane({"db", "init", location}).exitCode, 0);
        auto r = runCorvane({"--database", location, "import", text});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("added 500, duplicates 0, rejected 0\n"));
        const QString out = env.path(QStringLiteral("out%1.kv2").arg(i));
        r = runCorvane({"--database", location, "export", "-o", out});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        exports[i++] = readAll(out);
    }
    EXPECT_EQ(exports[0].count('\n'), 501);
    EXPECT_EQ(exports[0], exports[1]);
}
