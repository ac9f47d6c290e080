#pragma once
// The upload folder: other programs and instruments drop a test file
// "NAME.csv" (exchange text, times in UTC) and then announce it with a
// marker "NAME.rdy". The watch imports every announced file, driven by a
// timer tick (every 100 ms): the first scan comes after `startDelayTicks`
// ticks, later ones when the folder's names change.
//
// Per marker, in name order: the data file is found by name without regard
// to case; it is imported when it can be read. The marker is deleted once the
// file was dealt with; a data file whose name begins with "SRV-" is deleted
// as well, but only after an import that ran to its end with the database
// open and the file was an exchange text. When the import could not run,
// marker and data file stay for a later scan, so that no test is lost.
// Every file dealt with leaves a line in report(): its import summary or
// why it was not imported.

#include "exchange/RecordImporter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class DocumentRegistry;
class FolderNotifier;
class OperationProgress;
class TestDatabase;

class UploadFolderWatch {
public:
    // Imports an exchange text; returns what it did when the import ran to
    // its end with the database open, nothing otherwise.
    using Import = std::function<std::optional<ImportResult>(const QString& text)>;

    static constexpr int defaultStartDelayTicks = 50;

    // The import into the test database: times converted from UTC with the
    // zone rules of their own date; false when the database is not open or
    // the engine stopped the import. Every document of `registry` re-queries
    // afterwards (a worker with a connection of its own passes none and its
    // caller tells the documents). The upload folder's import is never
    // stopped half way (the files go once it has run), so `progress` only
    // hears how far it came.
    static Import databaseImport(TestDatabase& db, DocumentRegistry* registry,
                                 OperationProgress* progress = nullptr);

    // Watches nothing when `folder` is empty or not an existing directory.
    UploadFolderWatch(const QString& folder, std::unique_ptr<FolderNotifier> notifier,
                      Import import, int startDelayTicks = defaultStartDelayTicks);
    ~UploadFolderWatch();
    UploadFolderWatch(const UploadFolderWatch&) = delete;
    UploadFolderWatch& operator=(const UploadFolderWatch&) = delete;

    // One timer tick. Returns true when it scanned and dealt with at least
    // one marker, so that the caller refreshes the views.
    bool tick();

    bool watching() const { return watching_; }
    QString folder() const { return folder_; }
    // What the last scan did, one line per file ("NAME.csv: added 2,
    // duplicates 0, rejected 0", unreadable files, failed imports), for the
    // status bar.
    const QStringList& report() const { return report_; }

private:
    bool scan();
    bool handleMarker(const QString& marker, const QStringList& names);

    QString folder_;
    std::unique_ptr<FolderNotifier> notifier_;
    Import import_;
    int startDelay_;
    bool watching_ = false;
    bool pending_ = false;
    QStringList report_;
};

} // namespace corvane
