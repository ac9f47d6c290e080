#pragma once
// A copy of a database file taken aside before a step that changes it as a
// whole (the upgrade). The copy holds the file and its write-ahead log
// ("-wal"), which carries committed tests that are not yet in the file
// itself; the two are only consistent as a pair.

#include <QString>

namespace corvane {

class DatabaseSafetyCopy {
public:
    // `databasePath` is the database; the copy goes next to it, named by
    // `suffix` ("X.sqlite" -> "X.sqlite<suffix>" and "X.sqlite<suffix>-wal").
    DatabaseSafetyCopy(const QString& databasePath, const QString& suffix);

    // Copies the database and its log aside, replacing an earlier copy.
    // False (with error()) when a file cannot be copied; nothing is left then.
    bool make();

    // Puts the copy back in place of the database, its log and its shared
    // memory index. Every connection to the database must be closed.
    bool restore();

    // Removes the copy after the step went well.
    void discard();

    QString copyPath() const { return copyPath_; }
    QString error() const { return error_; }

private:
    QString path_;
    QString copyPath_;
    QString error_;
};

} // namespace corvane
