#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace corvane;

class TestDatabaseTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    QString path = env.path(QStringLiteral("db/db5.sqlite"));
    void SetUp() override { createTestDatabase(path); }
};

TEST_F(TestDatabaseTest, TemplateHasTheTestTableAndViewInFieldOrder) {
    TestDatabase db;
    db.open(path);
    EXPECT_EQ(db.layout(), DatabaseLayout::Current);
    const QStringList logColumns = db.columnsOf(QStringLiteral("Log"));
    ASSERT_EQ(logColumns.size(), 144);
    EXPECT_EQ(logColumns.front(), QStringLiteral("ID"));

    const QSqlRecord view = db.exec(QStringLiteral("SELECT * FROM qryLog")).record();
    ASSERT_EQ(view.count(), 144);
    const char* expectedHead[] = {"ID", "Machine", "TestNumber", "Type", "DateTime",
                                  "TestRef", "ISO_Code", "NAS_Class", "AS4059"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(view.fieldName(i), QString::fromLatin1(expectedHead[i]));
    for (int i = 0; i < view.count(); ++i)
        EXPECT_EQ(view.fieldName(i), QString::fromLatin1(LogSchema::column(FieldPosition(i)).name));
    for (const QString& table : {QStringLiteral("Reference"), QStringLiteral("FieldTranslations"),
                                QStringLiteral("CountingFailureReasons"),
                                QStringLiteral("SampleMethods"), QStringLiteral("Version")})
        EXPECT_TRUE(db.tables().contains(table)) << table.toStdString();
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM Reference")).toInt(), 0);
}

TEST_F(TestDatabaseTest, EngineRefusesWhatTheTestTableCannotHold) {
    TestDatabase db;
    db.open(path);
    struct Case {
        const char* column;
        QVariant value;
        const char* engineText;
    };
    const Case cases[] = {
        {"TestRef", QString(256, u'x'), "TestRef is longer than 255 characters"},
        {"TestNumber", qint64(2147483648LL), "TestNumber is out of the 32-bit integer range"},
        {"TestNumber", qint64(-2147483649LL), "TestNumber is out of the 32-bit integer range"},
        {"Volume", QStringLiteral("abc"), "cannot store TEXT value in INTEGER column Log.Volume"},
        {"DateTime", QStringLiteral("31/12/2026"), "DateTime is not a date"},
    };
    for (const auto& c : cases) {
        try {
            db.insert(QStringLiteral("Log"), {{QString::fromLatin1(c.column), c.value}});
            ADD_FAILURE() << "accepted " << c.column;
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.engineText))) << e.text().toStdString();
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 0);
    // The limits themselves are accepted.
    db.insert(QStringLiteral("Log"), {{QStringLiteral("TestRef"), QString(255, u'y')},
                                      {QStringLiteral("TestNumber"), qint64(2147483647)},
                                      {QStringLiteral("Volume"), QStringLiteral("25")}});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Volume FROM Log")).toInt(), 25);
}

TEST_F(TestDatabaseTest, UnknownColumnsNeverReachSql) {
    TestDatabase db;
    db.open(path);
    EXPECT_THROW(db.insert(QStringLiteral("Log"), {{QStringLiteral("Machine\" ) ; DROP TABLE Log; --"),
                                                    QStringLiteral("x")}}),
                 DatabaseError);
    EXPECT_THROW(db.insert(QStringLiteral("NoSuchTable"), {}), DatabaseError);
    EXPECT_EQ(db.columnsOf(QStringLiteral("Log")).size(), 144);
}

TEST_F(TestDatabaseTest, ExplicitKeysAreKeptAndNewKeysFollowThem) {
    TestDatabase db;
    db.open(path);
    EXPECT_EQ(db.insert(QStringLiteral("Log"), {{QStringLiteral("ID"), 41}}), 41);
    EXPECT_EQ(db.insert(QStringLiteral("Log"), {}), 42);
}

TEST(TestDatabaseOpen, NeverCreatesAndRefusesWhatIsNotADatabase) {
    test::TestEnvironment env;
    TestDatabase db;
    const QString missing = env.path(QStringLiteral("missing.sqlite"));
    EXPECT_THROW(db.open(missing), DatabaseError);
    EXPECT_FALSE(QFile::exists(missing));

    const QString text = env.writeFile(QStringLiteral("notes.sqlite"), "just some text\n");
    try {
        db.open(text);
        ADD_FAILURE() << "opened a text file";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("not a database"))) << e.text().toStdString();
    }
    EXPECT_FALSE(db.isOpen());
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("just some text\n"));
}

TEST(TestDatabaseTemplate, RefusesToOverwrite) {
    test::TestEnvironment env;
    const QString existing = env.writeFile(QStringLiteral("db5.sqlite"), "keep me");
    EXPECT_THROW(createTestDatabase(existing), DatabaseError);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(TestDatabaseTemplate, ALinkAtThePathIsNeitherFollowedNorRemoved) {
    // Whatever another program put at the path, also a link to a file that
    // does not exist yet, stays as it was: the database file is made
    // exclusively or not at all.
    test::TestEnvironment env;
    const QString elsewhere = env.path(QStringLiteral("elsewhere.sqlite"));
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    ASSERT_TRUE(QFile::link(elsewhere, path));
    try {
        createTestDatabase(path);
        ADD_FAILURE() << "a database was made through the link";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("exists already"))) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), elsewhere);
}
