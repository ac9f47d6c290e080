/*
 * Checks DatabaseLocation::parse, which keeps any text that is not a server URL as an SQLite file
 * path. A postgresql URL is split into user, host, port and database for PostgreSQL. Parsing a
 * location's own text must give that text back. The scheme is accepted in capitals and written as
 * postgresql. Bracketed IPv6 hosts and percent escapes are decoded in the parts but kept in the
 * text, and an absent port reads as 0. Malformed URLs throw a DatabaseError whose text starts with
 * the matching built-in message and never includes a password.
 */
#include "testdb/DatabaseError.h"
#include "testdb/DatabaseLocation.h"
#include "text/Str.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(DatabaseLocationTest, PathsStayPathsAndServerUrlsAreTakenApart) {
    struct Case {
        const char* text;
        bool server;
        const char* user;
        const char* host;
        int port;
        const char* database;
        const char* canonical;
    };
    // A scheme followed by a colon but no "//" is still a file name.
    const Case cases[] = {
        {"/home/lab/db5.sqlite", false, "", "", 0, "", "/home/lab/db5.sqlite"},
        {"tests.sqlite", false, "", "", 0, "", "tests.sqlite"},
        {"postgresql:tests", false, "", "", 0, "", "postgresql:tests"}, // a file name with a colon
        {"postgresql://lab@db.example.org/tests", true, "lab", "db.example.org", 0, "tests",
         "postgresql://lab@db.example.org/tests"},
        {"postgresql://lab@127.0.0.1:5433/tests", true, "lab", "127.0.0.1", 5433, "tests",
         "postgresql://lab@127.0.0.1:5433/tests"},
        {"POSTGRES://lab@db/tests", true, "lab", "db", 0, "tests", "postgresql://lab@db/tests"},
        {"postgresql://lab@[::1]:5432/tests", true, "lab", "::1", 5432, "tests",
         "postgresql://lab@[::1]:5432/tests"},
        {"postgresql://l%C3%A4b@db/t%20b", true, "l\u00e4b", "db", 0, "t b",
         "postgresql://l%C3%A4b@db/t%20b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DatabaseLocation l = DatabaseLocation::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(l.isServer(), c.server);
        EXPECT_EQ(l.engine(), c.server ? DatabaseLocation::Engine::PostgreSQL
                                       : DatabaseLocation::Engine::SQLite);
        EXPECT_EQ(l.path(), c.server ? QString() : QString::fromUtf8(c.text));
        EXPECT_EQ(l.user(), QString::fromUtf8(c.user));
        EXPECT_EQ(l.host(), QString::fromUtf8(c.host));
        EXPECT_EQ(l.port(), c.port);
        EXPECT_EQ(l.database(), QString::fromUtf8(c.database));
        EXPECT_EQ(l.text(), QString::fromUtf8(c.canonical));
        // Parsing the canonical text again must give the same text.
        EXPECT_EQ(DatabaseLocation::parse(l.text()).text(), l.text());
    }
}

TEST(DatabaseLocationTest, UrlsThatNameNoServerDatabaseAreRefusedAndNeverTakenForPaths) {
    struct Case {
        const char* text;
        Str message;
    };
    const Case cases[] = {
        {"postgresql://db/tests", Str::DatabaseUrlForm},            // no user
        {"postgresql://lab@/tests", Str::DatabaseUrlForm},          // no host
        {"postgresql://lab@db", Str::DatabaseUrlForm},              // no database
        {"postgresql://lab@db/", Str::DatabaseUrlForm},
        {"postgresql://lab@db/tests/more", Str::DatabaseUrlForm},
        {"postgresql://lab@db/tests?sslmode=disable", Str::DatabaseUrlForm},
        {"postgresql://lab@db/tests#x", Str::DatabaseUrlForm},
        {"postgresql://lab@db:0/tests", Str::DatabaseUrlPort},
        {"postgresql://lab@db:/tests", Str::DatabaseUrlPort},
        {"postgresql://lab:secret@db/tests", Str::DatabaseUrlPassword},
        {"postgresql://lab:@db/tests", Str::DatabaseUrlPassword},
        {"mysql://lab@db/tests", Str::DatabaseUrlScheme},
        {"file:///home/lab/db5.sqlite", Str::DatabaseUrlScheme},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            DatabaseLocation::parse(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            const QString expected = builtinText(c.message);
            // The built-in message may hold % placeholders, so only the part before the first % is
            // compared. With none, indexOf gives -1, and left(-1) returns the whole text.
            EXPECT_TRUE(e.text().startsWith(expected.left(expected.indexOf(u'%')))) << e.text().toStdString();
            EXPECT_FALSE(e.text().contains(QStringLiteral("secret")));
        }
        // Every refused text still counts as a URL, so none of them is taken as a file path
        // instead.
        EXPECT_TRUE(DatabaseLocation::looksLikeUrl(QString::fromUtf8(c.text)));
    }
}

TEST(DatabaseLocationTest, AServerFromItsPartsNamesItselfWithoutAPassword) {
    const DatabaseLocation l = DatabaseLocation::server(QStringLiteral("lab"), QStringLiteral("db"),
                                                        0, QStringLiteral("tests"));
    EXPECT_EQ(l.text(), QStringLiteral("postgresql://lab@db/tests"));
    // Port 0 stands for the default, which serverName and description spell as 5432. An empty
    // user, or port 65536 (one past the 16-bit range), throws.
    EXPECT_EQ(l.serverName(), QStringLiteral("db:5432"));
    EXPECT_EQ(l.description(), QStringLiteral("the database tests on the server db:5432"));
    EXPECT_THROW(DatabaseLocation::server(QString(), QStringLiteral("db"), 0, QStringLiteral("t")),
                 DatabaseError);
    EXPECT_THROW(DatabaseLocation::server(QStringLiteral("lab"), QStringLiteral("db"), 65536,
                                          QStringLiteral("t")),
                 DatabaseError);
}
