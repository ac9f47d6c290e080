#pragma once
// The user-interface side of a legacy serial upload, as the "Data Transfer"
// window's 100 ms timer and `corvane upload` run it: start the worker, take
// its status lines and progress, import the received text into the test
// database when the worker asks for it, and see the end. The import tells
// the worker whether every line was stored; only then does the instrument
// get "Y" when the user chose to erase its log.
//
// It also keeps the window's choices: the port last used ("ComPort", by its
// label) and whether the log is to be erased ("DeleteLogAfterTransfer").

#include "exchange/RecordImporter.h"
#include "transfer/LegacyTransfer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

class LegacyUpload {
public:
    struct Port {
        QString label; // as the Connect dialog names it
        QString devicePath;
    };
    // The serial ports to offer, USB first, with the settings' extra ports.
    static std::vector<Port> ports();

    static QString savedPort();
    static bool savePort(const QString& label);
    static bool savedErase();
    static bool saveErase(bool erase);
    // What the instrument's log will become: messages 149 and 150.
    static QString eraseChoiceText(bool erase);

    // Results go through `importer`.
    explicit LegacyUpload(RecordImporter& importer);

    // Starts a transfer; false while one is running.
    bool start(LegacyTransfer::Options options);
    void cancel() { transfer_.cancel(); }
    bool running() const { return running_; }

    struct Step {
        // The worker's status lines and the import's reports, in order.
        QStringList lines;
        bool progressed = false;
        bool ended = false;  // the worker is done; the port is closed
        // Why the received tests could not be stored, when they could not.
        std::optional<QString> importError;
    };
    // One poll of the user-interface thread.
    Step poll();

    // After the end: the transfer ended with an error line (or was cancelled).
    bool failed() const { return transfer_.failed(); }
    // What the import did, once it ran.
    const std::optional<ImportResult>& imported() const { return imported_; }

private:
    void import(Step& step);

    RecordImporter& importer_;
    QString codePage_;
    LegacyTransfer transfer_;
    bool running_ = false;
    std::optional<ImportResult> imported_;
};

} // namespace corvane
