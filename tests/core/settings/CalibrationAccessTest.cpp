// Calibration access: the code kept only as a salted hash, and the grant of
// one run given by checking the password dialog's entries against it.

#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"
#include "settings/CalibrationAccess.h"
#include "settings/CalibrationCode.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace corvane;

namespace {

// Enough to run the real derivation quickly.
constexpr int fewIterations = 1000;

// Gives an empty array when the file cannot be opened, so a check for absent text also passes on a
// missing file.
QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CalibrationCode, OnlyASaltedHashIsStoredAndItKnowsTheCodeAgain) {
    test::TestEnvironment env;
    const CRegistry machine(CRegistry::Root::LocalMachine);
    const QString code = QStringLiteral("Rig-7 access");
    // Each derivation draws its own salt, so two derivations of one code produce different texts.
    const CalibrationCode first = CalibrationCode::derive(code, fewIterations);
    const CalibrationCode second = CalibrationCode::derive(code, fewIterations);
    // A fresh salt each time: equal codes do not give equal texts.
    EXPECT_NE(first.toText(), second.toText());
    // store writes to the machine overlay file only, and what it writes must not contain the code
    // itself.
    ASSERT_TRUE(first.store(machine));

    const QByteArray written = fileText(AppPaths::machineOverlayFile());
    EXPECT_TRUE(written.contains("CalibrationAccessCode")) << written.constData();
    EXPECT_FALSE(written.contains("Rig-7")) << written.constData();
    EXPECT_FALSE(fileText(AppPaths::userSettingsFile()).contains("CalibrationAccessCode"));

    const auto stored = CalibrationCode::stored(machine);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toText(), first.toText());
    EXPECT_TRUE(stored->matches(code));
    // Matching is exact: a change of case, a trailing space, a prefix and the empty string all
    // fail.
    for (const QString& other : {QString(), QStringLiteral("rig-7 access"), QStringLiteral("Rig-7 access "),
                                 QStringLiteral("Rig-7")})
        EXPECT_FALSE(stored->matches(other)) << other.toStdString();

    // After clear, stored() finds nothing.
    ASSERT_TRUE(CalibrationCode::clear(machine));
    EXPECT_FALSE(CalibrationCode::stored(machine));
}

TEST(CalibrationCode, TheSameLettersMatchWhetherComposedOrNot) {
    // Matching normalises Unicode, so the precomposed é and e followed by a combining acute accent
    // count as one code.
    const CalibrationCode code = CalibrationCode::derive(QStringLiteral("caf\u00e9"), fewIterations);
    EXPECT_TRUE(code.matches(QStringLiteral("cafe\u0301")));
}

TEST(CalibrationCode, TextsThisProgramDidNotWriteAreNoCode) {
    const QString good = CalibrationCode::derive(QStringLiteral("x"), fewIterations).toText();
    // A valid text splits at '$' into four parts: scheme, iteration count, salt and key, with salt
    // and key in base64. Each bad case below keeps the good salt and key and breaks one part: the
    // scheme, a count of zero, a negative or huge count, an unreadable or three-byte salt, a
    // three-byte key, or an extra fifth part.
    const QStringList parts = good.split(u'$');
    ASSERT_EQ(parts.size(), 4);
    const QString salt = parts[2];
    const QString key = parts[3];
    const std::vector<QString> texts{
        QStringLiteral("x"), // the code itself, typed in by hand
        QString(),
        QStringLiteral("md5$1000$") + salt + u'$' + key,
        QStringLiteral("pbkdf2-sha256$0$") + salt + u'$' + key,
        QStringLiteral("pbkdf2-sha256$-5$") + salt + u'$' + key,
        QStringLiteral("pbkdf2-sha256$999999999$") + salt + u'$' + key, // would hang every entry
        QStringLiteral("pbkdf2-sha256$1000$not*base64$") + key,
        QStringLiteral("pbkdf2-sha256$1000$QUJD$") + key, // a salt of three bytes
        QStringLiteral("pbkdf2-sha256$1000$") + salt + QStringLiteral("$QUJD"),
        QStringLiteral("pbkdf2-sha256$1000$") + salt + u'$' + key + QStringLiteral("$extra"),
    };
    for (const QString& text : texts)
        EXPECT_FALSE(CalibrationCode::fromText(text)) << text.toStdString();
    EXPECT_TRUE(CalibrationCode::fromText(good));
}

class CalibrationAccessTest : public ::testing::Test {
protected:
    CalibrationAccessTest() {
        // Records every grantedChanged signal, so a test can check that the signal follows changes
        // of the grant and not each entry.
        QObject::connect(&access, &CalibrationAccess::grantedChanged,
                         [this](bool granted) { changes.push_back(granted); });
    }

    void setCode(const QString& code) {
        // The code is derived and stored through the machine store, the same store
        // CalibrationAccess checks entries against.
        ASSERT_TRUE(CalibrationCode::derive(code, fewIterations).store(settings.machine()));
    }
    int stored() { return settings.user().read_number(SettingName::CalibrationEnabled); }

    test::TestEnvironment env;
    AppSettings settings;
    // Declared after settings, so it is constructed from an AppSettings that already exists.
    CalibrationAccess access{settings};
    std::vector<bool> changes;
};

TEST_F(CalibrationAccessTest, NoCodeSetMeansAccessIsNeverGranted) {
    // Without a stored code every entry fails, including the empty one and Cancel; the flag stays
    // 0 and no signal is sent.
    EXPECT_FALSE(access.codeConfigured());
    for (const std::optional<QString>& entry : {std::optional<QString>(QStringLiteral("anything")),
                                                std::optional<QString>(QString()), std::optional<QString>()}) {
        EXPECT_FALSE(access.enter(entry));
        EXPECT_EQ(stored(), 0);
    }
    EXPECT_TRUE(changes.empty());
}

TEST_F(CalibrationAccessTest, AStoredOneLeftByAnEarlierRunGrantsNothing) {
    setCode(QStringLiteral("open sesame"));
    settings.setCalibrationEnabled(true);
    // A flag of 1 left in the user store gives a new CalibrationAccess nothing; granted starts
    // false.
    CalibrationAccess fresh(settings);
    EXPECT_FALSE(fresh.granted());
    // Cancel with no entry confirmed yet compares the empty entry.
    EXPECT_FALSE(fresh.enter(std::nullopt));
    EXPECT_EQ(stored(), 0);
}

TEST_F(CalibrationAccessTest, EntriesGrantOrWithdrawAccessAndCancelChecksTheLastConfirmedOneAgain) {
    setCode(QStringLiteral("open sesame"));
    ASSERT_TRUE(access.codeConfigured());
    struct Step {
        std::optional<QString> entry; // none: Cancel
        bool granted;
    };
    // Cancel re-checks the last confirmed entry: after the right entry it grants again, and after
    // the empty entry it denies. Six steps with outcomes false, true, true, false, false, true
    // hold three changes, which are the three signals expected.
    const Step steps[] = {
        {QStringLiteral("open Sesame"), false},
        {QStringLiteral("open sesame"), true},
        {std::nullopt, true}, // Cancel after a success accepts the same entry again
        {QString(), false},   // an empty entry withdraws it
        {std::nullopt, false},
        {QStringLiteral("open sesame"), true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.entry ? s.entry->toStdString() : std::string("Cancel"));
        // What the step writes, not what was there.
        settings.user().write_number(SettingName::CalibrationEnabled, s.granted ? 0 : 1);
        EXPECT_EQ(access.enter(s.entry), s.granted);
        EXPECT_EQ(access.granted(), s.granted);
        EXPECT_EQ(stored(), s.granted ? 1 : 0);
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(settings.errors().isEmpty());
}

TEST_F(CalibrationAccessTest, ACodeChangedDuringTheRunIsTheOneChecked) {
    setCode(QStringLiteral("first"));
    ASSERT_TRUE(access.enter(QStringLiteral("first")));
    // The stored code is read again at each entry, so Cancel re-checks "first" against the new
    // code and fails.
    setCode(QStringLiteral("second"));
    EXPECT_FALSE(access.enter(std::nullopt));
    EXPECT_TRUE(access.enter(QStringLiteral("second")));
}

TEST_F(CalibrationAccessTest, TheAdministratorsCodeServesEveryAccountThatSetsNoneOfItsOwn) {
    const QString systemCode = CalibrationCode::derive(QStringLiteral("site code"), fewIterations).toText();
    // The site code sits in the system file. A code stored through setCode then takes precedence,
    // so the site code stops matching.
    env.writeFile(QStringLiteral("etc-xdg/Haldrin/Corvane-View.ini"),
                  "[General]\nCalibrationAccessCode=" + systemCode.toUtf8() + '\n');
    EXPECT_TRUE(access.enter(QStringLiteral("site code")));
    setCode(QStringLiteral("own code"));
    EXPECT_FALSE(access.enter(QStringLiteral("site code")));
    EXPECT_TRUE(access.enter(QStringLiteral("own code")));
}
