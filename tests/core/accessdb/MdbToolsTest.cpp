/*
 * Checks MdbTools, which runs mdb-tables, mdb-schema and mdb-export on an Access file, and
 * MdbUpgradeSource's check for which files count as Access files. FakeMdbTools supplies scripts
 * under those names that record each call's arguments and environment, which calls() returns.
 * setScript replaces a script for a single test. The tests fix the exact argument lists and the
 * environment the programs see, whatever the caller's environment is. They also fix the messages
 * for a program that fails, falls silent or is missing, and check that no program runs on a file
 * whose content is not an Access one.
 */
#include "accessdb/MdbTools.h"
#include "accessdb/MdbUpgradeSource.h"
#include "testdb/DatabaseError.h"
#include "testdb/UpgradeSource.h"

#include "FakeMdbTools.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;

namespace {

// The expected messages are compared as plain strings: a DatabaseError gives its text, no error
// gives the marker "(no error)", and any other exception passes through.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return QStringLiteral("(no error)");
}

} // namespace

class MdbToolsTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    test::FakeMdbTools fake{env, QStringLiteral("windows-db5")};
};

TEST_F(MdbToolsTest, ProgramsGetFixedOptionsTheFileAfterDashDashAndAFixedEnvironment) {
    // MDBOPTS and LC_ALL are set in the caller's environment, yet the environment line recorded
    // for each call holds neither debug_row nor de_DE.
    env.setEnv("MDBOPTS", "debug_row");
    env.setEnv("LC_ALL", "de_DE.UTF-8");
    // A name that starts with "-" would read as an option if the "--" that each recorded call puts
    // before the file were missing.
    const QString file = fake.accessFile(QStringLiteral("-odd name.mdb"));
    const QString before = QDir::currentPath();
    // The relative name is given while the working directory is the environment root, and file()
    // must still give the full path after the directory is restored, so the name has to be
    // resolved when the object is built.
    QDir::setCurrent(env.root());
    const MdbTools tools(QStringLiteral("-odd name.mdb"), QStringLiteral("windows-1250"));
    QDir::setCurrent(before);
    EXPECT_EQ(tools.file(), file);
    EXPECT_EQ(tools.tables(), (QStringList{"Log", "Reference", "FieldTranslations", "CountingFailureReasons",
                                           "SampleMethods", "Version", "Switchboard Items"}));
    EXPECT_TRUE(tools.schema(QStringLiteral("Log")).contains("CREATE TABLE [Log]"));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    tools.exportTable(QStringLiteral("Reference"), sink);
    EXPECT_TRUE(sink.data().startsWith("ID,Description_en,Count4\n"));

    // The encoding given to the constructor, windows-1250, appears in the environment line
    // recorded after each of the three calls.
    const QString seen = QStringLiteral("env C UTF-8 windows-1250 unset\n");
    EXPECT_EQ(fake.calls(),
              QStringLiteral("== mdb-tables\n-1\n--\n%1\n").arg(file) + seen +
                  QStringLiteral("== mdb-schema\n--no-drop-table\n--no-not-null\n--no-default-values\n"
                                 "--no-not_empty\n--no-comments\n--no-indexes\n--no-relations\n"
                                 "--table=Log\n--\n%1\naccess\n").arg(file) + seen +
                  QStringLiteral("== mdb-export\n--bin=strip\n--date-format=%Y-%m-%d %H:%M:%S\n"
                                 "--datetime-format=%Y-%m-%d %H:%M:%S\n--\n%1\nReference\n").arg(file) + seen);
}

TEST_F(MdbToolsTest, MissingFailingAndSilentProgramsGiveClearMessages) {
    const QString file = fake.accessFile(QStringLiteral("db5.mdb"));
    // The third argument is a limit in milliseconds: 300 shows up in the later message as 0.3
    // seconds.
    const MdbTools tools(file, QStringLiteral("windows-1252"), 300);

    // The shell quoting puts a literal apostrophe into "Couldn't"; the message must carry the
    // program's stderr text after the file name.
    fake.setScript("mdb-tables", QStringLiteral("echo 'Couldn'\"'\"'t open database.' >&2\nexit 1"));
    EXPECT_EQ(errorOf([&] { tools.tables(); }),
              QStringLiteral("mdb-tables could not read <%1>: Couldn't open database.").arg(file));

    // exec makes sleep the process itself, so stopping it ends the 60-second sleep; the 30-second
    // bound fails the test if the program was left to run.
    fake.setScript("mdb-tables", QStringLiteral("exec sleep 60"));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(errorOf([&] { tools.tables(); }),
              QStringLiteral("mdb-tables gave no answer for 0.3 seconds while reading <%1> and was stopped.").arg(file));
    EXPECT_LT(waited.elapsed(), 30'000) << "the silent program was not stopped";

    // With PATH pointing at a directory that does not exist, no program can be found, and the
    // message names mdb-tables, the program this call needed.
    env.setEnv("PATH", env.path(QStringLiteral("no-programs-here")).toUtf8());
    EXPECT_EQ(errorOf([&] { tools.tables(); }),
              QStringLiteral("Reading an Access database needs the program mdb-tables of mdbtools, which was "
                             "not found. Install the package mdbtools and try again."));
}

TEST_F(MdbToolsTest, OnlyAccessFilesGoToMdbtools) {
    const QString access = fake.accessFile(QStringLiteral("kvt.mdb"));
    EXPECT_TRUE(MdbUpgradeSource::isAccessFile(access));
    // Twenty bytes that hold "Standard ACE DB" after four leading bytes count as an Access file,
    // although the name ends in .accdb.
    QByteArray ace("\x00\x01\x00\x00Standard ACE DB\x00", 20);
    EXPECT_TRUE(MdbUpgradeSource::isAccessFile(env.writeFile(QStringLiteral("new.accdb"), ace)));

    const QString text = env.writeFile(QStringLiteral("notes.mdb"), "Machine,DateTime\r\n");
    // The file is cut off after 8 bytes, before the header text is complete, so it fails the check
    // just as the text file named .mdb does; the decision goes by content, not by extension.
    const QString shortFile = env.writeFile(QStringLiteral("short.mdb"), QByteArray("\x00\x01\x00\x00Stan", 8));
    for (const QString& path : {text, shortFile}) {
        EXPECT_FALSE(MdbUpgradeSource::isAccessFile(path));
        EXPECT_EQ(errorOf([&] { openUpgradeSource(path); }),
                  QStringLiteral("<%1> is not an Access database file.").arg(path));
        EXPECT_EQ(errorOf([&] { const MdbUpgradeSource source(path, QStringLiteral("windows-1252")); }),
                  QStringLiteral("<%1> is not an Access database file.").arg(path));
    }
    // Both rejected files went through openUpgradeSource and the MdbUpgradeSource constructor, yet
    // no call was recorded, so rejection comes before any program runs.
    EXPECT_TRUE(fake.calls().isEmpty()) << "no program runs on a file that is not an Access file";

    // Any other file is left to the database engine, which names its fault.
    const QString other = env.writeFile(QStringLiteral("notes.txt"), "hello");
    EXPECT_TRUE(errorOf([&] { openUpgradeSource(other); }).contains(QStringLiteral("not a database")));
    // A .mdb path that does not exist is reported as missing, not as a file that is not an Access
    // database.
    EXPECT_TRUE(errorOf([&] { openUpgradeSource(env.path(QStringLiteral("gone.mdb"))); })
                    .contains(QStringLiteral("does not exist")));
}
