#pragma once
// The entries of the Connect dialog (serial ports, then Modbus TCP servers),
// the entry preselected from the choice saved last time, and saving the
// choice once an instrument has answered on it. A serial port is remembered
// by its /dev/serial/by-id name where it has one, so that it is found again
// when the kernel numbers the USB adaptors differently; otherwise by its label.

#include "comms/ModbusServerList.h"
#include "comms/PortDiscovery.h"
#include "comms/PortLabel.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace corvane {

struct ConnectionEntry {
    enum Type : int { SerialPort = 0, Server = 1 }; // as "RemoteControlComPortType" stores it
    Type type = SerialPort;
    QString text;            // the label or server name shown
    SerialPortRecord port;   // SerialPort entries
    ModbusServer server;     // Server entries

    // The name saved in "RemoteControlComPort" for this entry.
    QString savedName() const;
};

struct SavedChoice {
    QString name;
    int type = ConnectionEntry::SerialPort;
};

class ConnectionChoice {
public:
    ConnectionChoice(const std::vector<SerialPortRecord>& ports,
                     const std::vector<ModbusServer>& servers, const SavedChoice& saved);

    const std::vector<ConnectionEntry>& entries() const { return entries_; }
    // Index of the preselected entry: the saved one, else the first; -1 when empty.
    int selected() const { return selected_; }

    // The choice saved last time: "RemoteControlComPort" of the user, else
    // of the machine, and "RemoteControlComPortType".
    static SavedChoice load();
    // Saves `entry` as the choice; false when the settings could not be written.
    static bool save(const ConnectionEntry& entry);
    // The discovery options kept in the settings: "ExtraSerialPorts" and
    // "RedirectorSerialPorts" (lists of device paths), "ShowAllSerialPorts".
    static DiscoveryOptions discoveryOptions();

    // The one gate to the settings stores: a value of the user's store, else
    // of the machine's; and a write to the user's store.
    static QVariant setting(const QString& name);
    static bool storeSetting(const QString& name, const QVariant& value);

private:
    std::vector<ConnectionEntry> entries_;
    int selected_ = -1;
};

} // namespace corvane
