#include "EngineTest.h"

#include "testdb/DatabaseLocation.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRandomGenerator>

namespace corvane::test {

std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
}

QString testServerUrl() { return qEnvironmentVariable("CORVANE_TEST_PG_URL"); }

namespace {

// Statements on the server's own database, which every test database is
// made from and dropped through.
void onServer(const QString& sql, const QVariantList& values = {}) {
    TestDatabase server;
    server.open(testServerUrl());
    server.exec(sql, values);
}

} // namespace

ServerDatabase::ServerDatabase() {
    static QAtomicInt counter;
    // Tests run as parallel processes: the name is unique across them.
    name_ = QStringLiteral("corvane_t%1_%2_%3")
                .arg(QCoreApplication::applicationPid())
                .arg(counter.fetchAndAddRelaxed(1))
                .arg(QRandomGenerator::global()->bounded(1000000));
    onServer(QStringLiteral("CREATE DATABASE \"%1\"").arg(name_));
    const DatabaseLocation server = DatabaseLocation::parse(testServerUrl());
    url_ = DatabaseLocation::server(server.user(), server.host(), server.port(), name_).text();
}

ServerDatabase::~ServerDatabase() {
    try {
        // The sessions a test left open end first. DROP DATABASE ends an
        // autovacuum worker on it by itself, which WITH (FORCE) would refuse
        // to end for a role that is not a superuser.
        onServer(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ? "
                                "AND usename = current_user AND pid <> pg_backend_pid()"),
                 {name_});
        onServer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name_));
    } catch (const DatabaseError& e) {
        ADD_FAILURE() << "could not drop " << name_.toStdString() << ": " << e.what();
    }
}

void EngineTest::SetUp() {
    if (onServer() && testServerUrl().isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for the tests: set CORVANE_TEST_PG_URL "
                        "(tools/test-postgres.sh starts one)";
}

QString EngineTest::newLocation() {
    if (!onServer())
        return env.path(QStringLiteral("db%1/db5.sqlite").arg(++files_));
    serverDatabases_.push_back(std::make_unique<ServerDatabase>());
    return serverDatabases_.back()->url();
}

QString EngineTest::newDatabase() {
    const QString location = newLocation();
    createTestDatabase(location);
    return location;
}

} // namespace corvane::test
