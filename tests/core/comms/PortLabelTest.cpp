/*
 * Checks portLabel, which names a port from its USB vendor, product and serial number or its
 * redirector flag, and otherwise keeps the friendly name. Also checks serialOpenParameters, which
 * chooses the open settings from such a label.
 */
#include "comms/PortLabel.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using corvane::SerialPortRecord;

namespace {

// A USB record on ttyUSB0 with the given ids and serial number. Its friendly name is what
// portLabel returns when no rule matches.
SerialPortRecord usb(std::uint16_t vendor, std::uint16_t product, const char* serial) {
    SerialPortRecord r;
    r.devicePath = QStringLiteral("/dev/ttyUSB0");
    r.portName = QStringLiteral("ttyUSB0");
    r.friendlyName = QStringLiteral("FT232R USB UART (ttyUSB0)");
    r.usb = true;
    r.vendorId = vendor;
    r.productId = product;
    r.serialNumber = QString::fromLatin1(serial);
    return r;
}

} // namespace

TEST(PortLabel, NamesTheMakersAdaptors) {
    SerialPortRecord redirector;
    redirector.devicePath = QStringLiteral("/dev/ttyCPR12");
    redirector.portName = QStringLiteral("ttyCPR12");
    redirector.friendlyName = QStringLiteral("(ttyCPR12)");
    redirector.redirector = true;
    SerialPortRecord plain = usb(0x067B, 0x2303, "kv0001");
    plain.friendlyName = QStringLiteral("USB-Serial Controller (ttyUSB0)");
    struct Case {
        SerialPortRecord port;
        QString label;
    };
    // For ids 0x0403:0x6001 the serial number alone picks between the KVT3 and Vondi labels.
    // Product 0x6015 and the other vendor keep their friendly names. The redirector flag gives the
    // Karbo label, with the port name kept in parentheses.
    for (const Case& c : {Case{usb(0x0403, 0x6001, "KV3A1234"), QStringLiteral("KVT3 Particle Counter (ttyUSB0)")},
                          Case{usb(0x0403, 0x6001, "A5kvX"), QStringLiteral("KVT3 Particle Counter (ttyUSB0)")},
                          Case{usb(0x0403, 0x6001, "FT9XQ2"), QStringLiteral("Vondi (ttyUSB0)")},
                          Case{usb(0x0403, 0x6015, "KV1"), QStringLiteral("FT232R USB UART (ttyUSB0)")},
                          Case{plain, QStringLiteral("USB-Serial Controller (ttyUSB0)")},
                          Case{redirector, QStringLiteral("Karbo Ethernet Port (ttyCPR12)")}}) {
        EXPECT_EQ(corvane::portLabel(c.port), c.label);
    }
}

TEST(PortLabel, Kvt3InterfaceOpensFasterWithoutParity) {
    // The five values are compared by position. The two labels differ in the first, second and
    // last values only.
    EXPECT_EQ(corvane::serialOpenParameters(QStringLiteral("KVT3 Particle Counter (ttyUSB0)")),
              (corvane::SerialOpenParameters{460800, 0, 200, 1250, 250}));
    EXPECT_EQ(corvane::serialOpenParameters(QStringLiteral("Vondi (ttyUSB1)")),
              (corvane::SerialOpenParameters{115200, 2, 200, 1250, 500}));
}
