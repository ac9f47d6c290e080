#include "testdb/DatabaseUpgrade.h"

#include "settings/AppPaths.h"
#include "testdb/DatabaseLocation.h"
#include "testdb/DatabaseSafetyCopy.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/DatabaseUi.h"
#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"
#include "testdb/UpgradeSource.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>
#include <ctime>
#include <optional>

namespace corvane {
namespace {

// Tables whose content the new database provides as a whole.
const QStringList skippedTables{QStringLiteral("FieldTranslations"), QStringLiteral("Version"),
                                QStringLiteral("CountingFailureReasons"),
                                QStringLiteral("SampleMethods")};

// The C library's asctime() form, "Tue Dec 15 11:55:08 2026\n", in local
// time. The names are English whatever the locale, so that the log reads
// the same on every machine.
QString asctimeNow() {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d\n", days[local.tm_wday],
                  months[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return QString::fromLatin1(buffer);
}

class UpgradeLog {
public:
    explicit UpgradeLog(const QString& path) : file_(path) {}
    bool open() { return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text); }
    void write(const QString& text) {
        file_.write(text.toUtf8());
        file_.flush();
    }

private:
    QFile file_;
};

struct MappedColumn {
    int oldIndex;
    QString name;
};

class TableMerge {
public:
    TableMerge(const UpgradeSource& oldDb, const TestDatabase& newDb, const QString& table,
               UpgradeLog& log)
        : old_(oldDb), new_(newDb), table_(table), log_(log) {}

    void run() {
        const QString key = new_.keyColumn(table_);
        const std::unique_ptr<UpgradeRows> oldRows = old_.rows(table_, key);
        mapColumns(oldRows->columns());
        bool oldLeft = oldRows->next();
        if (!oldLeft)
            return; // an empty old table leaves the new one as it is
        // The new rows are read up front: the merge deletes and adds rows of
        // the same table while it walks them.
        std::vector<qint64> newKeys;
        QSqlQuery newRows = new_.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                          .arg(quoteIdentifier(table_), quoteIdentifier(key)));
        while (newRows.next())
            newKeys.push_back(newRows.value(0).toLongLong());
        auto newKey = newKeys.begin();

        while (oldLeft || newKey != newKeys.end()) {
            const qint64 oldKey = oldLeft ? qint64(oldRows->value(0).toInt()) : 0;
            if (oldLeft && newKey != newKeys.end() && oldKey == *newKey) {
                if (table_ == u"Reference") {
                    line("\tRecord %d exists in old and new database. Keeping new version\n", oldKey);
                } else {
                    line("\tRecord %d exists in old and new database. Updating new version with old version\n",
                         oldKey);
                    new_.update(table_, oldKey, mappedValues(*oldRows));
                }
                oldLeft = oldRows->next();
                ++newKey;
            } else if (oldLeft && newKey != newKeys.end() && oldKey < *newKey) {
                line("\tRecord %d exists in old, but not the new database. RECORD DISCARDED\n", oldKey);
                oldLeft = oldRows->next();
            } else if (newKey != newKeys.end()) {
                line("\tRecord %d exists in new, but not the old database. Unwanted Record - Removing from new database\n",
                     *newKey);
                new_.remove(table_, *newKey);
                ++newKey;
            } else {
                line("\tRecord %d exists in old, but not the new database. Appending to table in new database.\n",
                     oldKey);
                ColumnValues values = mappedValues(*oldRows);
                values.insert(values.begin(), {new_.keyColumn(table_), oldKey});
                new_.insert(table_, values);
                oldLeft = oldRows->next();
            }
        }
    }

private:
    void mapColumns(const QStringList& oldColumns) {
        const QStringList newColumns = new_.columnsOf(table_);
        for (int i = 1; i < oldColumns.size(); ++i) {
            const QString& name = oldColumns[i];
            if (newColumns.indexOf(name) > 0)
                mapped_.push_back({i, name});
            else
                log_.write(printfFormat(QStringLiteral("\tDiscarding all data in field <%s>; new database has no matching field\n"),
                                        {name}));
        }
    }

    ColumnValues mappedValues(const UpgradeRows& oldRow) const {
        ColumnValues values;
        for (const MappedColumn& c : mapped_)
            values.emplace_back(c.name, oldRow.value(c.oldIndex));
        return values;
    }

    void line(const char* format, qint64 key) {
        log_.write(printfFormat(QString::fromLatin1(format), {key}));
    }

    const UpgradeSource& old_;
    const TestDatabase& new_;
    QString table_;
    UpgradeLog& log_;
    std::vector<MappedColumn> mapped_;
};

} // namespace

QString upgradeLogPath() { return AppPaths::userDataFile(QStringLiteral("database-upgrade-log.txt")); }

namespace {

// Why `path` cannot take the tests of an older database, or nothing when it
// can: only a current test database without tests is filled, so that no
// test of it is ever replaced or removed and a newer layout stays untouched.
QString unsuitableTarget(const QString& path) {
    TestDatabase target;
    target.open(path, TestDatabase::Access::ReadOnly);
    if (target.layout() != DatabaseLayout::Current)
        return QStringLiteral("%1 is not a current test database.").arg(path);
    if (target.scalar(QStringLiteral("SELECT count(*) FROM \"Log\"")).toLongLong() > 0)
        return QStringLiteral("%1 holds tests already; an upgrade only fills an empty database.")
            .arg(path);
    return {};
}

void removeDatabaseFiles(const QString& path) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

} // namespace

UpgradeOutcome upgrade_database(const QString& oldPath, const QString& newPath, DatabaseUi& ui) {
    UpgradeLog log(upgradeLogPath());
    if (!log.open()) {
        ui.showError(printfFormat(builtinText(Str::ProblemUpgradingDatabase),
                                  {QStringLiteral("Cannot write the log %1.").arg(upgradeLogPath())}));
        return UpgradeOutcome::Failed;
    }
    log.write(QStringLiteral("\n\n---------------------------------\nDATABASE UPGRADE LOG on %1\n\n")
                  .arg(asctimeNow()));
    log.write(builtinText(Str::UpgradingDatabase));
    log.write(printfFormat(QStringLiteral("Converting from old database <%s> (opening read only)\n"), {oldPath}));
    log.write(printfFormat(QStringLiteral("To new database <%s>\n"), {newPath}));
    const auto fail = [&](const QString& why) {
        const QString text = printfFormat(builtinText(Str::ProblemUpgradingDatabase), {why});
        ui.showError(text);
        log.write(text + QStringLiteral("\n\n"));
        return UpgradeOutcome::Failed;
    };

    // Both ends are checked before the question: a target that cannot take
    // the tests and an old file that cannot be read are refused at once.
    // A database on a server is there already (made with db init); the
    // merge is one transaction there, which a failure rolls back whole.
    const bool onServer = DatabaseLocation::looksLikeUrl(newPath);
    const bool targetExists = onServer || QFileInfo::exists(newPath);
    std::unique_ptr<UpgradeSource> oldDb;
    try {
        if (targetExists) {
            if (const QString why = unsuitableTarget(newPath); !why.isEmpty())
                return fail(why);
        }
        oldDb = openUpgradeSource(oldPath);
    } catch (const DatabaseError& e) {
        return fail(e.text());
    }
    if (!ui.confirm(builtinText(Str::ConfirmUpgrade).arg(oldPath, newPath)))
        return UpgradeOutcome::Declined;

    // An existing target file is copied aside first; a missing one is made
    // now that the person agreed, and removed again when the upgrade fails.
    std::optional<DatabaseSafetyCopy> safetyCopy;
    try {
        if (!targetExists) {
            createTestDatabase(newPath);
        } else if (!onServer) {
            safetyCopy.emplace(newPath, QStringLiteral(".before-upgrade"));
            if (!safetyCopy->make())
                return fail(safetyCopy->error());
        }
    } catch (const DatabaseError& e) {
        return fail(e.text());
    }
    try {
        TestDatabase newDb;
        newDb.open(newPath);
        const QStringList oldTables = oldDb->tables();
        TestDatabase::Transaction transaction(newDb);
        for (const QString& table : newDb.tables()) {
            if (table == u"sqlite_sequence")
                continue;
            log.write(printfFormat(builtinText(Str::UpgradingTable), {table}));
            if (skippedTables.contains(table) || !oldTables.contains(table))
                continue;
            TableMerge(*oldDb, newDb, table, log).run();
        }
        transaction.commit();
        log.write(QStringLiteral("\nCONVERSION COMPLETE %1\n---------------------------------\n\n")
                      .arg(asctimeNow()));
    } catch (const DatabaseError& e) {
        fail(e.text());
        if (onServer)
            return UpgradeOutcome::Failed;
        if (!safetyCopy)
            removeDatabaseFiles(newPath);
        else if (!safetyCopy->restore())
            fail(safetyCopy->error());
        return UpgradeOutcome::Failed;
    }
    if (safetyCopy)
        safetyCopy->discard();
    return UpgradeOutcome::Done;
}

} // namespace corvane
