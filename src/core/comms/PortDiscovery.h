#pragma once
// Finds the serial ports an instrument may hang on (`enumerateSerialPorts`):
// the system's ttyS, ttyUSB and ttyACM devices as Qt lists them, plus device
// paths named in the settings (ptys of a simulator, a redirector's ports).
// Each device is listed once, busy ones are left out, USB ports come first.
// Phantom ttyS devices (the kernel makes ttyS0 to ttyS31 whether or not a
// UART is fitted) appear only with `showAll`.

#include "comms/PortLabel.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

struct DiscoveryOptions {
    QStringList extraPorts;      // device paths to offer besides the system's
    QStringList redirectorPorts; // device paths of a network redirector
    bool showAll = false;        // also ttyS devices that Qt did not confirm
    bool dropBusy = true;
    QString devDirectory = QStringLiteral("/dev");
    QString byIdDirectory = QStringLiteral("/dev/serial/by-id");
};

class PortDiscovery {
public:
    // The serial ports Qt finds, unfiltered.
    static std::vector<SerialPortRecord> systemPorts();

    // The ports to offer, from `system` (normally systemPorts()) and the options.
    static std::vector<SerialPortRecord> enumerateSerialPorts(
        const std::vector<SerialPortRecord>& system, const DiscoveryOptions& options);

    // True when another program holds the device (or it cannot be opened at all).
    static bool isBusy(const QString& devicePath);
};

} // namespace corvane
