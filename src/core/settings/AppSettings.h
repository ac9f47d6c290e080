#pragma once
// The program-wide settings with their names, defaults and write rules: what
// the start-up reads and writes, the view reporting format and the list of
// fields the test list shows.

#include "settings/CRegistry.h"

#include <QList>
#include <QString>

namespace corvane {

namespace SettingName {
inline const QString ListViewFields = QStringLiteral("list_view_fields");
inline const QString UseDocumentTabs = QStringLiteral("Use Document Tabs");
inline const QString ViewFormat = QStringLiteral("ViewFormat");
inline const QString MachineViewFormat = QStringLiteral("view_format");
inline const QString CalibrationEnabled = QStringLiteral("CalibrationEnabled");
inline const QString RemoteControlComPort = QStringLiteral("RemoteControlComPort");
inline const QString RemoteControlComPortType = QStringLiteral("RemoteControlComPortType");
inline const QString RigIdentifier = QStringLiteral("Rig Identifier");
inline const QString RigVolumeConstant = QStringLiteral("Rig Volume Constant");
inline const QString RigVolumeMult = QStringLiteral("Rig Volume Mult");
inline const QString Database = QStringLiteral("Database");
inline const QString DatabaseDirectory = QStringLiteral("DatabaseDirectory");
inline const QString DeleteLogAfterTransfer = QStringLiteral("DeleteLogAfterTransfer");
inline const QString ComPort = QStringLiteral("ComPort");
inline const QString LegacyCodePage = QStringLiteral("LegacyCodePage");
inline const QString ExtraSerialPorts = QStringLiteral("ExtraSerialPorts");
// Per-machine: the code a KVT2 wants in register 250 before it takes settings.
inline const QString Kvt2SettingsWriteCode = QStringLiteral("KVT2SettingsWriteCode");
// Per-machine: milliseconds the Modbus master waits after each Modbus TCP
// request before reading its reply (Crmb::Timing::forMachine).
inline const QString ModbusTcpRequestPause = QStringLiteral("ModbusTcpRequestPause");
// Per-machine: the value a KVT3 or WQN wants in register 124 before it takes
// protected changes (ServiceAccess).
inline const QString ServiceAccessValue = QStringLiteral("ServiceAccessValue");
// Per-machine: the salted hash of the calibration access code (CalibrationCode).
inline const QString CalibrationAccessCode = QStringLiteral("CalibrationAccessCode");
} // namespace SettingName

class AppSettings {
public:
    // The list a new installation shows, also written on a first start.
    static QList<int> initialListViewFields();

    // Start-up rules: writes `list_view_fields` and `Use Document Tabs` when
    // absent and returns the list of fields to show. Failed writes are
    // collected in `errors()`.
    QList<int> initialiseUserSettings();

    // U ViewFormat; when absent, M view_format copied to U ViewFormat; else 0.
    int readViewFormat();
    bool writeViewFormat(int format);

    // Replaces `fields` by the default list of `format` (0-9; other formats
    // keep the list) and writes it in every case.
    bool resetListViewFields(int format, QList<int>& fields);

    bool useDocumentTabs() const;
    bool setUseDocumentTabs(bool on);
    // The stored CalibrationEnabled, which alone grants nothing: access is
    // held in memory for the run (CalibrationAccess).
    bool calibrationEnabled() const;
    bool setCalibrationEnabled(bool on);
    // Run at every exit: calibration access ends with the program.
    bool resetCalibrationAccess();

    // Registers the test database in use: M Database (a file's absolute
    // path or a server's URL) and, for a file, M DatabaseDirectory.
    bool registerDatabase(const QString& location);

    // Texts of the writes that failed and were not yet reported.
    const QStringList& errors() const { return errors_; }
    // The message about the failed writes for the person (one message for
    // all of them), and forgets them so that each is told once; empty when
    // every write reached its file.
    QString takeErrorReport();

    CRegistry& user() { return user_; }
    CRegistry& machine() { return machine_; }

private:
    bool check(bool written, const CRegistry& store);

    CRegistry user_{CRegistry::Root::CurrentUser};
    CRegistry machine_{CRegistry::Root::LocalMachine};
    QStringList errors_;
};

} // namespace corvane
