#include "testdb/DatabaseTemplate.h"

#include "settings/AppPaths.h"
#include "testdb/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

namespace corvane {

void createTestDatabase(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        throw DatabaseError(QStringLiteral("The file '%1' exists already.").arg(path));
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot create the folder '%1'.").arg(info.absolutePath()));

    QFile schema(AppPaths::programDataFile(QStringLiteral("schema.sql")));
    if (!schema.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Cannot read the database template '%1': %2")
                                .arg(schema.fileName(), schema.errorString()));
    const QByteArray script = schema.readAll();

    // The template is a multi-statement script, which the sqlite3 C API runs
    // in one call; the Qt driver only runs single statements.
    sqlite3* handle = nullptr;
    const QByteArray file = info.absoluteFilePath().toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                             nullptr);
    auto cleanup = qScopeGuard([&] { sqlite3_close(handle); });
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, script.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
        sqlite3_free(error);
        sqlite3_close(handle);
        cleanup.dismiss();
        QFile::remove(info.absoluteFilePath());
        throw DatabaseError(text);
    }
}

} // namespace corvane
