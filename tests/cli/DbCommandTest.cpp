/*
 * Drives the `db` actions init, compact and upgrade, plus a settings warning and a declined
 * upgrade, through the built command. Each test checks exit codes and standard error, and opens
 * the resulting files with TestDatabase. Each test owns a TestEnvironment, so its files, settings
 * and environment variables stay apart from other tests. The .mdb upgrade reads its input through
 * FakeMdbTools.
 */
#include "CliRun.h"
#include "FakeMdbTools.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "settings/AppSettings.h"
#include "testdb/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCorvane;

// A new database must have the current layout and 144 Log columns. A second init on the same path
// exits 1 with "exists already" and does not overwrite.
TEST(DbCommand, InitMakesADatabaseAndNeverOverwrites) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("x/db5.sqlite"));
    auto r = runCorvane({"db", "init", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    TestDatabase db;
    db.open(path);
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    EXPECT_EQ(db.columnsOf(QStringLiteral("Log")).size(), 144);

    r = runCorvane({"db", "init", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("exists already"))) << r.err.toStdString();
}

// Without --yes, compaction is refused with exit 1 and a hint naming --yes. With --yes, it prints
// the exact success line.
TEST(DbCommand, CompactAsksUnlessYesIsGiven) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    ASSERT_EQ(runCorvane({"db", "init", path}).exitCode, 0);
    auto r = runCorvane({"--database", path, "db", "compact"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--yes")));
    r = runCorvane({"--database", path, "db", "compact", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Compaction complete.\n"));
}

// Cases cover runtime failures (exit 1) and usage errors (exit 2). The text file passed as a
// database must still read "hello" afterwards, so a failed open leaves it untouched.
TEST(DbCommand, BadDatabasesAndUsageErrors) {
    test::TestEnvironment env;
    const QString text = env.writeFile(QStringLiteral("notes.txt"), "hello");
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--database", text, "db", "compact", "--yes"}, 1, "Unable to open tests database: "},
        {{"--database", env.path(QStringLiteral("none.sqlite")), "db", "compact", "--yes"}, 1,
         "does not exist"},
        {{"db"}, 2, "Usage: corvane db"},
        {{"db", "shrink"}, 2, "unknown db action"},
        {{"db", "init"}, 2, "one PATH"},
        {{"db", "upgrade", text}, 2, "OLD and NEW"},
        {{"nonsense"}, 2, "unknown command"},
    };
    for (const auto& c : cases) {
        const auto r = runCorvane(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("hello"));
}

TEST(DbCommand, UpgradeFillsOnlyAnEmptyCurrentDatabase) {
    test::TestEnvironment env;
    const QString oldPath = env.path(QStringLiteral("old.sqlite"));
    ASSERT_EQ(runCorvane({"db", "init", oldPath}).exitCode, 0);
    {
        TestDatabase db;
        db.open(oldPath);
        db.insert(QStringLiteral("Log"), {{QStringLiteral("ID"), 3}, {QStringLiteral("Machine"), QStringLiteral("press")}});
    }
    // The old database holds one Log row, ID 3. The target is empty (from --sample 0), absent,
    // holding 50 sample tests, or marked with layout 99. Success copies the row, giving 1 test
    // with Machine "press". Refusals leave the target as it was: 50 tests, or layout 99 with 0
    // tests. Every case must name the upgrade log on standard output and leave no .before-upgrade
    // file.
    const struct {
        const char* name;
        const char* sampleTests; // for "db init --sample"; null: the file is not made
        const char* change;      // SQL run on the new database before the upgrade
        int exitCode;
        const char* message;     // on standard error
        int testsAfter;
    } cases[] = {
        {"empty.sqlite", "0", nullptr, 0, "", 1},
        {"missing.sqlite", nullptr, nullptr, 0, "", 1},
        {"tests.sqlite", "50", nullptr, 1, "holds tests already", 50},
        {"newer.sqlite", "0", "UPDATE Version SET Layout = 99", 1, "is not a current test database", 0},
    };
    for (const auto& c : cases) {
        const QString newPath = env.path(QString::fromLatin1(c.name));
        // A null count leaves newPath absent, so the upgrade must create it.
        if (c.sampleTests) {
            ASSERT_EQ(runCorvane({"db", "init", newPath, "--sample", c.sampleTests}).exitCode, 0);
        }
        if (c.change) {
            TestDatabase db;
            db.open(newPath);
            db.exec(QString::fromLatin1(c.change));
        }
        const auto r = runCorvane({"db", "upgrade", oldPath, newPath, "--yes"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1StringView(c.message))) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("database-upgrade-log.txt"))) << c.name;
        EXPECT_FALSE(QFile::exists(newPath + QStringLiteral(".before-upgrade"))) << c.name;
        TestDatabase db;
        db.open(newPath, TestDatabase::Access::ReadOnly);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), c.testsAfter) << c.name;
        // After a refused run with a changed layout, the version must still read 99, so the
        // refusal did not rewrite the target.
        if (c.exitCode == 0) {
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT Machine FROM Log WHERE ID = 3")).toString(),
                      QStringLiteral("press"))
                << c.name;
        } else if (c.change) {
            EXPECT_EQ(db.layoutVersion(), 99) << c.name;
        }
    }
}

// The .mdb file comes from the fake tools' "windows-db5" set. A text file with an .mdb name is
// refused. When PATH names a missing folder, mdb-tables cannot be found. The target file may exist
// only on success, and then holds 3 tests, with row ID 2 keeping its non-ASCII machine name.
TEST(DbCommand, UpgradeReadsTheAccessFileOfAWindowsInstallation) {
    test::TestEnvironment env;
    const test::FakeMdbTools mdbtools(env, QStringLiteral("windows-db5"));
    const QString access = mdbtools.accessFile(QStringLiteral("db5.mdb"));
    const QString notAccess = env.writeFile(QStringLiteral("kvt.mdb"), "Machine,DateTime\r\n");
    const struct {
        QString old;
        const char* target;
        const char* pathEnv; // null: the fake mdbtools
        int exitCode;
        const char* message; // on standard error
        int tests;           // in the target; -1: no target
    } cases[] = {
        {access, "new.sqlite", nullptr, 0, "", 3},
        {notAccess, "other.sqlite", nullptr, 1, "is not an Access database file.", -1},
        {access, "third.sqlite", "", 1, "needs the program mdb-tables of mdbtools", -1},
    };
    for (const auto& c : cases) {
        // The PATH change is never undone, so it holds for every later case; the case that sets it
        // must stay last.
        if (c.pathEnv)
            env.setEnv("PATH", env.path(QStringLiteral("no-programs-here")).toUtf8());
        const QString target = env.path(QString::fromLatin1(c.target));
        const auto r = runCorvane({"db", "upgrade", c.old, target, "--yes"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.target << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1StringView(c.message))) << c.target << ": " << r.err.toStdString();
        EXPECT_EQ(QFile::exists(target), c.tests >= 0) << c.target;
        if (c.tests >= 0) {
            TestDatabase db;
            db.open(target, TestDatabase::Access::ReadOnly);
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), c.tests) << c.target;
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT Machine FROM Log WHERE ID = 2")).toString(),
                      QStringLiteral(u"Prüfstand"));
        }
    }
}

// A plain file where the settings folder belongs makes saving fail. The command still succeeds
// with exit 0, but standard error must begin with the warning and name the 'Database' setting.
TEST(DbCommand, SettingsThatCannotBeSavedAreAWarningLine) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("data/corvane-view/db5.sqlite"));
    ASSERT_EQ(runCorvane({"db", "init", path}).exitCode, 0);
    // The settings folder is a file: the database found at the default place
    // cannot be registered.
    env.writeFile(QStringLiteral("config/Haldrin"), "not a folder");
    // No --database is given, so the command finds the database made at the default place and
    // tries to register it.
    const auto r = runCorvane({"db", "compact", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("corvane: warning: These settings could not be saved:\n")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("'Database'"))) << r.err.toStdString();
}

// The registered database is set to layout 1 and the settings are written directly before the
// command runs. export without --yes must exit 1 naming --yes, and no new database may appear at
// the default location.
TEST(DbCommand, ADeclinedUpgradeOnOpeningCreatesNothing) {
    test::TestEnvironment env;
    // A registered database of an earlier layout; export asks and is not told --yes.
    const QString old = env.path(QStringLiteral("kvt.sqlite"));
    ASSERT_EQ(runCorvane({"db", "init", old}).exitCode, 0);
    {
        TestDatabase db;
        db.open(old);
        db.exec(QStringLiteral("UPDATE Version SET Layout = 1"));
    }
    ASSERT_TRUE(CRegistry(CRegistry::Root::LocalMachine).write_text(SettingName::Database, old));
    const auto r = runCorvane({"export"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--yes"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("data/corvane-view/db5.sqlite"))));
}
