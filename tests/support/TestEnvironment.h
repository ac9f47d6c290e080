#pragma once
// A private home for one test: its own XDG config and data folders, so that
// settings and data files of one test never leak into another or into the
// developer's own. The environment is restored when the object goes away.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace corvane::test {

class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // The temporary folder everything of this test lives in.
    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    // Writes `bytes` to `relative` below root(), creating folders; returns the full path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;

    // Sets an environment variable for the life of this object.
    void setEnv(const char* name, const QByteArray& value);

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::pair<bool, QByteArray>> saved_;
};

// Path of a file shipped in the source tree's data/ folder.
QString sourceDataFile(const QString& name);

} // namespace corvane::test
