/*
 * Checks ConnectionChoice, which lists serial ports first and Modbus servers after them, and
 * preselects the entry that matches a saved choice. It also checks the saved choice in storage: a
 * save/load round trip, the preference for a port's by-id path, and the fallback to a machine-wide
 * ini file. Tests that touch storage first create a TestEnvironment.
 */
#include "comms/ConnectionChoice.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using corvane::ConnectionChoice;
using corvane::ConnectionEntry;
using corvane::SavedChoice;

namespace {

// The friendly name is the port name in parentheses, for example "(ttyS0)". The by-id path is
// empty unless one is given, so of the two ports only ttyUSB0 has one.
corvane::SerialPortRecord port(const char* name, const char* byId = "") {
    corvane::SerialPortRecord r;
    r.portName = QString::fromLatin1(name);
    r.devicePath = QStringLiteral("/dev/") + r.portName;
    r.friendlyName = QStringLiteral("(%1)").arg(r.portName);
    r.byIdPath = QString::fromLatin1(byId);
    return r;
}

corvane::ModbusServer server(const char* name) {
    corvane::ModbusServer s;
    s.name = QString::fromLatin1(name);
    s.address = QStringLiteral("10.0.0.1");
    return s;
}

const std::vector<corvane::SerialPortRecord> ports{
    port("ttyS0"), port("ttyUSB0", "/dev/serial/by-id/usb-FTDI_A-if00-port0")};
const std::vector<corvane::ModbusServer> servers{server("Line-1"), server("Line-2")};

} // namespace

TEST(ConnectionChoice, PreselectsTheSavedChoice) {
    struct Case {
        SavedChoice saved;
        int selected;
    };
    // Entries are two ports followed by two servers, so index 3 is "Line-2". A name saved with
    // type 0 is matched only against ports, which is why "Line-2" of type 0 selects entry 0.
    // Anything that does not match also selects entry 0.
    for (const Case& c : {Case{{QStringLiteral("(ttyS0)"), 0}, 0},
                          Case{{QStringLiteral("/dev/serial/by-id/usb-FTDI_A-if00-port0"), 0}, 1},
                          Case{{QStringLiteral("Line-2"), 1}, 3},
                          Case{{QStringLiteral("Line-2"), 0}, 0},     // a server name saved as a port
                          Case{{QStringLiteral("Line-9"), 1}, 0},     // a server no longer listed
                          Case{{QString(), 0}, 0}}) {
        const ConnectionChoice choice(ports, servers, c.saved);
        EXPECT_EQ(choice.selected(), c.selected) << c.saved.name.toStdString();
    }
    const ConnectionChoice choice(ports, servers, {});
    ASSERT_EQ(choice.entries().size(), 4u);
    EXPECT_EQ(choice.entries()[2].type, ConnectionEntry::Server);
    EXPECT_EQ(choice.entries()[2].text, QStringLiteral("Line-1"));
    // With no ports and no servers there is no entry to select, so the result is -1.
    EXPECT_EQ(ConnectionChoice({}, {}, {}).selected(), -1);
}

TEST(ConnectionChoice, SavedByIdWhereThereIsOne) {
    corvane::test::TestEnvironment env;
    const ConnectionChoice choice(ports, servers, {});
    // Saving entry 1 (ttyUSB0) stores its by-id path rather than its friendly name.
    ASSERT_TRUE(ConnectionChoice::save(choice.entries()[1]));
    SavedChoice saved = ConnectionChoice::load();
    EXPECT_EQ(saved.name, QStringLiteral("/dev/serial/by-id/usb-FTDI_A-if00-port0"));
    EXPECT_EQ(saved.type, ConnectionEntry::SerialPort);

    ASSERT_TRUE(ConnectionChoice::save(choice.entries()[3]));
    saved = ConnectionChoice::load();
    EXPECT_EQ(saved.name, QStringLiteral("Line-2"));
    EXPECT_EQ(saved.type, ConnectionEntry::Server);
    EXPECT_EQ(ConnectionChoice(ports, servers, saved).selected(), 3);
}

TEST(ConnectionChoice, MachineStoreIsTheFallback) {
    corvane::test::TestEnvironment env;
    // The machine-wide ini gives the saved port when the user store has none. "/tmp/a, /tmp/b"
    // must come back split on the comma and trimmed.
    env.writeFile(QStringLiteral("etc-xdg/Haldrin/Corvane-View.ini"),
                  "[General]\nRemoteControlComPort=(ttyS0)\nExtraSerialPorts=/tmp/a, /tmp/b\n"
                  "RedirectorSerialPorts=/dev/ttyCPR0\nShowAllSerialPorts=1\n");
    EXPECT_EQ(ConnectionChoice::load().name, QStringLiteral("(ttyS0)"));
    const auto options = ConnectionChoice::discoveryOptions();
    EXPECT_EQ(options.extraPorts, (QStringList{QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")}));
    EXPECT_EQ(options.redirectorPorts, QStringList{QStringLiteral("/dev/ttyCPR0")});
    EXPECT_TRUE(options.showAll);

    // Once a value is written to the user's own store, load returns it in place of the
    // machine-wide one.
    ASSERT_TRUE(ConnectionChoice::storeSetting(QStringLiteral("RemoteControlComPort"), QStringLiteral("Line-1")));
    EXPECT_EQ(ConnectionChoice::load().name, QStringLiteral("Line-1")) << "the user's own value wins";
}
