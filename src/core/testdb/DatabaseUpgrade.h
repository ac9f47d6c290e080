#pragma once
// Carries the tests of a database of an earlier layout into a current, empty
// test database, table by table and row by row, keeping the keys of the rows,
// and logs every decision to the upgrade log.

#include <QString>

namespace corvane {

class DatabaseUi;

// The log is appended to, so that the logs of several runs follow each other.
QString upgradeLogPath();

// Returns true on success. Before it changes anything the target file is
// copied aside; the copy is removed after success and restored on failure,
// so a failed upgrade leaves the target as it was.
bool upgrade_database(const QString& oldPath, const QString& newPath, DatabaseUi& ui);

} // namespace corvane
