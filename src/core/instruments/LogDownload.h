#pragma once
// The download of an instrument's log into the test database, one step per
// tick() (the remote-control window ticks every 100 ms; the command line
// ticks in a loop). KVT3 and WQN logs are read in pages at two alternating
// page registers, KVT2/FOJ2 logs test by test through the result registers.
// Each record becomes a line of the exchange text; the text is saved as
// "data.csv" and imported, and the instrument's clock and `last_download`
// are written afterwards.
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

    LogDownload(kvt3mb& instrument, RecordImporter& importer, ImportReporter* reporter = nullptr);
    LogDownload(wqnmb& instrument, RecordImporter& importer, ImportReporter* reporter = nullptr);
    LogDownload(Kvt2mb& instrument, RecordImporter& importer);
    ~LogDownload();
    LogDownload(const LogDownload&) = delete;
    LogDownload& operator=(const LogDownload&) = delete;

    // Starts a download when none runs; `newOnly` takes only the tests
    // since `last_download` (KVT3, WQN). Raises the family's e_disconn.
    bool start(bool newOnly);
    // One step. Raises the family's e_disconn when the link is lost; the
    // stage stays, so a later tick continues.
    void tick();

    Stage stage() const { return stage_; }
    bool running() const { return stage_ != Stage::Idle; }
    int recordCount() const { return count_; }
    // The text of the download-status box.
    const QString& status() const { return status_; }
    // Message 195 (or 170 when data.csv could not be made) once the records
    // were added; taken once.
    std::optional<QString> takeMessage();
    // What the import did, after stage Adding.
    const std::optional<ImportResult>& importResult() const { return imported_; }

    class Family;

private:
    void read();
    void add();
    void finishing();

    std::unique_ptr<Family> family_;
    RecordImporter& importer_;
    ImportReporter* reporter_;
    Stage stage_ = Stage::Idle;
    bool newOnly_ = false;
    int count_ = 0;
    QString text_;
    QString status_;
    std::optional<QString> message_;
    std::optional<ImportResult> imported_;
};

} // namespace corvane
