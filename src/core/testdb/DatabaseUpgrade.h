#pragma once
// Carries the tests of a database of an earlier layout into a current, empty
// test database, table by table and row by row, keeping the keys of the rows,
// and logs every decision to the upgrade log. The old database is a test
// database file of this program or the Access file of a Windows installation
// (read through mdbtools); both go through the same merge.

#include <QString>

namespace corvane {

class DatabaseUi;

// The log is appended to, so that the logs of several runs follow each other.
QString upgradeLogPath();

enum class UpgradeOutcome { Done, Declined, Failed };

// The target must be a current test database
// without tests; anything else is refused before a question is asked. A
// missing target is made from the template once the person agreed. Before
// anything changes, an existing target (with its write-ahead log) is copied
// aside; the copy is removed after success and restored on failure, so a
// failed upgrade leaves the target as it was.
UpgradeOutcome upgrade_database(const QString& oldPath, const QString& newPath, DatabaseUi& ui);

} // namespace corvane
