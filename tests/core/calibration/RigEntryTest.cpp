/*
 * Checks RigEntry, which holds the rig dialog's M, C and identifier as typed text. volumeText
 * previews the litres that the typed constants give at the record's initial and final fluid
 * readings. accept validates the entry, and only when it is valid writes it to the record and,
 * through RigParameterStore, to the user settings.
 */
#include "TestEnvironment.h"
#include "calibration/RigEntry.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::cal;

class RigEntryTest : public ::testing::Test {
protected:
    RigEntryTest() {
        rig.rig_param_identifier = QStringLiteral("Bench 1");
        rig.rig_param_volume_mult = 0.0361;
        rig.rig_param_volume_constant = 15.907;
        rig.meas_init_level = 100;
        rig.meas_final_level = 90;
    }
    // Members are built in declaration order, so env exists before user, and user exists before
    // store, which is built from it.
    test::TestEnvironment env;
    CRegistry user{CRegistry::Root::CurrentUser};
    RigParameterStore store{user};
    RigParameters rig;
};

TEST_F(RigEntryTest, StartsWithTheRecordAndShowsTheVolumesOfTheTypedConstants) {
    RigEntry entry(rig);
    EXPECT_EQ(entry.mult, QStringLiteral("0.0361"));
    EXPECT_EQ(entry.constant, QStringLiteral("15.907"));
    EXPECT_EQ(entry.identifier, QStringLiteral("Bench 1"));
    // The volume is C − M × level: 15.907 − 0.0361 × 100 = 12.297 and 15.907 − 0.0361 × 90 =
    // 12.658.
    EXPECT_EQ(entry.volumeText(), QStringLiteral("With these constants: initial fluid reading 100 gives 12.297 litres, "
                                                 "final fluid reading 90 gives 12.658 litres."));
    // A rig with a volume output reads the volume itself.
    entry.mult = QStringLiteral(" -1 ");
    entry.constant = QStringLiteral("0");
    EXPECT_EQ(entry.volumeText(), QStringLiteral("With these constants: initial fluid reading 100 gives 100 litres, "
                                                 "final fluid reading 90 gives 90 litres."));
    // A decimal comma does not parse, so no volumes are shown.
    entry.constant = QStringLiteral("12,5");
    EXPECT_EQ(entry.volumeText(), QStringLiteral("Enter M and C as numbers to see the volumes they give."));
}

TEST_F(RigEntryTest, OkStoresAValidRigAndRefusesTheRestLeavingRecordAndSettingsAlone) {
    struct Case { const char* mult; const char* constant; const char* fault; };
    const Case refused[] = {
        {"3", "0", "Parameter \"M\" must be a number from -2 to 2."},
        {"-2.5", "10", "Parameter \"M\" must be a number from -2 to 2."},
        {"abc", "10", "Parameter \"M\" must be a number from -2 to 2."},
        {"", "10", "Parameter \"M\" must be a number from -2 to 2."},
        {"1", "1001", "Parameter \"C\" must be a number from -1000 to 1000."},
        {"1", "ten", "Parameter \"C\" must be a number from -1000 to 1000."},
        {"0", "0", "M = 0 and C = 0"},
    };
    for (const Case& c : refused) {
        RigEntry entry(rig);
        entry.mult = QString::fromLatin1(c.mult);
        entry.constant = QString::fromLatin1(c.constant);
        entry.identifier = QStringLiteral("Bench 2");
        // accept returns the fault text, or nullopt once the entry is stored.
        const auto fault = entry.accept(rig, store);
        ASSERT_TRUE(fault.has_value()) << c.mult << " " << c.constant;
        EXPECT_TRUE(fault->contains(QString::fromLatin1(c.fault))) << fault->toStdString();
        EXPECT_EQ(rig.rig_param_identifier, QStringLiteral("Bench 1"));
        EXPECT_EQ(rig.rig_param_volume_mult, 0.0361);
        EXPECT_FALSE(user.has_text(SettingName::RigIdentifier));
    }
    RigEntry entry(rig);
    entry.mult = QStringLiteral("-1");
    entry.constant = QStringLiteral("0");
    // The identifier is trimmed before it is stored, as the two checks at the end show.
    entry.identifier = QStringLiteral(" Bench 2 ");
    EXPECT_EQ(entry.accept(rig, store), std::nullopt);
    EXPECT_EQ(rig.rig_param_volume_mult, -1);
    EXPECT_EQ(rig.rig_param_volume_constant, 0);
    EXPECT_EQ(rig.rig_param_identifier, QStringLiteral("Bench 2"));
    EXPECT_EQ(user.read_text(SettingName::RigIdentifier), QStringLiteral("Bench 2"));
    EXPECT_EQ(user.read_text(SettingName::RigVolumeMult), QStringLiteral("-1"));
}
