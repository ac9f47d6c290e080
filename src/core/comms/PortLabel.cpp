/*
 * Names ports from their USB ids, serial number and redirector flag, and picks open parameters by
 * matching the label text.
 */
#include "comms/PortLabel.h"

namespace corvane {

namespace {
constexpr std::uint16_t ftdiVendor = 0x0403;
constexpr std::uint16_t ftdiFt232r = 0x6001;
} // namespace

QString portLabel(const SerialPortRecord& port) {
    if (port.usb && port.vendorId == ftdiVendor && port.productId == ftdiFt232r) {
        // The serial number test ignores case, so "KV" matches as well.
        if (port.serialNumber.contains(QLatin1String("kv"), Qt::CaseInsensitive))
            return QStringLiteral("KVT3 Particle Counter (%1)").arg(port.portName);
        return QStringLiteral("Vondi (%1)").arg(port.portName);
    }
    if (port.redirector)
        return QStringLiteral("Karbo Ethernet Port (%1)").arg(port.portName);
    return port.friendlyName;
}

bool isKvt3Label(const QString& label) { return label.contains(QLatin1String("KVT3")); }

SerialOpenParameters serialOpenParameters(const QString& label) {
    if (isKvt3Label(label))
        return {460800, 0, 200, 1250, 250};
    return {115200, 2, 200, 1250, 500};
}

} // namespace corvane
