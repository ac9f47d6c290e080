/*
 * Keeps one Qt SQL connection to either an SQLite file or a PostgreSQL database, and holds the few
 * places where the two engines differ. open() parses the location and goes to openFile or
 * openServer. Each of these sets engine_ before running any statement that checks isServer(), and
 * closes the connection again if setup after connecting fails. exec() is the single path for SQL
 * and turns every failure into a DatabaseError through errorOf. Table and column names are checked
 * against the catalogue, which is cached per table until close(), before they reach generated SQL.
 * prepare() and inserter() pick the engine's own statement classes, and storeRow and Transaction
 * frame their writes.
 */
#include "testdb/TestDatabase.h"

#include "testdb/EngineError.h"
#include "testdb/LogSchema.h"
#include "testdb/MultiRowInserter.h"
#include "testdb/QueryStatement.h"
#include "testdb/SqliteStatement.h"
#include "testdb/StatementRowInserter.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sys/statfs.h>

namespace corvane {
namespace {

// Qt registers connections globally by name, so each TestDatabase needs its own name. The atomic
// counter gives corvane-testdb-0, corvane-testdb-1 and so on, even when objects are created on
// several threads.
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("corvane-testdb-%1").arg(counter.fetchAndAddRelaxed(1));
}

// File systems on which SQLite's write-ahead log is not safe: its shared
// memory index only works between processes on one machine.
bool onNetworkFileSystem(const QString& path) {
    struct statfs fs {};
    // The containing directory is tested, because the file system is the same for every entry in
    // it. If statfs fails, the path is treated as local and WAL is used.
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

const QString psqlDriver = QStringLiteral("QPSQL");

} // namespace

TestDatabase::TestDatabase() : connectionName_(nextConnectionName()) {}

TestDatabase::~TestDatabase() {
    close();
    // db_ is emptied first, so that no copy of the connection is alive when Qt removes it by name.
    db_ = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

void TestDatabase::useDriver(const QString& driver) {
    // A connection name is bound to a single driver. It is reused only when it already has the
    // wanted driver; otherwise it is removed and added again.
    if (QSqlDatabase::contains(connectionName_)) {
        db_ = QSqlDatabase::database(connectionName_, false);
        if (db_.driverName() == driver)
            return;
        // The connection was another engine's before.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    db_ = QSqlDatabase::addDatabase(driver, connectionName_);
}

DatabaseError TestDatabase::errorOf(const QSqlError& e) const { return engineError(e, engine_); }

void TestDatabase::open(const QString& location, Access access) {
    // Closing first keeps the path, engine, warning and column cache of the previous location out
    // of the new one.
    close();
    const DatabaseLocation where = DatabaseLocation::parse(location);
    if (where.isServer())
        openServer(where, access);
    else
        openFile(where.path(), access);
}

void TestDatabase::openServer(const DatabaseLocation& location, Access access) {
    // Set before any statement, so that exec and setBusyTimeout below take the server branch.
    engine_ = DatabaseLocation::Engine::PostgreSQL;
    const auto fail = [&location](const QString& why) {
        return DatabaseError(printfFormat(builtinText(Str::DatabaseServerUnreachable),
                                          {location.database(), location.serverName(), why}));
    };
    if (!QSqlDatabase::isDriverAvailable(psqlDriver))
        throw fail(QStringLiteral("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)."));
    useDriver(psqlDriver);
    db_.setHostName(location.host());
    // A port of -1 lets the driver use its default port.
    db_.setPort(location.port() > 0 ? location.port() : -1);
    db_.setDatabaseName(location.database());
    db_.setUserName(location.user());
    // No password is ever set: libpq takes it from PGPASSWORD or ~/.pgpass.
    db_.setPassword(QString());
    // Bounds the wait for an unreachable server to ten seconds.
    db_.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=corvane"));
    if (!db_.open()) {
        // libpq's own words: refused, unknown host, no such database,
        // password authentication failed, no password supplied.
        const QString why = db_.lastError().databaseText().simplified();
        db_.close();
        // The driver's own text is the fallback when libpq gave no words.
        throw fail(why.isEmpty() ? db_.lastError().text() : why);
    }
    // path_ is set only once the connection exists. If a later step fails, close() clears it
    // again.
    path_ = location.text();
    try {
        if (access == Access::ReadOnly)
            exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        setBusyTimeout(5000);
    } catch (...) {
        close();
        throw;
    }
}

void TestDatabase::openFile(const QString& path, Access access) {
    engine_ = DatabaseLocation::Engine::SQLite;
    const QFileInfo info(path);
    // Checked before the driver is involved, so a missing path gives a message that names it.
    if (!info.exists() || !info.isFile())
        throw DatabaseError(QStringLiteral("The file '%1' does not exist.").arg(path));
    useDriver(QStringLiteral("QSQLITE"));
    // A URI with mode=rw (or ro) makes SQLite refuse to create a missing file.
    QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    db_.setDatabaseName(uri);
    // QSQLITE_OPEN_URI makes the driver hand the name to SQLite as a URI, so that the mode
    // parameter takes effect.
    db_.setConnectOptions(access == Access::ReadOnly
                              ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")
                              : QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db_.open())
        throw errorOf(db_.lastError());
    path_ = info.absoluteFilePath();
    try {
        // The timeout is set before the first statement, so reading the schema waits out another
        // writer's lock instead of failing at once.
        setBusyTimeout(5000);
        // Reading the schema is what tells a database from any other file.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Only a writer changes the journal mode. A read-only connection keeps whatever mode the
        // file already has.
        if (access == Access::ReadWrite)
            configureJournal();
    } catch (...) {
        close();
        throw;
    }
}

void TestDatabase::configureJournal() {
    sharingWarning_.clear();
    // path_ is already absolute here, as openFile set it just before.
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
    // Returns to the SQLite default, so isServer() is false while nothing is open.
    engine_ = DatabaseLocation::Engine::SQLite;
    sharingWarning_.clear();
    // The next database may have different tables, so the cached column lists are dropped.
    columnCache_.clear();
}

bool TestDatabase::isOpen() const { return db_.isOpen(); }

void TestDatabase::setBusyTimeout(int milliseconds) {
    // The same milliseconds go to the server's lock_timeout or to SQLite's busy_timeout.
    if (isServer())
        exec(QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
    else
        exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds));
}

void TestDatabase::compact() {
    // Neither engine reclaims space inside a transaction; the server's
    // VACUUM works beside other sessions, SQLite's is refused while
    // another program writes.
    exec(QStringLiteral("VACUUM"));
    // With a write-ahead log the pages only leave the file at a checkpoint.
    if (!isServer()) {
        // TRUNCATE also shrinks the write-ahead log file to zero bytes.
        exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return;
    }
    // The server's VACUUM gives back the table's space but keeps its
    // indexes at their size; they are built anew beside them, so that the
    // other desks go on reading and writing meanwhile.
    exec(QStringLiteral("REINDEX TABLE CONCURRENTLY \"Log\""));
}

std::unique_ptr<PreparedStatement> TestDatabase::prepare(const QString& sql) {
    // A server statement goes through Qt's query layer. A file statement uses SQLite's C interface
    // on this same connection.
    if (isServer())
        return std::make_unique<QueryStatement>(db_, engine_, sql);
    return std::make_unique<SqliteStatement>(*this, sql);
}

std::unique_ptr<RowInserter> TestDatabase::inserter(const QString& table, const QStringList& columns,
                                                   int rowsPerStatement) {
    // Throws for an unknown table or column before any name is placed in SQL.
    checkColumns(table, columns);
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names << quoteIdentifier(column);
        marks << QStringLiteral("?");
    }
    const QString head =
        QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (") + names.join(u',') + u')';
    // Two columns, for example, give VALUES (?,?): one mark per column, in the order of `columns`.
    const QString oneRow =
        head + QStringLiteral(" VALUES (") + marks.join(u',') + QStringLiteral(") ON CONFLICT DO NOTHING");
    if (!isServer())
        return std::make_unique<StatementRowInserter>(*this, oneRow);
    // The server's statement of many rows names the type of each column.
    QHash<QString, QString> typeOf;
    // to_regclass takes the quoted name so that mixed-case table names resolve. A column missing
    // from the result gets an empty type string in `types`.
    QSqlQuery q = exec(QStringLiteral("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                                      "WHERE attrelid = to_regclass(?) AND attnum > 0 AND NOT attisdropped"),
                       {quoteIdentifier(table)});
    while (q.next())
        typeOf.insert(q.value(0).toString(), q.value(1).toString());
    QStringList types;
    for (const QString& column : columns)
        types << typeOf.value(column);
    return std::make_unique<MultiRowInserter>(*this, head, oneRow, types, rowsPerStatement);
}

QSqlQuery TestDatabase::exec(const QString& sql, const QVariantList& params) const {
    if (!db_.isOpen())
        throw DatabaseError(QStringLiteral("The test database is not open."));
    QSqlQuery q(db_);
    // Rows are read once, front to back, so the driver need not keep the ones already read.
    q.setForwardOnly(true);
    // The server's driver prepares a statement with PREPARE, which takes
    // only queries and row changes: a statement without values (a
    // transaction's start, a setting, a table's definition) runs as it is.
    if (isServer() && params.isEmpty()) {
        if (!q.exec(sql))
            throw errorOf(q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        throw errorOf(q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec())
        throw errorOf(q.lastError());
    return q;
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = exec(sql, params);
    // A statement that returns no row gives a null QVariant.
    return q.next() ? q.value(0) : QVariant();
}

QStringList TestDatabase::tables() const {
    QStringList names;
    // The tables of the session's schema in the order they were made.
    QSqlQuery q = exec(isServer()
                           ? QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n "
                                            "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                                            "AND c.relkind IN ('r', 'p') ORDER BY c.oid")
                           : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList TestDatabase::columnsOf(const QString& table) const {
    if (const auto it = columnCache_.constFind(table); it != columnCache_.constEnd())
        return *it;
    QStringList names;
    QSqlQuery q = exec(isServer()
                           ? QStringLiteral("SELECT column_name FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND table_name = ? "
                                            "ORDER BY ordinal_position")
                           : QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                       {table});
    while (q.next())
        names << q.value(0).toString();
    // An empty list is not cached, so a table that is created later is found by the next call.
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
    // front() always has an element, because existingColumnsOf throws on an empty list.
    return existingColumnsOf(table).front();
}

DatabaseLayout TestDatabase::layout() const {
    // A test database is recognised by a Log table that has a DateTime column.
    if (!hasColumn(QStringLiteral("Log"), QStringLiteral("DateTime")))
        return DatabaseLayout::NotATestDatabase;
    const int version = layoutVersion();
    // A newer layout is checked first, so such a file is reported as Newer and never modified.
    if (version > LogSchema::layoutVersion())
        return DatabaseLayout::Newer;
    if (version < LogSchema::layoutVersion())
        return DatabaseLayout::Older;
    // Same version: the file must also have every column this program binds.
    const QStringList cols = columnsOf(QStringLiteral("Log"));
    // A file with the same version number but a missing column counts as Older, so the upgrade can
    // add that column.
    for (const LogColumn& c : LogSchema::columns()) {
        if (!cols.contains(QLatin1String(c.name)))
            return DatabaseLayout::Older;
    }
    return DatabaseLayout::Current;
}

int TestDatabase::layoutVersion() const {
    // Without a Version table or Layout column the result is 0, so the file is compared as the
    // lowest version.
    if (!hasColumn(QStringLiteral("Version"), QStringLiteral("Layout")))
        return 0;
    // An empty Version table makes max() return NULL, which toInt turns into 0.
    return scalar(QStringLiteral("SELECT max(\"Layout\") FROM \"Version\"")).toInt();
}

void TestDatabase::checkColumns(const QString& table, const QStringList& names) const {
    const QStringList cols = existingColumnsOf(table);
    for (const QString& name : names) {
        // Names are compared exactly as the catalogue returns them, which is case-sensitive.
        if (!cols.contains(name))
            throw DatabaseError(
                QStringLiteral("The table '%1' has no column '%2'.").arg(table, name));
    }
}

void TestDatabase::checkColumns(const QString& table, const ColumnValues& values) const {
    QStringList names;
    for (const auto& [name, value] : values)
        names << name;
    checkColumns(table, names);
}

qint64 TestDatabase::insert(const QString& table, const ColumnValues& values) const {
    checkColumns(table, values);
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table);
    QStringList names;
    QStringList marks;
    QVariantList params;
    const QString key = keyColumn(table);
    QVariant givenKey;
    for (const auto& [name, value] : values) {
        names << quoteIdentifier(name);
        marks << QStringLiteral("?");
        params << value;
        if (name == key)
            givenKey = value;
    }
    // With no values, the engine fills every column with its default.
    sql += values.empty() ? QStringLiteral(" DEFAULT VALUES")
                          : u'(' + names.join(u',') + QStringLiteral(") VALUES (") +
                                marks.join(u',') + u')';
    if (!isServer())
        return exec(sql, params).lastInsertId().toLongLong();
    // The server's driver knows no last key: the statement returns it.
    QSqlQuery q = exec(sql + QStringLiteral(" RETURNING ") + quoteIdentifier(key), params);
    // The result is 0 when RETURNING gave no row.
    const qint64 added = q.next() ? q.value(0).toLongLong() : 0;
    // The sequence only needs moving when the caller supplied the key.
    if (!givenKey.isNull())
        keepKeysAbove(table, givenKey);
    return added;
}

// For example, a given key of 500 with a sequence last at 120 makes setval move it to 500, so the
// next generated key is 501. If the sequence is already at 600, the WHERE clause fails and nothing
// changes. A column without a sequence gives a NULL s, so nothing runs.
void TestDatabase::keepKeysAbove(const QString& table, const QVariant& key) const {
    // SQLite's keys follow the greatest one ever used; a server's identity
    // column would hand out a key given explicitly a second time.
    exec(QStringLiteral("SELECT setval(s, ?) FROM (SELECT pg_get_serial_sequence(?, ?)::regclass AS s) q "
                        "WHERE s IS NOT NULL AND coalesce(pg_sequence_last_value(s), 0) < ?"),
         {key, quoteIdentifier(table), keyColumn(table), key});
}

void TestDatabase::update(const QString& table, qint64 key, const ColumnValues& values) const {
    // With no values nothing runs, and an unknown table raises no error either.
    if (values.empty())
        return;
    checkColumns(table, values);
    QStringList sets;
    QVariantList params;
    for (const auto& [name, value] : values) {
        sets << quoteIdentifier(name) + QStringLiteral("=?");
        params << value;
    }
    // The key is bound last, to match the WHERE clause's mark that follows all the SET marks.
    params << key;
    exec(QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ") +
             sets.join(u',') + QStringLiteral(" WHERE ") + quoteIdentifier(keyColumn(table)) +
             QStringLiteral("=?"),
         params);
}

void TestDatabase::remove(const QString& table, qint64 key) const {
    // A key that matches no row deletes nothing and is not an error.
    exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(table) + QStringLiteral(" WHERE ") +
             quoteIdentifier(keyColumn(table)) + QStringLiteral("=?"),
         {key});
}

void TestDatabase::storeRow(const std::function<void()>& store) const {
    // SQLite undoes only the failed statement and lets the transaction go on, so no savepoint is
    // needed.
    if (!isServer()) {
        store();
        return;
    }
    exec(QStringLiteral("SAVEPOINT \"row\""));
    try {
        store();
    } catch (const DatabaseError& e) {
        // Only a refused row is undone alone. Both kinds of error are rethrown, and for any other
        // error the enclosing Transaction rolls back.
        if (e.refusedRow())
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT \"row\""));
        throw;
    }
    // Releasing the savepoint keeps the row as part of the enclosing transaction.
    exec(QStringLiteral("RELEASE SAVEPOINT \"row\""));
}

TestDatabase::Transaction::Transaction(const TestDatabase& db) : db_(db) {
    // SQLite takes the write lock now, so that two writers never deadlock
    // half way; the server locks row by row.
    db_.exec(db_.isServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

TestDatabase::Transaction::~Transaction() {
    // open_ is still true when commit() was never called or when COMMIT threw.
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
    // Cleared only after COMMIT succeeds, so a failed commit still leads the destructor to try
    // ROLLBACK.
    open_ = false;
}

} // namespace corvane
