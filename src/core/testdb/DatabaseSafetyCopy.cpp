/*
 * Keeps a database file and its -wal log at a sibling path and moves them back or deletes them.
 * make discards any earlier copy before copying and discards again on failure, so a half-made copy
 * is not left behind. restore first deletes the live file, its log and its -shm index, then
 * renames the copy over them. discard removes the copied pair.
 */
#include "testdb/DatabaseSafetyCopy.h"

#include <QFile>

namespace corvane {
namespace {

QString walOf(const QString& path) { return path + QStringLiteral("-wal"); }
QString shmOf(const QString& path) { return path + QStringLiteral("-shm"); }

} // namespace

DatabaseSafetyCopy::DatabaseSafetyCopy(const QString& databasePath, const QString& suffix)
    : path_(databasePath), copyPath_(databasePath + suffix) {}

bool DatabaseSafetyCopy::make() {
    discard();
    const auto copy = [this](const QString& from, const QString& to) {
        QFile source(from);
        if (source.copy(to))
            return true;
        error_ = QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString());
        return false;
    };
    // The log is copied only when it exists; a database with no -wal file is copied as the file
    // alone.
    if (!copy(path_, copyPath_) ||
        (QFile::exists(walOf(path_)) && !copy(walOf(path_), walOf(copyPath_)))) {
        discard();
        return false;
    }
    return true;
}

bool DatabaseSafetyCopy::restore() {
    // A log or index left from the changed file would be replayed onto the
    // restored one; they go before the copy takes their place.
    for (const QString& file : {path_, walOf(path_), shmOf(path_)}) {
        if (QFile::exists(file) && !QFile::remove(file)) {
            error_ = QStringLiteral("Cannot remove %1.").arg(file);
            return false;
        }
    }
    if (!QFile::rename(copyPath_, path_) ||
        (QFile::exists(walOf(copyPath_)) && !QFile::rename(walOf(copyPath_), walOf(path_)))) {
        error_ = QStringLiteral("Cannot put %1 back in place of %2.").arg(copyPath_, path_);
        return false;
    }
    return true;
}

void DatabaseSafetyCopy::discard() {
    // Removal failures are ignored, so calling this when no copy exists, as make does first, does
    // nothing.
    QFile::remove(copyPath_);
    QFile::remove(walOf(copyPath_));
}

} // namespace corvane
