#pragma once
// The process-wide root of the desktop program: settings, command line, the
// one connection to the test database, the view format and the fields the
// test lists show. It starts the program in a fixed order (InitInstance),
// ends it (ExitInstance) and carries out the application commands.

#include "calibration/CalibrationTypes.h"
#include "calibration/SharedRig.h"
#include "comms/ModbusServerList.h"
#include "exchange/RecordImporter.h"
#include "lang/TextTable.h"
#include "settings/AppSettings.h"
#include "settings/CalibrationAccess.h"
#include "settings/CKVTCommandLineInfo.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/DocumentRegistry.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class QPrinter;

namespace corvane::sim {
class DemoInstruments;
}

namespace corvane::gui {

class CMainFrame;

class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // Start-up; false ends the process. `arguments` without the program name.
    bool InitInstance(const QStringList& arguments);
    void ExitInstance();

    CKVTCommandLineInfo commandLine;
    AppSettings settings;
    // Calibration access of this run: what offers calibration asks it, and
    // follows its grantedChanged signal.
    CalibrationAccess calibrationAccess{settings};
    // The rig every calibration window of this run shows and edits.
    SharedRig calibrationRig{settings.user()};
    TestDatabase database;
    TextTable texts;
    DocumentRegistry registry;
    QString programDirectory;
    int viewFormat = 0;
    QList<int> listViewFields;
    int utcBiasMinutes = 0;
    // The Modbus TCP servers the Connect dialog offers, read once at start-up
    // from MODBusTCP.txt in the upload folder.
    std::vector<ModbusServer> modbusServers;

    CMainFrame* mainFrame() const { return mainFrame_.get(); }
    // The printer every print job and the print set-up share; its paper
    // follows the locale (Letter in the US system, A4 elsewhere).
    QPrinter& printer() { return *printer_; }

    // The choosable field positions of the field chooser: 0-22, 99-124, 143.
    static QList<int> choosableFields();

    // What an import of the file `source` did, for the person: the summary
    // in the status bar, a message when the file was no exchange text.
    void showImportResult(const QString& source, const ImportResult& result);

    void set_view_format(int format);
    void reset_list_view_fields(int format);
    // Field chooser: ticks or unticks a field; every view rebuilds its columns.
    void toggleChosenField(int position, bool chosen);

    // Application commands.
    void OnFileNew();
    bool OnFileOpen(const QString& path);
    void OnFilePrintSetup();
    // File > Open Database, New Database: the documents close (a details
    // form may refuse), the chosen database opens and a new view shows it.
    // Returns false when the database stayed as it was.
    bool openDatabase(const QString& path);
    void OnOpenDatabase();
    void OnNewDatabase();
    void OnOpenServerDatabase();
    void OnAppAbout();
    void OnCompactDatabase();
    void OnCompanyWebsite();
    void OnProgramHomePage();
    void OnRemoteControl();
    // "KVT2/FOJ2 Remote Calibration Facility" (Alt+C): the password dialog,
    // whose entry grants or withdraws calibration access.
    void OnCalibrationFacility();
    // File > New of a calibration type: the Connect dialog, then the
    // type's window on the instrument that answered. Offered, and carried
    // out, only while calibration access is granted.
    void OnNewCalibration(const CalibrationTypes::Type& type);
    // File > Open of a calibration file: read, then as File > New of its
    // type, the window showing the file. Only while access is granted.
    bool OnOpenCalibration(const QString& path);
    // The "Data Transfer" window of the instruments without Modbus.
    void OnUpload();

private:
    // Shows the settings writes that failed since the last report, in one message.
    void reportSettingsErrors();
    void openWebPage(const QString& settingName, const QString& fallback);
    static int currentUtcBiasMinutes();
    void startDemoInstruments();
    // The calibration window of `type` on an instrument the Connect dialog
    // finds, with the calibration file `file` (none: a new calibration).
    bool openCalibration(const CalibrationTypes::Type& type, const QString& file);

    // The simulated instruments of --demo; they end with the program.
    std::unique_ptr<sim::DemoInstruments> demo_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<CMainFrame> mainFrame_;
};

} // namespace corvane::gui
