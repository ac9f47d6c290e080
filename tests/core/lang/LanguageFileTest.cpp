#include "lang/LanguageFile.h"
#include "lang/TextTable.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"

#include <QSqlQuery>

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using corvane::LanguageFile;
using corvane::TextTable;
using corvane::test::TestEnvironment;

namespace {

QByteArray langFile(const char* text) {
    return QByteArray("<Translations>\n<MLItem>\n<ID>1</ID>\n<Default>") + text +
           "</Default>\n</MLItem>\n";
}

} // namespace

TEST(LanguageFile, TagFromLocaleVariables) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        QString tag;
    };
    const Case cases[] = {
        {"", "", "de_DE.UTF-8", QStringLiteral("de-DE")},
        {"", "fr_CH.ISO-8859-1", "de_DE.UTF-8", QStringLiteral("fr-CH")},
        {"pt_BR@latin", "fr_CH", "de_DE", QStringLiteral("pt-BR")},
        {"", "", "nl", QStringLiteral("nl")},
        {"C.UTF-8", "", "de_DE", QString()},
        {"POSIX", "", "", QString()},
        {"", "", "../../etc/passwd", QString()},
        {"", "", "de_DE/../x", QString()},
        {"", "", "", QString()},
    };
    for (const Case& c : cases) {
        TestEnvironment env;
        env.setEnv("LC_ALL", c.lcAll);
        env.setEnv("LC_MESSAGES", c.lcMessages);
        env.setEnv("LANG", c.lang);
        EXPECT_EQ(LanguageFile::languageTagFromEnvironment(), c.tag) << c.lcAll << c.lcMessages << c.lang;
    }
}

TEST(LanguageFile, ChoosesFullTagThenLanguageThenDefault) {
    TestEnvironment env;
    const QString dir = env.root();
    env.writeFile(QStringLiteral("Lang.xml"), langFile("English"));
    env.writeFile(QStringLiteral("Lang-fr.xml"), langFile("Francais"));
    env.writeFile(QStringLiteral("Lang-de-DE.xml"), langFile("Deutsch"));
    env.writeFile(QStringLiteral("Lang-de.xml"), langFile("Deutsch allgemein"));
    struct Case {
        QString tag;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("fr-CH"), QStringLiteral("Francais")},
        {QStringLiteral("de-DE"), QStringLiteral("Deutsch")},
        {QStringLiteral("de-AT"), QStringLiteral("Deutsch allgemein")},
        {QStringLiteral("it-IT"), QStringLiteral("English")},
        {QString(), QStringLiteral("English")},
        {QStringLiteral("../Lang"), QStringLiteral("English")},
    };
    for (const Case& c : cases) {
        TextTable t;
        LanguageFile::load(t, dir, c.tag);
        EXPECT_EQ(t.text_translation(1), c.text) << c.tag.toStdString();
    }
}

TEST(LanguageFile, MissingFileLeavesTableAsItWas) {
    TestEnvironment env;
    TextTable t;
    t.read({QStringLiteral("<Translations>"), QStringLiteral("<MLItem>"), QStringLiteral("<ID>2</ID>"),
            QStringLiteral("<Default>Kept</Default>"), QStringLiteral("</MLItem>")});
    LanguageFile::load(t, env.root(), QStringLiteral("fr-CH"));
    EXPECT_EQ(t.text_translation(2), QStringLiteral("Kept"));
    EXPECT_EQ(t.text_translation(1), QStringLiteral("xx:??"));
}

TEST(LanguageFile, LegacyCodePageFile) {
    TestEnvironment env;
    env.writeFile(QStringLiteral("Lang-de.xml"), langFile("Gr\xf6\xdf" "e \x80"));
    env.writeFile(QStringLiteral("Lang-ru.xml"), langFile("\xcf\xf0\xe8"));
    TextTable t;
    LanguageFile::load(t, env.root(), QStringLiteral("de"));
    EXPECT_EQ(t.text_translation(1), QStringLiteral("Größe €"));
    LanguageFile::load(t, env.root(), QStringLiteral("ru"), QStringLiteral("windows-1251"));
    EXPECT_EQ(t.text_translation(1), QStringLiteral("При"));
}

TEST(LanguageFile, ShippedEnglishFileNamesEveryField) {
    TextTable t;
    LanguageFile::load(t, corvane::test::sourceDataFile(QString()), QString());
    for (const corvane::LogColumn& column : corvane::LogSchema::columns()) {
        const char* name = column.name;
        const QString field = QString::fromLatin1(name);
        EXPECT_NE(t.field_title(field), QStringLiteral("xx:??")) << name;
        EXPECT_FALSE(t.field_short_title(field).isEmpty()) << name;
    }
}

// The names and explanations of the reference systems, sample methods and
// counting failure reasons belong to the rows the database template ships.
TEST(LanguageFile, ShippedEnglishFileMatchesTheTemplateRows) {
    TextTable t;
    LanguageFile::load(t, corvane::test::sourceDataFile(QString()), QString());
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    corvane::createTestDatabase(path);
    corvane::TestDatabase db;
    db.open(path);
    const struct {
        const char* sql;
        int firstKey; // text number of row ID 1
    } lists[] = {
        {"SELECT ID, Description_en FROM Reference", 1000},
        {"SELECT ID, Explanation_en FROM Reference", 1100},
        {"SELECT ID, Reason_en FROM CountingFailureReasons", 2000},
        {"SELECT ID, Method_en FROM SampleMethods", 3000},
    };
    for (const auto& list : lists) {
        QSqlQuery q = db.exec(QString::fromLatin1(list.sql));
        int rows = 0;
        int lastId = 0;
        while (q.next()) {
            ++rows;
            lastId = q.value(0).toInt();
            const QString text = t.text_translation(list.firstKey + lastId);
            EXPECT_NE(text, QStringLiteral("xx:??")) << list.sql << " ID " << lastId;
            if (list.firstKey == 1000) {
                EXPECT_EQ(text, q.value(1).toString());
            }
        }
        EXPECT_GT(rows, 0) << list.sql;
        EXPECT_EQ(t.text_translation(list.firstKey + lastId + 1), QStringLiteral("xx:??")) << list.sql;
    }
}
