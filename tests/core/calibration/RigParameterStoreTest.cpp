/*
 * Checks RigParameterStore, which keeps the rig identifier, M and C in the current user's
 * settings. load fills a record from those settings, and save writes a record only when checkRig
 * accepts it. change validates new values before it sets the record and the settings together.
 * Stored numbers are parsed with readNumber, so hand-edited text still loads.
 */
#include "TestEnvironment.h"
#include "calibration/RigParameterStore.h"
#include "settings/AppSettings.h"
#include "text/Str.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::cal;

class RigParameterStoreTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    CRegistry user{CRegistry::Root::CurrentUser};
    RigParameterStore store{user};
};

TEST_F(RigParameterStoreTest, AComputerWithoutRigIsMarkedAndKeepsTheRecord) {
    RigParameters rig;
    // With nothing stored, load writes NOT SET as the identifier, leaves M unwritten, and the
    // record keeps its default identifier and zero constants.
    EXPECT_TRUE(store.load(rig));
    EXPECT_EQ(user.read_text(SettingName::RigIdentifier), QStringLiteral("NOT SET"));
    EXPECT_FALSE(user.has_text(SettingName::RigVolumeMult));
    EXPECT_EQ(rig.rig_param_identifier, QStringLiteral("NO RIG PARAMETERS"));
    EXPECT_EQ(rig.rig_param_volume_mult, 0);
    EXPECT_EQ(rig.rig_param_volume_constant, 0);
}

TEST_F(RigParameterStoreTest, SavedRigIsReadBackByTheNextRun) {
    RigParameters rig;
    rig.rig_param_identifier = QStringLiteral("Bench 7, tank B");
    rig.rig_param_volume_mult = -0.123456;
    rig.rig_param_volume_constant = 987.654;
    ASSERT_EQ(store.save(rig), std::nullopt);
    // Numbers are stored as text, with -0.123456 and 987.654 kept in full.
    EXPECT_EQ(user.read_text(SettingName::RigVolumeMult), QStringLiteral("-0.123456"));
    EXPECT_EQ(user.read_text(SettingName::RigVolumeConstant), QStringLiteral("987.654"));

    RigParameters next;
    // A second store over a fresh CRegistry reads what the first one wrote, as the next run of the
    // program would.
    const RigParameterStore again{CRegistry(CRegistry::Root::CurrentUser)};
    EXPECT_TRUE(again.load(next));
    EXPECT_EQ(next.rig_param_identifier, rig.rig_param_identifier);
    EXPECT_DOUBLE_EQ(next.rig_param_volume_mult, -0.123456);
    EXPECT_DOUBLE_EQ(next.rig_param_volume_constant, 987.654);
}

TEST_F(RigParameterStoreTest, ARigThatCannotBeIsNeverStored) {
    RigParameters good;
    good.rig_param_identifier = QStringLiteral("Bench 1");
    good.rig_param_volume_mult = -1;
    ASSERT_EQ(store.save(good), std::nullopt);
    struct Case { double mult, constant; };
    // The cases are M = C = 0, M out of range, C out of range, and a NaN M.
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{1, 1001}, Case{std::nan(""), 5}}) {
        RigParameters bad;
        bad.rig_param_identifier = QStringLiteral("Bad");
        bad.rig_param_volume_mult = c.mult;
        bad.rig_param_volume_constant = c.constant;
        // A refused save returns exactly the checkRig message for those values.
        EXPECT_EQ(store.save(bad), RigParameters::checkRig(c.mult, c.constant));
        RigParameters read;
        // The earlier good rig is still what loads, so a refused save writes nothing.
        ASSERT_TRUE(store.load(read));
        EXPECT_EQ(read.rig_param_identifier, QStringLiteral("Bench 1"));
        EXPECT_EQ(read.rig_param_volume_mult, -1);
    }
}

TEST_F(RigParameterStoreTest, StoredNumbersReadAsTheCLibraryReadsThem) {
    const std::pair<const char*, double> cases[] = {
        {"12.5", 12.5}, {" 12.5 mm", 12.5}, {"+3", 3}, {"-0.5", -0.5}, {"1e2", 100},
        {"abc", 0}, {"", 0}, {"nan", 0}, {"inf", 0}, {"1e999", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(RigParameterStore::readNumber(QString::fromLatin1(text)), value) << text;

    user.write_text(SettingName::RigIdentifier, QStringLiteral("Hand-edited"));
    user.write_text(SettingName::RigVolumeMult, QStringLiteral("nan"));
    user.write_text(SettingName::RigVolumeConstant, QStringLiteral("250 litres"));
    RigParameters rig;
    ASSERT_TRUE(store.load(rig));
    // The stored nan reads as 0, and "250 litres" reads as 250.
    EXPECT_EQ(rig.rig_param_volume_mult, 0);
    EXPECT_EQ(rig.rig_param_volume_constant, 250);
}

TEST_F(RigParameterStoreTest, TheRigDialogChangesRecordAndStoreTogether) {
    RigParameters rig;
    rig.meas_final_level = 140;
    // change returns nullopt once both the record and the settings hold the new rig.
    ASSERT_EQ(store.change(rig, -1, 0, QStringLiteral("Volume output")), std::nullopt);
    EXPECT_EQ(rig.rig_param_identifier, QStringLiteral("Volume output"));
    // With M = −1 and C = 0 the volume equals the level, so level 140 gives 140.
    EXPECT_EQ(rig.volume_for_level(rig.meas_final_level), 140);
    EXPECT_EQ(user.read_text(SettingName::RigIdentifier), QStringLiteral("Volume output"));

    // Refused values touch neither the record nor the settings.
    const RigParameters before = rig;
    EXPECT_EQ(store.change(rig, 3, 0, QStringLiteral("Typo")),
              QStringLiteral("Parameter \"M\" must be a number from -2 to 2."));
    // M = C = 0 returns the RigWithoutVolume text itself.
    EXPECT_EQ(store.change(rig, 0, 0, QStringLiteral("Empty")), builtinText(Str::RigWithoutVolume));
    EXPECT_EQ(rig.rig_param_identifier, before.rig_param_identifier);
    EXPECT_EQ(rig.rig_param_volume_mult, before.rig_param_volume_mult);
    EXPECT_EQ(rig.rig_param_volume_constant, before.rig_param_volume_constant);
    EXPECT_EQ(user.read_text(SettingName::RigIdentifier), QStringLiteral("Volume output"));
    EXPECT_EQ(user.read_text(SettingName::RigVolumeMult), QStringLiteral("-1"));
}
