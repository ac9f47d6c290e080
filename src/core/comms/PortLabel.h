#pragma once
// A serial port as the Connect dialog lists it, the label that names the
// maker's adaptors, and how each kind of port is opened.

#include <QString>

#include <cstdint>

namespace corvane {

// One serial port found on the computer (`SSerInfo`).
struct SerialPortRecord {
    QString devicePath;    // what to open, "/dev/ttyUSB0"
    QString portName;      // "ttyUSB0"
    QString friendlyName;  // what the list shows; replaced by the label
    QString description;   // the device's own description
    bool usb = false;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString serialNumber;  // the USB serial number, when there is one
    bool redirector = false; // a network redirector's port (listed in the settings)
    QString byIdPath;      // its /dev/serial/by-id name, when udev gave it one
};

// The list text of a port: "KVT3 Particle Counter (%s)" for the KVT3's own
// FTDI interface (its USB serial number carries "kv"), "Vondi (%s)" for other
// FTDI 0403:6001 adaptors, "Karbo Ethernet Port (%s)" for a redirector's port,
// and the friendly name for anything else; %s is the port name.
QString portLabel(const SerialPortRecord& port);

// True for a label of the KVT3's own interface, which is opened faster.
bool isKvt3Label(const QString& label);

struct SerialOpenParameters {
    std::int32_t baudRate;
    int parity; // 0 none, 2 even
    int gapTimeoutMs;
    int replyTimeoutMs;
    int pollIntervalMs;
    friend bool operator==(const SerialOpenParameters&, const SerialOpenParameters&) = default;
};

// How the port listed as `label` is opened: 460800 baud without parity and a
// 250 ms poll for the KVT3, 115200 baud with even parity and 500 ms otherwise.
SerialOpenParameters serialOpenParameters(const QString& label);

} // namespace corvane
