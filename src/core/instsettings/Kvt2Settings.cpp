/*
 * Describes the kvt2 Set as a table of setting rows, and builds Kvt2Settings on FamilySettings
 * over that table. Each row binds a field, or one element of an array field, to a name, type,
 * register, range and the dialogs that show it. The constructor opens with the unit's values, and
 * the dialog then edits the working copy through the rows. items, visible and enabled pick rows by
 * name and consult the working capabilities and option_set bits. SetClock fills the working time
 * from the computer's clock; store repeats that if it was used, copies the changed rows into the
 * live record and writes the unit.
 */
#include "instsettings/Kvt2Settings.h"

#include "codes/As4059Text.h"
#include "instruments/InstrumentTexts.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDateTime>

#include <array>
#include <cstring>

namespace corvane {

namespace {

using T = SettingType;
using S = kvt2::Set;
using settingrows::row;

// Dialog masks for the rows. N (NoControl) rows are never shown, so the six time parts change only
// through SetClock.
constexpr unsigned U = UserDialog, Sys = SystemDialog, US = UserDialog | SystemDialog, N = NoControl;

// Bits of `capabilities` and `option_set`.
enum : unsigned { CapAs4059Table1 = 0, OptRhTest = 4, OptTestTime = 6 };

// Builds a row's info with an explicit range; both flag slots are false, so the row is editable.
constexpr SettingInfo info(const char* name, T type, int reg, unsigned dialogs, std::int64_t min,
                           std::int64_t max) {
    return {name, type, reg, min, max, false, dialogs, false};
}
// Takes the range from the type's own limits, typeMin and typeMax.
constexpr SettingInfo plain(const char* name, T type, int reg, unsigned dialogs, bool readOnly = false) {
    return {name, type, reg, typeMin(type), typeMax(type), false, dialogs, readOnly};
}

// The six AS4059 classes of a target, edited as one class text.
template <std::array<std::int8_t, 6> S::*M>
SettingRow<S> classSet(const char* name, int reg) {
    // The range is 0 to 0 because the value is a text. get renders the six classes with
    // as4059_codes_text, and set parses a string back. A value that is not a string leaves the
    // member unchanged.
    return {info(name, T::ClassSet, reg, U, 0, 0),
            [](const S& s, T) {
                return SettingValue{codes::as4059_codes_text(s.*M).toLatin1().toStdString()};
            },
            [](S& s, T, const SettingValue& v) {
                if (const auto* text = std::get_if<std::string>(&v))
                    s.*M = codes::as4059_parse(QString::fromLatin1(*text));
            }};
}

// The rows' order is the table's order. Display rows carry register -1. threshold0 spreads over
// registers 270 to 277 and threshold8 over 260 to 267, so the threshold names do not follow
// register order.
const std::array rows{
    // User settings.
    row<&S::test_reference>(info("test_reference", T::Text, 150, U, 0, 14)),
    row<&S::test_type>(plain("test_type", T::Choice, 125, U)),
    row<&S::result_format>(plain("result_format", T::Choice, 129, U)),
    row<&S::test_number>(plain("test_number", T::S32, 132, U)),
    row<&S::test_interval_minutes>(plain("test_interval_minutes", T::I16, 130, U)),
    row<&S::continuous_test_log_all>(plain("continuous_test_log_all", T::Flag, 126, U)),
    row<&S::continuous_test_confirm_target>(plain("continuous_test_confirm_target", T::Flag, 127, U)),
    row<&S::simulate>(plain("simulate", T::Flag, 128, U)),
    row<&S::rh_test>(plain("rh_test", T::Flag, 140, U)),
    row<&S::iso_target>(info("iso_target", T::Text, 165, U, 0, 9)),
    classSet<&S::as4059_target>("as4059_target", 175),
    row<&S::NAS_target_class>(plain("NAS_target_class", T::I16, 131, U)),
    row<&S::dirty_alarm_level_iso>(info("dirty_alarm_level_iso", T::Text, 181, U, 0, 9)),
    classSet<&S::dirty_alarm_level_as4059>("dirty_alarm_level_as4059", 191),
    row<&S::dirty_alarm_level_nas>(plain("dirty_alarm_level_nas", T::I16, 190, U)),
    row<&S::alarm_mode>(plain("alarm_mode", T::I16, 197, U)),
    row<&S::test_time>(plain("test_time", T::I16, 198, US)),
    settingrows::display<S>(plain("current_time", T::Display, -1, U, true)),
    settingrows::display<S>(plain("identification", T::Display, -1, U, true)),
    row<&S::time, 0>(plain("time.year", T::I16, 134, N)),
    row<&S::time, 1>(plain("time.month", T::I16, 135, N)),
    row<&S::time, 2>(plain("time.day", T::I16, 136, N)),
    row<&S::time, 3>(plain("time.hour", T::I16, 137, N)),
    row<&S::time, 4>(plain("time.minute", T::I16, 138, N)),
    row<&S::time, 5>(plain("time.second", T::I16, 139, N)),
    // System settings.
    row<&S::threshold0, 0>(plain("threshold0", T::U16, 270, Sys)),
    row<&S::threshold0, 1>(plain("threshold1", T::U16, 271, Sys)),
    row<&S::threshold0, 2>(plain("threshold2", T::U16, 272, Sys)),
    row<&S::threshold0, 3>(plain("threshold3", T::U16, 273, Sys)),
    row<&S::threshold0, 4>(plain("threshold4", T::U16, 274, Sys)),
    row<&S::threshold0, 5>(plain("threshold5", T::U16, 275, Sys)),
    row<&S::threshold0, 6>(plain("threshold6", T::U16, 276, Sys)),
    row<&S::threshold0, 7>(plain("threshold7", T::U16, 277, Sys)),
    row<&S::threshold8, 0>(plain("threshold8", T::U16, 260, Sys)),
    row<&S::threshold8, 1>(plain("threshold9", T::U16, 261, Sys)),
    row<&S::threshold8, 2>(plain("threshold10", T::U16, 262, Sys)),
    row<&S::threshold8, 3>(plain("threshold11", T::U16, 263, Sys)),
    row<&S::threshold8, 4>(plain("threshold12", T::U16, 264, Sys)),
    row<&S::threshold8, 5>(plain("threshold13", T::U16, 265, Sys)),
    row<&S::threshold8, 6>(plain("threshold14", T::U16, 266, Sys)),
    row<&S::threshold8, 7>(plain("threshold15", T::U16, 267, Sys)),
    row<&S::spot_noise_threshold>(plain("spot_noise_threshold", T::U16, 278, Sys)),
    row<&S::line_noise_threshold>(plain("line_noise_threshold", T::U16, 268, Sys)),
    row<&S::servo_position, 0>(plain("servo_position_1", T::I16, 286, Sys)),
    row<&S::servo_position, 1>(plain("servo_position_2", T::I16, 287, Sys)),
    row<&S::servo_position, 2>(plain("servo_position_3", T::I16, 288, Sys)),
    row<&S::servo_position, 3>(plain("servo_position_1A", T::I16, 289, Sys)),
    row<&S::servo_ramp_time_ms>(plain("servo_ramp_time_ms", T::I16, 290, Sys)),
    row<&S::pump_emptying_speed>(plain("pump_emptying_speed", T::I16, 284, Sys)),
    row<&S::pump_sampling_speed>(plain("pump_sampling_speed", T::I16, 285, Sys)),
    row<&S::line_sample_volume>(plain("line_sample_volume", T::I16, 291, Sys)),
    row<&S::spot_sample_volume>(plain("spot_sample_volume", T::I16, 292, Sys)),
    row<&S::line_multiplier>(plain("line_multiplier", T::I16, 293, Sys)),
    row<&S::spot_multiplier>(plain("spot_multiplier", T::I16, 294, Sys)),
    row<&S::pump_pulses_per_litre>(plain("pump_pulses_per_litre", T::I16, 295, Sys)),
    row<&S::pump_calibration_mode>(plain("pump_calibration_mode", T::Flag, 281, Sys)),
    row<&S::test_auto>(plain("test_auto", T::Flag, 280, Sys)),
    row<&S::correct_counts>(plain("correct_counts", T::Flag, 282, Sys)),
    row<&S::service_mode>(plain("service_mode", T::Flag, 283, Sys)),
};

// items, visible and enabled find rows by name through this check, so renaming a row in the table
// needs the same string there too.
bool is(const SettingInfo& s, const char* name) { return std::strcmp(s.name, name) == 0; }

} // namespace

// firmware_ is copied once from the unit, and openWithUnitValues runs in the body only after every
// member is set.
Kvt2Settings::Kvt2Settings(kvt2& unit, unsigned dialogs, QString modelName)
    : FamilySettings(unit, unit.set, rows, dialogs), modelName_(std::move(modelName)),
      firmware_(unit.firmware_version) {
    openWithUnitValues();
}

// Rows other than test_type and result_format get an empty list.
std::vector<SettingsModel::Item> Kvt2Settings::items(const SettingInfo& s) const {
    std::vector<Item> list;
    if (is(s, "test_type")) {
        // Five test types, with values 0 to 4 in this order.
        const Str names[] = {Str::TestTypeNormal, Str::TestTypeDynamic, Str::TestTypeTriple,
                             Str::TestTypeContinuous, Str::TestTypeShort};
        for (std::size_t i = 0; i < std::size(names); ++i)
            list.push_back({builtinText(names[i]), static_cast<std::int64_t>(i)});
    } else if (is(s, "result_format")) {
        // Each line of the built-in text becomes one choice, valued by its index. If capability
        // bit 0 is clear, the last choice is dropped: four lines give values 0 to 3 with the bit
        // set, and 0 to 2 without it.
        const QStringList texts = builtinText(Str::Kvt2FormatItems).split(u'\n');
        for (qsizetype i = 0; i < texts.size(); ++i)
            list.push_back({texts[i], i});
        if (((work().capabilities >> CapAs4059Table1) & 1) == 0)
            list.pop_back();
    }
    return list;
}

bool Kvt2Settings::visible(const SettingInfo& s) const {
    // NoControl rows hide in every dialog.
    if (s.dialogs == NoControl)
        return false;
    // The user dialog shows the test time only on instruments that have it;
    // the system dialog always.
    if (is(s, "test_time") && serves(UserDialog))
        return (work().option_set >> OptTestTime) & 1u;
    return true;
}

bool Kvt2Settings::enabled(const SettingInfo& s) const {
    // rh_test stays visible but can be edited only when bit 4 of the working option_set is set.
    if (is(s, "rh_test"))
        return (work().option_set >> OptRhTest) & 1u;
    return true;
}

bool Kvt2Settings::offers(Action action, unsigned dialog) const {
    // SetClock is offered only in the user dialog; the system dialog has no actions.
    return action == Action::SetClock && dialog == UserDialog;
}

void Kvt2Settings::perform(Action action) {
    if (action != Action::SetClock)
        return;
    // The computer's local date and time become the working time, and clockSet_ records that the
    // action was taken.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    work().time = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    clockSet_ = true;
}

QString Kvt2Settings::displayText(const SettingInfo& s) const {
    const S& set = work();
    // The identification row combines the model name, the serial number and the firmware version
    // held at construction. Any other display row shows the working time as year-month-day
    // hours:minutes:seconds, zero padded, with a four-digit year.
    if (is(s, "identification"))
        return printfFormat(builtinText(Str::IdentificationText),
                            {modelName_, static_cast<qint64>(set.serial_number),
                             InstrumentTexts::versionText(firmware_)});
    const auto& t = set.time;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4], t[5]);
}

QStringList Kvt2Settings::store(const std::vector<std::size_t>& changed) {
    // If the clock was set, the working time is taken afresh, so it is current at the moment of
    // storing rather than when the action was pressed.
    if (clockSet_)
        perform(Action::SetClock);
    // Copies the changed rows into the live record, then writes the unit; no messages are
    // returned.
    putChanged(changed);
    instrument().sync(Instrument::Write);
    return {};
}

} // namespace corvane
