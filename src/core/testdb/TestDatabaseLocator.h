#pragma once
// Finds and opens the test database at start-up. A file is judged by what it
// holds, never by its name: a current test database opens as it is, one of
// an earlier layout (also the Access file of a Windows installation) is
// upgraded into the current database of the database
// folder, one written by a newer program is refused untouched. Only a first
// start (no database registered yet, none in the database folder) makes the
// default database from the template; otherwise opening creates no file
// unless the person agreed to an upgrade. A registered database that has
// gone is never made anew: the person locates one (or makes a new one).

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

    // Opens the database the person chose (File > Open Database, New
    // Database) and registers it; a failed settings write is kept in the
    // settings' errors. False, with the reason shown, when it cannot be
    // opened; nothing is registered then.
    bool open_chosen(TestDatabase& db, const QString& path);

    // The database a first start made, or empty.
    QString createdDatabase() const { return created_; }

private:
    enum class Outcome { Opened, NotOpened, UpgradeFailed };
    Outcome openByContent(TestDatabase& db, QString& path);

    AppSettings& settings_;
    DatabaseUi& ui_;
    QString created_;
};

} // namespace corvane
