/*
 * Builds the Connect dialog's entries with a preselected one and keeps the connection choice and
 * discovery options in INI settings. Each read opens the stores anew and takes a key first from
 * the user's file, then from the machine overlay, then from the first system config directory.
 * Writes go to the user's file only. load() supplies the SavedChoice that the constructor matches
 * against.
 */
#include "comms/ConnectionChoice.h"

#include <QDir>
#include <QSettings>

namespace corvane {

namespace {

// These are relative names, joined to a config directory by configHome and machineStores.
const QString userStoreName = QStringLiteral("Haldrin/Corvane-View.ini");
const QString machineOverlayName = QStringLiteral("Haldrin/Corvane-View-machine.ini");

QString configHome() {
    // Uses XDG_CONFIG_HOME when it is set and non-empty, else ~/.config.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return xdg.isEmpty() ? QDir::home().filePath(QStringLiteral(".config")) : xdg;
}

// The machine's stores in the order they are read: the program's writable
// overlay, then the first of $XDG_CONFIG_DIRS as an administrator set it up.
QStringList machineStores() {
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    // Only the first directory of the colon-separated list is read: "/opt/a:/etc/xdg" gives
    // /opt/a/Haldrin/Corvane-View.ini.
    return {QDir(configHome()).filePath(machineOverlayName),
            QDir(dirs.section(u':', 0, 0)).filePath(userStoreName)};
}

QStringList stringList(const QVariant& value) {
    // An INI list written by hand comes back as one text when it has one item.
    return value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                    : QStringList{value.toString()};
}

} // namespace

QString ConnectionEntry::savedName() const {
    if (type == SerialPort && !port.byIdPath.isEmpty())
        return port.byIdPath;
    return text;
}

ConnectionChoice::ConnectionChoice(const std::vector<SerialPortRecord>& ports,
                                   const std::vector<ModbusServer>& servers,
                                   const SavedChoice& saved) {
    // Serial ports come before servers, and each port record's friendlyName is overwritten with
    // its label.
    for (const SerialPortRecord& p : ports) {
        ConnectionEntry e;
        e.type = ConnectionEntry::SerialPort;
        e.port = p;
        e.text = portLabel(p);
        e.port.friendlyName = e.text;
        entries_.push_back(e);
    }
    for (const ModbusServer& s : servers) {
        ConnectionEntry e;
        e.type = ConnectionEntry::Server;
        e.server = s;
        e.text = s.name;
        entries_.push_back(e);
    }
    // The first entry whose type matches and whose saved name or label equals the saved name is
    // preselected.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ConnectionEntry& e = entries_[i];
        // A port saved under its label by an older setting is still found.
        const bool match = e.type == saved.type &&
                           (e.savedName() == saved.name || e.text == saved.name);
        if (match) {
            selected_ = static_cast<int>(i);
            break;
        }
    }
    // Without a match the first entry is taken; with no entries, selected_ stays -1.
    if (selected_ < 0 && !entries_.empty())
        selected_ = 0;
}

SavedChoice ConnectionChoice::load() {
    SavedChoice saved;
    saved.name = setting(QStringLiteral("RemoteControlComPort")).toString();
    bool ok = false;
    const int type = setting(QStringLiteral("RemoteControlComPortType")).toInt(&ok);
    // A missing or non-numeric type counts as a serial port.
    saved.type = ok ? type : ConnectionEntry::SerialPort;
    return saved;
}

bool ConnectionChoice::save(const ConnectionEntry& entry) {
    // The type is written only after the name was written successfully.
    return storeSetting(QStringLiteral("RemoteControlComPort"), entry.savedName()) &&
           storeSetting(QStringLiteral("RemoteControlComPortType"), static_cast<int>(entry.type));
}

DiscoveryOptions ConnectionChoice::discoveryOptions() {
    DiscoveryOptions options;
    const QVariant extra = setting(QStringLiteral("ExtraSerialPorts"));
    const QVariant redirectors = setting(QStringLiteral("RedirectorSerialPorts"));
    // Only keys present in a store replace the defaults of DiscoveryOptions.
    if (extra.isValid())
        options.extraPorts = stringList(extra);
    if (redirectors.isValid())
        options.redirectorPorts = stringList(redirectors);
    // A missing key reads as 0, so showAll stays false.
    options.showAll = setting(QStringLiteral("ShowAllSerialPorts")).toInt() != 0;
    return options;
}

QVariant ConnectionChoice::setting(const QString& name) {
    QSettings user(QDir(configHome()).filePath(userStoreName), QSettings::IniFormat);
    // A key present in the user's store wins even when the machine stores also hold it.
    if (user.contains(name))
        return user.value(name);
    for (const QString& path : machineStores()) {
        QSettings machine(path, QSettings::IniFormat);
        if (machine.contains(name))
            return machine.value(name);
    }
    return {};
}

bool ConnectionChoice::storeSetting(const QString& name, const QVariant& value) {
    QSettings user(QDir(configHome()).filePath(userStoreName), QSettings::IniFormat);
    user.setValue(name, value);
    // Syncing first makes a failed write show in status().
    user.sync();
    return user.status() == QSettings::NoError;
}

} // namespace corvane
