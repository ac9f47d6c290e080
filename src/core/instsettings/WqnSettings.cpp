/*
 * Defines the WQN family's table of settings and the rules its dialogs apply over that table. Each
 * row ties a setting name, type, register, dialog bits and range to a wqn field, an element of
 * one, or a single bit of one. FamilySettings is handed this table. The visible, enabled and items
 * rules read feature support, the factory option bits (register 3) and the test-mode bits
 * (register 20) from work(), so a change made in a dialog at once alters what else is offered. The
 * buttons change work(); store() puts the changed rows in, stamps the clock if Set was pressed,
 * and syncs the instrument for writing.
 */
#include "instsettings/WqnSettings.h"

#include "comms/IdentificationCycle.h"
#include "instruments/InstrumentTexts.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDateTime>

#include <array>
#include <cstring>

namespace corvane {

namespace {

using T = SettingType;
using settingrows::bit;
using settingrows::row;

// Short dialog masks for the table: a US row belongs to both the user and the system dialog, and
// an N row has no control.
constexpr unsigned U = UserDialog, S = SystemDialog, C = CommsDialog, US = UserDialog | SystemDialog,
                   N = NoControl;

// Factory set options (register 3).
enum : unsigned { OptLog = 0, OptWater = 1, OptRelays = 2, OptKDisabled = 3, OptCan = 4, OptStartSignal = 6,
                  OptUsbHost = 7, Opt4to20 = 8, OptGte = 9, OptCountFloor = 10, OptSimCal = 11 };
// Test mode bits (register 20).
enum : unsigned { Continuous = 0, StopWhenClean = 2, LogContinuous = 3, ConfirmTarget = 4 };

// A row with its own min and max, for values the type's range does not bound tightly enough, such
// as test_time at 0 to 3600.
constexpr SettingInfo info(const char* name, T type, int reg, unsigned dialogs, std::int64_t min,
                           std::int64_t max, bool blank = false, bool readOnly = false) {
    return {name, type, reg, min, max, blank, dialogs, readOnly};
}
// The range is the whole range of the type, taken from typeMin and typeMax.
constexpr SettingInfo plain(const char* name, T type, int reg, unsigned dialogs, bool readOnly = false) {
    return {name, type, reg, typeMin(type), typeMax(type), false, dialogs, readOnly};
}
// A limit-table row: the type's range, the blank flag set, and the user dialog only.
constexpr SettingInfo limit(const char* name, T type, int reg) {
    return {name, type, reg, typeMin(type), typeMax(type), true, U, false};
}

const std::array rows{
    // User settings.
    row<&wqn::test_number>(plain("test_number", T::S32, 8, US)),
    row<&wqn::result_format>(plain("result_format", T::Choice, 19, U)),
    row<&wqn::test_time>(info("test_time", T::TimeOfDay, 18, US, 0, 3600)),
    row<&wqn::test_interval>(info("test_interval", T::TimeOfDay, 22, US, 0, 86400)),
    row<&wqn::log_interval>(info("log_interval", T::TimeOfDay, 84, U, 0, 86400)),
    bit<&wqn::test_mode, Continuous>(plain("test_continuously", T::Flag, 20, US)),
    bit<&wqn::test_mode, 1>(plain("start_testing_automatically", T::Flag, 20, U)),
    bit<&wqn::test_mode, StopWhenClean>(plain("stop_testing_when_clean", T::Flag, 20, U)),
    bit<&wqn::test_mode, LogContinuous>(plain("log_continuous", T::Flag, 20, U)),
    bit<&wqn::test_mode, ConfirmTarget>(plain("confirm_target_level", T::Flag, 20, U)),
    bit<&wqn::test_mode, 5>(plain("start_signal_defines_test_duration", T::Flag, 20, U)),
    bit<&wqn::test_mode, 6>(plain("no_4um", T::Flag, 20, U)),
    bit<&wqn::test_mode, 7>(plain("simulated_test", T::Flag, 20, U)),
    bit<&wqn::test_mode, 8>(plain("low_flow_alarm_disabled", T::Flag, 20, U)),
    bit<&wqn::test_mode, 10>(plain("enable_gte_on_display", T::Flag, 20, U)),
    bit<&wqn::test_mode, 11>(plain("enforce_count_floor", T::Flag, 20, U)),
    row<&wqn::ignore_initial_n>(plain("ignore_initial_n", T::I16, 7, U)),
    row<&wqn::continous_mode_confirm_target_n>(plain("continous_mode_confirm_target_n", T::I16, 96, U)),
    row<&wqn::dirty, 0>(limit("dirty[0]", T::I16, 64)),
    row<&wqn::dirty, 1>(limit("dirty[1]", T::I16, 65)),
    row<&wqn::dirty, 2>(limit("dirty[2]", T::I16, 66)),
    row<&wqn::dirty, 3>(limit("dirty[3]", T::I16, 67)),
    row<&wqn::dirty, 4>(limit("dirty[4]", T::I16, 68)),
    row<&wqn::dirty, 5>(limit("dirty[5]", T::I16, 69)),
    row<&wqn::dirty, 6>(limit("dirty[6]", T::I16, 70)),
    row<&wqn::dirty, 7>(limit("dirty[7]", T::I16, 71)),
    row<&wqn::clean, 0>(limit("clean[0]", T::I16, 72)),
    row<&wqn::clean, 1>(limit("clean[1]", T::I16, 73)),
    row<&wqn::clean, 2>(limit("clean[2]", T::I16, 74)),
    row<&wqn::clean, 3>(limit("clean[3]", T::I16, 75)),
    row<&wqn::clean, 4>(limit("clean[4]", T::I16, 76)),
    row<&wqn::clean, 5>(limit("clean[5]", T::I16, 77)),
    row<&wqn::clean, 6>(limit("clean[6]", T::I16, 78)),
    row<&wqn::clean, 7>(limit("clean[7]", T::I16, 79)),
    row<&wqn::h2o_max>(limit("h2o_max", T::R100, 80)),
    row<&wqn::h2o_min>(limit("h2o_min", T::R100, 81)),
    row<&wqn::temperature_max>(limit("temperature_max", T::R100, 82)),
    row<&wqn::temperature_min>(limit("temperature_min", T::R100, 83)),
    row<&wqn::alarm_mode>(plain("alarm_mode", T::Choice, 26, U)),
    settingrows::display<wqn>(plain("output_1", T::Display, -1, U, true)),
    settingrows::display<wqn>(plain("output_2", T::Display, -1, U, true)),
    row<&wqn::time>(plain("time", T::Clock, 24, US, true)),
    settingrows::display<wqn>(plain("identification", T::Display, -1, U, true)),
    row<&wqn::calibration_date_last>(plain("calibration_date_last", T::Clock, 119, US, true)),
    row<&wqn::calibration_date_next>(plain("calibration_date_next", T::Clock, 117, US, true)),
    // Communications.
    row<&wqn::com_options>(plain("com_options", T::Choice, 93, C)),
    row<&wqn::modbus_address>(info("modbus_address", T::I16, 6, C, 1, 247)),
    row<&wqn::can_baud>(plain("can_baud", T::Choice, 92, C)),
    row<&wqn::can_base_address>(plain("can_base_address", T::Hex, 90, C)),
    // System settings.
    row<&wqn::level, 0>(plain("level[0]", T::U16, 100, S)),
    row<&wqn::level, 1>(plain("level[1]", T::U16, 101, S)),
    row<&wqn::level, 2>(plain("level[2]", T::U16, 102, S)),
    row<&wqn::level, 3>(plain("level[3]", T::U16, 103, S)),
    row<&wqn::level, 4>(plain("level[4]", T::U16, 104, S)),
    row<&wqn::level, 5>(plain("level[5]", T::U16, 105, S)),
    row<&wqn::level, 6>(plain("level[6]", T::U16, 106, S)),
    row<&wqn::level, 7>(plain("level[7]", T::U16, 107, S)),
    row<&wqn::detection_threshold>(plain("detection_threshold", T::U16, 113, S)),
    row<&wqn::effective_slit_width>(plain("effective_slit_width", T::I16, 109, S)),
    row<&wqn::effective_slit_height>(plain("effective_slit_height", T::I16, 110, S)),
    row<&wqn::channel_depth>(plain("channel_depth", T::I16, 108, S)),
    row<&wqn::divergence_milliradians>(plain("divergence_milliradians", T::I16, 111, S)),
    row<&wqn::flow_multiplier>(plain("flow_multiplier", T::U16, 112, S)),
    row<&wqn::serial_number>(plain("serial_number", T::U32, 4, S)),
    row<&wqn::ref>(info("ref", T::Text, 10, S, 0, 16)),
    row<&wqn::source_drive>(plain("source_drive", T::I16, 114, S)),
    row<&wqn::calibration_led_level_initial>(info("calibration_led_level_initial", T::I16, 123, S, -32767, 32767, true)),
    row<&wqn::calibration_led_level_last>(info("calibration_led_level_last", T::R100, 122, S, -32767, 32767, true)),
    row<&wqn::calibration_led_level_alarm>(info("calibration_led_level_alarm", T::R100, 121, S, -32767, 32767, true)),
    bit<&wqn::factory_options, OptLog>(plain("data_logging", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptWater>(plain("water_sensor", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptRelays>(plain("alarm_relays", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptKDisabled>(plain("k_buttons_disabled", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptCan>(plain("canbus", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptStartSignal>(plain("start_signal_delimited", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptUsbHost>(plain("usb_host", T::Flag, 3, S)),
    bit<&wqn::factory_options, Opt4to20>(plain("analog_4_20ma", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptGte>(plain("iso4406_gte_display", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptCountFloor>(plain("option_enforce_count_floor", T::Flag, 3, S)),
    bit<&wqn::factory_options, OptSimCal>(plain("simulated_calibrations", T::Flag, 3, S)),
    bit<&wqn::test_mode, 9>(plain("bubble_mitigation", T::Flag, 20, S)),
    bit<&wqn::test_mode, 12>(plain("rolling_display", T::Flag, 20, S)),
    row<&wqn::backlight_rgb, 0>(info("backlight_red", T::I16, 191, S, 0, 15)),
    row<&wqn::backlight_rgb, 1>(info("backlight_green", T::I16, 192, S, 0, 15)),
    row<&wqn::backlight_rgb, 2>(info("backlight_blue", T::I16, 193, S, 0, 15)),
    // Set by "Initialise All" only.
    row<&wqn::factory_options>(plain("factory_options", T::U16, 3, N)),
    row<&wqn::user_lock>(plain("user_lock", T::U16, 28, N)),
    row<&wqn::last_download>(plain("last_download", T::Clock, 86, N, true)),
    row<&wqn::test_mode>(plain("test_mode", T::U16, 20, N)),
    row<&wqn::alarm_mode_2>(plain("alarm_mode_2", T::I16, -1, N)),
    row<&wqn::CycleCount>(plain("CycleCount", T::I16, -1, N)),
};

// Settings are matched by exact name with strcmp, so every rule below depends on the spellings in
// the table.
bool is(const SettingInfo& s, const char* name) { return std::strcmp(s.name, name) == 0; }

bool isOneOf(const SettingInfo& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (is(s, n))
            return true;
    return false;
}

// The rows of the limit table: the eight dirty and eight clean entries (matched by the
// six-character prefix), plus the four water and temperature bounds.
bool isLimit(const SettingInfo& s) {
    return std::strncmp(s.name, "dirty[", 6) == 0 || std::strncmp(s.name, "clean[", 6) == 0
           || isOneOf(s, {"h2o_max", "h2o_min", "temperature_max", "temperature_min"});
}

// The feature a system-dialog option control needs.
int featureOf(const SettingInfo& s) {
    // The three backlight rows share a single feature. A name not in this list gives -1, which
    // visible() treats as needing no feature.
    static const std::pair<const char*, int> features[] = {
        {"water_sensor", 13}, {"alarm_relays", 10}, {"data_logging", 3}, {"canbus", 15},
        {"usb_host", 16}, {"analog_4_20ma", 14}, {"start_signal_delimited", 12},
        {"k_buttons_disabled", 17}, {"bubble_mitigation", 18}, {"iso4406_gte_display", 19},
        {"option_enforce_count_floor", 20}, {"simulated_calibrations", 22}, {"rolling_display", 33},
        {"backlight_red", 21}, {"backlight_green", 21}, {"backlight_blue", 21}};
    for (const auto& [name, feature] : features)
        if (is(s, name))
            return feature;
    return -1;
}

// Splits a built-in text at newlines into items. With no values, each item stores its position (0,
// 1, 2, ...); with values, item i stores values[i], so values needs at least as many entries as
// the text has lines.
std::vector<SettingsModel::Item> listItems(Str id, std::initializer_list<std::int64_t> values = {}) {
    std::vector<SettingsModel::Item> items;
    const QStringList texts = builtinText(id).split(u'\n');
    const std::vector<std::int64_t> v(values);
    for (qsizetype i = 0; i < texts.size(); ++i)
        items.push_back({texts[i], v.empty() ? i : v[static_cast<std::size_t>(i)]});
    return items;
}

// Removes items by the value they store, not by position. Removing 5 and 6 from the format list
// leaves the item storing 7 still storing 7, even though it moves up two places.
void remove(std::vector<SettingsModel::Item>& items, std::initializer_list<std::int64_t> values) {
    std::erase_if(items, [&](const SettingsModel::Item& i) {
        return std::find(values.begin(), values.end(), i.value) != values.end();
    });
}

} // namespace

WqnSettings::WqnSettings(wqn& unit, unsigned dialogs) : FamilySettings(unit, unit, rows, dialogs) {
    // Only the user dialog edits these timings. When it is served, out-of-range values are
    // replaced in the edited fields before the model opens: an interval outside 0 to 86400 becomes
    // 60, and a test time outside 0 to 3600 becomes 120. These are the same ranges the table gives
    // the rows.
    if (serves(UserDialog)) {
        wqn& w = work();
        for (std::int64_t* interval : {&w.test_interval, &w.log_interval})
            if (*interval < 0 || *interval > 86400)
                *interval = 60;
        if (w.test_time < 0 || w.test_time > 3600)
            w.test_time = 120;
    }
    // Called last, so the replacements above are already in the fields when the model opens.
    openWithUnitValues();
}

// Logging needs both the unit's Log feature and factory option bit 0.
bool WqnSettings::hasLog() const { return work().supports(wqn::Log) && option(OptLog); }

// True only for result formats 2, 5 and 8 on a unit that supports feature 11 and has the relays
// option; visible() then hides the dirty[1] and clean[1] columns.
bool WqnSettings::limitsByClassLetter() const {
    const int f = work().result_format;
    return work().supports(11) && option(OptRelays) && (f == 2 || f == 5 || f == 8);
}

std::vector<SettingsModel::Item> WqnSettings::items(const SettingInfo& s) const {
    const wqn& w = work();
    if (is(s, "result_format")) {
        // Example: a unit with features 23 and 30 but not 1 loses the items storing 5 and 6. The
        // item storing 7 keeps 7 although it is now sixth in the list.
        auto list = listItems(Str::WqnFormatItems);
        if (!w.supports(30))
            remove(list, {11});
        if (!w.supports(23))
            remove(list, {10, 9, 8, 7});
        if (!w.supports(1))
            remove(list, {6, 5});
        return list;
    }
    if (is(s, "alarm_mode")) {
        auto list = listItems(Str::WqnAlarmModeItems);
        if (!w.supports(2))
            remove(list, {7});
        return list;
    }
    if (is(s, "com_options")) {
        // The stored values jump from 1 to 100, so they are given explicitly. Without the CANbus
        // option, the item storing 1 keeps its value but shows the no-CAN text.
        auto list = listItems(Str::WqnComOptionItems, {0, 1, 100, 101, 102});
        if (!option(OptCan))
            list[1].text = builtinText(Str::NoCanItem);
        return list;
    }
    if (is(s, "can_baud"))
        return listItems(Str::CanBaudItems);
    return {};
}

bool WqnSettings::visible(const SettingInfo& s) const {
    const wqn& w = work();
    // The whole-word rows that only Initialise All sets never get a control.
    if (s.dialogs == NoControl)
        return false;
    // System-dialog rows are shown by feature alone, and so is the clock when no user dialog is
    // served. The clock needs the Log feature; an option row needs the feature featureOf() gives;
    // any other system row needs none.
    if (s.dialogs == SystemDialog || (is(s, "time") && !serves(UserDialog))) {
        const int feature = is(s, "time") ? wqn::Log : featureOf(s);
        return feature < 0 || w.supports(feature);
    }
    const bool targets = w.supports(11);
    // The alarm mode and its two output texts need feature 10 and the relays option.
    if (isOneOf(s, {"alarm_mode", "output_1", "output_2"}))
        return w.supports(10) && option(OptRelays);
    // Limits need feature 11. With class-letter limits, the second dirty and clean columns are
    // also hidden.
    if (isLimit(s)) {
        if (!targets)
            return false;
        return !limitsByClassLetter() || !(is(s, "dirty[1]") || is(s, "clean[1]"));
    }
    if (isOneOf(s, {"stop_testing_when_clean", "confirm_target_level", "ignore_initial_n"}) && !targets)
        return false;
    // Follows Confirm Target (test-mode bit 4) in the edited fields, so ticking that box in the
    // dialog shows this count at once.
    if (is(s, "continous_mode_confirm_target_n"))
        return targets && w.supports(7) && mode(ConfirmTarget);
    // When a user dialog is served, the clock reaches this rule and is shown with the log
    // settings.
    if (isOneOf(s, {"log_continuous", "log_interval", "time"}))
        return hasLog();
    if (is(s, "start_signal_defines_test_duration"))
        return option(OptStartSignal);
    // Shown for formats 2 and 5 whatever the relays option is, but for format 8 only through
    // limitsByClassLetter(); the unit must also support feature 0.
    if (is(s, "no_4um"))
        return w.supports(0) && (w.result_format == 2 || w.result_format == 5 || limitsByClassLetter());
    if (is(s, "enable_gte_on_display"))
        return option(OptGte);
    if (is(s, "enforce_count_floor"))
        return option(OptCountFloor);
    return true;
}

bool WqnSettings::enabled(const SettingInfo& s) const {
    // Outside the user dialog every control is enabled, except communications rows, which still
    // pass the rules below; of those, only the two CAN rows can be disabled.
    if (!serves(UserDialog) && s.dialogs != CommsDialog)
        return true;
    // Most timing controls depend on Continuous (test-mode bit 0). For example, log_interval is
    // enabled only when bits 0 and 3 are both set and the unit logs.
    const bool continuous = mode(Continuous);
    if (isOneOf(s, {"test_interval", "start_testing_automatically", "stop_testing_when_clean", "ignore_initial_n"}))
        return continuous;
    if (is(s, "confirm_target_level"))
        return continuous && mode(StopWhenClean);
    if (is(s, "log_continuous"))
        return continuous && hasLog();
    if (is(s, "log_interval"))
        return continuous && hasLog() && mode(LogContinuous);
    if (isOneOf(s, {"can_baud", "can_base_address"}))
        return option(OptCan);
    return true;
}

// Each button belongs to one dialog: Set to the user dialog (and only when the unit logs), Use
// Defaults to communications, and Initialise All to system.
bool WqnSettings::offers(Action action, unsigned dialog) const {
    switch (action) {
    case Action::SetClock: return dialog == UserDialog && hasLog();
    case Action::UseDefaults: return dialog == CommsDialog;
    case Action::InitialiseAll: return dialog == SystemDialog;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

void WqnSettings::perform(Action action) {
    // The time is read once, before the switch. SetClock puts it in the edited fields, and store()
    // later replaces the unit's time with the time of the write itself.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    switch (action) {
    case Action::SetClock:
        work().time = now;
        // Makes store() stamp the unit's clock when writing; forgetButtons() clears it when Cancel
        // forgets the buttons.
        clockSet_ = true;
        return;
    case Action::UseDefaults:
        // Only the two CAN fields change; every other communications setting keeps its value.
        work().can_base_address = 419'411'263;
        work().can_baud = 3;
        return;
    case Action::InitialiseAll:
        // The current time is passed to setFactoryDefaults along with the reset of the edited
        // fields.
        work().setFactoryDefaults(now);
        return;
    }
}

QString WqnSettings::displayText(const SettingInfo& s) const {
    const wqn& w = work();
    if (is(s, "identification"))
        return printfFormat(builtinText(Str::IdentificationText),
                            {IdentificationCycle::familyName(static_cast<int>(w.model_code)),
                             static_cast<qint64>(w.serial_number),
                             InstrumentTexts::versionText(w.firmware_revision)});
    // Each line of this text is one alarm mode, with its two outputs separated by a tab.
    // alarm_mode selects the line, and a mode past the last line shows an empty text.
    const QStringList modes = builtinText(Str::AlarmOutputTexts).split(u'\n');
    if (w.alarm_mode >= static_cast<unsigned>(modes.size()))
        return {};
    const QStringList outputs = modes[static_cast<qsizetype>(w.alarm_mode)].split(u'\t');
    // value() gives an empty text when the line has no second part.
    return outputs.value(is(s, "output_1") ? 0 : 1);
}

QStringList WqnSettings::columnHeadings() const {
    const int f = work().result_format;
    // Formats 2, 5 and 8 get class-letter headings; 0, 7 and 10 get size headings; any other
    // format gets class headings.
    if (f == 2 || f == 5 || f == 8)
        return builtinText(Str::WqnLimitHeadingsClassLetters).split(u'\t');
    if (f == 0 || f == 7 || f == 10)
        return builtinText(Str::WqnLimitHeadingsSizes).split(u'\t');
    return builtinText(Str::WqnLimitHeadingsClasses).split(u'\t');
}

QStringList WqnSettings::store(const std::vector<std::size_t>& changed) {
    // Changed rows go in first and the clock after them, so a Set press writes the time of the
    // write even if the time row also changed. Then the instrument is synced in the write
    // direction.
    putChanged(changed);
    if (clockSet_)
        live().time = QDateTime::currentSecsSinceEpoch();
    instrument().sync(Instrument::Write);
    // Nothing here reports a value that could not be sent, so the list is always empty.
    return {};
}

} // namespace corvane
