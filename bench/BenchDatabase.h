#pragma once
// The large test database the benches share, and the sqlite3 shell as
// their reference.
//
// The database of N tests is made once in the temporary folder
// (corvane-bench-N.sqlite) and kept for later runs.

#include "testdb/DatabaseTemplate.h"
#include "testdb/SampleTests.h"
#include "testdb/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace corvane::bench {

inline QString databasePath(int testCount) {
    return QDir::temp().filePath(QStringLiteral("corvane-bench-%1.sqlite").arg(testCount));
}

inline void ensureDatabase(int testCount) {
    const QString path = databasePath(testCount);
    if (QFile::exists(path))
        return;
    std::fprintf(stderr, "making %s with %d tests...\n", qPrintable(path), testCount);
    // Made under another name first: a run stopped half-way must not leave
    // a database that later runs take for a whole one.
    const QString part = path + QStringLiteral(".part");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(part + QLatin1StringView(suffix));
    createTestDatabase(part);
    {
        TestDatabase db;
        db.open(part);
        SampleTests::add(db, testCount);
    }
    if (!QFile::rename(part, path))
        std::fprintf(stderr, "cannot rename %s\n", qPrintable(part));
}

// Milliseconds the sqlite3 shell takes for `sql` on `database` (best of
// three runs, the process start included: that is what a person at the
// shell waits for); 0 without the shell.
inline double sqliteShellMs(const QString& database, const QString& sql) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return 0;
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(shell, {QStringLiteral("-readonly"), database, sql});
        p.waitForFinished(-1);
        p.readAllStandardOutput();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace corvane::bench
