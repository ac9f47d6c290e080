/*
 * Turns each Str id into its built-in English text with one switch, returning a literal for each
 * case. The texts are of three kinds. Some are plain labels and status names. Some are messages
 * with printf-style placeholders that callers fill through printfFormat, strictly in argument
 * order. Others are prefixes ending in ": " or a line break, to which a caller appends a reason,
 * as the database locator does with a DatabaseError's text.
 */
#include "text/Str.h"

namespace corvane {

QString builtinText(Str id) {
    switch (id) {
    // This text has no placeholder; a caller concatenates the reason after the trailing ": ".
    case Str::UnableToOpenTestsDatabase: return QStringLiteral("Unable to open tests database: ");
    case Str::BeginningUpload: return QStringLiteral("Beginning Upload");
    // The two %s are filled in order. With one argument only, the second becomes empty text, so
    // the message reads "Unable to add <name> <>: ".
    case Str::UnableToAddField: return QStringLiteral("Unable to add <%s> <%s>: ");
    case Str::RecordSkipped: return QStringLiteral("Error(s) - record skipped");
    // The text ends with a space, so whatever is appended stays apart from the word.
    case Str::SkippingRecord: return QStringLiteral("Skipping record ");
    case Str::DataDeletedAfterTransfer: return QStringLiteral("Data will be deleted after transfer completed");
    case Str::DataRetainedAfterTransfer: return QStringLiteral("Data will be retained after transfer completed");
    case Str::LowerLimit: return QStringLiteral("Lower Limit");
    case Str::UpperLimit: return QStringLiteral("Upper Limit");
    case Str::GraphNote: return QStringLiteral(".             NOTE: ");
    case Str::IsoCodesOver24Invalid: return QStringLiteral("ISO codes over 24 INVALID.");
    case Str::ClassesOver12Invalid: return QStringLiteral("Classes over 12 INVALID.");
    case Str::UnableToCreateRecordDetails: return QStringLiteral("Unable to Create Record Details Dialog Box");
    case Str::TestRecordDetails: return QStringLiteral("Test Record Details");
    case Str::RecordDetails: return QStringLiteral("Record Details");
    // printfFormat with {3} gives "Opening COM3". The %d reads its argument through toLongLong, so
    // the string "3" gives the same result.
    case Str::OpeningComPort: return QStringLiteral("Opening COM%d");
    case Str::SerialPortUnavailable: return QStringLiteral("ERROR: Unable to open serial port. In use already, or not present");
    case Str::CouldNotReadPortState: return QStringLiteral("ERROR: Could not read Port State");
    case Str::CouldNotReadCommTimeouts: return QStringLiteral("ERROR: Could not read comm timeouts");
    // With no argument the %s prints empty, giving "Waiting for response from ..".
    case Str::WaitingForResponse: return QStringLiteral("Waiting for response from %s..");
    case Str::TransferAborted: return QStringLiteral("Transfer Aborted");
    case Str::ProtocolVersion: return QStringLiteral("Protocol Version %d");
    case Str::ReceivingData: return QStringLiteral("Receiving data.....");
    // The name data.csv is written into this text and the next ones, not passed as an argument.
    case Str::CouldNotCreateDataFile: return QStringLiteral("Could not create file: data.csv");
    case Str::DataWrittenToDisk: return QStringLiteral("Data written to disk as file 'data.csv'");
    // open_test_database shows this text each time a candidate path fails to open, just before the
    // locate dialog.
    case Str::LocateTestDatabase: return QStringLiteral("Unable to open test database. Please locate the desired database file in the following dialog.");
    // This text and the next one each take a single %s in front of the words about the data log.
    case Str::DataLogRetained: return QStringLiteral("%s data log retained");
    case Str::DataStatusUnknown: return QStringLiteral("%s data status is currently unknown");
    case Str::ErrorWritingDataFile: return QStringLiteral("Error writing temporary file 'data.csv'");
    case Str::TransferCompleteAdding: return QStringLiteral("Transfer Complete. Adding test records to database.");
    case Str::RemoteDataLogErased: return QStringLiteral("Remote data log erased OK");
    case Str::ErrorErasingDataLog: return QStringLiteral("Error erasing %s data log");
    case Str::Software: return QStringLiteral(" SOFTWARE");
    // One %d for the number of records. The "\n\n" leaves a blank line between the heading and the
    // warning.
    case Str::ConfirmDeletion: return QStringLiteral("Confirm Deletion.\n\nWarning: You are about to permanently delete %d test record(s). Are you sure you want to do this ?");
    case Str::CharactersReceived: return QStringLiteral("%d Characters Received");
    case Str::NoDataReceived: return QStringLiteral("ERROR: No Data Received");
    case Str::UnknownProtocol: return QStringLiteral("ERROR: Unknown Protocol or Corrupt Data");
    // printfFormat does not convert %1 and %2: the '>' after each is no conversion letter, so both
    // stay as written. QString::arg would replace them with the old and new paths.
    case Str::ConfirmUpgrade: return QStringLiteral("Your existing database\n<%1>will now be imported\ninto your new database\n<%2>\n");
    case Str::UpgradingDatabase: return QStringLiteral("Upgrading database...\n");
    // The closing "\n" puts each table's line of progress on its own line.
    case Str::UpgradingTable: return QStringLiteral("Upgrading Table <%s>\n");
    // openByContent fills %s with upgradeLogPath() when upgrade_database reports a failure.
    case Str::UpgradeFailed: return QStringLiteral("The database upgrade failed. The details are in the file %s.");
    case Str::ProblemUpgradingDatabase: return QStringLiteral("Problem upgrading database:\n%s");
    // The parts alternate between a description and a pattern, separated by '|', and "||" ends the
    // list.
    case Str::DataFileFilter: return QStringLiteral("Data Files (*.kv2)|*.kv2|Excel/Spreadsheet File (*.csv)|*.csv||");
    case Str::InvalidTimestamp: return QStringLiteral("Warning: Record has invalid timestamp. Using current time instead.");
    case Str::RhAndTemperature: return QStringLiteral("RH %g%% - Temperature %g 'C");
    case Str::TestRecordsDownloaded: return QStringLiteral("%d Test Records were downloaded.");
    // The "\n\n\n" leaves two blank lines before the closing question.
    case Str::ConfirmCompaction: return QStringLiteral("This command will compact the database used to store the data for the tests, recovering the disk space taken up by deleted records.\nTo do this you must have exclusive access to the database. Any other instances of this program must be shut down before continuing.\n\n\nDo you wish to continue ?");
    case Str::CompactionComplete: return QStringLiteral("Compaction complete.");
    // This text and the next one end with ":\n", so the appended reason starts on its own line.
    case Str::UnableToCompact: return QStringLiteral("Unable to complete compaction of the database:\n");
    case Str::UnableToReopen: return QStringLiteral("Unable to re-open tests database:\n");
    // The status names from here on are single labels without placeholders.
    case Str::StatusReady: return QStringLiteral("Ready");
    case Str::StatusEmptying: return QStringLiteral("Emptying");
    case Str::StatusSampling: return QStringLiteral("Sampling");
    case Str::StatusStalled: return QStringLiteral("Stalled");
    case Str::StatusCalibrating: return QStringLiteral("Calibrating");
    case Str::StatusFlushing: return QStringLiteral("Flushing");
    case Str::StatusWaiting: return QStringLiteral("Waiting");
    case Str::StatusCompleted: return QStringLiteral("Completed");
    case Str::StatusLowPressure: return QStringLiteral("Low Pressure");
    case Str::Unknown: return QStringLiteral("Unknown");
    // These are test type names, followed by the particle count format names; none takes an
    // argument.
    case Str::TestTypeNormal: return QStringLiteral("Normal");
    case Str::TestTypeDynamic: return QStringLiteral("Dynamic");
    case Str::TestTypeTriple: return QStringLiteral("Triple");
    case Str::TestTypeContinuous: return QStringLiteral("Continuous");
    case Str::TestTypeShort: return QStringLiteral("Short");
    case Str::FormatIso: return QStringLiteral("ISO");
    case Str::FormatNas1638: return QStringLiteral("NAS 1638");
    case Str::FormatAs4059E2: return QStringLiteral("AS4059E-2");
    case Str::FormatAs4059E1: return QStringLiteral("AS4059E-1");
    case Str::StatusNotReady: return QStringLiteral("Not Ready");
    case Str::StatusTesting: return QStringLiteral("Testing");
    case Str::StatusOpticalFault: return QStringLiteral("Optical Fault");
    case Str::StatusLowFlow: return QStringLiteral("Low Flow");
    case Str::StatusHighFlow: return QStringLiteral("High Flow");
    case Str::StatusHoming: return QStringLiteral("Homing");
    case Str::StatusWaterSensor: return QStringLiteral("Water Sensor");
    case Str::StatusPumpStall: return QStringLiteral("PUMP STALL");
    case Str::ConfirmProceed: return QStringLiteral("Are you sure you want to proceed with this option?");
    // There are two entries: the first joins three patterns with ';', the second matches every
    // file.
    case Str::DatabaseFileFilter: return QStringLiteral("Database Files (*.sqlite *.db *.mdb)|*.sqlite;*.db;*.mdb|All Files (*)|*||");
    case Str::TemperatureOnly: return QStringLiteral("Temperature %g 'C");
    // CompanyKey and SettingsPath are names, not messages. The escaped backslashes leave single
    // backslashes in the returned text.
    case Str::CompanyKey: return QStringLiteral("Haldrin");
    case Str::SettingsPath: return QStringLiteral("Software\\Haldrin\\Corvane-View");
    case Str::OlderInstrumentName: return QStringLiteral("Corvane II");
    // Configuration: a machine setting of the same name may replace them.
    case Str::CompanyWebsite: return QStringLiteral("https://www.haldrin.example/");
    case Str::ProgramHomePage: return QStringLiteral("https://www.haldrin.example/corvane-view/");
    // The three %s are filled in order: the device, then the group, then the group again.
    // printfFormat uses each argument once, so the group must be passed twice.
    case Str::SerialPortNoAccess: return QStringLiteral("%s belongs to the group %s, and this account may not use it. Add the account to that group with \"sudo usermod -aG %s $USER\", then log out and in again.");
    case Str::SerialPortBusy: return QStringLiteral("%s is in use by another program.");
    case Str::SerialPortAbsent: return QStringLiteral("%s is not present.");
    case Str::LogNotReadWhole: return QStringLiteral("The log could not be read whole.");
    // The %d counts the tests that were left out.
    case Str::TestsNotStored: return QStringLiteral("%d of these tests could not be stored in the database.");
    case Str::TestsCouldNotBeStored: return QStringLiteral("The tests could not be stored in the database: %s");
    case Str::LastDownloadKept: return QStringLiteral("The instrument's last download time was kept, so \"Download New\" offers these tests again.");
    case Str::NoLogToDownload: return QStringLiteral("This instrument keeps no log that could be downloaded.");
    case Str::LogKeptBlockNotWhole: return QStringLiteral("The log was not erased: the data did not arrive whole.");
    case Str::LogKeptImportIncomplete: return QStringLiteral("The log was not erased: not every test was added to the database.");
    // The three %d are filled in order. With {5, 1, 0} the text reads "added 5, duplicates 1,
    // rejected 0".
    case Str::ImportSummary: return QStringLiteral("added %d, duplicates %d, rejected %d");
    case Str::FieldLeftEmpty: return QStringLiteral("The field is left empty; the test is stored.");
    case Str::NotAnExchangeText: return QStringLiteral("This is not an exchange file: its first line names no field of the test table. Nothing was added.");
    case Str::SettingsNotSaved: return QStringLiteral("These settings could not be saved:\n%s");
    case Str::NotConnected: return QStringLiteral("Not Connected");
    // The %d is a signed offset in seconds; -3600 prints as "-3600".
    case Str::UtcOffsetNotWritten: return QStringLiteral("The computer's offset from UTC (%d seconds) is beyond what the instrument can hold, so its results are stamped with the offset it had before.");
    case Str::ResultNotStored: return QStringLiteral("The result could not be stored in the database: %s");
    case Str::RemoteNotAvailable: return QStringLiteral("Remote control of this instrument family is not available in this version yet.");
    case Str::WaitingForInstrument: return QStringLiteral("Waiting for an instrument to answer on %s...");
    // This is %s then %d; the arguments must come in that order, since printfFormat matches them
    // by position only.
    case Str::NoInstrumentAnswers: return QStringLiteral("No instrument answers on %s yet (now asking at unit address %d). Check the cable and that the instrument is switched on.");
    case Str::InstrumentAnswered: return QStringLiteral("%s serial number %d answered.");
    // The two %s are separated by ":\n", so the second one starts a new line.
    case Str::UnableToOpen: return QStringLiteral("Unable to open %s:\n%s");
    case Str::SettingsNotAvailable: return QStringLiteral("The instrument's settings cannot be changed from this version yet.");
    case Str::DemoNotStarted: return QStringLiteral("The simulated instruments could not be started: %s");
    case Str::Kvt3RemoteControlTitle: return QStringLiteral("KVT3 Remote Control");
    case Str::WqnRemoteControlTitle: return QStringLiteral("Remote Control");
    case Str::DownloadCommandRefused: return QStringLiteral("The instrument refused a command of the download: it answered, but did not take it. Try again when it is idle.");
    case Str::LastDownloadRefused: return QStringLiteral("The instrument refused its new last download time: the tests are stored, and \"Download New\" offers them again (they are not stored twice).");
    // The %s names the database file that was made.
    case Str::DatabaseMadeOnFirstStart: return QStringLiteral("A new, empty test database was made: %s");
    case Str::ImportRejectedLines: return QStringLiteral("%d lines of the file could not be imported. Show Details gives the reasons.");
    // The count comes first, then the destination: {12, "out.csv"} gives "12 tests exported to
    // out.csv.".
    case Str::ExportedCount: return QStringLiteral("%d tests exported to %s.");
    case Str::DeletedCount: return QStringLiteral("%d tests deleted.");
    case Str::TestsListed: return QStringLiteral("%d tests");
    // The shown count comes first, then the total: {40, 250} gives "40 of 250 tests (filtered)".
    case Str::TestsListedOfTotal: return QStringLiteral("%d of %d tests (filtered)");
    // The adjacent literals join into one string with its own line breaks. It has no placeholder,
    // so it can be printed as it stands.
    case Str::CommandLineUsage: return QStringLiteral(
        "Usage: corvane-view [options] [FILE]\n"
        "Shows the tests of the test database; FILE is a view file (.kvt) to open.\n\n"
        "  /Import FILE         import the data file FILE (.kv2, .csv) into the database\n"
        "  /UploadFolder DIR    import the files other programs drop into DIR\n"
        "  /nosplash, /nologo   start without the splash\n"
        "  --help               print this text and end\n"
        "  --version            print the version and end\n"
        "Options may begin with /, - or --.\n");
    // The %s receives the option that was not recognised.
    case Str::UnknownOptions: return QStringLiteral("corvane-view: unknown option %s (--help lists the options)");
    case Str::NoDatabaseForView: return QStringLiteral("No test database is open, so there are no tests to show. Open one with File > Open Database..., or make one with File > New Database....");
    case Str::DatabaseInUse: return QStringLiteral("Test database: %s");
    case Str::PrintManyPages: return QStringLiteral("The list takes %d pages. Print all of them?");
    case Str::PrintingPages: return QStringLiteral("Printing %d pages...");
    case Str::StandardGraphDefault: return QStringLiteral("Default");
    case Str::StandardGraphIsoCodes: return QStringLiteral("ISO Codes");
    case Str::StandardGraphNasClasses: return QStringLiteral("NAS Classes");
    case Str::StandardGraphAs4059E2Classes: return QStringLiteral("AS4059E-2 Classes");
    case Str::StandardGraphIsoCounts: return QStringLiteral("ISO Counts");
    case Str::StandardGraphNasCounts: return QStringLiteral("NAS Counts");
    case Str::StandardGraphRhTemperature: return QStringLiteral("RH & Temperature");
    case Str::StandardGraphAs4059E1Classes: return QStringLiteral("AS4059E-1 Classes");
    case Str::StandardGraphAs4059E1Counts: return QStringLiteral("AS4059E-1 Counts");
    case Str::ParticleSizeAxis: return QStringLiteral("Particle size, \u00b5m(c)");
    case Str::CountsPer100mlAxis: return QStringLiteral("Particles per 100 ml");
    case Str::GraphPropertiesTitle: return QStringLiteral("Enter Graph Properties");
    case Str::ApplicationTitle: return QStringLiteral("Corvane-View");
    }
    // This is reached for any value that no case names, such as a number cast to Str. With no
    // default label, an enumerator left out of the switch ends here too.
    return {};
}

} // namespace corvane
