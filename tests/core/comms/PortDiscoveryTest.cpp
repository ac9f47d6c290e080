/*
 * Tests enumerateSerialPorts, which merges system records (built here on plain files in a
 * temporary dev folder), extra paths, and, when showAll is set, ttyS nodes of the dev folder. It
 * lists USB ports first and each device once, even when reached through a link. It leaves out busy
 * ports unless dropBusy is cleared, and keeps the by-id name. Pty provides real terminal devices,
 * and Fd holds them open for the busy checks.
 */
#include "comms/PortDiscovery.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

using corvane::DiscoveryOptions;
using corvane::PortDiscovery;
using corvane::SerialPortRecord;

namespace {

// A pseudo-terminal pair; its slave stands in for a serial device.
class Pty {
public:
    // Opens a master, grants and unlocks it, and reads the slave's name. Any failing step throws.
    // The master stays open for the object's lifetime, so the slave path remains a working device.
    Pty() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        char name[PATH_MAX];
        if (master_ < 0 || ::grantpt(master_) || ::unlockpt(master_) || ::ptsname_r(master_, name, sizeof name))
            throw std::runtime_error("no pty");
        path_ = QString::fromLocal8Bit(name);
    }
    ~Pty() { ::close(master_); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const QString& path() const { return path_; }

private:
    int master_;
    QString path_;
};

class Fd {
public:
    // O_NONBLOCK keeps opening a terminal from waiting on the line. On failure fd_ is -1, and the
    // tests catch that through the ioctl or flock result.
    explicit Fd(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~Fd() { ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A system port as Qt would report it, standing on a file of `env`.
SerialPortRecord systemPort(const corvane::test::TestEnvironment& env, const QString& name, bool usb,
                            const QString& description = {}) {
    SerialPortRecord r;
    // The device is an empty file under the env's dev folder, the same folder optionsIn scans for
    // ttyS nodes.
    r.devicePath = env.writeFile(QStringLiteral("dev/") + name, {});
    r.portName = name;
    r.usb = usb;
    r.description = description;
    return r;
}

QStringList namesOf(const std::vector<SerialPortRecord>& ports) {
    QStringList names;
    for (const auto& p : ports)
        names << p.portName;
    return names;
}

DiscoveryOptions optionsIn(const corvane::test::TestEnvironment& env) {
    DiscoveryOptions o;
    o.devDirectory = env.path(QStringLiteral("dev"));
    o.byIdDirectory = env.path(QStringLiteral("dev/serial/by-id"));
    return o;
}

} // namespace

TEST(PortDiscovery, InstrumentTtysUsbFirstEachOnce) {
    corvane::test::TestEnvironment env;
    const std::vector<SerialPortRecord> system{
        systemPort(env, QStringLiteral("ttyS0"), false),
        systemPort(env, QStringLiteral("ttyAMA0"), false),
        systemPort(env, QStringLiteral("ttyUSB0"), true, QStringLiteral("FT232R USB UART")),
        systemPort(env, QStringLiteral("ttyACM0"), true),
    };
    Pty pty;
    DiscoveryOptions options = optionsIn(env);
    // The same USB device again through a link, and a pty of a simulator.
    const QString link = env.path(QStringLiteral("usb-link"));
    ASSERT_TRUE(QFile::link(system[2].devicePath, link));
    options.extraPorts = {link, pty.path()};
    const auto ports = PortDiscovery::enumerateSerialPorts(system, options);
    const QString ptyName = pty.path().section(u'/', -1);
    // Trace: the USB records come first in their given order, then ttyS0, then the pty. The link
    // resolves to ttyUSB0, so it is not listed twice. ttyAMA0 does not appear.
    EXPECT_EQ(namesOf(ports), (QStringList{QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM0"),
                                           QStringLiteral("ttyS0"), ptyName}));
    // The friendly name is the description followed by the port name in parentheses. With no
    // description, as for the pty, it is just "(name)".
    EXPECT_EQ(ports[0].friendlyName, QStringLiteral("FT232R USB UART (ttyUSB0)"));
    EXPECT_EQ(ports[0].description, QStringLiteral("FT232R USB UART"));
    EXPECT_EQ(ports[3].friendlyName, QStringLiteral("(%1)").arg(ptyName));
    EXPECT_EQ(ports[3].devicePath, pty.path());
}

TEST(PortDiscovery, BusyPortsAreLeftOut) {
    corvane::test::TestEnvironment env;
    Pty exclusive;
    Pty locked;
    Pty free;
    // TIOCEXCL makes further opens of that terminal fail, and the flock holds the other one. Both
    // are left out and only the free pty is listed; with dropBusy false all three come back. A
    // path that does not exist counts as busy.
    const Fd holder(exclusive.path());
    ASSERT_EQ(::ioctl(holder.get(), TIOCEXCL), 0);
    const Fd locker(locked.path());
    ASSERT_EQ(::flock(locker.get(), LOCK_EX | LOCK_NB), 0);

    DiscoveryOptions options = optionsIn(env);
    options.extraPorts = {exclusive.path(), locked.path(), free.path()};
    EXPECT_EQ(namesOf(PortDiscovery::enumerateSerialPorts({}, options)),
              QStringList{free.path().section(u'/', -1)});
    options.dropBusy = false;
    EXPECT_EQ(PortDiscovery::enumerateSerialPorts({}, options).size(), 3u);
    EXPECT_TRUE(PortDiscovery::isBusy(env.path(QStringLiteral("no-such-device"))));
}

// ttyS1 and ttyS31 exist only as files in the dev folder and appear only with showAll. ttyS0,
// which the system already reported, is not added a second time.
TEST(PortDiscovery, PhantomTtySOnlyWhenAllAreShown) {
    corvane::test::TestEnvironment env;
    const std::vector<SerialPortRecord> system{systemPort(env, QStringLiteral("ttyS0"), false)};
    env.writeFile(QStringLiteral("dev/ttyS1"), {});
    env.writeFile(QStringLiteral("dev/ttyS31"), {});
    DiscoveryOptions options = optionsIn(env);
    EXPECT_EQ(namesOf(PortDiscovery::enumerateSerialPorts(system, options)), QStringList{QStringLiteral("ttyS0")});
    options.showAll = true;
    EXPECT_EQ(namesOf(PortDiscovery::enumerateSerialPorts(system, options)),
              (QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyS1"), QStringLiteral("ttyS31")}))
        << "ttyS0, already listed by Qt, comes once";
}

TEST(PortDiscovery, ByIdNameIsKept) {
    corvane::test::TestEnvironment env;
    const std::vector<SerialPortRecord> system{systemPort(env, QStringLiteral("ttyUSB3"), true)};
    QDir().mkpath(env.path(QStringLiteral("dev/serial/by-id")));
    // The by-id link points at the device file, and the record keeps the link's path, not its
    // target.
    const QString byId = env.path(QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_KV3A1234-if00-port0"));
    ASSERT_TRUE(QFile::link(system[0].devicePath, byId));
    const auto ports = PortDiscovery::enumerateSerialPorts(system, optionsIn(env));
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].byIdPath, byId);
}
