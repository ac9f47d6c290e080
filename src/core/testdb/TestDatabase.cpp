#include "testdb/TestDatabase.h"

#include "testdb/LogSchema.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sys/statfs.h>

namespace corvane {
namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("corvane-testdb-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString engineText(const QSqlError& e) {
    const QString driver = e.driverText().trimmed();
    const QString database = e.databaseText().trimmed();
    if (database.isEmpty())
        return driver;
    if (driver.isEmpty() || database.contains(driver))
        return database;
    return driver + QStringLiteral(": ") + database;
}

// File systems on which SQLite's write-ahead log is not safe: its shared
// memory index only works between processes on one machine.
bool onNetworkFileSystem(const QString& path) {
    struct statfs fs {};
    if (statfs(QFileInfo(path).absolutePath().toLocal8Bit().constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x01021997UL: // 9P
    case 0x65735546UL: // FUSE (sshfs and friends)
        return true;
    default:
        return false;
    }
}

DatabaseError engineError(const QSqlError& e) {
    return DatabaseError(engineText(e), e.nativeErrorCode().toInt());
}

} // namespace

TestDatabase::TestDatabase() : connectionName_(nextConnectionName()) {}

TestDatabase::~TestDatabase() {
    close();
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

void TestDatabase::open(const QString& path, Access access) {
    close();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DatabaseError(QStringLiteral("The file '%1' does not exist.").arg(path));
    db_ = QSqlDatabase::contains(connectionName_)
              ? QSqlDatabase::database(connectionName_, false)
              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // A URI with mode=rw (or ro) makes SQLite refuse to create a missing file.
    QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    db_.setDatabaseName(uri);
    db_.setConnectOptions(access == Access::ReadOnly
                              ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")
                              : QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db_.open())
        throw engineError(db_.lastError());
    path_ = info.absoluteFilePath();
    try {
        setBusyTimeout(5000);
        // Reading the schema is what tells a database from any other file.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (access == Access::ReadWrite)
            configureJournal();
    } catch (...) {
        close();
        throw;
    }
}

void TestDatabase::configureJournal() {
    sharingWarning_.clear();
    if (onNetworkFileSystem(path_)) {
        exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        sharingWarning_ = QStringLiteral(
            "The test database is on a network file system. It is opened without write-ahead "
            "logging, which is not safe there; several workstations should share a database "
            "server instead of one database file.");
    } else {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
}

void TestDatabase::close() {
    if (db_.isOpen())
        db_.close();
    path_.clear();
    sharingWarning_.clear();
    columnCache_.clear();
}

bool TestDatabase::isOpen() const { return db_.isOpen(); }

void TestDatabase::setBusyTimeout(int milliseconds) {
    exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds));
}

QSqlQuery TestDatabase::exec(const QString& sql, const QVariantList& params) const {
    if (!db_.isOpen())
        throw DatabaseError(QStringLiteral("The test database is not open."));
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw engineError(q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec())
        throw engineError(q.lastError());
    return q;
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

QStringList TestDatabase::tables() const {
    QStringList names;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList TestDatabase::columnsOf(const QString& table) const {
    if (const auto it = columnCache_.constFind(table); it != columnCache_.constEnd())
        return *it;
    QStringList names;
    QSqlQuery q = exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next())
        names << q.value(0).toString();
    if (!names.isEmpty())
        columnCache_.insert(table, names);
    return names;
}

bool TestDatabase::hasColumn(const QString& table, const QString& column) const {
    return columnsOf(table).contains(column);
}

QStringList TestDatabase::existingColumnsOf(const QString& table) const {
    QStringList cols = columnsOf(table);
    if (cols.isEmpty())
        throw DatabaseError(QStringLiteral("The database has no table '%1'.").arg(table));
    return cols;
}

QString TestDatabase::keyColumn(const QString& table) const {
    return existingColumnsOf(table).front();
}

DatabaseLayout TestDatabase::layout() const {
    if (!hasColumn(QStringLiteral("Log"), QStringLiteral("DateTime")))
        return DatabaseLayout::NotATestDatabase;
    const int version = layoutVersion();
    if (version > LogSchema::layoutVersion())
        return DatabaseLayout::Newer;
    if (version < LogSchema::layoutVersion())
        return DatabaseLayout::Older;
    // Same version: the file must also have every column this program binds.
    const QStringList cols = columnsOf(QStringLiteral("Log"));
    for (const LogColumn& c : LogSchema::columns()) {
        if (!cols.contains(QLatin1String(c.name)))
            return DatabaseLayout::Older;
    }
    return DatabaseLayout::Current;
}

int TestDatabase::layoutVersion() const {
    if (!hasColumn(QStringLiteral("Version"), QStringLiteral("Layout")))
        return 0;
    return scalar(QStringLiteral("SELECT max(\"Layout\") FROM \"Version\"")).toInt();
}

void TestDatabase::checkColumns(const QString& table, const ColumnValues& values) const {
    const QStringList cols = columnsOf(table);
    if (cols.isEmpty())
        throw DatabaseError(QStringLiteral("The database has no table '%1'.").arg(table));
    for (const auto& [name, value] : values) {
        if (!cols.contains(name))
            throw DatabaseError(
                QStringLiteral("The table '%1' has no column '%2'.").arg(table, name));
    }
}

qint64 TestDatabase::insert(const QString& table, const ColumnValues& values) const {
    checkColumns(table, values);
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table);
    if (values.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
        return exec(sql).lastInsertId().toLongLong();
    }
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (const auto& [name, value] : values) {
        names << quoteIdentifier(name);
        marks << QStringLiteral("?");
        params << value;
    }
    sql += u'(' + names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
    return exec(sql, params).lastInsertId().toLongLong();
}

void TestDatabase::update(const QString& table, qint64 key, const ColumnValues& values) const {
    if (values.empty())
        return;
    checkColumns(table, values);
    QStringList sets;
    QVariantList params;
    for (const auto& [name, value] : values) {
        sets << quoteIdentifier(name) + QStringLiteral("=?");
        params << value;
    }
    params << key;
    exec(QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ") +
             sets.join(u',') + QStringLiteral(" WHERE ") + quoteIdentifier(keyColumn(table)) +
             QStringLiteral("=?"),
         params);
}

void TestDatabase::remove(const QString& table, qint64 key) const {
    exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(table) + QStringLiteral(" WHERE ") +
             quoteIdentifier(keyColumn(table)) + QStringLiteral("=?"),
         {key});
}

TestDatabase::Transaction::Transaction(const TestDatabase& db) : db_(db) {
    db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

TestDatabase::Transaction::~Transaction() {
    if (open_) {
        try {
            db_.exec(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // The engine already rolled back (e.g. after a failed commit).
        }
    }
}

void TestDatabase::Transaction::commit() {
    db_.exec(QStringLiteral("COMMIT"));
    open_ = false;
}

} // namespace corvane
