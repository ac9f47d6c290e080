#pragma once
// What the remote-control controller needs of one instrument family: its
// instrument object, the model codes it serves, its command codes, the
// repairs made on opening, and the result as the family reads it. One
// implementation per family; the controller itself is the same for all.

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
    // The live state of the current test as the instrument shows it.
    struct Live {
        QString status;
        int progress = 0; // 0 to 1000
        std::int64_t testNumber = 0;
        bool resultPresent = false;
        bool resultComplete = false;
        bool logThisResult = false;
        // The instrument's time of the result: a result is the same result
        // for as long as this stays.
        std::int64_t resultTime = 0;
        bool referenceEditable = true;
    };

    virtual ~RemoteFamily() = default;

    // The title of the family's remote-control window.
    virtual QString windowTitle() const = 0;
    // The longest test reference the instrument keeps.
    virtual int referenceLength() const = 0;

    virtual Instrument& instrument() = 0;
    virtual Crmb& modbus() = 0;
    virtual bool serves(int modelCode) const = 0;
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

    virtual Live live() const = 0;
    virtual QString codeText() const = 0;
    virtual QString climateText() const = 0;
    // The exchange text (header and line) that logs the current result.
    virtual QString resultText() const = 0;
    virtual QString testReference() const = 0;
    virtual void setTestReference(const QString& reference) = 0;
    // Whether the window edits the instrument's settings, and the model of
    // its settings dialog over the instrument as last read.
    virtual bool hasSettings() const { return false; }
    virtual std::unique_ptr<SettingsModel> userSettings() { return nullptr; }
};

} // namespace corvane
