/*
 * Runs `corvane identify` against a simulator started by SimulatorProcess over Modbus TCP, RTU
 * over TCP or a pseudo-terminal. The tests check the family line, the bound --timeout puts on a
 * whole run, and the exit codes: 0 when found, 3 when nothing answers, 2 for usage errors, and 1
 * when the serial port cannot be opened. Each case starts its own simulator. TCP simulators are
 * told port 0, so the system picks a free port, which is read back through port().
 */
#include "CliRun.h"
#include "QtPrinters.h"
#include "SimulatorProcess.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

using namespace corvane;

// RTU cases pass --rtu to both the simulator and identify. The last case also makes the simulator
// send leading zero bytes.
TEST(IdentifyCommand, NamesTheInstrumentOnEachTransport) {
    const struct {
        QStringList simulator;
        QStringList connect; // {} for the simulator's TCP port
        const char* family;
    } cases[] = {
        {{"--family", "kvt3", "--tcp", "127.0.0.1:0"}, {}, "family: KVT3\n"},
        {{"--family", "hwu", "--tcp", "127.0.0.1:0", "--rtu"}, {"--rtu"}, "family: HWU\n"},
        {{"--family", "kvt2", "--tcp", "127.0.0.1:0"}, {}, "family: KVT2\n"},
        // An Ethernet-to-serial adaptor passes the line's noise through.
        {{"--family", "hwu", "--tcp", "127.0.0.1:0", "--rtu", "--leading-zeros"}, {"--rtu"}, "family: HWU\n"},
    };
    for (const auto& c : cases) {
        test::SimulatorProcess sim(c.simulator);
        // A port of zero means the simulator did not start; its first output line explains why.
        ASSERT_GT(sim.port(), 0) << sim.firstLine().toStdString();
        const auto r = test::runCorvane(QStringList{"identify", "--tcp", sim.address(), "--timeout", "10"} +
                                        c.connect);
        EXPECT_EQ(r.exitCode, 0) << c.simulator.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(c.family))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("model code: "))) << r.out.toStdString();
    }
}

// No --timeout is given, so the default must be long enough to reach an early unit at address
// four. Both framings are tried.
TEST(IdentifyCommand, EarlyUnitAtAddressFourIsFoundWithinTheDefaultTimeout) {
    for (const bool rtu : {false, true}) {
        SCOPED_TRACE(rtu ? "RTU over TCP" : "Modbus TCP");
        QStringList simulator{"--family", "kvt2", "--legacy", "--tcp", "127.0.0.1:0"};
        QStringList connect;
        if (rtu) {
            simulator << "--rtu";
            connect << "--rtu";
        }
        test::SimulatorProcess sim(simulator);
        ASSERT_GT(sim.port(), 0) << sim.firstLine().toStdString();
        const auto r = test::runCorvane(QStringList{"identify", "--tcp", sim.address()} + connect);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("family: KVT2\n"))) << r.out.toStdString();
    }
}

// The two sides disagree on framing, or the peer hangs up or goes silent. The run is started
// directly and waited on for boundMs rather than through runCorvane's minute, so a run that goes
// on is killed and reported. Each run must end with exit 3.
TEST(IdentifyCommand, TimeoutBoundsTheWholeCommandWhateverThePeerDoes) {
    const struct {
        const char* name;
        QStringList simulator;
        QStringList connect;
    } cases[] = {
        {"a Modbus TCP server taken for an RTU adaptor", {"--family", "kvt3"}, {"--rtu"}},
        {"an RTU adaptor taken for a Modbus TCP server", {"--family", "kvt3", "--rtu"}, {}},
        {"a peer that hangs up after every connect", {"--family", "kvt3", "--hang-up-every", "1"}, {}},
        {"an instrument that falls silent after its first answer", {"--family", "kvt3", "--silent-after", "1"}, {}},
    };
    constexpr int timeoutSeconds = 2;
    // Far below the time the link takes to be given up (eleven failed
    // transactions of about a second each), and far above the timeout.
    constexpr int boundMs = 9'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimulatorProcess sim(c.simulator + QStringList{"--tcp", "127.0.0.1:0"});
        ASSERT_GT(sim.port(), 0) << sim.firstLine().toStdString();
        QProcess identify;
        identify.start(QStringLiteral(CORVANE_CLI),
                       QStringList{"identify", "--tcp", sim.address(), "--timeout",
                                   QString::number(timeoutSeconds)} + c.connect);
        const bool ended = identify.waitForFinished(boundMs);
        // Killed and reaped, so an overrunning process does not outlive its case.
        if (!ended) {
            identify.kill();
            identify.waitForFinished(5'000);
        }
        ASSERT_TRUE(ended) << "identify went on past its timeout";
        EXPECT_EQ(identify.exitCode(), 3) << identify.readAllStandardError().toStdString();
    }
}

TEST(IdentifyCommand, OverAPseudoTerminal) {
    const struct {
        QStringList simulator;
        QStringList connect;
        const char* family;
    } cases[] = {
        {{"--family", "kvt3"}, {"--kvt3-interface"}, "family: KVT3\n"},
        // Early units answer only at unit 4 and show their family by firmware.
        {{"--family", "foj2", "--legacy"}, {}, "family: FOJ2\n"},
    };
    // The simulator creates the link itself. The loop waits up to 100 times 20 ms, that is 2
    // seconds, for it to appear.
    for (const auto& c : cases) {
        test::TestEnvironment env;
        const QString link = env.path(QStringLiteral("ttySIM"));
        test::SimulatorProcess sim(c.simulator + QStringList{"--pty", link});
        for (int i = 0; i < 100 && !QFileInfo::exists(link); ++i)
            QThread::msleep(20);
        const auto r = test::runCorvane(QStringList{"identify", "--serial", link, "--timeout", "30"} +
                                        c.connect);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(c.family))) << r.out.toStdString();
    }
}

TEST(IdentifyCommand, NoInstrumentAndBadOptions) {
    QTcpServer silent; // accepts connections and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto r = test::runCorvane({"identify", "--tcp",
                               QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), "--timeout", "1"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no instrument answered"))) << r.err.toStdString();

    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"identify"}, 2, "either --tcp"},
        {{"identify", "--serial", "/dev/null", "--tcp", "127.0.0.1"}, 2, "either --tcp"},
        {{"identify", "--serial", "/dev/ttyNONE"}, 1, "Unable to open serial port"},
        {{"identify", "--tcp", "127.0.0.1:99999"}, 2, "HOST[:PORT]"},
        {{"identify", "--tcp", "127.0.0.1", "--timeout", "soon"}, 2, "--timeout"},
    };
    for (const auto& c : cases) {
        r = test::runCorvane(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    }
}
