// The mdbtools programs on a real Access file. No Access file of the Windows
// program is used; the one read here is an example database that another
// project's Debian package ships (Free Pascal's ODBC example, an Access 97
// file), found where Debian installs it. Without it, or without mdbtools,
// the test is skipped and says why.

#include "accessdb/MdbUpgradeSource.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/DatabaseUpgrade.h"
#include "testdb/TestDatabase.h"

#include "QtPrinters.h"
#include "ScriptedUi.h"
#include "TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The example database, unpacked into the test folder; empty when it is not installed.
QString exampleAccessFile(const test::TestEnvironment& env) {
    QDirIterator it(QStringLiteral("/usr/share/doc"), {QStringLiteral("testodbc.mdb*")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (!it.hasNext())
        return {};
    const QString found = it.next();
    const QString target = env.path(QStringLiteral("testodbc.mdb"));
    if (!found.endsWith(QStringLiteral(".gz")))
        return QFile::copy(found, target) ? target : QString();
    QProcess gunzip;
    gunzip.setStandardOutputFile(target);
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QStringLiteral("--"), found});
    if (!gunzip.waitForFinished(30'000) || gunzip.exitCode() != 0)
        return {};
    return target;
}

} // namespace

class RealAccessFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty())
            GTEST_SKIP() << "mdbtools is not installed: the mdbtools call was not tested on a real file";
        file = exampleAccessFile(env);
        if (file.isEmpty())
            GTEST_SKIP() << "no Access file found (package fp-units-db): the mdbtools call was not "
                            "tested on a real file";
    }
    test::TestEnvironment env;
    QString file;
};

TEST_F(RealAccessFileTest, TablesColumnsAndRowsInKeyOrder) {
    ASSERT_TRUE(MdbUpgradeSource::isAccessFile(file));
    const MdbUpgradeSource source(file, QStringLiteral("windows-1252"));
    EXPECT_EQ(source.tables(), QStringList{QStringLiteral("FPdev")}); // system tables left out
    const auto rows = source.rows(QStringLiteral("FPdev"), QStringLiteral("id"));
    EXPECT_EQ(rows->columns(), (QStringList{"id", "UserName", "InstEmail"}));
    QList<qint64> keys;
    QStringList names;
    while (rows->next()) {
        keys << rows->value(0).toLongLong();
        EXPECT_EQ(rows->value(0).typeId(), QMetaType::LongLong);
        EXPECT_EQ(rows->value(1).typeId(), QMetaType::QString);
        names << rows->value(1).toString();
    }
    // The file stores key 8 before key 6; the rows come in key order.
    EXPECT_EQ(keys, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(names.size(), 8);
    EXPECT_FALSE(names.contains(QString()));
}

TEST_F(RealAccessFileTest, AnUpgradeFromItRunsThroughAndFindsNoTests) {
    test::ScriptedUi ui;
    const QString target = env.path(QStringLiteral("db5.sqlite"));
    ASSERT_EQ(upgrade_database(file, target, ui), UpgradeOutcome::Done) << ui.errors.join(u'\n').toStdString();
    TestDatabase db;
    db.open(target);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Reference")).toInt(), 9);
}
