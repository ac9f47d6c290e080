#include "testdb/TestDatabaseLocator.h"

#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/DatabaseUi.h"
#include "testdb/DatabaseUpgrade.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

TestDatabaseLocator::TestDatabaseLocator(AppSettings& settings, DatabaseUi& ui)
    : settings_(settings), ui_(ui) {}

QString TestDatabaseLocator::databaseDirectory() const {
    const QString dir = settings_.machine().read_text(SettingName::DatabaseDirectory);
    return dir.isEmpty() ? AppPaths::userDataDir() : dir;
}

TestDatabaseLocator::Outcome TestDatabaseLocator::openByContent(TestDatabase& db, QString& path) {
    try {
        db.open(path);
        switch (db.layout()) {
        case DatabaseLayout::Current:
            if (!db.sharingWarning().isEmpty())
                ui_.showInformation(db.sharingWarning());
            return Outcome::Opened;
        case DatabaseLayout::Newer:
            db.close();
            ui_.showError(builtinText(Str::UnableToOpenTestsDatabase) +
                          QStringLiteral("The database was written by a newer version of this "
                                         "program and is left unchanged."));
            return Outcome::NotOpened;
        case DatabaseLayout::NotATestDatabase:
            db.close();
            ui_.showError(builtinText(Str::UnableToOpenTestsDatabase) +
                          QStringLiteral("The file holds no test table."));
            return Outcome::NotOpened;
        case DatabaseLayout::Older:
            break;
        }
    } catch (const DatabaseError& e) {
        db.close();
        ui_.showError(builtinText(Str::UnableToOpenTestsDatabase) + e.text());
        return Outcome::NotOpened;
    }

    // An earlier layout: carry it into the current database of the database
    // folder, which must hold no tests yet.
    db.close();
    const QString oldPath = path;
    const QString target = QDir(databaseDirectory()).filePath(defaultFileName());
    const auto failUpgrade = [&](const QString& why) {
        ui_.showError(printfFormat(builtinText(Str::ProblemUpgradingDatabase), {why}));
        ui_.showError(printfFormat(builtinText(Str::UpgradeFailed), {upgradeLogPath()}));
        return Outcome::UpgradeFailed;
    };
    try {
        if (!QFileInfo::exists(target))
            createTestDatabase(target);
        TestDatabase check;
        check.open(target);
        if (check.layout() != DatabaseLayout::Current)
            return failUpgrade(QStringLiteral("%1 is not a current test database.").arg(target));
        if (check.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toLongLong() > 0)
            return failUpgrade(QStringLiteral("%1 holds tests already; an upgrade only fills an "
                                              "empty database.").arg(target));
    } catch (const DatabaseError& e) {
        return failUpgrade(e.text());
    }
    if (!upgrade_database(oldPath, target, ui_)) {
        ui_.showError(printfFormat(builtinText(Str::UpgradeFailed), {upgradeLogPath()}));
        return Outcome::UpgradeFailed;
    }
    path = target;
    try {
        db.open(path);
    } catch (const DatabaseError& e) {
        ui_.showError(builtinText(Str::UnableToOpenTestsDatabase) + e.text());
        return Outcome::NotOpened;
    }
    return Outcome::Opened;
}

bool TestDatabaseLocator::open_chosen(TestDatabase& db, const QString& chosen) {
    QString path = chosen;
    if (openByContent(db, path) != Outcome::Opened)
        return false;
    register_database(path);
    return true;
}

void TestDatabaseLocator::register_database(const QString& path) {
    CRegistry& machine = settings_.machine();
    const QString full = QFileInfo(path).absoluteFilePath();
    if (!machine.write_text(SettingName::Database, full) ||
        !machine.write_text(SettingName::DatabaseDirectory, QFileInfo(full).absolutePath()))
        ui_.showError(machine.lastError());
}

bool TestDatabaseLocator::open_test_database(TestDatabase& db) {
    CRegistry& machine = settings_.machine();
    QString path = machine.read_text(SettingName::Database);
    bool changed = path.isEmpty();
    if (changed) {
        path = QDir(databaseDirectory()).filePath(defaultFileName());
        if (!QFileInfo::exists(path)) {
            try {
                createTestDatabase(path);
                created_ = QFileInfo(path).absoluteFilePath();
            } catch (const DatabaseError& e) {
                ui_.showError(builtinText(Str::UnableToOpenTestsDatabase) + e.text());
            }
        }
    }

    for (;;) {
        if (QFileInfo::exists(path)) {
            const QString before = path;
            const Outcome outcome = openByContent(db, path);
            if (outcome == Outcome::UpgradeFailed)
                return false;
            if (path != before)
                changed = true;
            if (outcome == Outcome::Opened)
                break;
        }
        ui_.showError(builtinText(Str::LocateTestDatabase));
        const auto chosen = ui_.locateDatabase();
        if (!chosen)
            return true; // the program runs on without a test database
        path = *chosen;
        changed = true;
    }

    if (changed)
        register_database(path);
    return true;
}

} // namespace corvane
