/*
 * Gives each test a temporary root folder and points XDG_CONFIG_HOME, XDG_DATA_HOME and
 * XDG_CONFIG_DIRS at folders inside it. setEnv records each variable's state before its first
 * change. The destructor puts every recorded variable back. writeFile places fixture files
 * anywhere below the root.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane::test {

// All three XDG variables point below root(), and each folder is created, so code that reads them
// finds an empty folder rather than a missing path.
TestEnvironment::TestEnvironment() {
    setEnv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    setEnv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
    setEnv("XDG_CONFIG_DIRS", path(QStringLiteral("etc-xdg")).toUtf8());
    QDir(root()).mkpath(QStringLiteral("config"));
    QDir(root()).mkpath(QStringLiteral("data"));
    QDir(root()).mkpath(QStringLiteral("etc-xdg"));
}

TestEnvironment::~TestEnvironment() {
    // A variable that was not set before the first setEnv is removed again rather than left set to
    // an empty value.
    for (const auto& [name, old] : saved_) {
        if (old.first)
            qputenv(name.constData(), old.second);
        else
            qunsetenv(name.constData());
    }
}

QString TestEnvironment::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    // A failed open or a short write stops the whole test run through qFatal, so a test never goes
    // on with a missing or partial fixture.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(full));
    return full;
}

void TestEnvironment::setEnv(const char* name, const QByteArray& value) {
    // Only the state before the first call is kept. If PATH was "/usr/bin" and setEnv runs twice,
    // the destructor still restores "/usr/bin".
    if (!saved_.count(name))
        saved_[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv(name, value);
}

QString sourceDataFile(const QString& name) {
    return QStringLiteral(CORVANE_SOURCE_DIR "/data/") + name;
}

} // namespace corvane::test
