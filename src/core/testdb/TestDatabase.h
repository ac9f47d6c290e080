#pragma once
// The one open connection to a test database file (SQLite). Opening never
// creates a file; every engine failure becomes a DatabaseError carrying the
// engine's text. Values are always bound; table and column names are checked
// against the database's own and quoted before they reach SQL.

#include "testdb/DatabaseError.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace corvane {

// What a database file holds, judged by its content.
enum class DatabaseLayout {
    Current,          // a test database of the layout this program writes
    Older,            // a test database of an earlier layout: to be upgraded
    Newer,            // written by a newer program: refused, never modified
    NotATestDatabase, // an SQLite file without a test table
};

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

class TestDatabase {
public:
    enum class Access { ReadWrite, ReadOnly };

    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Opens an existing file. Throws DatabaseError (the engine's text) when
    // the file is missing, unreadable or not a database.
    void open(const QString& path, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const;
    QString path() const { return path_; }

    // A note for the user about how the file is shared, e.g. that it lives
    // on a network file system; empty when there is nothing to say.
    QString sharingWarning() const { return sharingWarning_; }

    // How long a statement waits for another program's lock (ms).
    void setBusyTimeout(int milliseconds);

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

    // Row writes by name. Unknown tables or columns throw before any SQL runs.
    qint64 insert(const QString& table, const ColumnValues& values) const;
    void update(const QString& table, qint64 key, const ColumnValues& values) const;
    void remove(const QString& table, qint64 key) const;
    QString keyColumn(const QString& table) const; // first column of the table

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
    void checkColumns(const QString& table, const ColumnValues& values) const;
    void configureJournal();

    QString connectionName_;
    QSqlDatabase db_;
    QString path_;
    QString sharingWarning_;
    mutable QHash<QString, QStringList> columnCache_;
};

} // namespace corvane
