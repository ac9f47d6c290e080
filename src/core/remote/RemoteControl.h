#pragma once
// The behaviour of a remote-control window, for any instrument family: the
// window calls tick() every 100 ms, queues the user's actions, shows
// display() and the messages it takes, and answers the erase question.
//
// A tick identifies what answers; while that is not an instrument of the
// family it does nothing more than show "Not Connected" when the link is
// down, and an action asked for waits (or, for a family that queues its
// actions, is dropped). Otherwise it reads the instrument, or advances the
// running log download one stage, carries out one action, and shows the
// result of a finished test once: a result is the same result for as long
// as the instrument keeps its time. A result the instrument marks for the
// log is imported into the test database as it is shown; a window opened
// again while the instrument still shows it imports it again, and the
// import's duplicate rule (the same test time is one test) keeps it once.
//
// A lost link during a tick ends that tick; the action it carried out is
// dropped. The repairs of opening are made on the first tick that finds the
// instrument, so a window opened while the link was down makes them when it
// comes back.

#include "exchange/RecordImporter.h"
#include "instruments/LogDownload.h"
#include "instruments/TestHandOver.h"
#include "remote/RemoteAction.h"
#include "remote/RemoteFamily.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class CalibrationAccess;
class ImportReporter;
class RemoteFamily;
class SettingsModel;

class RemoteControl {
public:
    struct Display {
        QString status;
        QString code;
        QString climate;
        QString downloadStatus;
        int progress = 0;
        std::int64_t testNumber = 0;
        bool connected = false;
        bool downloadOffered = false;
        bool downloading = false;
        bool referenceEditable = false;
        // The test type and the alarm, where the family shows them.
        QString testType;
        bool alarm = false;
        // What the instrument's state allows; a state that says nothing
        // leaves them as they were.
        bool startEnabled = true;
        bool stopEnabled = true;
        bool serviceEnabled = true; // flush, the log download, erasing the log
    };
    // Asked before the log is erased; true erases.
    using Confirm = std::function<bool(const QString& question)>;

    RemoteControl(std::unique_ptr<RemoteFamily> family, RecordImporter& importer,
                  ImportReporter* reporter = nullptr);
    ~RemoteControl();
    RemoteControl(const RemoteControl&) = delete;
    RemoteControl& operator=(const RemoteControl&) = delete;

    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    // Whether results the instrument marks for the log go into the database
    // (on unless turned off; the command line can turn it off).
    void setLogging(bool on) { logging_ = on; }
    void request(RemoteAction action);
    // The text "Apply" sends as the test reference.
    void setTestReference(const QString& reference) { reference_ = reference; }
    // The instrument's test reference as last read, for the edit.
    QString instrumentTestReference() const;
    // Whether the family's settings are edited here.
    bool offersSettings() const;
    // The settings dialog's model over the instrument as last read; nullptr
    // while it is not connected or when the family offers none. Its write
    // goes to the instrument at once: call it between ticks.
    std::unique_ptr<SettingsModel> userSettings();
    // Whether the family's window has "System Settings..." (shown only
    // while calibration access is granted).
    bool offersSystemSettings() const;
    // Shows the system settings dialog; true when it was closed with OK.
    using EditSettings = std::function<bool(SettingsModel&)>;
    // "System Settings...": only with calibration access and a connected
    // instrument. Puts the service access value into the instrument where it
    // does not hold it yet and waits for that write, lets `edit` change the
    // settings, and on OK writes the changes and waits until the instrument
    // has them. What the user is to be told, each failure once; empty when
    // all went well or the dialog was cancelled. Call it between ticks.
    QStringList editSystemSettings(const CalibrationAccess& access, const EditSettings& edit);

    void tick();

    const Display& display() const { return display_; }
    // What the family's window offers.
    RemoteFamily::Controls controls() const;
    std::size_t pendingActions() const { return pending_.size(); }
    // Messages for the user (download outcome, a result that could not be
    // stored, repairs of opening), each taken once.
    std::optional<QString> takeMessage();
    // How the last download went, and the records it read.
    std::optional<LogDownload::Outcome> downloadOutcome() const;
    int downloadRecordCount() const;
    // What the import of the last logged result did.
    const std::optional<ImportResult>& lastLogged() const { return handOver_.lastImport(); }
    // The instrument's time of the result shown, while one is.
    const std::optional<std::int64_t>& shownResult() const { return shownResult_; }

private:
    void serve(const InstrumentIdentity& identity, std::optional<RemoteAction> action);
    void carryOut(RemoteAction action);
    void showResult();
    void logResult();
    void refresh(bool served);

    std::unique_ptr<RemoteFamily> family_;
    TestHandOver handOver_;
    std::unique_ptr<LogDownload> download_;
    Confirm confirm_;
    std::deque<RemoteAction> pending_;
    QString reference_;
    bool busy_ = false;
    bool logging_ = true;
    bool repaired_ = false;
    std::optional<std::int64_t> shownResult_;
    std::deque<QString> messages_;
    // The status the instrument last gave a text for.
    QString instrumentStatus_;
    Display display_;
};

} // namespace corvane
