/*
 * Builds the serial port list in two passes. First it gathers candidates in a fixed order:
 * instrument ttys that Qt lists, phantom ttyS with showAll, then extra paths and redirector paths.
 * Each candidate is then resolved to its canonical device, deduplicated, tested for being busy,
 * named, and given its by-id link. An earlier candidate wins a duplicate, so Qt's record with its
 * USB data beats a bare path record. A stable partition finally moves USB ports ahead without
 * reordering either group.
 */
#include "comms/PortDiscovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace corvane {

namespace {

constexpr int phantomTtyS = 32;

bool isInstrumentTty(const QString& portName) {
    return portName.startsWith(QLatin1String("ttyS")) || portName.startsWith(QLatin1String("ttyUSB")) ||
           portName.startsWith(QLatin1String("ttyACM"));
}

// Device path → its /dev/serial/by-id name, from the links udev makes there.
std::map<QString, QString> byIdNames(const QString& directory) {
    std::map<QString, QString> names;
    // QDir::System is needed because the links point at device nodes, which Qt lists as system
    // entries rather than files; a missing directory gives an empty map.
    const QFileInfoList links = QDir(directory).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.isSymLink())
            names.emplace(link.canonicalFilePath(), link.absoluteFilePath());
    }
    return names;
}

// Records built from a path carry no USB ids, so they sort after the USB ports.
SerialPortRecord recordForPath(const QString& path, bool redirector) {
    SerialPortRecord r;
    r.devicePath = path;
    r.portName = QFileInfo(path).fileName();
    r.redirector = redirector;
    return r;
}

} // namespace

std::vector<SerialPortRecord> PortDiscovery::systemPorts() {
    std::vector<SerialPortRecord> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortRecord r;
        r.devicePath = info.systemLocation();
        r.portName = info.portName();
        r.description = info.description();
        r.usb = info.hasVendorIdentifier() && info.hasProductIdentifier();
        r.vendorId = info.vendorIdentifier();
        r.productId = info.productIdentifier();
        r.serialNumber = info.serialNumber();
        ports.push_back(r);
    }
    return ports;
}

std::vector<SerialPortRecord> PortDiscovery::enumerateSerialPorts(
    const std::vector<SerialPortRecord>& system, const DiscoveryOptions& options) {
    std::vector<SerialPortRecord> found;
    for (const SerialPortRecord& r : system) {
        if (isInstrumentTty(r.portName))
            found.push_back(r);
    }
    if (options.showAll) {
        for (int i = 0; i < phantomTtyS; ++i) {
            const QString path = QDir(options.devDirectory).filePath(QStringLiteral("ttyS%1").arg(i));
            if (QFileInfo::exists(path))
                found.push_back(recordForPath(path, false));
        }
    }
    for (const QString& path : options.extraPorts)
        found.push_back(recordForPath(path, false));
    for (const QString& path : options.redirectorPorts)
        found.push_back(recordForPath(path, true));

    const auto byId = byIdNames(options.byIdDirectory);
    std::vector<SerialPortRecord> ports;
    QSet<QString> seen;
    for (SerialPortRecord& r : found) {
        // One device reached by two names (a link among the extra paths, a
        // ttyS listed by Qt and again as a phantom) is listed once, first come.
        const QString device = QFileInfo(r.devicePath).canonicalFilePath();
        // A path that does not resolve to an existing device has an empty canonical path and is
        // dropped.
        if (device.isEmpty() || seen.contains(device))
            continue;
        // The device is marked seen before the busy test, so the other names of a busy device are
        // dropped too.
        seen.insert(device);
        if (options.dropBusy && isBusy(r.devicePath))
            continue;
        if (r.friendlyName.isEmpty()) {
            // Qt's records arrive with no friendly name, so one is built here, for example "USB
            // Serial (ttyUSB0)", or "(ttyS4)" when there is no description.
            r.friendlyName = r.description.isEmpty()
                                 ? QStringLiteral("(%1)").arg(r.portName)
                                 : QStringLiteral("%1 (%2)").arg(r.description, r.portName);
        }
        if (r.description.isEmpty()) {
            const QString portPart = QStringLiteral(" (%1)").arg(r.portName);
            // The description is taken from the friendly name with its trailing " (port)" part
            // removed.
            r.description = r.friendlyName.endsWith(portPart) ? r.friendlyName.chopped(portPart.size())
                                                             : r.friendlyName;
        }
        if (const auto it = byId.find(device); it != byId.end())
            r.byIdPath = it->second;
        ports.push_back(r);
    }
    std::stable_partition(ports.begin(), ports.end(), [](const SerialPortRecord& r) { return r.usb; });
    return ports;
}

bool PortDiscovery::isBusy(const QString& devicePath) {
    // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true; // held exclusively (EBUSY), or not ours to open
    // The exclusive mode does not stop a privileged process from opening
    // the line, so it is asked for as well; serial programs, ours
    // included, also take an advisory lock on the line.
    int exclusive = 0;
    const bool held = (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) ||
                      ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace corvane
