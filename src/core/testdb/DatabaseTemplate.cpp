#include "testdb/DatabaseTemplate.h"

#include "settings/AppPaths.h"
#include "testdb/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {

void createTestDatabase(const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(QStringLiteral("Cannot create the folder '%1'.").arg(info.absolutePath()));

    QFile schema(AppPaths::programDataFile(QStringLiteral("schema.sql")));
    if (!schema.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Cannot read the database template '%1': %2")
                                .arg(schema.fileName(), schema.errorString()));
    const QByteArray script = schema.readAll();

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

} // namespace corvane
