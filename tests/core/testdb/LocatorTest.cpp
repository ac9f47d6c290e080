/*
 * Drives TestDatabaseLocator against real files in a temporary environment, with a scripted UI.
 * Its confirm answers from the answer flag, and its locate request hands out queued locations and
 * then cancels. Each test seeds the machine settings for the registered database and its folder,
 * or places files. It then calls open_test_database or open_chosen and checks the path and layout
 * that opened, the errors and questions the UI recorded, and what the settings register
 * afterwards. The cases cover a current file, a first start built from the template, unusable,
 * corrupt and newer files, and upgrades of older SQLite and Access files into the data folder.
 */
#include "FakeMdbTools.h"
#include "QtPrinters.h"
#include "ScriptedUi.h"
#include "TestEnvironment.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabaseLocator.h"
#include "text/Str.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace corvane;

// Every test gets a fresh environment, UI, settings and database handle; the locator is built per
// call, so only the settings and the UI carry state from one open to the next.
class LocatorTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    test::ScriptedUi ui;
    AppSettings settings;
    TestDatabase db;

    // Returns the locator's result, which stays true when the user cancels and nothing opens; in
    // these tests only the refused upgrade further down yields false.
    bool locate() { return TestDatabaseLocator(settings, ui).open_test_database(db); }
    QString registered() { return settings.machine().read_text(SettingName::Database); }
    QString registeredDir() { return settings.machine().read_text(SettingName::DatabaseDirectory); }
};

TEST_F(LocatorTest, CurrentLayoutOpensWhateverItsName) {
    // A name with a space and one with an upper-case extension both open, so the registered file
    // is accepted by its contents, not by its file name.
    for (const QString& name : {QStringLiteral("lab/Tests 2026.sqlite"), QStringLiteral("lab/DB5.SQLITE")}) {
        const QString path = env.path(name);
        createTestDatabase(path);
        settings.machine().write_text(SettingName::Database, path);
        ASSERT_TRUE(locate());
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(db.path(), path);
        EXPECT_TRUE(ui.errors.isEmpty());
        EXPECT_EQ(registered(), path); // unchanged: found where registered
    }
}

// With no database registered, an existing db5.sqlite in the user data folder is opened, and both
// the file and its folder are written to the settings.
TEST_F(LocatorTest, DefaultDatabaseInTheDataFolder) {
    const QString path = AppPaths::userDataFile(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    ASSERT_TRUE(locate());
    EXPECT_EQ(db.path(), path);
    EXPECT_EQ(registered(), path);
    EXPECT_EQ(registeredDir(), AppPaths::userDataDir());
}

// Nothing is registered and no file exists, so the locator builds db5.sqlite in the data folder
// from the template, reports it through createdDatabase and shows no error.
TEST_F(LocatorTest, FirstStartMakesTheDefaultDatabaseFromTheTemplate) {
    TestDatabaseLocator locator(settings, ui);
    ASSERT_TRUE(locator.open_test_database(db));
    const QString path = AppPaths::userDataFile(QStringLiteral("db5.sqlite"));
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.path(), path);
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    EXPECT_EQ(locator.createdDatabase(), path);
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(u'|').toStdString();
    EXPECT_EQ(registered(), path);
    // The next start opens it as it is.
    db.close();
    TestDatabaseLocator again(settings, ui);
    ASSERT_TRUE(again.open_test_database(db));
    EXPECT_EQ(db.path(), path);
    // createdDatabase is empty on a start that only opened the file, so it marks just the start
    // that made it.
    EXPECT_TRUE(again.createdDatabase().isEmpty());
}

TEST_F(LocatorTest, FirstStartThatCannotMakeTheDatabaseAsks) {
    // The database folder is a file: nothing can be made there.
    const QString blocker = env.writeFile(QStringLiteral("blocked"), "x");
    // Pointing the database folder at an ordinary file leaves nowhere to create the default
    // database.
    settings.machine().write_text(SettingName::DatabaseDirectory, blocker);
    TestDatabaseLocator locator(settings, ui);
    // Still true although nothing opened: the failure is shown, then the locate prompt, which the
    // empty locations list cancels.
    ASSERT_TRUE(locator.open_test_database(db));
    EXPECT_FALSE(db.isOpen());
    // Exactly two errors: the open failure with the engine's reason after the fixed prefix, then
    // the locate prompt text.
    ASSERT_EQ(ui.errors.size(), 2);
    EXPECT_TRUE(ui.errors[0].startsWith(builtinText(Str::UnableToOpenTestsDatabase)));
    EXPECT_EQ(ui.errors[1], builtinText(Str::LocateTestDatabase));
    EXPECT_TRUE(locator.createdDatabase().isEmpty());
}

TEST_F(LocatorTest, ChosenDatabaseIsRegisteredOnlyWhenItOpens) {
    const QString first = env.path(QStringLiteral("a/first.sqlite"));
    createTestDatabase(first);
    settings.machine().write_text(SettingName::Database, first);
    // 4096 bytes of one repeated letter are not a SQLite file, so opening them fails.
    const QString bad = env.writeFile(QStringLiteral("b/bad.sqlite"), QByteArray(4096, 'z'));
    TestDatabaseLocator locator(settings, ui);
    // A failed choice shows one error and leaves the earlier registration in place. The registered
    // folder changes only with the later successful choice, to the chosen file's parent.
    EXPECT_FALSE(locator.open_chosen(db, bad));
    EXPECT_FALSE(db.isOpen());
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(registered(), first);
    const QString second = env.path(QStringLiteral("c/second.sqlite"));
    createTestDatabase(second);
    EXPECT_TRUE(locator.open_chosen(db, second));
    EXPECT_EQ(db.path(), second);
    EXPECT_EQ(registered(), second);
    EXPECT_EQ(registeredDir(), env.path(QStringLiteral("c")));
}

// The registered file does not exist and the UI has no location to give. The locator runs on
// without a database and must create nothing at either the registered path or the default path.
TEST_F(LocatorTest, NoDatabaseAndCancelRunsOnWithoutOneAndCreatesNothing) {
    const QString registeredPath = env.path(QStringLiteral("gone/db5.sqlite"));
    settings.machine().write_text(SettingName::Database, registeredPath);
    ASSERT_TRUE(locate());
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(ui.errors, QStringList{builtinText(Str::LocateTestDatabase)});
    EXPECT_FALSE(QFile::exists(registeredPath));
    EXPECT_FALSE(QFile::exists(AppPaths::userDataFile(QStringLiteral("db5.sqlite"))));
    EXPECT_EQ(registered(), registeredPath);
}

TEST_F(LocatorTest, CorruptFileShowsTheEngineTextAndIsLeftAlone) {
    const QString bad = env.writeFile(QStringLiteral("db5.sqlite"), QByteArray(4096, 'z'));
    const QString good = env.path(QStringLiteral("other/good.sqlite"));
    createTestDatabase(good);
    settings.machine().write_text(SettingName::Database, bad);
    // Answers the locate prompt that follows the open failure.
    ui.locations.push_back(good);
    ASSERT_TRUE(locate());
    // At least two, because only the order of the first two is checked.
    ASSERT_GE(ui.errors.size(), 2);
    EXPECT_TRUE(ui.errors[0].startsWith(QStringLiteral("Unable to open tests database: ")));
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("not a database"))) << ui.errors[0].toStdString();
    EXPECT_EQ(ui.errors[1], builtinText(Str::LocateTestDatabase));
    EXPECT_EQ(db.path(), good);
    EXPECT_EQ(registered(), good);
    EXPECT_EQ(registeredDir(), env.path(QStringLiteral("other")));
    // The corrupt file's bytes are unchanged after the locator moved on to another file.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'z'));
}

TEST_F(LocatorTest, NewerLayoutIsRefusedUnchanged) {
    const QString path = env.path(QStringLiteral("future.sqlite"));
    createTestDatabase(path);
    {
        // The inner scope ends this connection before the locator opens the file; the layout value
        // is written straight into the Version table.
        TestDatabase f;
        f.open(path);
        f.exec(QStringLiteral("UPDATE Version SET Layout = 99"));
    }
    settings.machine().write_text(SettingName::Database, path);
    ASSERT_TRUE(locate());
    EXPECT_FALSE(db.isOpen());
    ASSERT_FALSE(ui.errors.isEmpty());
    EXPECT_TRUE(ui.errors.front().contains(QStringLiteral("newer version")));
    TestDatabase f;
    f.open(path);
    // Still 99, so the refusal did not rewrite the newer layout.
    EXPECT_EQ(f.layoutVersion(), 99);
}

namespace {

// A database of an earlier layout with one test.
void makeOlderDatabase(const QString& path) {
    // Built through the raw sqlite3 API with only a Log table, so the locator takes it for an
    // earlier layout. A failing ASSERT here ends only this helper, not the calling test.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TABLE Log (ID INTEGER PRIMARY KEY, Machine TEXT, DateTime TEXT);"
                           "INSERT INTO Log VALUES (7, 'pump', '2019-05-01 08:00:00');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Releases the handle before the locator opens the file.
    sqlite3_close(handle);
}

} // namespace

TEST_F(LocatorTest, OlderLayoutIsUpgradedIntoTheDatabaseFolder) {
    const QString old = env.path(QStringLiteral("kvt.sqlite"));
    makeOlderDatabase(old);
    settings.machine().write_text(SettingName::Database, old);

    ASSERT_TRUE(locate());
    // The upgrade is written to the default file in the data folder, not beside the old file, and
    // it carries the row with key 7.
    const QString target = AppPaths::userDataFile(QStringLiteral("db5.sqlite"));
    EXPECT_EQ(db.path(), target);
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Machine FROM Log WHERE ID = 7")).toString(),
              QStringLiteral("pump"));
    EXPECT_EQ(registered(), target);
    EXPECT_EQ(registeredDir(), AppPaths::userDataDir());
    // One confirmation was asked before upgrading.
    EXPECT_EQ(ui.questions.size(), 1);

    // A database with tests is never the target of an upgrade.
    db.close();
    settings.machine().write_text(SettingName::Database, old);
    // The default file now holds a test, so the upgrade is refused and, unlike a cancelled prompt,
    // the locator returns false.
    EXPECT_FALSE(locate());
    TestDatabase check;
    check.open(target);
    // One row, so the refused upgrade did not copy the old row a second time.
    EXPECT_EQ(check.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 1);
}

TEST_F(LocatorTest, TheAccessFileOfAWindowsInstallationIsUpgraded) {
    // Provides an Access file under a Corvane folder for the locator to upgrade; its data gives
    // three Log rows after the upgrade.
    const test::FakeMdbTools mdbtools(env, QStringLiteral("windows-db5"));
    const QString old = mdbtools.accessFile(QStringLiteral("Corvane/db5.mdb"));
    settings.machine().write_text(SettingName::Database, old);

    ASSERT_TRUE(locate()) << ui.errors.join(u'\n').toStdString();
    const QString target = AppPaths::userDataFile(QStringLiteral("db5.sqlite"));
    EXPECT_EQ(db.path(), target);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 3);
    EXPECT_EQ(registered(), target);
    ASSERT_EQ(ui.questions.size(), 1);
    // The confirmation names the old file's path.
    EXPECT_TRUE(ui.questions.front().contains(old));
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(LocatorTest, ADeclinedUpgradeCreatesNothingAndRunsOn) {
    const QString old = env.path(QStringLiteral("kvt.sqlite"));
    makeOlderDatabase(old);
    settings.machine().write_text(SettingName::Database, old);
    // The single confirmation is declined.
    ui.answer = false;
    ASSERT_TRUE(locate());
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_FALSE(QFile::exists(AppPaths::userDataFile(QStringLiteral("db5.sqlite"))));
    // Declining leaves the old file registered and creates no default file.
    EXPECT_EQ(registered(), old);
}

TEST_F(LocatorTest, AnOlderLayoutAtTheDefaultPathIsUpgradedBesideIt) {
    const QString old = AppPaths::userDataFile(QStringLiteral("db5.sqlite"));
    // The data folder is made by hand so that the older file can sit at the default path itself.
    ASSERT_TRUE(QDir().mkpath(AppPaths::userDataDir()));
    makeOlderDatabase(old);
    ASSERT_TRUE(locate());
    // The source already holds the default name, so the target is the file named by
    // upgradedFileName in the same folder, and that file is what gets registered.
    const QString target = AppPaths::userDataFile(TestDatabaseLocator::upgradedFileName());
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.path(), target);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Machine FROM Log WHERE ID = 7")).toString(),
              QStringLiteral("pump"));
    EXPECT_EQ(registered(), target);

    // The next start opens the upgraded database without a question.
    db.close();
    // Cleared so that the check below sees only questions from the second start.
    ui.questions.clear();
    ASSERT_TRUE(locate());
    EXPECT_EQ(db.path(), target);
    EXPECT_TRUE(ui.questions.isEmpty());
}
