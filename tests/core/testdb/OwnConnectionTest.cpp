/*
 * Exercises OwnConnection::run, which opens a separate connection to a path with the given access
 * and passes it to a callback. It returns empty text on success or the engine's error text on
 * failure. One test writes through it from another thread while a second connection stays open on
 * the same file. The other test lists failures that happen at open and inside the callback.
 */
#include "testdb/DatabaseTemplate.h"
#include "testdb/OwnConnection.h"
#include "testdb/TestDatabase.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <future>

using namespace corvane;

TEST(OwnConnectionTest, AWorkerWritesOnItsOwnConnectionWhileTheWindowsConnectionStaysOpen) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    TestDatabase window;
    window.open(path);
    // get blocks until the worker returns, so the read through the window connection below comes
    // after the worker's insert.
    const QString error = std::async(std::launch::async, [&] {
                              return OwnConnection::run(path, TestDatabase::Access::ReadWrite,
                                                        [](TestDatabase& db) {
                                                            db.insert(QStringLiteral("Log"), {{"Machine", QStringLiteral("W")}});
                                                        });
                          }).get();
    EXPECT_EQ(error, QString());
    EXPECT_EQ(window.scalar(QStringLiteral("SELECT Machine FROM Log")).toString(), QStringLiteral("W"));
}

TEST(OwnConnectionTest, FailuresComeBackAsTheEngineText) {
    test::TestEnvironment env;
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    struct Case {
        const char* name;
        QString path;
        TestDatabase::Access access;
        QString sql;
    };
    const Case cases[] = {
        {"a missing file is not made", env.path(QStringLiteral("missing.sqlite")), TestDatabase::Access::ReadWrite,
         QStringLiteral("SELECT 1")},
        {"a read-only connection refuses a write", path, TestDatabase::Access::ReadOnly,
         QStringLiteral("DELETE FROM Log")},
        {"a statement the engine refuses", path, TestDatabase::Access::ReadWrite,
         QStringLiteral("SELECT * FROM NoSuchTable")},
    };
    for (const Case& c : cases) {
        bool ran = false;
        const QString error = OwnConnection::run(c.path, c.access, [&](TestDatabase& db) {
            ran = true;
            db.exec(c.sql);
        });
        EXPECT_FALSE(error.isEmpty()) << c.name;
        // The callback runs only for the existing file: the missing file fails at open, and the
        // other two cases fail inside the callback.
        EXPECT_EQ(ran, c.path == path) << c.name;
    }
    // Opening read-write did not create the missing file.
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("missing.sqlite"))));
}
