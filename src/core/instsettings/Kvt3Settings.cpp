/*
 * Describes the KVT3's settings as one table of rows, each binding a named setting to a member,
 * array element or bit of the kvt3 object. Kvt3Settings layers the dialog rules over that table:
 * which rows show or can be edited, and which option flags exclude each other. applyOptionRules
 * runs when the object opens for the system dialog and again through afterChange whenever an
 * option flag is set. perform fills the working copy for "Set" and "Initialise All". store then
 * adds the clock and UTC offset to the live object and writes the instrument in one sync.
 */
#include "instsettings/Kvt3Settings.h"

#include "remote/UtcOffset.h"
#include "text/Str.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstring>

namespace corvane {

namespace {

using T = SettingType;
using settingrows::bit;
using settingrows::row;

// Short names for the dialog bits, so each row of the table below fits on one line; N marks rows
// that no dialog shows.
constexpr unsigned U = UserDialog, S = SystemDialog, US = UserDialog | SystemDialog, N = NoControl;

// Option flag bits (register 3) and test mode bits (register 20).
enum : unsigned { PressureSwitch = 0, WaterSensor = 1, Noq4 = 2, TMode = 9 };
// Bit numbers within test_mode; the rows below also use bits 7 and 10 of the same member by
// number.
enum : unsigned { StopWhenClean = 2, ConfirmTarget = 4, No4um = 6, MeasureWater = 8 };
// Values of test_sequence. They match the item values listItems gives, which are line positions in
// the test type text.
enum TestSequence : std::int64_t { Normal = 0, Continuous = 1, BottleSampling = 2 };

// The time Initialise All stores into both calibration dates.
constexpr std::int64_t noTime = 0x80000000LL;

// A row description with an explicit range. `blank` becomes blankIsMissing, so an empty field
// stores the missing-value mark.
constexpr SettingInfo info(const char* name, T type, int reg, unsigned dialogs, std::int64_t min,
                           std::int64_t max, bool blank = false, bool readOnly = false) {
    return {name, type, reg, min, max, blank, dialogs, readOnly};
}
// A row description whose range is the full range of its coding, e.g. I16 gives -32767..32767. Its
// last argument is readOnly, not blankIsMissing.
constexpr SettingInfo plain(const char* name, T type, int reg, unsigned dialogs, bool readOnly = false) {
    return {name, type, reg, typeMin(type), typeMax(type), false, dialogs, readOnly};
}

// Row order is the index the model uses for value(i), snapshots and the changed list passed to
// store. Several bit rows share one register (3 or 20), each editing only its own bit. Rows with
// register -1 live only in the object.
const std::array rows{
    // User settings.
    row<&kvt3::test_number>(plain("test_number", T::S32, 8, US)),
    row<&kvt3::result_format>(plain("result_format", T::Choice, 19, U)),
    row<&kvt3::test_sequence>(plain("test_sequence", T::Choice, 99, U)),
    row<&kvt3::setting_word_26>(info("alarm_mode", T::U16, 26, N, 0, 7)),
    // The picker would offer a whole day; the register holds no more than
    // the half hour the dialog clamps to on opening.
    row<&kvt3::wait_time_s>(info("wait_time_s", T::TimeOfDay, 23, U, 0, 1800)),
    row<&kvt3::flush_time_s>(info("flush_time_s", T::TimeOfDay, 98, US, 0, 3600)),
    row<&kvt3::sample_volume_ml>(info("sample_volume_ml", T::I16, 97, US, 10, 120)),
    row<&kvt3::repeat_n>(plain("repeat_n", T::I16, 7, U)),
    row<&kvt3::continous_mode_confirm_target_n>(plain("continous_mode_confirm_target_n", T::I16, 96, U)),
    bit<&kvt3::test_mode, StopWhenClean>(plain("stop_testing_when_clean", T::Flag, 20, U)),
    bit<&kvt3::test_mode, ConfirmTarget>(plain("confirm_target_level", T::Flag, 20, U)),
    bit<&kvt3::test_mode, 7>(plain("simulated_test", T::Flag, 20, U)),
    bit<&kvt3::test_mode, No4um>(plain("no_4um", T::Flag, 20, U)),
    bit<&kvt3::test_mode, MeasureWater>(plain("measure_water_content", T::Flag, 20, U)),
    row<&kvt3::clock>(plain("clock", T::Clock, 24, US, true)),
    row<&kvt3::calibration_date_last>(plain("calibration_date_last", T::Clock, 119, US, true)),
    row<&kvt3::calibration_date_next>(plain("calibration_date_next", T::Clock, 117, US, true)),
    row<&kvt3::rh_alarm_upper>(info("rh_alarm_upper", T::R100, 80, N, -32767, 32767, true)),
    row<&kvt3::rh_alarm_lower>(info("rh_alarm_lower", T::R100, 81, N, -32767, 32767, true)),
    row<&kvt3::temperature_alarm_upper>(info("temperature_alarm_upper", T::R100, 82, N, -32767, 32767, true)),
    row<&kvt3::temperature_alarm_lower>(info("temperature_alarm_lower", T::R100, 83, N, -32767, 32767, true)),
    // System settings.
    row<&kvt3::threshold, 0>(plain("threshold0", T::U16, 100, S)),
    row<&kvt3::threshold, 1>(plain("threshold1", T::U16, 101, S)),
    row<&kvt3::threshold, 2>(plain("threshold2", T::U16, 102, S)),
    row<&kvt3::threshold, 3>(plain("threshold3", T::U16, 103, S)),
    row<&kvt3::threshold, 4>(plain("threshold4", T::U16, 104, S)),
    row<&kvt3::threshold, 5>(plain("threshold5", T::U16, 105, S)),
    row<&kvt3::threshold, 6>(plain("threshold6", T::U16, 106, S)),
    row<&kvt3::threshold, 7>(plain("threshold7", T::U16, 107, S)),
    row<&kvt3::effective_slit_width>(plain("effective_slit_width", T::I16, 109, S)),
    row<&kvt3::effective_slit_height>(plain("effective_slit_height", T::I16, 110, S)),
    row<&kvt3::channel_depth>(plain("channel_depth", T::I16, 108, S)),
    row<&kvt3::divergence_milliradians>(plain("divergence_milliradians", T::I16, 111, S)),
    row<&kvt3::serial_number>(plain("serial_number", T::U32, 4, S)),
    row<&kvt3::test_reference>(info("test_reference", T::Text, 125, S, 0, 32)),
    row<&kvt3::pump_target_flow_ml_min>(plain("pump_target_flow_ml_min", T::I16, 114, S)),
    row<&kvt3::pump_flow_emptying_ml_min>(plain("pump_flow_emptying_ml_min", T::I16, 115, S)),
    row<&kvt3::calibration_led_level_initial>(plain("calibration_led_level_initial", T::I16, 123, S, true)),
    row<&kvt3::calibration_led_level_last>(plain("calibration_led_level_last", T::R100, 122, S, true)),
    row<&kvt3::calibration_led_level_alarm>(plain("calibration_led_level_alarm", T::R100, 121, S, true)),
    row<&kvt3::second_pump_online, 0>(plain("online_flush_volume_ml", T::I16, 161, S)),
    row<&kvt3::second_pump_online, 1>(plain("online_flush_flow_ml_min", T::I16, 162, S)),
    row<&kvt3::second_pump_online, 2>(plain("online_sample_volume_ml", T::I16, 163, S)),
    row<&kvt3::second_pump_online, 3>(plain("online_sample_flow_ml_min", T::I16, 164, S)),
    row<&kvt3::second_pump_offline, 0>(plain("offline_flush_volume_ml", T::I16, 165, S)),
    row<&kvt3::second_pump_offline, 1>(plain("offline_flush_flow_ml_min", T::I16, 166, S)),
    row<&kvt3::second_pump_offline, 2>(plain("offline_sample_volume_ml", T::I16, 167, S)),
    row<&kvt3::second_pump_offline, 3>(plain("offline_sample_flow_ml_min", T::I16, 168, S)),
    row<&kvt3::second_pump_leakage_ml_min>(plain("second_pump_leakage_ml_min", T::I16, 169, S)),
    bit<&kvt3::option_flags, PressureSwitch>(plain("pressure_switch", T::Flag, 3, S)),
    bit<&kvt3::option_flags, WaterSensor>(plain("water_sensor", T::Flag, 3, S)),
    bit<&kvt3::option_flags, Noq4>(plain("noq4", T::Flag, 3, S)),
    bit<&kvt3::option_flags, 6>(plain("unbranded", T::Flag, 3, S)),
    bit<&kvt3::option_flags, TMode>(plain("t_mode", T::Flag, 3, S)),
    bit<&kvt3::option_flags, 10>(plain("printer", T::Flag, 3, S)),
    bit<&kvt3::option_flags, 11>(plain("wifi", T::Flag, 3, S)),
    bit<&kvt3::option_flags, 12>(plain("bluetooth_printer", T::Flag, 3, S)),
    bit<&kvt3::option_flags, 13>(plain("simulate_calibrations", T::Flag, 3, S)),
    bit<&kvt3::option_flags, 14>(plain("iso11171_ref_counter", T::Flag, 3, S)),
    bit<&kvt3::test_mode, 10>(plain("bubble_mitigation", T::Flag, 20, S)),
    // Set by "Initialise All" only.
    row<&kvt3::setting_word_112>(plain("setting_word_112", T::U16, 112, N)),
    row<&kvt3::setting_words_158, 1>(plain("setting_word_159", T::I16, 159, N)),
    row<&kvt3::setting_words_158, 2>(plain("setting_word_160", T::I16, 160, N)),
    row<&kvt3::CycleCount>(plain("CycleCount", T::I16, -1, N)),
    row<&kvt3::source_drive>(plain("source_drive", T::I16, -1, N)),
};

// Every dialog rule picks its row by the name in the table above, so a renamed row silently loses
// its rule.
bool is(const SettingInfo& s, const char* name) { return std::strcmp(s.name, name) == 0; }

bool isOneOf(const SettingInfo& s, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return is(s, n); });
}

// One item per line of the built-in text, valued by its position. Three lines give items valued 0,
// 1 and 2.
std::vector<SettingsModel::Item> listItems(Str id) {
    std::vector<SettingsModel::Item> items;
    const QStringList texts = builtinText(id).split(u'\n');
    for (qsizetype i = 0; i < texts.size(); ++i)
        items.push_back({texts[i], i});
    return items;
}

} // namespace

// The clamps bring the working values into the ranges the user rows declare before
// openWithUnitValues is called. For example, a wait_time_s of 2000 opens as 1800. The order
// matters: check refuses any value outside those ranges.
Kvt3Settings::Kvt3Settings(kvt3& unit, unsigned dialogs)
    : FamilySettings(unit, unit, rows, dialogs) {
    if (serves(UserDialog)) {
        work().wait_time_s = std::clamp(work().wait_time_s, 0, 1800);
        work().flush_time_s = std::clamp(work().flush_time_s, 0, 3600);
        work().sample_volume_ml = std::clamp(work().sample_volume_ml, 10, 120);
    }
    // The system dialog opens with the option flags already made consistent. For example, TMode
    // and WaterSensor both set opens with only TMode.
    if (serves(SystemDialog))
        applyOptionRules();
    openWithUnitValues();
}

// Only the two Choice rows have items. Any other row gets an empty list, against which check would
// refuse every value.
std::vector<SettingsModel::Item> Kvt3Settings::items(const SettingInfo& s) const {
    if (is(s, "result_format"))
        return listItems(Str::Kvt3FormatItems);
    if (is(s, "test_sequence"))
        return listItems(Str::Kvt3TestTypeItems);
    return {};
}

// The rules read the working copy, so a change made through setText takes effect on the next call.
// Example: with test_sequence Continuous, StopWhenClean set and ConfirmTarget clear,
// confirm_target_level shows, while repeat_n and the confirm-count row stay hidden.
bool Kvt3Settings::visible(const SettingInfo& s) const {
    const kvt3& k = work();
    const bool continuous = k.test_sequence == Continuous;
    const bool stop = (k.test_mode >> StopWhenClean) & 1u;
    const bool confirm = (k.test_mode >> ConfirmTarget) & 1u;
    // Rows set only by buttons never show, whatever the other rules would say.
    if (s.dialogs == NoControl)
        return false;
    if (isOneOf(s, {"wait_time_s", "stop_testing_when_clean"}))
        return continuous;
    if (is(s, "confirm_target_level"))
        return continuous && stop;
    if (is(s, "repeat_n"))
        return continuous && !stop;
    if (is(s, "continous_mode_confirm_target_n"))
        return continuous && k.supports(kvt3::ConfirmTargetCount) && stop && confirm;
    // Shown only when the unit supports it and result_format is 2 or 5.
    if (is(s, "no_4um"))
        return k.supports(kvt3::No4um) && (k.result_format == 2 || k.result_format == 5);
    if (is(s, "measure_water_content"))
        return (k.option_flags >> WaterSensor) & 1u;
    // A model serving the user dialog hides flush time for bottle sampling. A model serving only
    // the system dialog always shows it.
    if (is(s, "flush_time_s"))
        return !serves(UserDialog) || k.test_sequence != BottleSampling;
    if (is(s, "t_mode"))
        return k.supports(kvt3::TModeFeature);
    return true;
}

// Unlike visible, these rules grey a row out while keeping it shown. setText refuses a disabled
// row just as it refuses a hidden one.
bool Kvt3Settings::enabled(const SettingInfo& s) const {
    const kvt3& k = work();
    const bool noq4 = (k.option_flags >> Noq4) & 1u;
    // T mode and the water sensor exclude each other: each can be edited only while the other bit
    // is clear.
    if (is(s, "t_mode"))
        return k.supports(kvt3::TModeFeature) && ((k.option_flags >> WaterSensor) & 1u) == 0;
    if (is(s, "water_sensor"))
        return ((k.option_flags >> TMode) & 1u) == 0;
    if (is(s, "wifi"))
        return k.supports(kvt3::Wifi);
    if (is(s, "bluetooth_printer"))
        return k.supports(kvt3::BluetoothPrinter);
    if (is(s, "simulate_calibrations"))
        return k.supports(kvt3::SimulateCalibrations);
    // The second-pump group and the pressure switch can be edited only with Noq4 set. The standard
    // pump rows below can be edited only without it.
    if (is(s, "pressure_switch") || std::strncmp(s.name, "online_", 7) == 0
        || std::strncmp(s.name, "offline_", 8) == 0 || is(s, "second_pump_leakage_ml_min"))
        return noq4;
    // The pump group of the system dialog; the user dialog keeps sample
    // volume and flush time whatever pump is fitted.
    if (isOneOf(s, {"pump_target_flow_ml_min", "pump_flow_emptying_ml_min"}))
        return !noq4;
    // In the user dialog these two stay enabled whatever the Noq4 bit says.
    if (isOneOf(s, {"sample_volume_ml", "flush_time_s"}) && !serves(UserDialog))
        return !noq4;
    return true;
}

QString Kvt3Settings::toolTip(const SettingInfo& s) const {
    if (is(s, "t_mode"))
        return builtinText(Str::TModeToolTip);
    if (is(s, "printer"))
        return builtinText(Str::PrinterToolTip);
    return {};
}

// The trailing return covers an Action value outside the listed cases.
bool Kvt3Settings::offers(Action action, unsigned dialog) const {
    switch (action) {
    case Action::SetClock: return dialog == UserDialog;
    case Action::InitialiseAll: return dialog == SystemDialog;
    case Action::UseDefaults: return false;
    }
    return false;
}

// setText calls this after storing a value, so changing one of these flags reapplies the
// exclusions at once.
void Kvt3Settings::afterChange(const SettingInfo& s) {
    if (isOneOf(s, {"pressure_switch", "water_sensor", "noq4", "t_mode"}))
        applyOptionRules();
}

// Order decides conflicts. TMode is tested first, so when both bits are set only WaterSensor is
// cleared: bits 1 and 9 set (0x202) become 0x200. The pressure switch is cleared whenever Noq4 is
// clear.
void Kvt3Settings::applyOptionRules() {
    unsigned& o = work().option_flags;
    if (o & (1u << TMode))
        o &= ~(1u << WaterSensor);
    if (o & (1u << WaterSensor))
        o &= ~(1u << TMode);
    if ((o & (1u << Noq4)) == 0)
        o &= ~(1u << PressureSwitch);
}

// Both actions change only the working copy. Nothing reaches the instrument until write, and
// cancel discards it along with clockSet_.
void Kvt3Settings::perform(Action action) {
    kvt3& k = work();
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // The clock row now differs from its opening value; store later overwrites the live clock with
    // the time of the write itself.
    if (action == Action::SetClock) {
        k.clock = now;
        clockSet_ = true;
        return;
    }
    if (action != Action::InitialiseAll)
        return;
    // Presets for every table row except setting_words_158[0]. They include rows that no dialog
    // shows, such as the register -1 fields.
    k.serial_number = 99999999;
    k.test_reference = "UNCALIBRATED";
    k.threshold = {100, 200, 800, 1600, 3200, 6400, 12800, 25600};
    k.result_format = 0;
    k.setting_word_26 = 0;
    k.setting_word_112 = 0;
    k.wait_time_s = 0;
    k.flush_time_s = 30;
    k.test_mode = 0;
    k.test_number = 0;
    k.CycleCount = 0;
    k.source_drive = 4095;
    k.effective_slit_width = 68;
    k.effective_slit_height = 160;
    k.divergence_milliradians = 0;
    k.channel_depth = 400;
    k.rh_alarm_upper = k.rh_alarm_lower = settingrows::missingReal;
    k.temperature_alarm_upper = k.temperature_alarm_lower = settingrows::missingReal;
    // For an I16 row, toValue reads INT_MIN as missing, so this field shows blank.
    k.calibration_led_level_initial = INT_MIN;
    k.calibration_led_level_last = settingrows::missingReal;
    k.calibration_led_level_alarm = 50.0;
    k.calibration_date_last = k.calibration_date_next = noTime;
    k.clock = now;
    // 100 lies inside the 10..120 range of the sample_volume_ml row.
    k.pump_target_flow_ml_min = k.pump_flow_emptying_ml_min = k.sample_volume_ml = 100;
    k.setting_words_158[1] = k.setting_words_158[2] = 100;
    k.second_pump_online = {90, 50, 50, 50};
    k.second_pump_offline = {40, 20, 40, 20};
    k.second_pump_leakage_ml_min = 0;
}

// Only the changed row indices are passed to putChanged. The clock and UTC offset are then set on
// the live object directly, so that a single sync sends everything.
QStringList Kvt3Settings::store(const std::vector<std::size_t>& changed) {
    putChanged(changed);
    QStringList messages;
    // Stamped with the time of writing rather than the time "Set" was pressed.
    if (clockSet_)
        live().clock = QDateTime::currentSecsSinceEpoch();
    if (serves(UserDialog)) {
        // The instrument stamps its results in local time: it is given the
        // computer's offset from UTC as it is now, when the register holds it.
        if (const auto offset = UtcOffset::forRegister())
            live().utc_offset_s = *offset;
        else
            messages << UtcOffset::notWritten();
    }
    // UTC offset failure only adds a message; the write still goes ahead, and the messages are
    // returned to the caller.
    instrument().sync(Instrument::Write);
    return messages;
}

} // namespace corvane
