#pragma once
// One test source for both database engines: a fixture derived from
// EngineTest and instantiated with CORVANE_ON_BOTH_ENGINES runs every test
// once on an SQLite file and once on a database of a PostgreSQL server.
// The server is named by CORVANE_TEST_PG_URL (tools/test-postgres.sh, which
// the CI run starts); without it the server's cases are skipped, visibly.

#include "TestEnvironment.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::test {

enum class Engine { SQLite, PostgreSQL };

std::string engineName(const ::testing::TestParamInfo<Engine>& info);
void PrintTo(Engine engine, std::ostream* out);

// The URL of the test server's own database, empty when none is configured.
QString testServerUrl();

// A new, empty database on the test server, dropped again (with every
// connection to it) when the object goes.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    QString url() const { return url_; }
    QString name() const { return name_; }

private:
    QString name_;
    QString url_;
};

class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    bool onServer() const { return GetParam() == Engine::PostgreSQL; }

    // Where a new test database can go: a file path that does not exist
    // yet, or a new, empty database on the server.
    QString newLocation();
    // newLocation() holding a test database made from the template.
    QString newDatabase();

    TestEnvironment env;

private:
    std::vector<std::unique_ptr<ServerDatabase>> serverDatabases_;
    int files_ = 0;
};

} // namespace corvane::test

#define CORVANE_ON_BOTH_ENGINES(Suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                 \
                             ::testing::Values(::corvane::test::Engine::SQLite,              \
                                               ::corvane::test::Engine::PostgreSQL),         \
                             ::corvane::test::engineName)
