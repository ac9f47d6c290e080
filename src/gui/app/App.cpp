/*
 * Starts the program, carries out its application commands and shuts it down, sharing one settings
 * object, one test database connection and the main window among them. InitInstance runs in a
 * fixed order: command line, upload folder, view format, Modbus server list, demo instruments,
 * user settings, then the test database; if the database cannot be opened, start-up ends before
 * any window exists. Only then does the main window appear, followed by any splash and the
 * command-line document. Steps that may write settings are followed by reportSettingsErrors, which
 * gathers failed writes into one message. Opening another database closes the documents first and,
 * on failure, reopens the previous one.
 */
#include "app/App.h"

#include "app/CPasswdDlg.h"
#include "app/GuiDatabaseUi.h"
#include "app/ServerDatabaseDialog.h"
#include "app/LongOperation.h"
#include "app/SplashWnd.h"
#include "codes/ViewFormat.h"
#include "frame/CMainFrame.h"
#include "comms/InstrumentIdentity.h"
#include "remote/CConnectDlg.h"
#include "remote/RemoteControlDlg.h"
#include "transfer/CKvtDlg.h"
#include "remote/RemoteFamilies.h"
#include "remote/RemoteFamily.h"
#include "sim/DemoInstruments.h"
#include "settings/AppPaths.h"
#include "testdb/DatabaseCompaction.h"
#include "testdb/TestDatabaseLocator.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/Hint.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QUrl>

#include <ctime>

namespace corvane::gui {

// The shared printer's default paper comes from the system locale: Letter where it uses the US
// imperial system, A4 elsewhere.
App::App() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    printer_->setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
}

App::~App() = default;

bool App::InitInstance(const QStringList& arguments) {
    programDirectory = QCoreApplication::applicationDirPath();
    commandLine.parse(arguments);
    // The standard upload folder is used only when the command line names none and the folder
    // exists; otherwise it stays empty and no server file name is built below.
    if (commandLine.uploadFolder.isEmpty()) {
        const QString standard = AppPaths::userDataFile(QStringLiteral("upload"));
        if (QDir(standard).exists())
            commandLine.uploadFolder = standard;
    }
    viewFormat = settings.readViewFormat();
    GuiDatabaseUi ui;
    TestDatabaseLocator locator(settings, ui);
    // Sockets need no start-up on Linux; the list only decides what the
    // Connect dialog offers.
    const QString serverFile = commandLine.uploadFolder.isEmpty()
                                   ? QString()
                                   : commandLine.uploadFolder + QStringLiteral("/MODBusTCP.txt");
    modbusServers = read_modbus_servers(serverFile, locator.databaseDirectory());
    // This must follow the read above, because startDemoInstruments inserts into modbusServers,
    // and the assignment would discard the demo servers if it came later.
    if (commandLine.demo)
        startDemoInstruments();
    listViewFields = settings.initialiseUserSettings();
    // When the database cannot be opened, start-up stops here and the settings report has no
    // parent window, since the main frame is not yet made.
    if (!locator.open_test_database(database)) {
        reportSettingsErrors();
        return false;
    }

    // The splash belongs to the main window: never before or behind the
    // database questions above.
    mainFrame_ = std::make_unique<CMainFrame>(*this);
    mainFrame_->show();
    if (commandLine.showSplash)
        SplashWnd::showOver(mainFrame_.get());
    // A non-empty name means the locator made a new database during this start, so the status bar
    // names that file.
    if (!locator.createdDatabase().isEmpty())
        mainFrame_->statusBar()->showMessage(
            printfFormat(builtinText(Str::DatabaseMadeOnFirstStart), {locator.createdDatabase()}));

    // A document that fails to open ends start-up. A new document receives the command-line file
    // name only when an import was asked for, and an empty name otherwise.
    if (commandLine.shellCommand() == CKVTCommandLineInfo::ShellCommand::FileOpen) {
        if (!OnFileOpen(commandLine.fileName))
            return false;
    } else if (commandLine.shellCommand() == CKVTCommandLineInfo::ShellCommand::FileNew) {
        mainFrame_->newDocument(commandLine.importRequested ? commandLine.fileName : QString());
    }

    // Makes the C library read the current time-zone setting before the bias is taken.
    tzset();
    utcBiasMinutes = currentUtcBiasMinutes();
    // Shows, in one message, any settings writes that failed during the steps above.
    reportSettingsErrors();
    return true;
}

void App::reportSettingsErrors() {
    if (const QString report = settings.takeErrorReport(); !report.isEmpty())
        QMessageBox::warning(mainFrame_.get(), builtinText(Str::ApplicationTitle), report);
}

// For example, at UTC+2 offsetFromUtc is 7200 seconds, so the bias is -120 minutes, and local
// minus 120 gives UTC.
int App::currentUtcBiasMinutes() {
    // UTC = local + bias, so the bias is the negative offset from UTC.
    return -QDateTime::currentDateTime().offsetFromUtc() / 60;
}

// Calibration access is reset while the main window still exists. After the window and the demo
// instruments are gone, the report has no parent, and the database closes last, once nothing shown
// can use it.
void App::ExitInstance() {
    // Calibration access must not outlive the program; the person is told
    // when that could not be saved.
    settings.resetCalibrationAccess();
    mainFrame_.reset();
    demo_.reset();
    reportSettingsErrors();
    database.close();
}

// There are 23 positions from 0 to 22, 26 from 99 to 124, and one more, 50 in all, in ascending
// order.
QList<int> App::choosableFields() {
    QList<int> fields;
    for (int p = 0; p <= 22; ++p)
        fields << p;
    for (int p = 99; p <= 124; ++p)
        fields << p;
    fields << 143;
    return fields;
}

// A file that was no exchange text gets a warning box, even with no main window. Otherwise the
// summary appears in the status bar, but only if the main window exists.
void App::showImportResult(const QString& source, const ImportResult& result) {
    const QString text = source + QStringLiteral(": ") + result.summary();
    if (result.notExchangeText)
        QMessageBox::warning(mainFrame_.get(), builtinText(Str::ApplicationTitle), text);
    else if (mainFrame_)
        mainFrame_->statusBar()->showMessage(text);
}

// The format is stored and written before the field list is reset for it, so views rebuilt by the
// hint see both the new format and its fields.
void App::set_view_format(int format) {
    viewFormat = format;
    settings.writeViewFormat(format);
    reset_list_view_fields(format);
    reportSettingsErrors();
    if (mainFrame_)
        mainFrame_->updateAllDocuments(Hint::ViewFormatChanged);
}

void App::reset_list_view_fields(int format) { settings.resetListViewFields(format, listViewFields); }

// removeAll comes first, so a position is never listed twice, and ticking a field moves it to the
// end: with [3,7,5], toggleChosenField(7, true) gives [3,5,7].
void App::toggleChosenField(int position, bool chosen) {
    listViewFields.removeAll(position);
    if (chosen)
        listViewFields << position;
    if (mainFrame_)
        mainFrame_->updateAllDocuments(Hint::ChosenFieldsChanged);
}

void App::OnFileNew() {
    if (mainFrame_)
        mainFrame_->newDocument();
}

bool App::OnFileOpen(const QString& path) { return mainFrame_ && mainFrame_->openDocument(path); }

// If a document refuses to close, this returns false with the database untouched. Otherwise the
// current database is closed before the locator opens the chosen one, and the main window is told
// either way.
bool App::openDatabase(const QString& path) {
    if (mainFrame_ && !mainFrame_->closeAllDocuments())
        return false;
    const QString previous = database.isOpen() ? database.path() : QString();
    database.close();
    GuiDatabaseUi ui(mainFrame_.get());
    TestDatabaseLocator locator(settings, ui);
    const bool opened = locator.open_chosen(database, path);
    reportSettingsErrors();
    // On failure the previous database is reopened. If there was none, or reopening throws, the
    // database stays closed after the error is shown.
    if (!opened && !previous.isEmpty()) {
        try {
            database.open(previous);
        } catch (const DatabaseError& e) {
            ui.showError(builtinText(Str::UnableToOpenTestsDatabase) + e.text());
        }
    }
    if (mainFrame_)
        mainFrame_->databaseChanged();
    return opened;
}

void App::OnOpenDatabase() {
    GuiDatabaseUi ui(mainFrame_.get());
    if (const auto path = ui.chooseDatabase())
        openDatabase(*path);
}

void App::OnOpenServerDatabase() {
    if (const auto url = ServerDatabaseDialog::ask(mainFrame_.get()))
        openDatabase(*url);
}

void App::OnNewDatabase() {
    GuiDatabaseUi ui(mainFrame_.get());
    if (const auto path = ui.makeDatabase())
        openDatabase(*path);
}

void App::OnFilePrintSetup() {
    QPageSetupDialog dialog(printer_.get(), mainFrame_.get());
    dialog.exec();
}

void App::OnAppAbout() {
    const QString title = builtinText(Str::ApplicationTitle);
    QMessageBox::about(
        mainFrame_.get(), tr("About %1").arg(title),
        QStringLiteral("<h3>%1</h3><p>%2 %3</p><p>Version %4</p><p>%5</p>")
            .arg(title, builtinText(Str::CompanyKey), title, QCoreApplication::applicationVersion(),
                 database.isOpen() ? tr("Test database: %1").arg(database.path().toHtmlEscaped())
                                   : tr("No test database is open.")));
}

// Does nothing without an open database. The lambda runs the vacuum on its own connection to the
// same path inside a LongOperation and turns a non-empty error text into a DatabaseError for
// compact_database. Views are told only when that call returns true.
void App::OnCompactDatabase() {
    if (!database.isOpen())
        return;
    GuiDatabaseUi ui(mainFrame_.get());
    // VACUUM cannot stop half way: a busy bar without Cancel.
    const auto compact = [this] {
        LongOperation operation(mainFrame_.get(), builtinText(Str::CompactingDatabase), false);
        const QString error = operation.run(database.path(), [](TestDatabase& db, OperationProgress&) {
            vacuum_database(db);
        });
        if (!error.isEmpty())
            throw DatabaseError(error);
    };
    if (compact_database(ui, compact))
        registry.broadcast(Hint::TestsChanged);
}

// A non-empty machine setting replaces the built-in address.
void App::openWebPage(const QString& settingName, const QString& fallback) {
    const QString configured = settings.machine().read_text(settingName);
    QDesktopServices::openUrl(QUrl(configured.isEmpty() ? fallback : configured));
}

void App::OnCompanyWebsite() {
    openWebPage(QStringLiteral("CompanyWebsite"), builtinText(Str::CompanyWebsite));
}

void App::OnProgramHomePage() {
    openWebPage(QStringLiteral("ProgramHomePage"), builtinText(Str::ProgramHomePage));
}

// This runs before the main window exists, so a failure is reported with no parent. demo_ then
// stays empty and the server list is left unchanged. On success the demo servers are placed ahead
// of those read from the file.
void App::startDemoInstruments() {
    try {
        demo_ = std::make_unique<sim::DemoInstruments>();
    } catch (const std::runtime_error& e) {
        QMessageBox::warning(nullptr, builtinText(Str::ApplicationTitle),
                             printfFormat(builtinText(Str::DemoNotStarted), {QString::fromLocal8Bit(e.what())}));
        return;
    }
    const auto& demos = demo_->servers();
    modbusServers.insert(modbusServers.begin(), demos.begin(), demos.end());
}

// Cancelling the Connect dialog, or getting no instrument identity, ends the command silently.
// Only a model for which makeRemoteFamily returns nothing gets a message.
void App::OnRemoteControl() {
    CConnectDlg connectDlg(modbusServers, mainFrame_.get());
    if (connectDlg.exec() != QDialog::Accepted)
        return;
    const auto identity = connectDlg.identity();
    if (!identity)
        return;
    if (auto family = makeRemoteFamily(identity->modelCode, connectDlg.takeConnection())) {
        // Modeless; it deletes itself, and with it the connection, when closed.
        auto* window = new RemoteControlDlg(std::move(family), database, &registry, &calibrationAccess,
                                            mainFrame_.get());
        window->show();
        return;
    }
    QMessageBox::information(mainFrame_.get(), builtinText(Str::ApplicationTitle),
                             builtinText(Str::RemoteNotAvailable));
}

// A cancelled dialog passes no entry, so CalibrationAccess decides what a confirmed text or a
// cancel means. Any failed settings write is reported right after.
void App::OnCalibrationFacility() {
    CPasswdDlg dlg(calibrationAccess.codeConfigured(), mainFrame_.get());
    const bool confirmed = dlg.exec() == QDialog::Accepted;
    // A wrong entry is not told: the dialog closes and nothing new is offered.
    calibrationAccess.enter(confirmed ? std::optional<QString>(dlg.entry()) : std::nullopt);
    reportSettingsErrors();
}

void App::OnNewCalibration(const CalibrationTypes::Type& type) { openCalibration(type, QString()); }

// A file whose calibration type cannot be found returns false without a message.
bool App::OnOpenCalibration(const QString& path) {
    const CalibrationTypes::Type* type = CalibrationTypes::ofFile(path);
    return type && openCalibration(*type, path);
}

bool App::openCalibration(const CalibrationTypes::Type& type, const QString& file) {
    // The menus follow the grant; the command asks as well, so that no
    // other way in (a file named on the command line, a recent file)
    // passes by it.
    if (!calibrationAccess.granted()) {
        QMessageBox::information(mainFrame_.get(), builtinText(Str::ApplicationTitle),
                                 builtinText(Str::CalibrationNeedsAccess));
        return false;
    }
    // The file is checked before the Connect dialog, so an unreadable file never asks for an
    // instrument. Whether the instrument suits the type can only be checked once it has answered.
    if (!file.isEmpty()) {
        if (const auto fault = type.fileFault(file)) {
            QMessageBox::warning(mainFrame_.get(), builtinText(Str::ApplicationTitle),
                                 printfFormat(builtinText(Str::CalibrationFileUnreadable), {file, *fault}));
            return false;
        }
    }
    CConnectDlg connectDlg(modbusServers, mainFrame_.get());
    if (connectDlg.exec() != QDialog::Accepted)
        return false;
    const auto identity = connectDlg.identity();
    if (!identity)
        return false;
    if (!type.calibrates(identity->modelCode)) {
        QMessageBox::information(mainFrame_.get(), builtinText(Str::ApplicationTitle),
                                 printfFormat(builtinText(Str::CalibrationWrongInstrument),
                                              {identity->modelCode, builtinText(type.title)}));
        return false;
    }
    // Modeless; it deletes itself, and with it the connection, when closed.
    QDialog* window =
        type.window(connectDlg.takeConnection(), calibrationRig, database, &registry, mainFrame_.get(), file);
    window->show();
    return true;
}

// Modal: this returns only after the transfer window is closed.
void App::OnUpload() {
    CKvtDlg dlg(database, &registry, LegacyUpload::ports(), mainFrame_.get());
    dlg.exec();
}

} // namespace corvane::gui
