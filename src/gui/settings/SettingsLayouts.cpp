/*
 * Builds the settings-dialog layouts of the three instrument families as plain values, one
 * function per dialog, and picks one for a model. Each function returns a SettingsLayout in
 * aggregate order: title, dialog id, groups, sub-dialog button text and sub-dialog layout. Each
 * group is given as title, fields and column, with gridColumns left at 0 unless set. A field pairs
 * a model setting's name with its label, where '&' marks the Qt keyboard mnemonic, and its control
 * defaults to Auto. Only wqnUser carries a sub-dialog, the wqnComms layout behind its button;
 * forModel chooses among the functions by the model's dynamic type and the dialog id.
 */
#include "settings/SettingsLayouts.h"

#include "instsettings/Kvt2Settings.h"
#include "instsettings/Kvt3Settings.h"
#include "instsettings/WqnSettings.h"
#include "text/Str.h"

#include <QCoreApplication>

namespace corvane::gui::SettingsLayouts {

namespace {

// Translates under the context "SettingsLayouts", so translation files must list these strings
// under that context; with no translation loaded, Qt returns the text as given.
QString t(const char* text) { return QCoreApplication::translate("SettingsLayouts", text); }

using Field = SettingsLayout::Field;
using Group = SettingsLayout::Group;

// The threshold edits of a dialog, labelled by their sizes.
Group thresholds(std::initializer_list<std::pair<const char*, const char*>> settingAndSize,
                 std::vector<Field> extra, const QString& title, int column) {
    // Only title, fields and column are given, so gridColumns stays 0 and the group is a plain
    // labelled form, not a table.
    Group g{title, {}, column};
    // Each size becomes its label with a colon and no mnemonic, e.g. {"threshold0", "4u"} gives
    // the field threshold0 labelled "4u:"; the sizes go through fromLatin1, not t(), so they are
    // never translated.
    for (const auto& [setting, size] : settingAndSize)
        g.fields.push_back({setting, QString::fromLatin1(size) + u':'});
    // Extra fields, such as a noise or detection threshold, follow the size rows in their given
    // order; `extra` is a by-value copy, so moving its fields out leaves the caller's list
    // untouched.
    for (Field& f : extra)
        g.fields.push_back(std::move(f));
    return g;
}

} // namespace

// User dialog of Kvt3 models: three groups stacked in column 0 and no sub-dialog, so the last two
// members are empty. Several names here (test_number, flush_time_s, sample_volume_ml, clock, the
// calibration dates) also appear as fields in kvt3System, where they carry different labels
// without mnemonics.
SettingsLayout kvt3User() {
    return {builtinText(Str::Kvt3UserSettingsTitle), UserDialog,
            {{t("Test"),
              {{"test_number", t("Test &Number:")},
               {"result_format", t("&Format:")},
               {"test_sequence", t("Test &Type:")},
               {"flush_time_s", t("F&lush Time:")},
               {"sample_volume_ml", t("Sample &Volume (ml):")},
               {"no_4um", t("No 4um")},
               {"simulated_test", t("Si&mulated Test")},
               {"measure_water_content", t("Measure &Water Content")}},
              0},
             {t("Continuous Testing"),
              {{"wait_time_s", t("W&ait:")},
               {"stop_testing_when_clean", t("Stop Testing When &Clean")},
               {"confirm_target_level", t("Confirm Target Level Before St&opping")},
               {"continous_mode_confirm_target_n", t("Times:")},
               {"repeat_n", t("&Repeat Tests:")}},
              0},
             {t("Instrument"),
              {{"clock", t("Current Time:")},
               {"calibration_date_last", t("Calibrated:")},
               {"calibration_date_next", t("Calibration Due:")}},
              0}},
            {},
            nullptr};
}

// System dialog of Kvt3 models, spread over three columns: thresholds and flow cell in 0,
// identity, pump and calibration in 1, second pump and options in 2. The eight thresholds get only
// their size labels from the helper above.
SettingsLayout kvt3System() {
    return {builtinText(Str::Kvt3SystemSettingsTitle), SystemDialog,
            {thresholds({{"threshold0", "4u"}, {"threshold1", "6u"}, {"threshold2", "14u"}, {"threshold3", "21u"},
                         {"threshold4", "25u"}, {"threshold5", "38u"}, {"threshold6", "50u"}, {"threshold7", "70u"}},
                        {}, t("Thresholds"), 0),
             {t("Flow Cell"),
              {{"effective_slit_width", t("Effective Slit Width (microns):")},
               {"effective_slit_height", t("Effective Slit Height:")},
               {"channel_depth", t("Effective Channel Depth:")},
               {"divergence_milliradians", t("Beam Divergence (milli-radians):")}},
              0},
             {t("Identity"),
              {{"serial_number", t("Serial Number:")},
               {"test_reference", t("Test Reference:")},
               {"test_number", t("Test Number:")}},
              1},
             {t("Pump"),
              {{"pump_target_flow_ml_min", t("Sampling Flow Rate (ml/minute):")},
               {"pump_flow_emptying_ml_min", t("Emptying Flow Rate (ml/minute):")},
               {"sample_volume_ml", t("Sample Volume (ml):")},
               {"flush_time_s", t("Auto Flush:")}},
              1},
             {t("Calibration"),
              {{"calibration_led_level_initial", t("Cal. Initial LED level:")},
               {"calibration_led_level_last", t("Last LED level %:")},
               {"calibration_led_level_alarm", t("Alarm LED level %:")},
               {"clock", t("Current Date:")},
               {"calibration_date_last", t("Calibrated:")},
               {"calibration_date_next", t("Calibration Due:")}},
              1},
             {t("Second Pump"),
              {{"online_flush_volume_ml", t("Online Flush Volume (ml):")},
               {"online_flush_flow_ml_min", t("Online Flush Flow (ml/min):")},
               {"online_sample_volume_ml", t("Online Sample Volume (ml):")},
               {"online_sample_flow_ml_min", t("Online Sample Flow (ml/min):")},
               {"offline_flush_volume_ml", t("Offline Flush Volume (ml):")},
               {"offline_flush_flow_ml_min", t("Offline Flush Flow (ml/min):")},
               {"offline_sample_volume_ml", t("Offline Sample Volume (ml):")},
               {"offline_sample_flow_ml_min", t("Offline Sample Flow (ml/min):")},
               {"second_pump_leakage_ml_min", t("Leakage (ml/min):")}},
              2},
             {t("Options"),
              {{"pressure_switch", t("Pressure Switch")},
               {"water_sensor", t("W - Water Sensor")},
               {"noq4", t("NOQ4")},
               {"unbranded", t("Unbranded")},
               {"t_mode", t("T Mode")},
               {"printer", t("Printer")},
               {"wifi", t("WIFI")},
               {"bluetooth_printer", t("Bluetooth Printer")},
               {"simulate_calibrations", t("Simulate Calibrations")},
               {"iso11171_ref_counter", t("ISO11171 Ref. Counter")},
               {"bubble_mitigation", t("Bubble Mitigation")}},
              2}},
            {},
            nullptr};
}

// A single-group communications layout; forModel returns it for a WQN model asked for CommsDialog,
// and wqnUser holds its own copy as its sub-dialog.
SettingsLayout wqnComms() {
    return {builtinText(Str::WqnCommsSettingsTitle), CommsDialog,
            {{t("Machine Interface"),
              {{"com_options", t("&Machine Interface:")},
               {"modbus_address", t("&Node Number:")},
               {"can_baud", t("CANBUS &Baud rate:")},
               {"can_base_address", t("Base &Address:")}},
              0}},
            {},
            nullptr};
}

SettingsLayout wqnUser() {
    // The limit table is built before the return so that its sixteen fields can come from the two
    // name arrays and gridColumns can be set afterwards.
    Group limits{t("Contamination Code Target/Alarm Levels"), {}, 1};
    static const char* const upper[] = {"dirty[0]", "dirty[1]", "dirty[2]", "dirty[3]",
                                        "dirty[4]", "dirty[5]", "dirty[6]", "dirty[7]"};
    static const char* const lower[] = {"clean[0]", "clean[1]", "clean[2]", "clean[3]",
                                        "clean[4]", "clean[5]", "clean[6]", "clean[7]"};
    // The upper names go in first: with eight grid columns the fields fill two rows, so row one is
    // dirty[0]..dirty[7], labelled by its first field's "Upper", and row two is
    // clean[0]..clean[7], labelled "Lower". Swapping these two loops would swap the rows.
    for (const char* name : upper)
        limits.fields.push_back({name, t("Upper")});
    for (const char* name : lower)
        limits.fields.push_back({name, t("Lower")});
    // Eight columns match the eight names in each array; the column headings above them come from
    // the model, not from this layout.
    limits.gridColumns = 8;
    // User dialog of WQN models, in columns 0 and 1 with the limit table in column 1. It is the
    // only layout here with a sub-dialog button, and its comms layout is made anew on each call
    // and held as const through the shared pointer.
    return {builtinText(Str::RemoteDeviceSettingsTitle), UserDialog,
            {{t("Test"),
              {{"test_number", t("Test &Number:")},
               {"result_format", t("&Format:")},
               {"test_time", t("Test &Duration:")},
               {"simulated_test", t("Simulated &Test")},
               {"low_flow_alarm_disabled", t("Low Flow Alarm Disabled (Clean Systems)")},
               {"no_4um", t("No 4um")},
               {"start_signal_defines_test_duration", t("Start Signal Defines Test Duration")},
               {"enable_gte_on_display", t("Enable >= on Device Result Display")},
               {"enforce_count_floor", t("Enforce Count Floor")}},
              0},
             {t("Continuous Testing"),
              {{"test_continuously", t("Test &Continuously")},
               {"test_interval", t("&Interval:")},
               {"start_testing_automatically", t("Start Testing &Automatically")},
               {"stop_testing_when_clean", t("Stop Testing When C&lean")},
               {"confirm_target_level", t("Confirm Target Level Before St&opping")},
               {"continous_mode_confirm_target_n", t("Times:")},
               {"ignore_initial_n", t("Ignore Initial Tests:")},
               {"log_continuous", t("Lo&g Continuous")},
               {"log_interval", t("Log Interval:")}},
              0},
             limits,
             {t("Climate Limits"),
              {{"h2o_max", t("RH Upper (%):")},
               {"h2o_min", t("RH Lower (%):")},
               {"temperature_max", t("Temperature Upper ('C):")},
               {"temperature_min", t("Temperature Lower ('C):")}},
              1},
             {t("Alarm Outputs"),
              {{"alarm_mode", t("Alarm &Mode:")}, {"output_1", t("Output 1:")}, {"output_2", t("Output 2:")}},
              1},
             {t("Instrument"),
              {{"time", t("Current Time:")},
               {"identification", t("Identification:")},
               {"calibration_date_last", t("Calibrated:")},
               {"calibration_date_next", t("Calibration Due:")}},
              1}},
            t("Comm&unications..."),
            std::make_shared<const SettingsLayout>(wqnComms())};
}

// System dialog of WQN models. The threshold group adds a Detection field after its eight level[n]
// sizes, and the three backlight colours ask for sliders; every other field uses the Auto control.
SettingsLayout wqnSystem() {
    return {builtinText(Str::WqnSystemSettingsTitle), SystemDialog,
            {thresholds({{"level[0]", "4u"}, {"level[1]", "6u"}, {"level[2]", "14u"}, {"level[3]", "21u"},
                         {"level[4]", "25u"}, {"level[5]", "38u"}, {"level[6]", "50u"}, {"level[7]", "70u"}},
                        {{"detection_threshold", t("Detection:")}}, t("Thresholds"), 0),
             {t("Test"),
              {{"test_time", t("Accumulation Time:")},
               {"test_interval", t("Interval:")},
               {"test_continuously", t("Auto-repeat")}},
              0},
             {t("Flow Cell"),
              {{"effective_slit_width", t("Effective Slit Width (microns):")},
               {"effective_slit_height", t("Effective Slit Height:")},
               {"channel_depth", t("Effective Channel Depth:")},
               {"divergence_milliradians", t("Beam Divergence (milli-radians):")},
               {"flow_multiplier", t("Flow Rate Display Multiplier/1000:")}},
              1},
             {t("Identity"),
              {{"serial_number", t("Serial Number:")},
               {"test_number", t("Test Number:")},
               {"ref", t("Test Reference:")},
               {"source_drive", t("Source Drive:")}},
              1},
             {t("Calibration"),
              {{"calibration_led_level_initial", t("Cal. Initial LED level:")},
               {"calibration_led_level_last", t("Last LED level %:")},
               {"calibration_led_level_alarm", t("Alarm LED level %:")},
               {"time", t("Current Time:")},
               {"calibration_date_last", t("Calibrated:")},
               {"calibration_date_next", t("Calibration Due:")}},
              1},
             {t("Factory Set Options"),
              {{"data_logging", t("Data Logging")},
               {"water_sensor", t("W - Water Sensor")},
               {"alarm_relays", t("R - Alarm Relays")},
               {"k_buttons_disabled", t("K Buttons Disabled")},
               {"canbus", t("CANbus")},
               {"start_signal_delimited", t("Start Signal Delimited")},
               {"usb_host", t("USB Host")},
               {"analog_4_20ma", t("4-20mA")},
               {"iso4406_gte_display", t("ISO4406 >= Display")},
               {"option_enforce_count_floor", t("Enforce Count Floor")},
               {"simulated_calibrations", t("Simulated Calibrations")},
               {"bubble_mitigation", t("Bubble Mitigation")},
               {"rolling_display", t("Rolling Display (AZ2)")}},
              2},
             {t("Backlight"),
              {{"backlight_red", t("Red:"), SettingsLayout::Control::Slider},
               {"backlight_green", t("Green:"), SettingsLayout::Control::Slider},
               {"backlight_blue", t("Blue:"), SettingsLayout::Control::Slider}},
              2}},
            {},
            nullptr};
}

// User dialog of Kvt2 models. Its title is the same builtin text as wqnUser's, and the test_time
// label is builtin text plus a colon rather than a t() string, so its wording follows builtinText
// and not this file's translations.
SettingsLayout kvt2User() {
    return {builtinText(Str::RemoteDeviceSettingsTitle), UserDialog,
            {{t("Test"),
              {{"test_reference", t("Test &Reference:")},
               {"test_type", t("Test &Type:")},
               {"result_format", t("&Format:")},
               {"test_number", t("Test &Number:")},
               {"test_interval_minutes", t("Test &Interval (Minutes):")},
               {"test_time", builtinText(Str::TestTimeLabel) + u':'},
               {"continuous_test_log_all", t("&Log all test results")},
               {"continuous_test_confirm_target", t("&Confirm Target Level")},
               {"simulate", t("Si&mulate Test Results")},
               {"rh_test", t("Measure &Water Content")}},
              0},
             {t("Alarm Levels"),
              {{"iso_target", t("ISO (Clean Alarm Level):")},
               {"as4059_target", t("AS4059E-2 (Clean):")},
               {"NAS_target_class", t("NAS1638/AS4059E-1 (Clean):")},
               {"dirty_alarm_level_iso", t("ISO (Dirty Alarm Level):")},
               {"dirty_alarm_level_as4059", t("AS4059E-2 (Dirty):")},
               {"dirty_alarm_level_nas", t("NAS1638/AS4059E-1 (Dirty):")},
               {"alarm_mode", t("Alarm &Mode:")}},
              1},
             {t("Instrument"),
              {{"current_time", t("Current Time:")}, {"identification", t("Identification:")}},
              1}},
            {},
            nullptr};
}

// System dialog of Kvt2 models, with sixteen thresholds split into two groups: threshold0..7,
// sized 3u..11u, under Spot in column 0, and threshold8..15, sized 12u..70u, under Line in column
// 1, each closed by its own noise field. Modes goes to column 1, Line's column, although it is
// listed after the column-2 groups; its column number, not its place in the list, decides where it
// goes.
SettingsLayout kvt2System() {
    return {builtinText(Str::Kvt2SystemSettingsTitle), SystemDialog,
            {thresholds({{"threshold0", "3u"}, {"threshold1", "4u"}, {"threshold2", "6u"}, {"threshold3", "7u"},
                         {"threshold4", "8u"}, {"threshold5", "9u"}, {"threshold6", "10u"}, {"threshold7", "11u"}},
                        {{"spot_noise_threshold", t("Noise:")}}, t("Spot"), 0),
             thresholds({{"threshold8", "12u"}, {"threshold9", "13u"}, {"threshold10", "14u"}, {"threshold11", "21u"},
                         {"threshold12", "25u"}, {"threshold13", "38u"}, {"threshold14", "50u"}, {"threshold15", "70u"}},
                        {{"line_noise_threshold", t("Noise:")}}, t("Line"), 1),
             {t("Servo"),
              {{"servo_position_1", t("Servo Position 1:")},
               {"servo_position_2", t("Servo Position 2:")},
               {"servo_position_3", t("Servo Position 3:")},
               {"servo_position_1A", t("Servo Position 1A:")},
               {"servo_ramp_time_ms", t("Servo Ramp Time ms:")}},
              2},
             {t("Pump"),
              {{"pump_emptying_speed", t("Emptying Speed %:")},
               {"pump_sampling_speed", t("Sampling Speed %:")},
               {"line_sample_volume", t("Line Sample Volume:")},
               {"spot_sample_volume", t("Spot Sample Volume:")},
               {"line_multiplier", t("Line Multiplier %:")},
               {"spot_multiplier", t("Spot Multiplier %:")},
               {"pump_pulses_per_litre", t("Pump Tacho Pulses Per Litre:")},
               {"test_time", t("Test Time:")}},
              2},
             {t("Modes"),
              {{"pump_calibration_mode", t("Pump Calibration Mode")},
               {"test_auto", t("Auto Cycle Mode")},
               {"correct_counts", t("Correct Counts")},
               {"service_mode", t("Service Mode")}},
              1}},
            {},
            nullptr};
}

// Picks the layout by the model's dynamic type: a Kvt3Settings or a WqnSettings model gets its own
// family's layouts, and every other model gets the Kvt2 ones.
SettingsLayout forModel(const SettingsModel& model, unsigned dialog) {
    // Only SystemDialog selects a system layout. Any other id gives the user layout, except
    // CommsDialog on a WQN model; e.g. a Kvt3 model asked for CommsDialog gets kvt3User.
    const bool system = dialog == SystemDialog;
    if (dynamic_cast<const Kvt3Settings*>(&model))
        return system ? kvt3System() : kvt3User();
    if (dynamic_cast<const WqnSettings*>(&model))
        return system ? wqnSystem() : dialog == CommsDialog ? wqnComms() : wqnUser();
    // Reached for any model that is neither Kvt3Settings nor WqnSettings, not only for Kvt2
    // models.
    return system ? kvt2System() : kvt2User();
}

} // namespace corvane::gui::SettingsLayouts
