#pragma once
// The one open connection to a test database: a file (SQLite) or a
// database on a PostgreSQL server (DatabaseLocation). Opening never creates
// a file or a database; every engine failure becomes a DatabaseError
// carrying the engine's text. Values are always bound; table and column
// names are checked against the database's own and quoted before they
// reach SQL. The rest of the program writes one SQL for both engines; the
// few places where they differ (the catalogue, keys, locks, transactions)
// are in here.

#include "testdb/DatabaseError.h"
#include "testdb/DatabaseLocation.h"
#include "testdb/PreparedStatement.h"
#include "testdb/RowInserter.h"

#include <QHash>
#include <QSqlError>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {

// What a database file holds, judged by its content.
enum class DatabaseLayout {
    Current,          // a test database of the layout this program writes
    Older,            // a test database of an earlier layout: to be upgraded
    Newer,            // written by a newer program: refused, never modified
    NotATestDatabase, // a database without a test table
};

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

class TestDatabase {
public:
    enum class Access { ReadWrite, ReadOnly };

    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Opens an existing file, or connects to a server database when
    // `location` is a URL (DatabaseLocation::parse). Throws DatabaseError
    // (the engine's text) when the file is missing, unreadable or not a
    // database, when the URL is not one, or when the server cannot be
    // reached or refuses the connection (the message names the server).
    void open(const QString& location, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const;
    // The file's absolute path or the server's URL, as open() takes it.
    QString path() const { return path_; }
    DatabaseLocation::Engine engine() const { return engine_; }
    bool isServer() const { return engine_ == DatabaseLocation::Engine::PostgreSQL; }

    // A note for the user about how the file is shared, e.g. that it lives
    // on a network file system; empty when there is nothing to say.
    QString sharingWarning() const { return sharingWarning_; }

    // How long a statement waits for another program's lock (ms).
    void setBusyTimeout(int milliseconds);

    // Recovers the space of deleted rows (VACUUM on either engine; on a
    // server the test table's indexes are built anew as well).
    void compact();

    DatabaseLayout layout() const;
    int layoutVersion() const; // 0 when the file has no version row

    QStringList tables() const;                         // user tables, in file order
    QStringList columnsOf(const QString& table) const;  // in table order
    // As columnsOf, but a table that is not there is an error of the database.
    QStringList existingColumnsOf(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;

    // Runs `sql` with positional `params` bound. Throws DatabaseError.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    // A statement to run many times with new values (the engine's fastest way).
    std::unique_ptr<PreparedStatement> prepare(const QString& sql);
    // Adds rows to `table`, binding `columns` in their order (each checked
    // against the table's own before it reaches SQL): on a file one row a
    // statement, on a server up to `rowsPerStatement` rows a statement, so
    // that a round trip carries many rows. A row whose unique key (the
    // test's time) is stored already is counted, not added.
    std::unique_ptr<RowInserter> inserter(const QString& table, const QStringList& columns,
                                          int rowsPerStatement);

    // Row writes by name. Unknown tables or columns throw before any SQL runs.
    qint64 insert(const QString& table, const ColumnValues& values) const;
    void update(const QString& table, qint64 key, const ColumnValues& values) const;
    void remove(const QString& table, qint64 key) const;
    QString keyColumn(const QString& table) const; // first column of the table

    // Runs `store`, the statement of one row, within a transaction so that
    // a row a table's rule refuses (DatabaseError::refusedRow) is undone
    // alone and the transaction goes on: on a server, where a failed
    // statement would end the transaction's work, within a savepoint.
    void storeRow(const std::function<void()>& store) const;

    QSqlDatabase& connection() { return db_; }

    // Commits on commit(), rolls back when destroyed without it.
    class Transaction {
    public:
        explicit Transaction(const TestDatabase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        const TestDatabase& db_;
        bool open_ = true;
    };

private:
    void useDriver(const QString& driver);
    void openFile(const QString& path, Access access);
    void openServer(const DatabaseLocation& location, Access access);
    void checkColumns(const QString& table, const QStringList& names) const;
    void checkColumns(const QString& table, const ColumnValues& values) const;
    void configureJournal();
    void keepKeysAbove(const QString& table, const QVariant& key) const;
    DatabaseError errorOf(const QSqlError& e) const;

    QString connectionName_;
    QSqlDatabase db_;
    DatabaseLocation::Engine engine_ = DatabaseLocation::Engine::SQLite;
    QString path_;
    QString sharingWarning_;
    mutable QHash<QString, QStringList> columnCache_;
};

} // namespace corvane
