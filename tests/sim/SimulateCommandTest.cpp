// `corvane simulate` end to end: started as a process, reached with libmodbus,
// stopped with SIGTERM.

#include "SimTestSupport.h"

#include "QtPrinters.h"

#include <QProcess>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace corvane::sim::test;

namespace {

// Each test starts the built command-line program as a separate process, found through the build
// folder fixed at compile time.
const QString corvaneProgram = QStringLiteral(CORVANE_BINARY_DIR "/src/cli/corvane");

// Waits for the first line on standard output.
QString firstLine(QProcess& p) {
    // A chunk without a newline leaves canReadLine false, so the loop keeps waiting, at most 10 s
    // per chunk. A timeout returns an empty string, so the caller's match or startsWith fails
    // instead of blocking.
    while (!p.canReadLine()) {
        if (!p.waitForReadyRead(10000))
            return {};
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

// A process killed by a signal reports CrashExit, so the NormalExit check shows the program
// handled SIGTERM itself. The returned exit code lets each caller check the shutdown status.
int terminate(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return p.exitCode();
}

} // namespace

// Port 0 lets the system choose a free port. The program reports the chosen one on its first
// output line, and the regex captures it.
TEST(SimulateCommand, ServesModbusTcpOnAnEphemeralPort) {
    QProcess p;
    p.start(corvaneProgram, {QStringLiteral("simulate"), QStringLiteral("--family"), QStringLiteral("wqn"),
                      QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--seed"),
                      QStringLiteral("3")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$")).match(firstLine(p));
    // On a mismatch, the program's standard error is printed to show why it did not start
    // listening.
    ASSERT_TRUE(m.hasMatch()) << p.readAllStandardError().toStdString();

    modbus_t* raw = modbus_new_tcp("127.0.0.1", m.captured(1).toInt());
    ASSERT_NE(raw, nullptr);
    ModbusPtr client(raw);
    modbus_set_slave(raw, 204);
    ASSERT_EQ(modbus_connect(raw), 0);
    std::uint16_t regs[6] = {};
    ASSERT_EQ(modbus_read_input_registers(raw, 0, 6, regs), 6);
    EXPECT_EQ(regs[0], 54237);
    // Registers 4 and 5 are joined high word first. The value modulo 1000000 must equal the seed
    // 3, so 12000003 would pass.
    EXPECT_EQ(((regs[4] << 16) | regs[5]) % 1000000, 3) << "--seed reached the instrument";
    // The client's connection is closed before SIGTERM is sent.
    client.reset();
    EXPECT_EQ(terminate(p), 0);
}

TEST(SimulateCommand, ServesRtuOnAPtyLink) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("kvt2"));
    QProcess p;
    p.start(corvaneProgram, {QStringLiteral("simulate"), QStringLiteral("--family"), QStringLiteral("kvt2"),
                      QStringLiteral("--legacy"), QStringLiteral("--pty"), link});
    // Only the start of the line is compared, so anything printed after the link path does not
    // affect the check.
    ASSERT_TRUE(firstLine(p).startsWith(QStringLiteral("serving on ") + link))
        << p.readAllStandardError().toStdString();

    // The serial settings are 115200 baud, even parity, 8 data bits and 1 stop bit, opened on the
    // symlink the simulator created.
    modbus_t* raw = modbus_new_rtu(link.toLocal8Bit().constData(), 115200, 'E', 8, 1);
    ASSERT_NE(raw, nullptr);
    ModbusPtr client(raw);
    modbus_set_slave(raw, 4);
    // 0 s plus 500000 µs gives a half-second reply timeout.
    modbus_set_response_timeout(raw, 0, 500000);
    ASSERT_EQ(modbus_connect(raw), 0);
    std::uint16_t firmware = 0;
    ASSERT_EQ(modbus_read_input_registers(raw, 99, 1, &firmware), 1) << modbus_strerror(errno);
    EXPECT_EQ(firmware, 4050);
    client.reset();
    EXPECT_EQ(terminate(p), 0);
    // The symlink must be gone once the process has exited after SIGTERM.
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the simulator";
}

TEST(SimulateCommand, HelpNamesEveryFaultItCanPlay) {
    QProcess p;
    p.start(corvaneProgram, {QStringLiteral("simulate"), QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* option : {"--drop-after", "--hang-up-every", "--refuse-writes-every", "--silent-after",
                               "--bad-crc-every", "--leading-zeros"}) {
        // Once in the list of faults and once among the options.
        EXPECT_GE(help.count(QString::fromLatin1(option)), 2) << option << '\n' << help.toStdString();
    }
}

// Each case is one usage the program must refuse with exit code 2 and a prefixed message. Examples
// include port 99999, which is above 65535, the non-numeric "two", and the negative -1.
TEST(SimulateCommand, RefusesBadUsage) {
    const std::vector<QStringList> cases{
        {QStringLiteral("--family"), QStringLiteral("kvt3")},
        {QStringLiteral("--family"), QStringLiteral("kvt9"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")},
        {QStringLiteral("--family"), QStringLiteral("kvt3"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:99999")},
        {QStringLiteral("--family"), QStringLiteral("kvt3"), QStringLiteral("--pty"), QStringLiteral("x"),
         QStringLiteral("--rtu")},
        {QStringLiteral("--family"), QStringLiteral("kvt3"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"),
         QStringLiteral("--drop-after"), QStringLiteral("two")},
        {QStringLiteral("--family"), QStringLiteral("kvt3"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"),
         QStringLiteral("--leading-zeros")},
        {QStringLiteral("--family"), QStringLiteral("kvt3"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"),
         QStringLiteral("--legacy")},
        {QStringLiteral("--family"), QStringLiteral("kvt3"), QStringLiteral("--pty"), QStringLiteral("x"),
         QStringLiteral("--hang-up-every"), QStringLiteral("1")},
        {QStringLiteral("--family"), QStringLiteral("kvt3"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"),
         QStringLiteral("--refuse-writes-every"), QStringLiteral("-1")},
    };
    for (const QStringList& args : cases) {
        QProcess p;
        // Every case runs in a fresh process, so one refusal cannot affect the next.
        p.start(corvaneProgram, QStringList{QStringLiteral("simulate")} + args);
        ASSERT_TRUE(p.waitForFinished(10000));
        // On failure, the offending arguments are printed joined by spaces.
        EXPECT_EQ(p.exitCode(), 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(p.readAllStandardError().startsWith("corvane: simulate: "));
    }
}
