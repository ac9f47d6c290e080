// `corvane test` against `corvane simulate` over Modbus TCP, RTU over TCP
// and a pty.

#include "CliRun.h"
#include "QtPrinters.h"
#include "SimulatorProcess.h"
#include "TestEnvironment.h"

#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

int loggedTests(const QString& path) {
    TestDatabase db;
    db.open(path);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt();
}

QString loggedReference(const QString& path) {
    TestDatabase db;
    db.open(path);
    return db.scalar(QStringLiteral("SELECT TestRef FROM Log")).toString().trimmed();
}

} // namespace

TEST(TestCommand, RunsOneTestPrintsItsCodeAndLogsItOnceOnEachTransport) {
    QTemporaryDir ptyDir;
    const QString pty = ptyDir.filePath(QStringLiteral("instrument"));
    const struct {
        const char* name;
        QStringList simulator;
        std::function<QStringList(const test::SimulatorProcess&)> connect;
        const char* testing;
    } cases[] = {
        {"KVT3 over Modbus TCP", {"--family", "kvt3", "--tcp", "127.0.0.1:0"},
         [](const auto& s) { return QStringList{"--tcp", s.address()}; }, "Sampling"},
        {"HWU with RTU over TCP", {"--family", "hwu", "--tcp", "127.0.0.1:0", "--rtu"},
         [](const auto& s) { return QStringList{"--tcp", s.address(), "--rtu"}; }, "Testing"},
        {"KVT3 on a pty", {"--family", "kvt3", "--pty", pty},
         [&](const auto&) { return QStringList{"--serial", pty}; }, "Sampling"},
        {"KVT2 with RTU over TCP", {"--family", "kvt2", "--tcp", "127.0.0.1:0", "--rtu"},
         [](const auto& s) { return QStringList{"--tcp", s.address(), "--rtu"}; }, "Sampling"},
        {"FOJ2 without model code on a pty", {"--family", "foj2", "--legacy", "--pty", pty},
         [&](const auto&) { return QStringList{"--serial", pty}; }, "Sampling"},
        {"KVT2 over Modbus TCP", {"--family", "kvt2", "--tcp", "127.0.0.1:0"},
         [](const auto& s) { return QStringList{"--tcp", s.address()}; }, "Sampling"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        test::SimulatorProcess sim(c.simulator);
        const auto r = test::runCorvane(QStringList{"--database", dbPath, "test", "--reference", "LAB 1",
                                                    "--timeout", "30"}
                                        + c.connect(sim));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(c.testing) + u' ')) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\\nISO \\d+/\\d+/\\d+\\n")))) << r.out.toStdString();
        EXPECT_EQ(loggedTests(dbPath), 1);
        EXPECT_EQ(loggedReference(dbPath), QStringLiteral("LAB 1"));
    }
}

TEST(TestCommand, NoLogLeavesTheDatabaseAlone) {
    test::TestEnvironment env;
    const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(dbPath);
    test::SimulatorProcess sim({"--family", "kvt3", "--tcp", "127.0.0.1:0"});
    const auto r = test::runCorvane({"--database", dbPath, "test", "--no-log", "--tcp", sim.address(),
                                     "--timeout", "30"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("ISO "))) << r.out.toStdString();
    EXPECT_EQ(loggedTests(dbPath), 0);
}

TEST(TestCommand, NoInstrumentOrNoResultInTimeEndsWithThreeAndLogsNothing) {
    test::TestEnvironment env;
    const QString dbPath = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(dbPath);
    {
        // Nothing listens on the port any more.
        int port = 0;
        {
            test::SimulatorProcess gone({"--family", "kvt3", "--tcp", "127.0.0.1:0"});
            port = gone.port();
        }
        const auto r = test::runCorvane({"--database", dbPath, "test", "--tcp",
                                         QStringLiteral("127.0.0.1:%1").arg(port), "--timeout", "2"});
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("no instrument answered"))) << r.err.toStdString();
    }
    {
        // The simulated test takes longer than a second.
        test::SimulatorProcess sim({"--family", "kvt3", "--tcp", "127.0.0.1:0"});
        const auto r = test::runCorvane({"--database", dbPath, "test", "--tcp", sim.address(), "--timeout", "1.5"});
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("no result within"))) << r.err.toStdString();
    }
    EXPECT_EQ(loggedTests(dbPath), 0);
}
