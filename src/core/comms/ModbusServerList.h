#pragma once
// The Modbus TCP servers offered by the Connect dialog, read once at start-up
// from "MODBusTCP.txt" in the upload folder. The file holds entries of four
// lines each (name, unit, "RTU" or "ModBus", IPv4 address); blank lines and
// lines starting with '#' are skipped, and the first line that does not fit
// its place ends the list. As an extension of this program the address may
// carry ":port" for a server that is not on the standard port of its kind.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

struct HostPort {
    QString host;
    std::optional<std::uint16_t> port;
};

// Splits "HOST" or "HOST:PORT" (port 0 to 65535); nullopt when malformed.
std::optional<HostPort> splitHostPort(const QString& text);

struct ModbusServer {
    enum Kind : int { RtuOverTcp = 0, ModbusTcp = 1 };
    static constexpr std::uint16_t modbusTcpPort = 502;
    static constexpr std::uint16_t rtuOverTcpPort = 10001;

    QString name;
    std::uint8_t unit = 0;
    QString address;                    // dotted IPv4
    int kind = ModbusTcp;
    std::optional<std::uint16_t> port;  // from "address:port"

    std::uint16_t tcpPort() const {
        return port.value_or(kind == ModbusTcp ? modbusTcpPort : rtuOverTcpPort);
    }
    friend bool operator==(const ModbusServer&, const ModbusServer&) = default;
};

class ModbusServerList {
public:
    static constexpr const char* fileName = "MODBusTCP.txt";

    // The entries of a server list file's bytes, decoded as LegacyText
    // does: UTF-16 or UTF-8 by their marks, else the legacy code page
    // `codePage` (empty: the one the setting LegacyCodePage names).
    static std::vector<ModbusServer> parse(const QByteArray& bytes, const QString& codePage = QString());
};

// Reads the server list: `path` when that file exists, else `path` + ".txt",
// else "MODBusTCP.txt" in `databaseDirectory`. No file gives an empty list.
std::vector<ModbusServer> read_modbus_servers(const QString& path, const QString& databaseDirectory,
                                              const QString& codePage = QString());

} // namespace corvane
