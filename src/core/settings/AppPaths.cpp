/*
 * Builds the absolute paths of the program's files from environment variables and the XDG standard
 * locations. Program data is looked up in order: the environment override, then the installed
 * share folder next to the binary, then the build-time CORVANE_DATA_DIR. The user and settings
 * paths are worked out again on every call, and asking for the user data folder creates it.
 */
#include "settings/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane::AppPaths {
namespace {

const QString company = QStringLiteral("Haldrin");
const QString application = QStringLiteral("Corvane-View");

QString configHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

QString programDataDir() {
    if (const QString env = qEnvironmentVariable("CORVANE_DATA_DIR"); !env.isEmpty())
        return env;
    // applicationDirPath needs a QCoreApplication, so without one the installed location is
    // skipped.
    if (QCoreApplication::instance()) {
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/corvane-view");
        // The installed folder counts only when it holds schema.sql, as in
        // /usr/bin/../share/corvane-view/schema.sql.
        if (QFileInfo(installed + QStringLiteral("/schema.sql")).exists())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(CORVANE_DATA_DIR);
}

QString programDataFile(const QString& name) { return programDataDir() + u'/' + name; }

QString userDataDir() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/corvane-view");
    // Created on every call so that callers can write into it at once; an existing folder is left
    // as it is.
    QDir().mkpath(dir);
    return dir;
}

QString userDataFile(const QString& name) { return userDataDir() + u'/' + name; }

QString userSettingsFile() {
    return configHome() + u'/' + company + u'/' + application + QStringLiteral(".ini");
}

QString machineOverlayFile() {
    return configHome() + u'/' + company + u'/' + application + QStringLiteral("-machine.ini");
}

QString machineSystemFile() {
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    // Only the first entry of the colon-separated list is used, so "/opt/xdg:/etc/xdg" gives a
    // file below /opt/xdg. A value made only of colons falls back to /etc/xdg.
    const QString first = dirs.split(u':', Qt::SkipEmptyParts).value(0, QStringLiteral("/etc/xdg"));
    return first + u'/' + company + u'/' + application + QStringLiteral(".ini");
}

} // namespace corvane::AppPaths
