#include "testdb/TestDatabaseLocator.h"

#include "accessdb/MdbUpgradeSource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "testdb/DatabaseLocation.h"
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
    // The Access file of a Windows installation is a database of an earlier
    // layout; the upgrade reads it through mdbtools.
    const bool accessFile = MdbUpgradeSource::isAccessFile(path);
    try {
        if (!accessFile)
            db.open(path);
        switch (accessFile ? DatabaseLayout::Older : db.layout()) {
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
        case DatabaseLayout::NotATestDatabase: {
            const DatabaseLocation where = DatabaseLocation::parse(path);
            db.close();
            ui_.showError(builtinText(Str::UnableToOpenTestsDatabase) +
                          (where.isServer()
                               ? printfFormat(builtinText(Str::DatabaseServerNoTestDatabase),
                                              {where.database(), where.serverName(), where.text()})
                               : QStringLiteral("The file holds no test table.")));
            return Outcome::NotOpened;
        }
        case DatabaseLayout::Older:
            break;
        }
    } catch (const DatabaseError& e) {
        db.close();
        ui_.showError(builtinText(Str::UnableToOpenTestsDatabase) + e.text());
        return Outcome::NotOpened;
    }

    // An earlier layout: carry it into the current database of the database
    // folder. When the older file is that database itself, its tests go into
    // a new file beside it, so the program does not stop at every start.
    db.close();
    const QString oldPath = path;
    const QDir folder(databaseDirectory());
    QString target = folder.filePath(defaultFileName());
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(oldPath).canonicalFilePath())
        target = folder.filePath(upgradedFileName());
    switch (upgrade_database(oldPath, target, ui_)) {
    case UpgradeOutcome::Done:
        break;
    case UpgradeOutcome::Declined:
        return Outcome::NotOpened; // the person may locate another database
    case UpgradeOutcome::Failed:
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
    settings_.registerDatabase(db.path());
    return true;
}

bool TestDatabaseLocator::open_test_database(TestDatabase& db) {
    QString path = settings_.machine().read_text(SettingName::Database);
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
        // A server database is not judged by a file: connecting tells.
        if (DatabaseLocation::looksLikeUrl(path) || QFileInfo::exists(path)) {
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

    // A failed write is kept in the settings' errors, which the program
    // reports together with its other settings.
    if (changed)
        settings_.registerDatabase(db.path());
    return true;
}

} // namespace corvane
