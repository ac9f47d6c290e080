// The rig readings and custom reference counts of a calibration run from
// the command line.

#include "TestEnvironment.h"
#include "calibration/RigFile.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::cal {
namespace {

class RigFileTest : public ::testing::Test {
protected:
    // Writes the text to rig.txt in the test environment and returns that file's path for RigFile.
    QString file(const QByteArray& text) { return env.writeFile(QStringLiteral("rig.txt"), text); }

    test::TestEnvironment env;
};

TEST_F(RigFileTest, ReadingsAreAppliedAndAnExportedRigBlockReadsBack) {
    RigParameters rig;
    // The heading, the comment line and the spaces before a value are all accepted; the identifier
    // keeps everything after its first comma.
    const auto fault = RigFile::read(file("    RIG PARAMETERS\n"
                                          "# bench 3\n"
                                          "meas_init_level,100\n"
                                          "calc_init_volume,999\n"
                                          "desired_concentration,8\n"
                                          "meas_qty_add,  40.5\n"
                                          "meas_final_level,90\n"
                                          "rig_param_volume_mult,0.1\n"
                                          "rig_param_volume_constant,20\n"
                                          "rig_param_identifier,Bench 3, tank B\n"
                                          "bottled_reference_fluid,1\n"),
                                     rig);
    ASSERT_FALSE(fault) << fault->toStdString();
    // Computed fields are worked out from the readings: calc_qty_add is desired_concentration ×
    // initial volume, 8 × 10 = 80; calc_volume is 20 − 0.1 × 90 = 11; the concentration is
    // meas_qty_add divided by that volume.
    EXPECT_DOUBLE_EQ(rig.calc_init_volume, 10);  // 20 - 0.1 * 100, not the 999 of the file
    EXPECT_DOUBLE_EQ(rig.calc_qty_add, 80);
    EXPECT_DOUBLE_EQ(rig.calc_volume, 11);
    EXPECT_DOUBLE_EQ(rig.calc_concentration, 40.5 / 11);
    EXPECT_EQ(rig.rig_param_identifier, QStringLiteral("Bench 3, tank B"));
    EXPECT_TRUE(rig.bottled_reference_fluid);
}

TEST_F(RigFileTest, TheStoredRigServesWhereTheFileGivesNoConstants) {
    RigParameters rig;
    rig.rig_param_volume_mult = -1;
    rig.rig_param_volume_constant = 0;
    rig.rig_param_identifier = QStringLiteral("stored");
    // The file sets no constants, so the stored M = −1 and C = 0 make the final volume 10, and 160
    // / 10 = 16.
    ASSERT_FALSE(RigFile::read(file("meas_qty_add,160\nmeas_final_level,10\n"), rig));
    EXPECT_DOUBLE_EQ(rig.calc_concentration, 16);
    EXPECT_EQ(rig.rig_param_identifier, QStringLiteral("stored"));
}

// An FOJ rig has volume constants of its own: a computer without stored
// constants still reads its readings, and leaves them to the FOJ Apply.
TEST_F(RigFileTest, ARigWithVolumesOfItsOwnNeedsNoStoredConstants) {
    RigParameters rig; // M = C = 0
    const QString path = file("meas_init_level,100\nmeas_qty_add,196.752\nmeas_final_level,100\n");
    // A fresh record has M = C = 0, which the default reading refuses.
    EXPECT_TRUE(RigFile::read(path, rig));
    // With FamilysOwn the readings are still stored, but no volume or concentration is computed
    // from M and C.
    ASSERT_FALSE(RigFile::read(path, rig, RigFile::Volumes::FamilysOwn));
    EXPECT_DOUBLE_EQ(rig.meas_init_level, 100);
    EXPECT_DOUBLE_EQ(rig.meas_qty_add, 196.752);
    EXPECT_DOUBLE_EQ(rig.meas_final_level, 100);
    EXPECT_DOUBLE_EQ(rig.calc_volume, 0); // not computed with M and C
}

TEST_F(RigFileTest, AnythingButAReadingIsRefusedAndTheRecordIsLeftAlone) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"meas_qty_ad,160\n", "line 1"},
        {"meas_qty_add 160\n", "line 1"},
        {"meas_init_level,10\nmeas_qty_add,lots\n", "line 2"},
        {"meas_qty_add,nan\n", "line 1"},
        {"meas_qty_add,1e999\n", "line 1"},
        {"bottled_reference_fluid,yes\n", "line 1"},
        {"rig_param_volume_mult,3\n", "\"M\""},
        {"rig_param_volume_mult,0\nrig_param_volume_constant,0\n", "M = 0 and C = 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RigParameters rig;
        rig.rig_param_volume_mult = -1;
        const RigParameters before = rig;
        const auto fault = RigFile::read(file(c.text), rig);
        ASSERT_TRUE(fault);
        EXPECT_TRUE(fault->contains(QLatin1StringView(c.says))) << fault->toStdString();
        EXPECT_EQ(rig.meas_qty_add, before.meas_qty_add);
        EXPECT_EQ(rig.rig_param_volume_mult, before.rig_param_volume_mult);
        EXPECT_EQ(rig.calc_concentration, before.calc_concentration);
    }
    RigParameters rig;
    // A missing file and a 70000-byte file of comment marks are both refused.
    EXPECT_TRUE(RigFile::read(env.path(QStringLiteral("none.txt")), rig));
    EXPECT_TRUE(RigFile::read(file(QByteArray(70000, '#')), rig));
}

TEST_F(RigFileTest, CustomCountsBecomeTheTargetsOnlyWhenTheyCanBe) {
    RigParameters rig;
    // Counts may be separated by commas, spaces and newlines in any mix; eight valid counts become
    // reference_counts and switch the custom distribution on.
    ASSERT_FALSE(RigFile::readDistribution(file("1091540, 474960,37890\n9920 5110 672 258 60\n"), rig));
    EXPECT_TRUE(rig.use_custom_distribution);
    EXPECT_EQ(rig.reference_counts, (std::array<double, 8>{1091540, 474960, 37890, 9920, 5110, 672, 258, 60}));

    // Each text here is refused: three counts, nine counts, a zero, a non-number, and a count
    // above the one before it.
    for (const char* text : {"1 2 3", "9 8 7 6 5 4 3 2 1", "9 8 7 6 5 4 3 0", "9 8 7 6 5 4 3 x", "9 8 7 6 5 4 3 4"}) {
        SCOPED_TRACE(text);
        RigParameters untouched;
        // Each of these returns a fault; the record keeps its default counts and the switch stays
        // off.
        EXPECT_TRUE(RigFile::readDistribution(file(text), untouched));
        EXPECT_FALSE(untouched.use_custom_distribution);
        EXPECT_EQ(untouched.reference_counts, RigParameters{}.reference_counts);
    }
}

} // namespace
} // namespace corvane::cal
