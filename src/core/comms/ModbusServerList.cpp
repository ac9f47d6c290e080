/*
 * Reads the Modbus TCP server list. The file is chosen by falling back from one path to the next,
 * decoded by LegacyText, and parsed as four meaningful lines per entry, each line checked against
 * its place. An entry is stored only once its address line passes. The first bad line ends parsing
 * and keeps only the entries finished so far.
 */
#include "comms/ModbusServerList.h"

#include "exchange/LegacyText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace corvane {

namespace {

// A plain decimal number no larger than `max` (no sign, no blanks).
std::optional<unsigned> decimal(QStringView text, unsigned max) {
    // Five digits at most keep the value below 100000, so the running sum cannot overflow before
    // the max check.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c.unicode() - u'0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

bool isDottedIpv4(const QString& text) {
    // Exactly four parts, each 0 to 255; leading zeros such as "010" pass.
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        if (!decimal(p, 255))
            return false;
    }
    return true;
}

} // namespace

std::optional<HostPort> splitHostPort(const QString& text) {
    // The last colon splits off the port. A host that still holds a colon, as in "a:b:1", is
    // refused, and text without any colon yields no port.
    const qsizetype colon = text.lastIndexOf(u':');
    HostPort result;
    result.host = colon < 0 ? text : text.left(colon);
    if (result.host.isEmpty() || result.host.contains(u':'))
        return std::nullopt;
    if (colon >= 0) {
        const auto port = decimal(QStringView(text).mid(colon + 1), 65535);
        if (!port)
            return std::nullopt;
        result.port = static_cast<std::uint16_t>(*port);
    }
    return result;
}

std::vector<ModbusServer> ModbusServerList::parse(const QByteArray& bytes, const QString& codePage) {
    std::vector<ModbusServer> servers;
    ModbusServer entry;
    int place = 0; // which of the entry's four lines comes next
    const QStringList lines = LegacyText::decode(bytes, codePage).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Skipped lines leave place unchanged, so comments and blank lines may sit between the
        // lines of one entry.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        switch (place) {
        case 0:
            entry = ModbusServer{};
            entry.name = line;
            break;
        case 1: {
            const auto unit = decimal(line, 255);
            // A bad unit line returns only the earlier complete entries; the half-read entry is
            // dropped.
            if (!unit)
                return servers;
            entry.unit = static_cast<std::uint8_t>(*unit);
            break;
        }
        case 2:
            if (line == u"RTU")
                entry.kind = ModbusServer::RtuOverTcp;
            else if (line == u"ModBus")
                entry.kind = ModbusServer::ModbusTcp;
            else
                return servers;
            break;
        default: {
            const auto hostPort = splitHostPort(line);
            // splitHostPort accepts port 0 but this check refuses it; a missing port stays empty,
            // so tcpPort falls back to the default for the kind.
            if (!hostPort || !isDottedIpv4(hostPort->host) || hostPort->port == std::uint16_t{0})
                return servers;
            entry.address = hostPort->host;
            entry.port = hostPort->port;
            servers.push_back(entry);
            break;
        }
        }
        place = (place + 1) % 4;
    }
    // An entry cut short by the end of the file is never pushed.
    return servers;
}

std::vector<ModbusServer> read_modbus_servers(const QString& path, const QString& databaseDirectory,
                                              const QString& codePage) {
    QString chosen;
    if (QFileInfo(path).isFile())
        chosen = path;
    else if (QFileInfo(path + QStringLiteral(".txt")).isFile())
        chosen = path + QStringLiteral(".txt");
    else if (!databaseDirectory.isEmpty()) // never the current directory
        chosen = QDir(databaseDirectory).filePath(QString::fromLatin1(ModbusServerList::fileName));
    QFile file(chosen);
    if (chosen.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return ModbusServerList::parse(file.readAll(), codePage);
}

} // namespace corvane
