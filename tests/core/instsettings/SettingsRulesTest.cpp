// The rules of the settings dialogs, on instrument fields that talk to
// nothing: what each control shows, offers and refuses, the lists and their
// values, the opening fixes and the buttons.

#include "instruments/kvt2.h"
#include "instruments/kvt3.h"
#include "instruments/wqn.h"
#include "instsettings/DetachedFields.h"
#include "instsettings/Kvt2Settings.h"
#include "instsettings/Kvt3Settings.h"
#include "instsettings/WqnSettings.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

using Changes = std::vector<std::pair<const char*, const char*>>;

// Shown and enabled of one setting after the changes, as a dialog sees it.
struct Shown {
    bool visible;
    bool enabled;
};

// Looks the setting up by name. An unknown name records a failure and yields Shown{} with both
// flags false, so the case's own checks fail too rather than crash.
Shown shown(const SettingsModel& m, const char* name) {
    const SettingInfo* s = m.find(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? Shown{m.visible(*s), m.enabled(*s)} : Shown{};
}

// Applies the changes in order, so a later change sees the effect of an earlier one, as
// stop_testing_when_clean does after test_sequence. setText gives back the refusal text, and an
// empty result means accepted; any refusal fails the test with the name, value and message.
void change(SettingsModel& m, const Changes& changes) {
    for (const auto& [name, value] : changes) {
        const auto refused = m.setText(QString::fromLatin1(name), QString::fromLatin1(value));
        EXPECT_FALSE(refused) << name << "=" << value << ": " << refused.value_or(QString()).toStdString();
    }
}

// Texts of one setting's list items in list order, for comparing a whole list at once.
QStringList itemTexts(const SettingsModel& m, const char* name) {
    QStringList out;
    for (const auto& i : m.items(*m.find(QString::fromLatin1(name))))
        out << i.text;
    return out;
}

// A kvt3 with no instrument behind it; a volume of 50 lies inside the 10 to 120 that
// sample_volume_ml accepts.
DetachedFields<kvt3> newKvt3(unsigned firmware = 4100) {
    DetachedFields<kvt3> k;
    k.firmware_revision = firmware;
    k.sample_volume_ml = 50;
    return k;
}

// Each case builds a fresh unit and model, so no change leaks into the next. Visibility and
// enabled state are read after that case's changes.
TEST(Kvt3SettingsRules, ControlsFollowTheTestTypeTheCheckBoxesAndTheFirmware) {
    struct Case {
        const char* what;
        unsigned firmware;
        unsigned options;
        Changes changes;
        const char* setting;
        bool visible;
        bool enabled;
    };
    // Bit 1 of the options is the water sensor, as in the option flags test below; the other cases
    // set no option bits.
    const Case cases[] = {
        {"Continuous shows the wait picker", 4100, 0, {{"test_sequence", "1"}}, "wait_time_s", true, true},
        {"Normal hides the wait picker", 4100, 0, {{"test_sequence", "0"}}, "wait_time_s", false, true},
        {"Bottle Sampling hides the flush time", 4100, 0, {{"test_sequence", "2"}}, "flush_time_s", false, true},
        {"Normal shows the flush time", 4100, 0, {}, "flush_time_s", true, true},
        {"Continuous without stop shows the repeat count", 4100, 0, {{"test_sequence", "1"}}, "repeat_n", true, true},
        {"stop when clean hides the repeat count", 4100, 0,
         {{"test_sequence", "1"}, {"stop_testing_when_clean", "1"}}, "repeat_n", false, true},
        {"stop when clean shows confirm target", 4100, 0,
         {{"test_sequence", "1"}, {"stop_testing_when_clean", "1"}}, "confirm_target_level", true, true},
        {"confirm count with stop and confirm", 4100, 0,
         {{"test_sequence", "1"}, {"stop_testing_when_clean", "1"}, {"confirm_target_level", "1"}},
         "continous_mode_confirm_target_n", true, true},
        {"no confirm count without confirm", 4100, 0,
         {{"test_sequence", "1"}, {"stop_testing_when_clean", "1"}}, "continous_mode_confirm_target_n", false, true},
        {"No 4um with AS4059F Table 2", 4100, 0, {{"result_format", "5"}}, "no_4um", true, true},
        {"no No 4um with NAS1638", 4100, 0, {{"result_format", "1"}}, "no_4um", false, true},
        {"water content only with the water sensor", 4100, 0, {}, "measure_water_content", false, true},
        {"water content with the water sensor", 4100, 1u << 1, {}, "measure_water_content", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto k = newKvt3(c.firmware);
        k.option_flags = c.options;
        Kvt3Settings m(k, UserDialog);
        change(m, c.changes);
        const Shown s = shown(m, c.setting);
        EXPECT_EQ(s.visible, c.visible);
        EXPECT_EQ(s.enabled, c.enabled);
    }
}

// Opening clamps each value to its control's range: a 5000 s wait shows as the 00:30:00 top, a -4
// s flush as 00:00:00, and 500 ml as 120, the top of the volume range.
TEST(Kvt3SettingsRules, OpeningClampsWhatThePickersAndTheVolumeCanShow) {
    auto k = newKvt3();
    k.wait_time_s = 5000;
    k.flush_time_s = -4;
    k.sample_volume_ml = 500;
    Kvt3Settings m(k, UserDialog);
    EXPECT_EQ(m.text(QStringLiteral("wait_time_s")), QStringLiteral("00:30:00"));
    EXPECT_EQ(m.text(QStringLiteral("flush_time_s")), QStringLiteral("00:00:00"));
    EXPECT_EQ(m.text(QStringLiteral("sample_volume_ml")), QStringLiteral("120"));
    // The unit's own fields are untouched until the dialog is written.
    EXPECT_EQ(k.wait_time_s, 5000);
}

TEST(Kvt3SettingsRules, OptionFlagsExcludeEachOtherAndTheNoq4PumpDecidesTheGroups) {
    auto k = newKvt3(3100); // T Mode offered from 3067
    k.option_flags = (1u << 1) | (1u << 2) | (1u << 0); // water sensor, NOQ4, pressure switch
    Kvt3Settings m(k, SystemDialog);
    EXPECT_FALSE(shown(m, "t_mode").enabled); // the water sensor is set
    // Ticking T Mode while the water sensor is set (the CLI would be refused,
    // so clear the sensor first as a dialog's enabled box would let one).
    change(m, {{"water_sensor", "0"}, {"t_mode", "1"}});
    // Once T Mode is ticked, the water sensor box is disabled and stays clear, and the flush
    // volume and the target flow swap their enabled state.
    EXPECT_FALSE(shown(m, "water_sensor").enabled);
    EXPECT_EQ(m.text(QStringLiteral("water_sensor")), QStringLiteral("0"));
    EXPECT_TRUE(shown(m, "online_flush_volume_ml").enabled);
    EXPECT_FALSE(shown(m, "pump_target_flow_ml_min").enabled);
    // Clearing NOQ4 clears and disables the pressure switch, and swaps the flush volume and the
    // target flow back.
    change(m, {{"noq4", "0"}});
    EXPECT_EQ(m.text(QStringLiteral("pressure_switch")), QStringLiteral("0"));
    EXPECT_FALSE(shown(m, "pressure_switch").enabled);
    EXPECT_FALSE(shown(m, "online_flush_volume_ml").enabled);
    EXPECT_TRUE(shown(m, "pump_target_flow_ml_min").enabled);
    // WIFI, Bluetooth printer and simulated calibrations follow the firmware.
    EXPECT_TRUE(shown(m, "wifi").enabled);
    // At 3100 simulated calibrations are disabled, and a disabled setting refuses a new text as
    // well.
    EXPECT_FALSE(shown(m, "simulate_calibrations").enabled);
    EXPECT_TRUE(m.setText(QStringLiteral("simulate_calibrations"), QStringLiteral("1")).has_value());
}

// Bits 9 and 1 set T Mode and the water sensor together. Opening keeps T Mode and clears the water
// sensor, so the two never show as both ticked.
TEST(Kvt3SettingsRules, TModeSetOnTheUnitClearsTheWaterSensorOnOpening) {
    auto k = newKvt3(3100);
    k.option_flags = (1u << 9) | (1u << 1);
    Kvt3Settings m(k, SystemDialog);
    EXPECT_EQ(m.text(QStringLiteral("water_sensor")), QStringLiteral("0"));
    EXPECT_EQ(m.text(QStringLiteral("t_mode")), QStringLiteral("1"));
    EXPECT_TRUE(shown(m, "t_mode").visible);
    // Revision 3000 is below what T Mode needs, so the feature check fails and the control is
    // hidden.
    EXPECT_FALSE(newKvt3(3000).supports(kvt3::TModeFeature));
    auto old = newKvt3(3000);
    Kvt3Settings oldModel(old, SystemDialog);
    EXPECT_FALSE(shown(oldModel, "t_mode").visible);
}

// Each refusal must name the setting and its range or reason. The snapshot taken before must be
// unchanged, so a refused text leaves every setting as it was.
TEST(Kvt3SettingsRules, RefusedValuesNameTheSettingAndItsRangeAndChangeNothing) {
    struct Case {
        const char* setting;
        const char* value;
        const char* says;
    };
    // Each range is tested one step past its edge: 121 and 9 for the volume, 2147483648 one above
    // the largest 32-bit signed value, 32768 one above 32767, and 33 characters against 32. A
    // shown-only setting and an unknown name are refused too.
    const Case cases[] = {
        {"sample_volume_ml", "121", "from 10 to 120"},
        {"sample_volume_ml", "9", "from 10 to 120"},
        {"test_number", "2147483648", "from -2147483648 to 2147483647"},
        {"test_number", "twelve", "from -2147483648 to 2147483647"},
        {"result_format", "10", "one of 0 (ISO4406:1999)"},
        {"flush_time_s", "01:00:01", "from 00:00:00 to 01:00:00"},
        {"effective_slit_width", "32768", "from -32767 to 32767"},
        {"test_reference", "123456789012345678901234567890123", "at most 32 characters"},
        {"threshold0", "-1", "from 0 to 65535"},
        {"clock", "0", "shown only"},
        {"nonsense", "1", "no setting nonsense"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
        auto k = newKvt3();
        // Both dialog flags are combined, so the settings of either dialog can be set in one
        // model.
        Kvt3Settings m(k, UserDialog | SystemDialog);
        const auto before = m.snapshot();
        const auto refused = m.setText(QString::fromLatin1(c.setting), QString::fromLatin1(c.value));
        ASSERT_TRUE(refused.has_value());
        EXPECT_TRUE(refused->contains(QString::fromLatin1(c.setting))) << refused->toStdString();
        EXPECT_TRUE(refused->contains(QString::fromLatin1(c.says))) << refused->toStdString();
        EXPECT_EQ(m.snapshot(), before);
    }
}

// InitialiseAll is offered to the system dialog only. It replaces the opened values with those of
// a new instrument, blanking the last calibration level and the next calibration date, and cancel
// restores every opened value.
TEST(Kvt3SettingsRules, InitialiseAllSetsTheNewInstrumentValuesAndCancelPutsBackTheOpenedOnes) {
    auto k = newKvt3();
    k.serial_number = 1234;
    k.test_reference = "LAB";
    k.threshold = {1, 2, 3, 4, 5, 6, 7, 8};
    k.calibration_led_level_alarm = 12.5;
    Kvt3Settings m(k, SystemDialog);
    ASSERT_TRUE(m.offers(SettingsModel::Action::InitialiseAll, SystemDialog));
    EXPECT_FALSE(m.offers(SettingsModel::Action::InitialiseAll, UserDialog));
    m.perform(SettingsModel::Action::InitialiseAll);
    EXPECT_EQ(m.text(QStringLiteral("serial_number")), QStringLiteral("99999999"));
    EXPECT_EQ(m.text(QStringLiteral("test_reference")), QStringLiteral("UNCALIBRATED"));
    EXPECT_EQ(m.text(QStringLiteral("threshold7")), QStringLiteral("25600"));
    EXPECT_EQ(m.text(QStringLiteral("calibration_led_level_last")), QString());
    EXPECT_EQ(m.text(QStringLiteral("calibration_led_level_alarm")), QStringLiteral("50"));
    EXPECT_EQ(m.text(QStringLiteral("calibration_date_next")), QString());
    m.cancel();
    EXPECT_EQ(m.text(QStringLiteral("serial_number")), QStringLiteral("1234"));
    EXPECT_EQ(m.text(QStringLiteral("test_reference")), QStringLiteral("LAB"));
    EXPECT_EQ(m.text(QStringLiteral("threshold7")), QStringLiteral("8"));
    EXPECT_EQ(m.text(QStringLiteral("calibration_led_level_alarm")), QStringLiteral("12.5"));
}

// A wqn with only the model, firmware and factory option bits that a case needs.
DetachedFields<wqn> newWqn(unsigned model, unsigned firmware, unsigned options) {
    DetachedFields<wqn> w;
    w.model_code = model;
    w.firmware_revision = firmware;
    w.factory_options = options;
    return w;
}

// Lists drop what the unit cannot do but keep each item's stored value. currentItem gives the
// position in the pruned list, and setText takes stored values.
TEST(WqnSettingsRules, ListsArePrunedByWhatTheUnitDoesAndKeepTheirValues) {
    // An HWU before revision 3050 has no ISO4406:1987, GOST, GJB420B or GBT14039.
    auto w = newWqn(wqn::hwuModel, 3040, 0b111);
    w.result_format = 6;
    WqnSettings m(w, UserDialog);
    EXPECT_EQ(itemTexts(m, "result_format"),
              (QStringList{"ISO4406:1999", "NAS1638", "AS4059E Table 2 / GJB420B", "AS4059E Table 1", "ISO11218",
                           "AS4059F Table 2", "AS4059F Table 1"}));
    const auto items = m.items(*m.find(QStringLiteral("result_format")));
    EXPECT_EQ(items.size(), 7u);
    EXPECT_EQ(m.currentItem(QStringLiteral("result_format")), 6);
    // Without feature 1 the AS4059F items go; what follows them keeps its value.
    auto older = newWqn(wqn::hwuModel, 1050, 0b111); // an old HWU
    // At revision 1050 the two AS4059F items are gone: five remain, the last stores 4, and 5 is
    // refused.
    WqnSettings o(older, UserDialog);
    const auto oldItems = o.items(*o.find(QStringLiteral("result_format")));
    ASSERT_EQ(oldItems.size(), 5u);
    EXPECT_EQ(oldItems.back().value, 4);
    EXPECT_TRUE(o.setText(QStringLiteral("result_format"), QStringLiteral("5")).has_value());
    // A new HWU from 3056 offers all twelve; NAVAIR stores 11.
    auto newest = newWqn(wqn::hwuModel, 3060, 0b111);
    // All twelve items are listed, and the stored value 11 is accepted at position 11, the last
    // one.
    WqnSettings n(newest, UserDialog);
    EXPECT_EQ(itemTexts(n, "result_format").size(), 12);
    EXPECT_FALSE(n.setText(QStringLiteral("result_format"), QStringLiteral("11")));
    EXPECT_EQ(n.currentItem(QStringLiteral("result_format")), 11);
    // Alarm mode 7 needs feature 2 (an HWU); a YFE lists sixteen modes.
    auto yfe = newWqn(wqn::yfeModel, 1000, 0);
    // Value 7 is missing from the YFE's alarm modes, so from position 7 on each stored value is
    // one more than its position: modes[7] stores 8.
    WqnSettings y(yfe, UserDialog);
    const auto modes = y.items(*y.find(QStringLiteral("alarm_mode")));
    EXPECT_EQ(modes.size(), 16u);
    EXPECT_EQ(modes[7].value, 8);
}

// com_options 101 is a stored value sitting at position 3, and position 1 reads "-----" when there
// is no CANbus option. setText takes 101 and refuses 3, the position. UseDefaults resets the CAN
// settings but keeps node number 17, and 0 is refused as a node number.
TEST(WqnSettingsRules, ComOptionItemsCarryTheirValuesAndUseDefaultsLeavesTheNodeNumber) {
    auto w = newWqn(wqn::hwuModel, 3060, 0);
    w.com_options = 101;
    w.modbus_address = 17;
    WqnSettings m(w, UserDialog | CommsDialog);
    EXPECT_EQ(m.currentItem(QStringLiteral("com_options")), 3);
    EXPECT_EQ(itemTexts(m, "com_options")[3], QStringLiteral("4-20mA: CODES RH TEMP MUX1"));
    EXPECT_EQ(itemTexts(m, "com_options")[1], QStringLiteral("-----")); // no CANbus option
    EXPECT_FALSE(m.setText(QStringLiteral("com_options"), QStringLiteral("101")));
    EXPECT_EQ(m.text(QStringLiteral("com_options")), QStringLiteral("101"));
    EXPECT_TRUE(m.setText(QStringLiteral("com_options"), QStringLiteral("3")).has_value());
    // Without the CANbus option its baud rate and base address are disabled.
    EXPECT_FALSE(shown(m, "can_baud").enabled);
    m.perform(SettingsModel::Action::UseDefaults);
    EXPECT_EQ(m.text(QStringLiteral("can_base_address")), QStringLiteral("18FFB53F"));
    EXPECT_EQ(m.text(QStringLiteral("can_baud")), QStringLiteral("3"));
    EXPECT_EQ(m.text(QStringLiteral("modbus_address")), QStringLiteral("17"));
    EXPECT_TRUE(m.setText(QStringLiteral("modbus_address"), QStringLiteral("0")).has_value());
}

// Values the time pickers cannot show are replaced: a test interval of 90000 s and a log interval
// of -1 both open as 00:01:00, and a 4000 s test time opens as 00:02:00.
TEST(WqnSettingsRules, OpeningReplacesIntervalsThePickersCannotShow) {
    auto w = newWqn(wqn::hwuModel, 3060, 0b111);
    w.test_interval = 90000;
    w.log_interval = -1;
    w.test_time = 4000;
    WqnSettings m(w, UserDialog);
    EXPECT_EQ(m.text(QStringLiteral("test_interval")), QStringLiteral("00:01:00"));
    EXPECT_EQ(m.text(QStringLiteral("log_interval")), QStringLiteral("00:01:00"));
    EXPECT_EQ(m.text(QStringLiteral("test_time")), QStringLiteral("00:02:00"));
}

// logRelays sets bits 0 and 2. The 0b001 case lacks bit 2 and hides the alarm mode, and bit 6 adds
// the start signal control. Some cases expect a control that is shown but disabled, such as the
// test interval before continuous testing is ticked.
TEST(WqnSettingsRules, ControlsFollowTheTestModeTheFeaturesAndTheFactoryOptions) {
    struct Case {
        const char* what;
        unsigned model, firmware, options;
        Changes changes;
        const char* setting;
        bool visible, enabled;
    };
    constexpr unsigned logRelays = 0b101;
    const Case cases[] = {
        {"interval only while testing continuously", wqn::hwuModel, 3060, logRelays, {}, "test_interval", true, false},
        {"interval while testing continuously", wqn::hwuModel, 3060, logRelays, {{"test_continuously", "1"}},
         "test_interval", true, true},
        {"confirm target needs stop when clean", wqn::hwuModel, 3060, logRelays, {{"test_continuously", "1"}},
         "confirm_target_level", true, false},
        {"log interval needs log continuous", wqn::hwuModel, 3060, logRelays,
         {{"test_continuously", "1"}, {"log_continuous", "1"}}, "log_interval", true, true},
        {"a unit without a log hides log continuous", wqn::yfeModel, 3060, logRelays, {}, "log_continuous", false, false},
        {"a unit without a log hides the clock", wqn::yfeModel, 3060, logRelays, {}, "time", false, true},
        {"alarm mode needs the relays", wqn::hwuModel, 3060, 0b001, {}, "alarm_mode", false, true},
        {"alarm mode with the relays", wqn::hwuModel, 3060, logRelays, {}, "alarm_mode", true, true},
        {"a YFE has no target levels", wqn::yfeModel, 1000, logRelays, {}, "dirty[0]", false, true},
        {"the AS4059 table 2 limits have no second column", wqn::hwuModel, 3060, logRelays,
         {{"result_format", "2"}}, "dirty[1]", false, true},
        {"the ISO limits have a second column", wqn::hwuModel, 3060, logRelays, {}, "dirty[1]", true, true},
        {"start signal needs its factory option", wqn::hwuModel, 3060, logRelays, {},
         "start_signal_defines_test_duration", false, true},
        {"start signal with its factory option", wqn::hwuModel, 3060, logRelays | (1u << 6), {},
         "start_signal_defines_test_duration", true, true},
        {"confirm count needs feature 7 and confirm target", wqn::hwuModel, 3060, logRelays,
         {{"test_continuously", "1"}, {"stop_testing_when_clean", "1"}, {"confirm_target_level", "1"}},
         "continous_mode_confirm_target_n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = newWqn(c.model, c.firmware, c.options);
        WqnSettings m(w, UserDialog | CommsDialog);
        change(m, c.changes);
        const Shown s = shown(m, c.setting);
        EXPECT_EQ(s.visible, c.visible);
        EXPECT_EQ(s.enabled, c.enabled);
    }
}

// The output texts follow the alarm mode: with mode 5 they read Done and >Lower, and after mode 12
// output_1 is empty. The identification joins the model, the serial and the firmware, with 3060
// shown as v3.60.
TEST(WqnSettingsRules, OutputTextsAndIdentificationFollowTheFields) {
    auto w = newWqn(wqn::hwuModel, 3060, 0b101);
    w.serial_number = 4711;
    w.alarm_mode = 5;
    WqnSettings m(w, UserDialog);
    EXPECT_EQ(m.text(QStringLiteral("output_1")), QStringLiteral("Done"));
    EXPECT_EQ(m.text(QStringLiteral("output_2")), QStringLiteral(">Lower"));
    EXPECT_EQ(m.text(QStringLiteral("identification")), QStringLiteral("HWU#4711 v3.60"));
    EXPECT_FALSE(m.setText(QStringLiteral("alarm_mode"), QStringLiteral("12")));
    EXPECT_EQ(m.text(QStringLiteral("output_1")), QString());
}

// wqn::noValue opens as empty text, and empty text is accepted as a value, so an empty limit means
// no value rather than zero. h2o_max refuses 327.68 but takes 80.5. InitialiseAll leaves h2o_max
// empty and backlight_blue at 12, a setting that refuses 16.
TEST(WqnSettingsRules, EmptyLimitsAreNoValueAndInitialiseAllGivesTheFactoryDefaults) {
    auto w = newWqn(wqn::hwuModel, 3060, 0b101);
    w.dirty[0] = wqn::noValue;
    w.dirty[1] = 18;
    WqnSettings m(w, UserDialog | SystemDialog);
    EXPECT_EQ(m.text(QStringLiteral("dirty[0]")), QString());
    EXPECT_FALSE(m.setText(QStringLiteral("dirty[1]"), QString()));
    EXPECT_EQ(m.text(QStringLiteral("dirty[1]")), QString());
    EXPECT_TRUE(m.setText(QStringLiteral("h2o_max"), QStringLiteral("327.68")).has_value());
    EXPECT_FALSE(m.setText(QStringLiteral("h2o_max"), QStringLiteral("80.5")));
    m.perform(SettingsModel::Action::InitialiseAll);
    EXPECT_EQ(m.text(QStringLiteral("ref")), QStringLiteral("UNCALIBRATED"));
    EXPECT_EQ(m.text(QStringLiteral("level[2]")), QStringLiteral("800"));
    EXPECT_EQ(m.text(QStringLiteral("h2o_max")), QString());
    EXPECT_EQ(m.text(QStringLiteral("backlight_blue")), QStringLiteral("12"));
    EXPECT_TRUE(m.setText(QStringLiteral("backlight_blue"), QStringLiteral("16")).has_value());
}

// Firmware 4050 appears as v4.50 in the identification.
DetachedFields<kvt2> newKvt2(int capabilities, unsigned optionSet) {
    DetachedFields<kvt2> k;
    k.set.capabilities = capabilities;
    k.set.option_set = optionSet;
    k.firmware_version = 4050;
    return k;
}

// With capabilities 0 and no option bits, the format list has three items, the test time is hidden
// and the water content test is disabled. Capability 1 with option bits 4 and 6 adds a fourth
// format and shows both. The reference holds at most 14 characters: 20 are refused and 14
// accepted.
TEST(Kvt2SettingsRules, FormatListTestTimeWaterContentAndReference) {
    auto without = newKvt2(0, 0);
    Kvt2Settings a(without, UserDialog, QStringLiteral("KVT2"));
    EXPECT_EQ(itemTexts(a, "result_format"), (QStringList{"ISO", "NAS 1638", "AS4059E Table 2"}));
    EXPECT_FALSE(shown(a, "test_time").visible);
    EXPECT_FALSE(shown(a, "rh_test").enabled);
    const auto refused = a.setText(QStringLiteral("test_reference"), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains(QStringLiteral("at most 14"))) << refused->toStdString();
    EXPECT_FALSE(a.setText(QStringLiteral("test_reference"), QStringLiteral("ABCDEFGHIJKLMN")));

    auto with = newKvt2(1, (1u << 4) | (1u << 6));
    Kvt2Settings b(with, UserDialog, QStringLiteral("FOJ2"));
    EXPECT_EQ(itemTexts(b, "result_format").size(), 4);
    EXPECT_TRUE(shown(b, "test_time").visible);
    EXPECT_TRUE(shown(b, "rh_test").enabled);
    // The system dialog shows the test time whatever the options.
    Kvt2Settings sys(without, SystemDialog, QStringLiteral("KVT2"));
    // The system dialog shows test_time for the same unit whose user dialog hides it.
    EXPECT_TRUE(shown(sys, "test_time").visible);
}

// The six AS4059 target numbers are edited as one text, each number followed by its letter A to F,
// and a text in that form is parsed back into all six.
TEST(Kvt2SettingsRules, As4059TargetsAreEditedAsOneClassText) {
    auto k = newKvt2(1, 0);
    k.set.as4059_target = {6, 7, 8, 9, 10, 11};
    Kvt2Settings m(k, UserDialog, QStringLiteral("KVT2"));
    EXPECT_EQ(m.text(QStringLiteral("as4059_target")), QStringLiteral("6A/7B/8C/9D/10E/11F"));
    EXPECT_FALSE(m.setText(QStringLiteral("as4059_target"), QStringLiteral("5A/5B/5C/5D/5E/5F")));
    EXPECT_EQ(m.text(QStringLiteral("as4059_target")), QStringLiteral("5A/5B/5C/5D/5E/5F"));
    // SetClock fills current_time with the present time, checked here by its year. The
    // identification shows the unset serial as 0 and firmware 4050 as v4.50.
    m.perform(SettingsModel::Action::SetClock);
    EXPECT_TRUE(m.text(QStringLiteral("current_time")).startsWith(QString::number(QDate::currentDate().year())));
    EXPECT_EQ(m.text(QStringLiteral("identification")), QStringLiteral("KVT2#0 v4.50"));
}

} // namespace
} // namespace corvane
