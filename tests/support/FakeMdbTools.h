#pragma once
// Stands in for the mdbtools programs, since no program on Debian writes an
// Access file to test with: shell scripts named mdb-tables, mdb-schema and
// mdb-export in a folder put first on PATH, which print what mdbtools prints
// for an Access file (fixture files of tests/core/accessdb/fixtures) and
// note how they were started.

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace corvane::test {

class FakeMdbTools {
public:
    // The scripts print the fixtures of `fixtureSet`: tables.txt,
    // schema-TABLE.txt and export-TABLE.csv.
    FakeMdbTools(TestEnvironment& env, const QString& fixtureSet) : env_(env) {
        const QString fixtures = fixtureDir(fixtureSet);
        setScript("mdb-tables", "exec cat '" + fixtures + "/tables.txt'");
        setScript("mdb-schema",
                  "for a; do case $a in --table=*) t=${a#--table=};; esac; done\n"
                  "exec cat '" + fixtures + "/schema-'\"$t\"'.txt'");
        setScript("mdb-export", "for a; do t=$a; done\nexec cat '" + fixtures + "/export-'\"$t\"'.csv'");
        env.setEnv("PATH", (bin() + QStringLiteral(":") + qEnvironmentVariable("PATH")).toUtf8());
    }

    static QString fixtureDir(const QString& set) {
        return QStringLiteral(CORVANE_SOURCE_DIR "/tests/core/accessdb/fixtures/") + set;
    }

    // Replaces what `program` does; every script first notes its name, its
    // arguments (one per line) and the environment mdbtools reads.
    void setScript(const char* program, const QString& body) const {
        const QString script =
            QStringLiteral("#!/bin/sh\n"
                           "{ echo \"== %1\"; for a; do echo \"$a\"; done;"
                           " echo \"env $LC_ALL $MDBICONV $MDB_JET3_CHARSET ${MDBOPTS-unset}\"; } >> '%2'\n")
                .arg(QString::fromLatin1(program), callsFile()) + body + QStringLiteral("\n");
        const QString path = env_.writeFile(QStringLiteral("fake-mdbtools/") + QString::fromLatin1(program),
                                            script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString bin() const { return env_.path(QStringLiteral("fake-mdbtools")); }

    // How the programs were started, in order.
    QString calls() const {
        QFile f(callsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A file that starts as an Access 97 file does; the fake programs never read it.
    QString accessFile(const QString& name) const {
        QByteArray head("\x00\x01\x00\x00Standard Jet DB\x00", 20);
        head.append(2048 - head.size(), '\0');
        return env_.writeFile(name, head);
    }

private:
    QString callsFile() const { return env_.path(QStringLiteral("fake-mdbtools-calls.txt")); }

    TestEnvironment& env_;
};

} // namespace corvane::test
