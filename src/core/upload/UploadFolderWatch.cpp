/*
 * Imports announced test files from one folder on timer ticks. tick counts down the start delay,
 * then scans when the notifier saw a change or a scan is still owed. scan re-arms the notifier and
 * passes each marker to handleMarker, which finds the data file, runs import_ and deletes files;
 * report_ is rebuilt at every scan.
 */
#include "upload/UploadFolderWatch.h"

#include "exchange/ExchangeText.h"
#include "exchange/RecordImporter.h"
#include "testdb/TestDatabase.h"
#include "upload/FolderNotifier.h"
#include "upload/UtcConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {

bool hasSuffix(const QString& name, QLatin1StringView suffix) {
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

} // namespace

UploadFolderWatch::UploadFolderWatch(const QString& folder, std::unique_ptr<FolderNotifier> notifier,
                                     Import import, int startDelayTicks)
    : folder_(folder), notifier_(std::move(notifier)), import_(std::move(import)),
      startDelay_(startDelayTicks) {
    // Nothing is watched without a directory, a notifier and an import; pending_ owes the first
    // scan, made once the delay runs out.
    watching_ = !folder_.isEmpty() && QFileInfo(folder_).isDir() && notifier_ && import_;
    pending_ = watching_;
}

UploadFolderWatch::~UploadFolderWatch() = default;

UploadFolderWatch::Import UploadFolderWatch::databaseImport(TestDatabase& db, DocumentRegistry* registry,
                                                            OperationProgress* progress) {
    // db is captured by reference, so it must outlive the returned function.
    return [&db, registry, progress](const QString& text) -> std::optional<ImportResult> {
        if (!db.isOpen())
            return std::nullopt;
        try {
            RecordImporter importer(db, registry);
            importer.setTimeConversion(&UtcConversion::toLocal);
            importer.setProgress(progress);
            return importer.import_records(text, nullptr, 0);
        } catch (const DatabaseError&) {
            return std::nullopt;
        }
    };
}

bool UploadFolderWatch::tick() {
    if (!watching_)
        return false;
    if (startDelay_ > 0) {
        --startDelay_;
        return false;
    }
    // Before the first scan pending_ is already set and the notifier is not read, so events queued
    // by then, like those from a scan's own deletions, give one more scan on a later tick.
    if (!pending_ && notifier_->signalled())
        pending_ = true;
    if (!pending_)
        return false;
    pending_ = false;
    return scan();
}

bool UploadFolderWatch::scan() {
    report_.clear();
    // Armed at every scan, so a folder that was removed and made again is
    // watched again.
    notifier_->arm(folder_);
    const QDir dir(folder_);
    if (!dir.exists()) {
        // A vanished folder ends watching for good; ticks return false from then on.
        watching_ = false;
        return false;
    }
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    bool handled = false;
    for (const QString& name : names) {
        // handleMarker is called first so it runs for every marker even after one returned true.
        if (hasSuffix(name, QLatin1StringView(".rdy")))
            handled = handleMarker(name, names) || handled;
    }
    return handled;
}

bool UploadFolderWatch::handleMarker(const QString& marker, const QStringList& names) {
    const QDir dir(folder_);
    // Replaces the last three characters: NAME.rdy or NAME.RDY gives NAME.csv.
    const QString wanted = marker.left(marker.size() - 3) + QStringLiteral("csv");
    QString dataName;
    for (const QString& name : names) {
        if (name == wanted) {
            dataName = name;
            break;
        }
        // An exact match wins at once; otherwise the first case-insensitive match in name order is
        // kept.
        if (dataName.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
            dataName = name;
    }
    // Decided by the marker's name, in any case.
    const bool server = marker.startsWith(QLatin1StringView("SRV-"), Qt::CaseInsensitive);
    if (!dataName.isEmpty()) {
        QFile data(dir.filePath(dataName));
        if (data.open(QIODevice::ReadOnly)) {
            const QString text = ExchangeText::decode(data.readAll());
            data.close();
            const std::optional<ImportResult> result = import_(text);
            if (!result) {
                report_ << QStringLiteral("%1: not imported, kept for the next scan").arg(dataName);
                // The marker stays too, so the next scan retries.
                return false;
            }
            report_ << dataName + QStringLiteral(": ") + result->summary();
            // A file that is no exchange text gave nothing; it stays to be looked at.
            if (server && !result->notExchangeText && !QFile::remove(dir.filePath(dataName)))
                report_ << QStringLiteral("%1: could not be deleted").arg(dataName);
        } else {
            report_ << QStringLiteral("%1: %2").arg(dataName, data.errorString());
        }
    }
    // Reached also when no data file exists; the marker is removed and counts as handled.
    if (!QFile::remove(dir.filePath(marker)))
        report_ << QStringLiteral("%1: could not be deleted").arg(marker);
    return true;
}

} // namespace corvane
