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
// open. When the import could not run, marker and data file stay for a
// later scan, so that no test is lost.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane {

class DocumentRegistry;
class FolderNotifier;
class ImportFeedback;
class TestDatabase;

class UploadFolderWatch {
public:
    // Imports an exchange text; returns true when the import ran to its end
    // with the database open.
    using Import = std::function<bool(const QString& text)>;

    static constexpr int defaultStartDelayTicks = 50;

    // The import into the test database: times converted from UTC with the
    // zone rules of their own date; false when the database is not open or
    // the engine stopped the import. Every document re-queries afterwards.
    // With `feedback`, the counts and the reasons for rejected lines are
    // added to it.
    static Import databaseImport(TestDatabase& db, DocumentRegistry* registry,
                                 ImportFeedback* feedback = nullptr);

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
    // Problems of the last scan (unreadable files, failed imports), for the status bar.
    const QStringList& problems() const { return problems_; }

private:
    bool scan();
    bool handleMarker(const QString& marker, const QStringList& names);

    QString folder_;
    std::unique_ptr<FolderNotifier> notifier_;
    Import import_;
    int startDelay_;
    bool watching_ = false;
    bool pending_ = false;
    QStringList problems_;
};

} // namespace corvane
