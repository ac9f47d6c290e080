/*
 * Exercises CrPort, a termios serial port, mostly against pseudo-terminal pairs. It covers the
 * line settings for each parity code, one holder at a time, the error ids and messages for absent,
 * non-terminal and forbidden devices, and the interval and total read time-outs. It also checks
 * long writes, that a failed read or write closes the port, and that a write time-out leaves it
 * open. read and write return 0 on success, -1 on a closed port, and an errno on failure.
 */
#include "comms/CrPort.h"
#include "comms/PortError.h"

#include "Eventually.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <numeric>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using corvane::CrPort;
using corvane::PortError;
using corvane::Str;
using corvane::test::PtyPair;
using namespace std::chrono_literals;

namespace {

// Opens like the Modbus master does: each read returns within about 1 ms.
void openFast(CrPort& port, const QString& device, int parity = CrPort::EvenParity) {
    // The last argument is the total read time in ms, and the fourth is the allowed gap between
    // bytes, where 0 means no gap rule (see the read tests below).
    port.open(device, 115200, parity, 0, 0, 1);
}

// Returns the id of the PortError raised by the open, or an empty Str if the open succeeded.
// `reason`, when given, receives the full message.
Str openError(CrPort& port, const QString& device, QString* reason = nullptr) {
    try {
        openFast(port, device);
    } catch (const PortError& e) {
        if (reason)
            *reason = e.message();
        return e.id();
    }
    return Str{};
}

} // namespace

TEST(CrPort, ClosedPortTouchesNoDevice) {
    CrPort port;
    std::uint8_t byte = 0x55;
    std::size_t got = 7;
    // A closed port refuses the read with -1 and still sets `got` to 0 from its earlier value of
    // 7.
    EXPECT_EQ(port.read(&byte, 1, got), -1);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(port.write(&byte, 1), -1);
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.deviceName().isEmpty());
}

TEST(CrPort, LineDisciplineForEachParityCode) {
    struct Case {
        int parity;
        bool enabled;
        bool odd;
    };
    // The starting settings hold every flag the discipline must clear. Each one being gone
    // afterwards therefore proves it was reset rather than never set.
    termios device{};
    device.c_cflag = CS7 | CSTOPB | CRTSCTS | PARENB | PARODD;
    device.c_iflag = IXON | IXOFF | ICRNL | INPCK;
    device.c_lflag = ICANON | ECHO;
    for (const Case c : {Case{CrPort::NoParity, false, false}, Case{CrPort::OddParity, true, true},
                         Case{CrPort::EvenParity, true, false}, Case{3, true, true}}) {
        SCOPED_TRACE(c.parity);
        termios t = device;
        CrPort::applyLineDiscipline(t, 19200, c.parity);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), 0u);
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, c.enabled);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd); // code 3 keeps what the device had
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.enabled);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    }
}

TEST(CrPort, OpenGivesTheDeviceRawEightBitSettings) {
    PtyPair pty;
    CrPort port;
    port.open(pty.slavePath(), 19200, CrPort::EvenParity, 0, 0, 1);
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(port.deviceName(), pty.slavePath());
    termios t{};
    // On Linux the master's terminal calls reach the slave's settings (a pty
    // itself ignores parity, so that is checked above).
    ASSERT_EQ(::tcgetattr(pty.masterFd(), &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
}

TEST(CrPort, SecondHolderIsRefusedUntilTheFirstCloses) {
    PtyPair pty;
    CrPort first;
    openFast(first, pty.slavePath());
    // While the first port holds the device, canOpen reports it unavailable.
    EXPECT_FALSE(CrPort::canOpen(pty.slavePath()));

    CrPort second;
    QString reason;
    EXPECT_EQ(openError(second, pty.slavePath(), &reason), Str::SerialPortUnavailable);
    EXPECT_FALSE(second.isOpen());
    EXPECT_TRUE(reason.startsWith(corvane::builtinText(Str::SerialPortUnavailable)));
    EXPECT_TRUE(reason.contains(pty.slavePath() + " is in use by another program.")) << reason.toStdString();
    EXPECT_TRUE(first.isOpen()); // the refused attempt left the holder alone

    // Closing an open port returns non-zero, unlike the 0 returned for a port that is already
    // closed.
    EXPECT_NE(first.close(), 0);
    EXPECT_TRUE(CrPort::canOpen(pty.slavePath()));
    openFast(second, pty.slavePath());
    EXPECT_TRUE(second.isOpen());
}

TEST(CrPort, AbsentDeviceSaysSo) {
    corvane::test::TestEnvironment env;
    const QString missing = env.path("ttyNothing");
    CrPort port;
    QString reason;
    EXPECT_EQ(openError(port, missing, &reason), Str::SerialPortUnavailable);
    EXPECT_TRUE(reason.endsWith(missing + " is not present.")) << reason.toStdString();
    EXPECT_FALSE(CrPort::canOpen(missing));
}

TEST(CrPort, DeviceThatIsNotATerminalFailsAndIsReleased) {
    corvane::test::TestEnvironment env;
    const QString file = env.writeFile("plain", "x");
    CrPort port;
    // A plain file opens, but reading its terminal state fails. The canOpen check after it shows
    // the hold on the file was let go.
    EXPECT_EQ(openError(port, file), Str::CouldNotReadPortState);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(CrPort::canOpen(file)); // no lock left behind
    PtyPair pty;
    openFast(port, pty.slavePath());
    EXPECT_TRUE(port.isOpen());
}

TEST(CrPort, PermissionDeniedNamesTheGroupAndTheFix) {
    // Needs an account without the right to the device: try it in a child
    // that gives up root.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to hand the device to another group";
    PtyPair pty;
    const QByteArray path = pty.slavePath().toLocal8Bit();
    // The usual owner of serial devices on Debian.
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr)
        GTEST_SKIP() << "no dialout group on this machine";
    ASSERT_EQ(::chown(path.constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(path.constData(), 0660), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status: 0 if the message was as expected, 1 if not, and 2
    // if it could not drop its ids. _exit ends it without running the parent's exit handlers.
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        CrPort port;
        QString reason;
        const bool ok = openError(port, pty.slavePath(), &reason) == Str::SerialPortUnavailable
            && reason.contains("belongs to the group dialout")
            && reason.contains("sudo usermod -aG dialout $USER")
            && reason.contains("log out and in");
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(reason));
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CrPort, ReadReturnsWhatArrivedWhenTheTotalTimeRunsOut) {
    PtyPair pty;
    CrPort port;
    port.open(pty.slavePath(), 9600, CrPort::NoParity, 0, 0, 30);
    std::uint8_t buffer[16] = {};
    std::size_t got = 99;
    // With nothing sent, the read ends after the 30 ms total and reports 0 bytes.
    EXPECT_EQ(port.read(buffer, sizeof buffer, got), 0);
    EXPECT_EQ(got, 0u);
    pty.write({1, 2, 3, 4, 5});
    // The pause lets the five bytes reach the slave side before the read starts.
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(port.read(buffer, sizeof buffer, got), 0);
    ASSERT_EQ(got, 5u);
    EXPECT_EQ(buffer[4], 5);
}

TEST(CrPort, IntervalTimeOutEndsAReadWithoutTotalLimit) {
    PtyPair pty;
    CrPort port;
    // A 20 ms gap rule with no total limit. The read waits for the first byte, which is sent 10 ms
    // later, then ends once no further byte comes within 20 ms.
    port.open(pty.slavePath(), 9600, CrPort::NoParity, 20, 0, 0);
    std::thread sender([&] {
        std::this_thread::sleep_for(10ms);
        pty.write({7, 8, 9});
    });
    std::uint8_t buffer[16] = {};
    std::size_t got = 0;
    EXPECT_EQ(port.read(buffer, sizeof buffer, got), 0); // would block for ever without the gap rule
    sender.join();
    EXPECT_EQ(got, 3u);
}

TEST(CrPort, ReadReturnsAsSoonAsTheCountHasArrived) {
    PtyPair pty;
    CrPort port;
    port.open(pty.slavePath(), 9600, CrPort::NoParity, 0, 0, 0); // no time-out at all
    pty.write({1, 2, 3, 4});
    std::uint8_t buffer[4] = {};
    std::size_t got = 0;
    // The buffer holds exactly the four bytes sent, so the read ends as soon as it is full.
    EXPECT_EQ(port.read(buffer, sizeof buffer, got), 0);
    EXPECT_EQ(got, 4u);
}

TEST(CrPort, LongWriteDeliversEveryByteInOrder) {
    PtyPair pty;
    CrPort port;
    openFast(port, pty.slavePath());
    std::vector<std::uint8_t> sent(256 * 1024);
    std::iota(sent.begin(), sent.end(), std::uint8_t{0});
    std::vector<std::uint8_t> received;
    // The reader drains the master side while the write runs, since otherwise the pty buffer fills
    // and the write stalls. It stops after 200 ms with nothing new.
    std::thread reader([&] {
        while (received.size() < sent.size()) {
            const auto part = pty.readAvailable(200ms);
            if (part.empty())
                break;
            received.insert(received.end(), part.begin(), part.end());
        }
    });
    EXPECT_EQ(port.write(sent.data(), sent.size()), 0); // far more than a pty buffer holds
    reader.join();
    EXPECT_EQ(received, sent);
}

TEST(CrPort, FailedReadClosesThePort) {
    PtyPair pty;
    CrPort port;
    openFast(port, pty.slavePath());
    // With the master side closed, the next read on the slave fails.
    pty.closeMaster();
    std::uint8_t buffer[4];
    std::size_t got = 0;
    EXPECT_GT(port.read(buffer, sizeof buffer, got), 0); // an errno
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.read(buffer, sizeof buffer, got), -1);
    EXPECT_EQ(port.write(buffer, 1), -1);
    EXPECT_EQ(port.close(), 0);
}

TEST(CrPort, FailedWriteClosesThePort) {
    PtyPair pty;
    CrPort port;
    openFast(port, pty.slavePath());
    pty.closeMaster();
    const std::uint8_t byte = 1;
    EXPECT_GT(port.write(&byte, 1), 0); // an errno
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.write(&byte, 1), -1);
}

TEST(CrPort, WriteToALineThatTakesNothingEnds) {
    PtyPair pty;
    pty.fillTowardsMaster(); // the far end stopped reading long ago
    CrPort port;
    openFast(port, pty.slavePath());
    port.setWriteTimeout(50ms);
    const std::vector<std::uint8_t> frame(64, 0x11);
    std::atomic<int> result{-2};
    // -2 is a marker meaning the write has not returned yet.
    std::jthread writer([&] { result = port.write(frame.data(), frame.size()); });
    const bool ended = corvane::test::eventually([&] { return result != -2; });
    if (!ended)
        pty.closeMaster(); // lets a writer stuck for ever go, so that the test can end
    writer.join();
    ASSERT_TRUE(ended) << "the write waited for room for ever";
    // A write that times out returns ETIMEDOUT and keeps the port open, unlike the failed writes
    // above.
    EXPECT_EQ(result, ETIMEDOUT);
    EXPECT_TRUE(port.isOpen()) << "a stalled line is not a lost one";
}
