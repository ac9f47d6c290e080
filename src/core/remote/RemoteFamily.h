#pragma once
// What the remote-control controller needs of one instrument family: its
// instrument object, the model codes it serves, its command codes, the
// repairs made on opening, and the result as the family reads it. One
// implementation per family; the controller itself is the same for all.

#include "comms/InstrumentIdentity.h"
#include "instsettings/SettingsModel.h"
#include "remote/RemoteAction.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace corvane {

class Crmb;
class ImportReporter;
class Instrument;
class LogDownload;
class RecordImporter;

class RemoteFamily {
public:
    // Whether the instrument's state allows a control; none leaves it as
    // it was.
    struct Enabling {
        std::optional<bool> start{};
        std::optional<bool> stop{};
        // Flush, the log download and erasing the log.
        std::optional<bool> service{};
    };

    // The live state of the current test as the instrument shows it.
    struct Live {
        // None keeps the text shown (a state the instrument gives no text).
        std::optional<QString> status;
        int progress = 0; // 0 to 1000
        std::int64_t testNumber = 0;
        bool resultPresent = false;
        bool resultComplete = false;
        bool logThisResult = false;
        // The instrument's time of the result: a result is the same result
        // for as long as this stays.
        std::int64_t resultTime = 0;
        bool referenceEditable = true;
        // The test type of the instrument's settings, where it has one.
        std::optional<QString> testType{};
        // The instrument raises its alarm.
        bool alarm = false;
        Enabling enabling{};
    };

    // What the family's window offers besides what every window has.
    struct Controls {
        bool flush = false;
        // One download of the whole log ("Transfer Log") rather than
        // "Download New" beside "Download All".
        bool wholeLogOnly = false;
        bool testType = false;
        bool alarm = false;
        // The reference can be edited and sent; else it is only shown.
        bool applyReference = true;
        // The test number shown is the one the next test gets.
        bool nextTestNumber = false;
    };

    virtual ~RemoteFamily() = default;

    // The title of the family's remote-control window.
    virtual QString windowTitle() const = 0;
    // The longest test reference the instrument keeps.
    virtual int referenceLength() const = 0;

    virtual Instrument& instrument() = 0;
    virtual Crmb& modbus() = 0;
    virtual bool serves(int modelCode) const = 0;
    virtual Controls controls() const { return {}; }
    // true: every action is carried out in turn, one per tick; false: only
    // the last one asked for between two ticks.
    virtual bool queuesActions() const = 0;
    // The instrument's command for an action, if the action is a command.
    virtual std::optional<int> commandCode(RemoteAction action) const = 0;
    // The repairs made once the instrument answers; what the user is to be
    // told about them.
    virtual QStringList repairOnOpening() = 0;
    virtual std::unique_ptr<LogDownload> makeDownload(RecordImporter& importer,
                                                      ImportReporter* reporter) = 0;

    // Reads the instrument on a tick without a download, once `identity`
    // answered.
    virtual void read(const InstrumentIdentity& identity);

    virtual Live live() const = 0;
    // None keeps the code text shown (a format the family does not have).
    virtual std::optional<QString> codeText() const = 0;
    virtual QString climateText() const = 0;
    // The exchange text (header and line) that logs the current result.
    virtual QString resultText() const = 0;
    virtual QString testReference() const = 0;
    virtual void setTestReference(const QString& reference) = 0;
    // Whether the window edits the instrument's settings, and the model of
    // its settings dialog over the instrument as last read.
    virtual bool hasSettings() const { return false; }
    virtual std::unique_ptr<SettingsModel> userSettings() { return nullptr; }
    // Whether the window offers the protected system settings, and their
    // model once the instrument holds the service access value (written and
    // confirmed first where it did not hold it yet).
    virtual bool hasSystemSettings() const { return false; }
    virtual std::unique_ptr<SettingsModel> systemSettings() { return nullptr; }
};

} // namespace corvane
