#include "testdb/DatabaseTemplate.h"

#include "settings/AppPaths.h"
#include "testdb/DatabaseError.h"
#include "testdb/DatabaseLocation.h"
#include "testdb/TestDatabase.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

QByteArray readTemplate(const QString& name) {
    QFile schema(AppPaths::programDataFile(name));
    if (!schema.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Cannot read the database template '%1': %2")
                                .arg(schema.fileName(), schema.errorString()));
    return schema.readAll();
}

// The statements of the server's template, one by one: each ends with a
// ';' at the end of a line, outside a function's $$-quoted body.
QStringList statementsOf(const QString& script) {
    QStringList statements;
    QString statement;
    bool inBody = false;
    for (const QString& line : script.split(u'\n')) {
        if (statement.isEmpty() && (line.trimmed().isEmpty() || line.startsWith(QStringLiteral("--"))))
            continue;
        statement += line + u'\n';
        if (line.count(QStringLiteral("$$")) % 2 == 1)
            inBody = !inBody;
        if (!inBody && line.trimmed().endsWith(u';')) {
            statements << statement.trimmed();
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty())
        statements << statement.trimmed();
    return statements;
}

// The schema goes into an existing, empty database in one transaction:
// when any statement fails, the database is left as it was.
void createOnServer(const DatabaseLocation& location) {
    const QString script = QString::fromUtf8(readTemplate(QStringLiteral("schema-postgresql.sql")));
    TestDatabase db;
    db.open(location.text());
    if (db.layout() != DatabaseLayout::NotATestDatabase)
        throw DatabaseError(printfFormat(builtinText(Str::DatabaseServerHoldsTests),
                                         {location.database(), location.serverName()}));
    if (!db.tables().isEmpty() || db.hasColumn(QStringLiteral("qryLog"), QStringLiteral("ID")))
        throw DatabaseError(printfFormat(builtinText(Str::DatabaseServerNotEmpty),
                                         {location.database(), location.serverName()}));
    TestDatabase::Transaction transaction(db);
    for (const QString& statement : statementsOf(script))
        db.exec(statement);
    transaction.commit();
}

void createFile(const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot create the folder '%1'.").arg(info.absolutePath()));

    const QByteArray script = readTemplate(QStringLiteral("schema.sql"));

    // The file is made here, exclusively: the engine ignores its own
    // "exclusive" flag, and a file (or link) that another program put at the
    // path in the meantime must neither be written nor removed. An empty file
    // is a valid, empty database for the engine.
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            throw DatabaseError(QStringLiteral("The file '%1' exists already.").arg(path));
        throw DatabaseError(QStringLiteral("Cannot create '%1': %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    ::close(fd);

    // The template is a multi-statement script, which the sqlite3 C API runs
    // in one call; the Qt driver only runs single statements.
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, script.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
        sqlite3_free(error);
        sqlite3_close(handle);
        // The file is this call's own; the half-made database goes again.
        QFile::remove(info.absoluteFilePath());
        QFile::remove(info.absoluteFilePath() + QStringLiteral("-journal"));
        throw DatabaseError(text);
    }
    sqlite3_close(handle);
}

} // namespace

void createTestDatabase(const QString& location) {
    const DatabaseLocation where = DatabaseLocation::parse(location);
    if (where.isServer())
        createOnServer(where);
    else
        createFile(where.path());
}

} // namespace corvane
