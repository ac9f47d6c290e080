#pragma once
// The download of an instrument's log into the test database, one step per
// tick() (the remote-control window ticks every 100 ms; the command line
// ticks in a loop). KVT3 and WQN logs are read in pages at two alternating
// page registers, KVT2/FOJ2 logs test by test through the result registers.
// Each record becomes a line of the exchange text; the text is saved as
// "data.csv" and imported, and the instrument's clock and `last_download`
// are written afterwards. `last_download` moves on only when every record
// of the log was read and is in the database: a log not read whole, a
// data.csv that could not be written or an import that did not store every
// test leaves it where it was, so that "Download New" offers the same tests
// again.
//
// A lost link leaves the stage and the page register where they were: the
// next tick after the link returns carries on with the same request, which
// an instrument answers with the same page again.

#include "exchange/RecordImporter.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace corvane {

class ImportReporter;
class Kvt2mb;
class kvt3mb;
class wqnmb;

class LogDownload {
public:
    enum class Stage : int { Idle = 0, Start = 1, Reading = 2, Adding = 3, Finishing = 4 };
    // How a download went, known from stage Finishing on. Only Complete
    // moves the instrument's `last_download` on.
    enum class Outcome {
        Complete,          // every record of the log is in the database
        LogNotWhole,       // the log ended early or came in an unknown layout
        NoDataFile,        // data.csv could not be made or written; nothing imported
        ImportIncomplete,  // the import stopped, or left tests out
    };

    LogDownload(kvt3mb& instrument, RecordImporter& importer, ImportReporter* reporter = nullptr);
    LogDownload(wqnmb& instrument, RecordImporter& importer, ImportReporter* reporter = nullptr);
    LogDownload(Kvt2mb& instrument, RecordImporter& importer);
    ~LogDownload();
    LogDownload(const LogDownload&) = delete;
    LogDownload& operator=(const LogDownload&) = delete;

    // Whether the instrument offers its log for download: a WQN unit only
    // with a log (never a YFE); read after a `sync` of the instrument.
    bool offered() const;
    // Starts a download when none runs and the log is offered; `newOnly`
    // takes only the tests since `last_download` (KVT3, WQN). Raises the
    // family's e_disconn.
    bool start(bool newOnly);
    // One step. Raises the family's e_disconn when the link is lost; the
    // stage stays, so a later tick continues.
    void tick();

    Stage stage() const { return stage_; }
    bool running() const { return stage_ != Stage::Idle; }
    int recordCount() const { return count_; }
    // The text of the download-status box. A warning, once given, stays at
    // its front for the rest of the download.
    const QString& status() const { return status_; }
    // Message 195 (or 170 when data.csv could not be made, 175 when it could
    // not be written whole) once the records
    // were added, followed by why `last_download` was kept when it was;
    // taken once.
    std::optional<QString> takeMessage();
    const std::optional<Outcome>& outcome() const { return outcome_; }
    // What the import did, after stage Adding.
    const std::optional<ImportResult>& importResult() const { return imported_; }

    class Family;

private:
    void read();
    void add();
    void finishing();
    void conclude(Outcome outcome, const QString& message);

    std::unique_ptr<Family> family_;
    RecordImporter& importer_;
    ImportReporter* reporter_;
    Stage stage_ = Stage::Idle;
    bool newOnly_ = false;
    int count_ = 0;
    QString text_;
    QString status_;
    std::optional<QString> warning_;
    bool partial_ = false;
    std::optional<Outcome> outcome_;
    std::optional<QString> message_;
    std::optional<ImportResult> imported_;
};

} // namespace corvane
