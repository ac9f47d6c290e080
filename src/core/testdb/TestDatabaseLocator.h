#pragma once
// Finds and opens the test database at start-up. A file is judged by what it
// holds, never by its name: a current test database opens as it is, one of
// an earlier layout is upgraded into the current database of the database
// folder, one written by a newer program is refused untouched. Opening
// creates no file unless the person agreed to an upgrade; otherwise the
// person locates one (or makes a new one).

#include "testdb/TestDatabase.h"

#include <QString>

namespace corvane {

class AppSettings;
class DatabaseUi;

class TestDatabaseLocator {
public:
    TestDatabaseLocator(AppSettings& settings, DatabaseUi& ui);

    // The default database file name in the database folder.
    static QString defaultFileName() { return QStringLiteral("db5.sqlite"); }
    // The upgrade target when the file of an earlier layout is itself the
    // default database file.
    static QString upgradedFileName() { return QStringLiteral("db5-upgraded.sqlite"); }

    // The folder a database is looked for in when none is registered:
    // M DatabaseDirectory, else the user's data folder.
    QString databaseDirectory() const;

    // Returns false only when an upgrade failed (the program then ends);
    // true otherwise, also when the person cancelled and no database is open.
    bool open_test_database(TestDatabase& db);

private:
    enum class Outcome { Opened, NotOpened, UpgradeFailed };
    Outcome openByContent(TestDatabase& db, QString& path);

    AppSettings& settings_;
    DatabaseUi& ui_;
};

} // namespace corvane
