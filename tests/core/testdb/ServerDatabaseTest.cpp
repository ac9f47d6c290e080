// What a database on a server must get right beyond the tests that run on
// both engines: every way of not reaching it says which server and what
// failed, and making a test database there changes nothing it should not.

#include "EngineTest.h"
#include "QtPrinters.h"
#include "ScriptedUi.h"
#include "TestEnvironment.h"
#include "settings/AppSettings.h"
#include "testdb/DatabaseLocation.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/DatabaseUpgrade.h"
#include "testdb/TestDatabase.h"
#include "testdb/TestDatabaseLocator.h"

#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace corvane;

// Every test is skipped unless a server URL for the tests is configured; each test builds its own
// ServerDatabase and temporary environment.
class ServerDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::testServerUrl().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for the tests: set CORVANE_TEST_PG_URL "
                            "(tools/test-postgres.sh starts one)";
    }
    // The configured server URL, parsed. onServer keeps its user, host and port and swaps in
    // another database name.
    DatabaseLocation server() const { return DatabaseLocation::parse(test::testServerUrl()); }
    QString onServer(const QString& database) const {
        return DatabaseLocation::server(server().user(), server().host(), server().port(), database).text();
    }
    // The message of open() on `location`, or empty when it opened.
    static QString openError(const QString& location) {
        // The TestDatabase is destroyed inside the try, so a successful open is also closed before
        // the empty result is returned.
        try {
            TestDatabase db;
            db.open(location);
        } catch (const DatabaseError& e) {
            return e.text();
        }
        return {};
    }
    test::TestEnvironment env;
};

TEST_F(ServerDatabaseTest, EachWayOfNotGettingInNamesTheServerAndWhatFailed) {
    // The database the cases below aim at, apart from the port or name each case changes.
    const test::ServerDatabase database;
    // A port that nothing listens on: taken, then given back.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port was just bound and released, so a connection to it is refused.
    const int closedPort = probe.serverPort();
    probe.close();

    struct Case {
        const char* what;
        QString location;
        QByteArray password; // PGPASSWORD, which libpq takes before the password file
        const char* engineText;
    };
    const Case cases[] = {
        {"refused", DatabaseLocation::server(server().user(), QStringLiteral("127.0.0.1"), closedPort,
                                             database.name()).text(),
         {}, "Connection refused"},
        {"missing database", onServer(QStringLiteral("corvane_no_such_database")), {},
         "database \"corvane_no_such_database\" does not exist"},
        {"wrong password", database.url(), "not-the-password", "password authentication failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A per-case environment, so the password set for one case is scoped to that iteration.
        test::TestEnvironment local;
        if (!c.password.isEmpty())
            local.setEnv("PGPASSWORD", c.password);
        const DatabaseLocation where = DatabaseLocation::parse(c.location);
        const QString error = openError(c.location);
        // Every failure starts with the database and server names taken from the location, then
        // carries the engine's own text.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open the database %1 on the server %2: ")
                                         .arg(where.database(), where.serverName())))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.engineText))) << error.toStdString();
        // The wrong password given in the environment never appears in the message.
        EXPECT_FALSE(error.contains(QLatin1String("not-the-password")));
        // Making a test database there fails the same way.
        try {
            // Building a test database at the same location fails with exactly the same text as
            // open.
            createTestDatabase(c.location);
            ADD_FAILURE() << "made a test database";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.text(), error);
        }
    }
    // Nothing reached the database on the way.
    TestDatabase db;
    db.open(database.url());
    // Open succeeds with the right credentials and finds no tables, so none of the failed cases
    // created anything.
    EXPECT_TRUE(db.tables().isEmpty());
}

TEST_F(ServerDatabaseTest, NoPasswordAnywhereIsSaidSo) {
    const test::ServerDatabase database;
    test::TestEnvironment local;
    // The password file points at a path that does not exist and PGPASSWORD is removed, so libpq
    // has no password at all and says none was supplied.
    local.setEnv("PGPASSFILE", env.path(QStringLiteral("no-such-pgpass")).toUtf8());
    local.setEnv("PGPASSWORD", QByteArray());
    qunsetenv("PGPASSWORD");
    const QString error = openError(database.url());
    EXPECT_TRUE(error.contains(QStringLiteral("no password supplied"))) << error.toStdString();
}

TEST_F(ServerDatabaseTest, ATestDatabaseIsMadeOnlyInAnEmptyDatabase) {
    const test::ServerDatabase database;
    // The first build succeeds in the empty database and gives the current layout.
    createTestDatabase(database.url());
    TestDatabase db;
    db.open(database.url());
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    db.insert(QStringLiteral("Log"), {{QStringLiteral("Machine"), QStringLiteral("kept")}});
    const QString where = QStringLiteral("The database %1 on the server %2")
                              .arg(database.name(), DatabaseLocation::parse(database.url()).serverName());
    try {
        // A second build is refused with the database and server named, and the row added after
        // the first build is kept.
        createTestDatabase(database.url());
        ADD_FAILURE() << "made a second test database";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.text(), where + QStringLiteral(" holds a test database already."));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"Machine\" FROM \"Log\"")).toString(), QStringLiteral("kept"));

    // Someone else's tables: neither taken for a test database nor added to.
    const test::ServerDatabase other;
    TestDatabase otherDb;
    otherDb.open(other.url());
    // An unrelated table makes the database neither a test database nor empty.
    otherDb.exec(QStringLiteral("CREATE TABLE \"Invoices\" (\"ID\" integer)"));
    EXPECT_EQ(otherDb.layout(), DatabaseLayout::NotATestDatabase);
    try {
        createTestDatabase(other.url());
        ADD_FAILURE() << "made a test database beside other tables";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("is not empty; a test database is only made in an empty database.")))
            << e.text().toStdString();
    }
    // The refusal left the foreign table as the only table.
    EXPECT_EQ(otherDb.tables(), QStringList{QStringLiteral("Invoices")});
}

TEST_F(ServerDatabaseTest, AnOlderFileIsUpgradedIntoATestDatabaseOnTheServer) {
    const QString old = env.path(QStringLiteral("kvt.sqlite"));
    sqlite3* file = nullptr;
    // An older file with an extra OldOnly column and two rows whose keys, 3 and 9, are not
    // contiguous.
    ASSERT_EQ(sqlite3_open(old.toUtf8().constData(), &file), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(file,
                           "CREATE TABLE Log (ID INTEGER PRIMARY KEY, Machine TEXT, DateTime TEXT, OldOnly TEXT);"
                           "INSERT INTO Log VALUES (3, 'three', '2020-01-01 00:00:03', 'x');"
                           "INSERT INTO Log VALUES (9, 'nine', '2020-01-01 00:00:09', 'x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(file);
    const test::ServerDatabase database;
    test::ScriptedUi ui;
    // The server's database must hold an empty test database first.
    EXPECT_EQ(upgrade_database(old, database.url(), ui), UpgradeOutcome::Failed);
    // Upgrading into an empty server database fails with one error, because the target must
    // already hold a current test database.
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.front().contains(QStringLiteral("is not a current test database")))
        << ui.errors.front().toStdString();

    createTestDatabase(database.url());
    // Once the test database is built, the upgrade carries both rows with their original keys.
    ASSERT_EQ(upgrade_database(old, database.url(), ui), UpgradeOutcome::Done);
    TestDatabase db;
    db.open(database.url());
    // string_agg with ORDER BY gives 3:three,9:nine only when both keys and machines came across.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT string_agg(\"ID\" || ':' || \"Machine\", ',' ORDER BY \"ID\") "
                                       "FROM \"Log\"")).toString(),
              QStringLiteral("3:three,9:nine"));
    // New tests follow the carried keys.
    EXPECT_EQ(db.insert(QStringLiteral("Log"), {{QStringLiteral("Machine"), QStringLiteral("new")}}), 10);
    // Tests there already: refused, nothing changed.
    EXPECT_EQ(upgrade_database(old, database.url(), ui), UpgradeOutcome::Failed);
    // A target that already holds tests refuses the upgrade.
    EXPECT_TRUE(ui.errors.back().contains(QStringLiteral("holds tests already"))) << ui.errors.back().toStdString();
    // Three rows: the two carried ones and the one inserted with key 10, so the refused upgrade
    // changed nothing.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toInt(), 3);
}

TEST_F(ServerDatabaseTest, AServerDatabaseIsRegisteredByItsUrlAndOpensAtTheNextStart) {
    const test::ServerDatabase database;
    createTestDatabase(database.url());
    test::ScriptedUi ui;
    AppSettings settings;
    const QString folder = env.path(QStringLiteral("files"));
    // A files folder that is registered but never created.
    settings.machine().write_text(SettingName::DatabaseDirectory, folder);
    {
        // The inner scope closes the chosen connection before the next start opens the database
        // again.
        TestDatabase db;
        ASSERT_TRUE(TestDatabaseLocator(settings, ui).open_chosen(db, database.url()));
        EXPECT_TRUE(db.isServer());
    }
    // The URL itself is what gets registered as the database.
    EXPECT_EQ(settings.machine().read_text(SettingName::Database), database.url());
    // The folder of the files is not the server's.
    EXPECT_EQ(settings.machine().read_text(SettingName::DatabaseDirectory), folder);
    TestDatabase db;
    // The next start opens the registered URL without any error.
    ASSERT_TRUE(TestDatabaseLocator(settings, ui).open_test_database(db));
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.path(), database.url());
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'\n').toStdString();
    // The files folder still does not exist, so opening a server database did not touch it.
    EXPECT_FALSE(QFileInfo::exists(folder));
}
