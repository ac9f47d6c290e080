// `corvane settings` against `corvane simulate` for each family over Modbus
// TCP, RTU over TCP and a pty: the listing, a write that is read back, and
// a refused value that names its range and writes nothing.

#include "CliRun.h"
#include "QtPrinters.h"
#include "SimulatorProcess.h"
#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The value `show` prints for a setting.
QString shownValue(const QString& listing, const QString& name) {
    const auto m = QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(name)
                                      + QStringLiteral("=([^\\n]*)$"),
                                      QRegularExpression::MultilineOption)
                       .match(listing);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<missing>");
}

struct Transport {
    const char* name;
    QStringList simulator;
    std::function<QStringList(const test::SimulatorProcess&, const QString& pty)> connect;
};

struct Family {
    const char* name;
    const char* change;     // NAME=VALUE written
    const char* shownAfter; // the value then shown
    const char* refused;    // NAME=VALUE refused
    const char* says;       // what the refusal says of the range
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

const Family families[] = {
    {"kvt3", "sample_volume_ml=55", "55", "sample_volume_ml=121", "from 10 to 120"},
    {"hwu", "test_time=00:05:00", "00:05:00", "modbus_address=0", "from 1 to 247"},
    {"kvt2", "test_interval_minutes=17", "17", "test_reference=ABCDEFGHIJKLMNOPQRST", "at most 14 characters"},
};

class SettingsCommand : public ::testing::TestWithParam<Family> {};

} // namespace

TEST_P(SettingsCommand, ShowsWritesAndRefusesOnEachTransport) {
    const Transport transports[] = {
        {"Modbus TCP", {"--tcp", "127.0.0.1:0"},
         [](const auto& s, const QString&) { return QStringList{"--tcp", s.address()}; }},
        {"RTU over TCP", {"--tcp", "127.0.0.1:0", "--rtu"},
         [](const auto& s, const QString&) { return QStringList{"--tcp", s.address(), "--rtu"}; }},
        {"pty", {"--pty"}, [](const auto&, const QString& pty) { return QStringList{"--serial", pty}; }},
    };
    const Family& f = GetParam();
    for (const Transport& t : transports) {
        SCOPED_TRACE(std::string(f.name) + " over " + t.name);
        test::TestEnvironment env;
        QTemporaryDir ptyDir;
        const QString pty = ptyDir.filePath(QStringLiteral("instrument"));
        QStringList simArgs = QStringList{"--family", f.name} + t.simulator;
        if (simArgs.last() == QLatin1String("--pty"))
            simArgs << pty;
        test::SimulatorProcess sim(simArgs);
        const QStringList link = t.connect(sim, pty);

        const auto shown = test::runCorvane(QStringList{"settings", "show"} + link);
        ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        EXPECT_NE(shownValue(shown.out, QStringLiteral("test_number")), QStringLiteral("<missing>"))
            << shown.out.toStdString();
        for (const char* secret : {"user_pass", "passwd", "service_access", "settings_access_code"})
            EXPECT_FALSE(shown.out.contains(QLatin1String(secret))) << secret;

        const QString changeName = QString::fromLatin1(f.change).section(u'=', 0, 0);
        const QString refusedName = QString::fromLatin1(f.refused).section(u'=', 0, 0);
        const auto set = test::runCorvane(QStringList{"settings", "set", f.change} + link);
        EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
        EXPECT_EQ(shownValue(set.out, changeName), QString::fromLatin1(f.shownAfter)) << set.out.toStdString();

        const auto middle = test::runCorvane(QStringList{"settings", "show"} + link);
        const QString refusedBefore = shownValue(middle.out, refusedName);

        // A refused value in one command keeps the good one of the same
        // command from being written too.
        const auto refused = test::runCorvane(
            QStringList{"settings", "set", changeName + QStringLiteral("=") + shownValue(shown.out, changeName),
                        f.refused}
            + link);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.err.contains(refusedName)) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QLatin1String(f.says))) << refused.err.toStdString();

        const auto after = test::runCorvane(QStringList{"settings", "show"} + link);
        ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
        EXPECT_EQ(shownValue(after.out, changeName), QString::fromLatin1(f.shownAfter));
        EXPECT_EQ(shownValue(after.out, refusedName), refusedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, SettingsCommand, ::testing::ValuesIn(families),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsCommandUsage, WrongUsageAndNoInstrument) {
    test::TestEnvironment env;
    EXPECT_EQ(test::runCorvane({"settings", "list", "--tcp", "127.0.0.1:1"}).exitCode, 2);
    EXPECT_EQ(test::runCorvane({"settings", "set", "--tcp", "127.0.0.1:1"}).exitCode, 2);
    EXPECT_EQ(test::runCorvane({"settings", "set", "novalue", "--tcp", "127.0.0.1:1"}).exitCode, 2);
    int port = 0;
    {
        test::SimulatorProcess gone({"--family", "kvt3", "--tcp", "127.0.0.1:0"});
        port = gone.port();
    }
    const auto r = test::runCorvane({"settings", "show", "--tcp", QStringLiteral("127.0.0.1:%1").arg(port)});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
}
