/*
 * Checks the settings layer against a fresh TestEnvironment per test. The tests place ini files in
 * its config folder (the user store) and its etc-xdg folder (the machine store). Because env is
 * declared before settings, it is built first and outlives the AppSettings. The tests cover the
 * defaults written on first start and the one-time copy of the view format into the user store.
 * They also cover how the two stores stay apart, how absent or mistyped values read, and the
 * parsing of hand-written number lists. The rest covers the per-format reset of the list view
 * fields and how failed writes are gathered into a single report.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;

class AppSettingsTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    AppSettings settings;

    QByteArray userFile() const {
        QFile f(AppPaths::userSettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(AppSettingsTest, FirstStartWritesTheDefaults) {
    // With an empty user store, initialiseUserSettings returns the ten-field default list and also
    // stores it as text separated by a comma and a space.
    EXPECT_EQ(settings.initialiseUserSettings(), (QList<int>{0, 4, 1, 2, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(settings.user().read_text(SettingName::ListViewFields),
              QStringLiteral("0, 4, 1, 2, 5, 6, 7, 8, 9, 10"));
    EXPECT_EQ(settings.user().read_number(SettingName::UseDocumentTabs), 1);
    // No view format anywhere: 0, and nothing is written.
    EXPECT_EQ(settings.readViewFormat(), 0);
    EXPECT_FALSE(settings.user().has_number(SettingName::ViewFormat));
    EXPECT_TRUE(settings.errors().isEmpty());
}

TEST_F(AppSettingsTest, ExistingValuesAreKept) {
    // Values already present must survive initialisation: the stored "0,7" comes back as {0, 7}
    // instead of being replaced by the default, and tabs stay off.
    settings.user().write_text(SettingName::ListViewFields, QStringLiteral("0,7"));
    settings.user().write_number(SettingName::UseDocumentTabs, 0);
    EXPECT_EQ(settings.initialiseUserSettings(), (QList<int>{0, 7}));
    EXPECT_FALSE(settings.useDocumentTabs());
}

TEST_F(AppSettingsTest, ViewFormatIsCopiedFromTheMachineStoreOnce) {
    // The first readViewFormat finds 3 only in the machine store and writes it into the user
    // store, where it can then be read directly.
    env.writeFile(QStringLiteral("etc-xdg/Haldrin/Corvane-View.ini"), "[General]\nview_format=3\n");
    EXPECT_EQ(settings.readViewFormat(), 3);
    EXPECT_EQ(settings.user().read_number(SettingName::ViewFormat), 3);
    // The user's choice wins from then on.
    settings.writeViewFormat(8);
    // The machine file still says 3, so reading 8 shows the user store is consulted first once it
    // holds a value.
    EXPECT_EQ(settings.readViewFormat(), 8);
}

TEST_F(AppSettingsTest, MachineStoreReadsOverlayFirstAndWritesOnlyThere) {
    const QString system = env.writeFile(QStringLiteral("etc-xdg/Haldrin/Corvane-View.ini"),
                                         "[General]\nComPort=2\nDatabase=/srv/db5.sqlite\n");
    EXPECT_EQ(settings.machine().read_number(SettingName::ComPort), 2);
    // The write succeeds and reads back, yet the system file keeps its old path, so machine writes
    // go only to an overlay that is read before the system file.
    EXPECT_TRUE(settings.machine().write_text(SettingName::Database, QStringLiteral("/home/x/db.sqlite")));
    EXPECT_EQ(settings.machine().read_text(SettingName::Database), QStringLiteral("/home/x/db.sqlite"));
    QFile f(system);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("/srv/db5.sqlite"));
    // No fallback from one store into the other.
    EXPECT_FALSE(settings.user().has_text(SettingName::Database));
}

TEST_F(AppSettingsTest, WrongTypesReadAsAbsent) {
    // A key holding text reads as absent to the number calls: has_number is false and read_number
    // gives -1, the same as a key never written. A 1025-character text is likewise not seen by
    // has_text.
    settings.user().write_text(SettingName::RemoteControlComPortType, QStringLiteral("serial"));
    EXPECT_FALSE(settings.user().has_number(SettingName::RemoteControlComPortType));
    EXPECT_EQ(settings.user().read_number(SettingName::RemoteControlComPortType), -1);
    EXPECT_EQ(settings.user().read_number(QStringLiteral("never written")), -1);
    EXPECT_EQ(settings.user().read_text(QStringLiteral("never written")), QString());
    settings.user().write_text(QStringLiteral("long"), QString(1025, u'x'));
    EXPECT_FALSE(settings.user().has_text(QStringLiteral("long")));
}

TEST_F(AppSettingsTest, HandWrittenNumberListsReadBack) {
    const struct {
        const char* ini;
        QList<int> expected;
    } cases[] = {
        {"list_view_fields=\"0, 4, 1\"", {0, 4, 1}},
        {"list_view_fields=0, 4, 1", {0, 4, 1}}, // unquoted: INI reads a list of texts
        {"list_view_fields=0,4,  1,", {0, 4, 1}},
        {"list_view_fields=\"0; 4 1\"", {0, 4, 1}},
        {"list_view_fields=\"7x, y\"", {7, 0}},
    };
    // Each case rewrites the whole user file, so the parser sees only that one line. The cases
    // cover quotes, an unquoted value, a trailing comma, semicolon or space separators, and junk,
    // where "7x" gives 7 and "y" gives 0.
    for (const auto& c : cases) {
        env.writeFile(QStringLiteral("config/Haldrin/Corvane-View.ini"),
                      QByteArray("[General]\n") + c.ini + '\n');
        EXPECT_EQ(settings.user().read_number_list(SettingName::ListViewFields), c.expected) << c.ini;
    }
    // Lists written by the program carry no spaces, unlike the first-start default text.
    settings.user().write_number_list(SettingName::ListViewFields, {0, 4, 1});
    EXPECT_EQ(settings.user().read_text(SettingName::ListViewFields), QStringLiteral("0,4,1"));
}

TEST_F(AppSettingsTest, ResetListViewFieldsPerFormat) {
    const struct {
        int format;
        QList<int> expected;
    } cases[] = {
        {0, {0, 1, 2, 4, 5, 6, 9, 10}}, {7, {0, 1, 2, 4, 5, 6, 9, 10}},
        {2, {0, 1, 2, 4, 5, 8, 9, 10}}, {5, {0, 1, 2, 4, 5, 8, 9, 10}},
        {8, {0, 1, 2, 4, 5, 8, 9, 10}}, {9, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {1, {0, 1, 2, 4, 5, 7, 9, 10}}, {3, {0, 1, 2, 4, 5, 7, 9, 10}},
        {4, {0, 1, 2, 4, 5, 7, 9, 10}}, {6, {0, 1, 2, 4, 5, 7, 9, 10}},
        {10, {3, 99, 143}}, // unknown formats keep the list, which is still written
    };
    for (const auto& c : cases) {
        // Every format starts from the same non-default list, so a format that leaves it alone
        // shows up. The formats fall into groups: 0 and 7; 2, 5 and 8; 9 alone; 1, 3, 4 and 6.
        // True is returned for each, since the list is written even when kept.
        QList<int> fields{3, 99, 143};
        EXPECT_TRUE(settings.resetListViewFields(c.format, fields));
        EXPECT_EQ(fields, c.expected) << c.format;
        EXPECT_EQ(settings.user().read_number_list(SettingName::ListViewFields), c.expected);
    }
}

TEST_F(AppSettingsTest, CalibrationAccessEndsWithTheProgram) {
    settings.user().write_number(SettingName::CalibrationEnabled, 1);
    EXPECT_TRUE(settings.calibrationEnabled());
    // resetCalibrationAccess stores 0 in the user flag, and calibrationEnabled reads that flag.
    EXPECT_TRUE(settings.resetCalibrationAccess());
    EXPECT_FALSE(settings.calibrationEnabled());
    EXPECT_EQ(settings.user().read_number(SettingName::CalibrationEnabled), 0);
}

TEST_F(AppSettingsTest, AFailedWriteIsReported) {
    // The settings folder is a file: nothing can be written below it.
    env.writeFile(QStringLiteral("config/Haldrin"), "not a folder");
    // A failed write reports false and also queues an entry in errors() that names the setting.
    EXPECT_FALSE(settings.writeViewFormat(4));
    ASSERT_EQ(settings.errors().size(), 1);
    EXPECT_TRUE(settings.errors().front().contains(QStringLiteral("ViewFormat")));
}

TEST_F(AppSettingsTest, FailedWritesAreToldOnceInOneMessage) {
    EXPECT_TRUE(settings.takeErrorReport().isEmpty());
    env.writeFile(QStringLiteral("config/Haldrin"), "not a folder");
    settings.writeViewFormat(4);
    EXPECT_FALSE(settings.resetCalibrationAccess());
    EXPECT_FALSE(settings.registerDatabase(QStringLiteral("/data/db5.sqlite")));
    // Three failures from different calls join into one message: a heading line plus one quoted
    // name per setting. That gives three newlines in all, so the last line has no break after it.
    // Taking the report empties errors(), so a second take is empty.
    const QString report = settings.takeErrorReport();
    EXPECT_TRUE(report.startsWith(QStringLiteral("These settings could not be saved:\n"))) << report.toStdString();
    for (const char* name : {"'ViewFormat'", "'CalibrationEnabled'", "'Database'"})
        EXPECT_TRUE(report.contains(QLatin1StringView(name))) << name << report.toStdString();
    EXPECT_EQ(report.count(u'\n'), 3);
    EXPECT_TRUE(settings.errors().isEmpty());
    EXPECT_TRUE(settings.takeErrorReport().isEmpty());
}
