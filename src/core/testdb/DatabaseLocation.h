#pragma once
// Where a test database is: a file (SQLite, the default, nothing to set up)
// or a database on a PostgreSQL server, named by libpq's URL form
// postgresql://USER@HOST[:PORT]/DBNAME. Text that starts like a URL
// ("scheme://") is always read as one, never as a file path, so that a
// mistyped server name cannot quietly become a local folder. The password
// is never part of a location: libpq reads it from ~/.pgpass or PGPASSWORD,
// so a location can be stored, shown and logged as it is.

#include <QString>

namespace corvane {

class DatabaseLocation {
public:
    enum class Engine { SQLite, PostgreSQL };
    static constexpr int defaultPort = 5432;

    // A file path or a server URL. Throws DatabaseError, with a message for
    // the person, for URL-like text that does not name a server database
    // (another scheme, no user, host or database name, a password, a bad
    // port, anything after the database name).
    static DatabaseLocation parse(const QString& text);
    // A database on a server; port 0 means libpq's default.
    static DatabaseLocation server(const QString& user, const QString& host, int port,
                                   const QString& database);
    // Whether `text` has the form of a URL ("scheme://...").
    static bool looksLikeUrl(const QString& text);

    Engine engine() const { return engine_; }
    bool isServer() const { return engine_ == Engine::PostgreSQL; }

    QString path() const { return path_; } // the file; empty for a server
    QString user() const { return user_; }
    QString host() const { return host_; }
    int port() const { return port_; } // 0: libpq's default
    QString database() const { return database_; }

    // The file path, or the server's URL in its canonical form.
    QString text() const;
    // "HOST:PORT" of a server, as messages name it.
    QString serverName() const;
    // For messages: the file path, or "the database D on the server H:P".
    QString description() const;

private:
    DatabaseLocation() = default;

    Engine engine_ = Engine::SQLite;
    QString path_;
    QString user_;
    QString host_;
    int port_ = 0;
    QString database_;
};

} // namespace corvane
