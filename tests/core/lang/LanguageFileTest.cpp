/*
 * Checks how LanguageFile picks a translation file and fills a TextTable from it. Tests first
 * check the language tag taken from the locale variables, then the fallback from a full tag to its
 * language to the default file. They also check that a missing file changes nothing, that
 * non-UTF-8 files are read through a code page, and that the shipped default file titles every log
 * column. TestEnvironment gives each test its own directory and environment variables.
 */
#include "lang/LanguageFile.h"
#include "lang/TextTable.h"
#include "testdb/LogSchema.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using corvane::LanguageFile;
using corvane::TextTable;
using corvane::test::TestEnvironment;

namespace {

// Builds a translation document holding one item, ID 1, whose default text is the given bytes,
// copied unchanged.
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
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, and an empty variable is passed over. The
    // codeset and any @modifier are dropped and "_" becomes "-", so "fr_CH.ISO-8859-1" gives
    // "fr-CH". C, POSIX and values with path parts give an empty tag, and "C.UTF-8" in LC_ALL
    // still wins over LANG.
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
    // Each tag with no file of its own falls back one step: "fr-CH" to Lang-fr, "de-AT" to
    // Lang-de, "it-IT" to Lang.xml. "../Lang" does not reach any file beside or outside the
    // directory.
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
    // No code page is passed here, yet the bytes must still decode to the expected text.
    LanguageFile::load(t, env.root(), QStringLiteral("de"));
    EXPECT_EQ(t.text_translation(1), QStringLiteral("Größe €"));
    LanguageFile::load(t, env.root(), QStringLiteral("ru"), QStringLiteral("windows-1251"));
    EXPECT_EQ(t.text_translation(1), QStringLiteral("При"));
}

TEST(LanguageFile, ShippedEnglishFileNamesEveryField) {
    TextTable t;
    // An empty tag loads the file with no language suffix.
    LanguageFile::load(t, corvane::test::sourceDataFile(QString()), QString());
    for (const corvane::LogColumn& column : corvane::LogSchema::columns()) {
        const char* name = column.name;
        const QString field = QString::fromLatin1(name);
        EXPECT_NE(t.field_title(field), QStringLiteral("xx:??")) << name;
        EXPECT_FALSE(t.field_short_title(field).isEmpty()) << name;
    }
    EXPECT_EQ(t.text_translation(1004), QStringLiteral("ISO 4406 18/16/13"));
    EXPECT_NE(t.text_translation(1108), QStringLiteral("xx:??"));
    // ID 1009 must be absent from the shipped file, while the other IDs checked must be present.
    EXPECT_EQ(t.text_translation(1009), QStringLiteral("xx:??"));
    EXPECT_NE(t.text_translation(2001), QStringLiteral("xx:??"));
    EXPECT_NE(t.text_translation(3001), QStringLiteral("xx:??"));
}
