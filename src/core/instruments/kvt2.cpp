/*
 * Turns a kvt2's fields into the texts the windows show, a settings listing and an exchange record
 * line. The lookups index fixed tables of Str values by a code read from the instrument and fall
 * back to Str::Unknown past the table's end. The listing and the record line read both the status
 * fields and the Set, so they show whatever was last read.
 */
#include "instruments/kvt2.h"

#include "codes/CodeStrings.h"
#include "exchange/ExchangeRecordLine.h"
#include "exchange/InstrumentHeaders.h"
#include "instruments/InstrumentTexts.h"
#include "text/Str.h"

namespace corvane {

std::optional<QString> kvt2::statusText() const {
    // Indexed by state; entry 3 is never reached because state 3 returns before the lookup.
    static constexpr Str texts[] = {Str::StatusReady,       Str::StatusEmptying, Str::StatusSampling,
                                    Str::Unknown,           Str::StatusStalled,  Str::StatusCalibrating,
                                    Str::StatusFlushing,    Str::StatusWaiting,  Str::StatusCompleted,
                                    Str::StatusLowPressure};
    if (state == 3)
        return std::nullopt;
    // Any state of 10 or more, such as 12, gets Str::Unknown.
    return builtinText(state < std::size(texts) ? texts[state] : Str::Unknown);
}

QString kvt2::resultFormatName() const {
    static constexpr Str names[] = {Str::FormatIso, Str::FormatNas1638, Str::FormatAs4059E2,
                                    Str::FormatAs4059E1};
    // Casting to unsigned turns a negative format such as -1 into a huge index, so it also falls
    // to Str::Unknown instead of reading before the table.
    const auto f = static_cast<unsigned>(set.result_format);
    return builtinText(f < std::size(names) ? names[f] : Str::Unknown);
}

QString kvt2::testTypeName() const {
    static constexpr Str names[] = {Str::TestTypeNormal, Str::TestTypeDynamic, Str::TestTypeTriple,
                                    Str::TestTypeContinuous, Str::TestTypeShort};
    // The same unsigned cast as in resultFormatName, so a negative test type also gives
    // Str::Unknown.
    const auto t = static_cast<unsigned>(set.test_type);
    return builtinText(t < std::size(names) ? names[t] : Str::Unknown);
}

std::optional<QString> kvt2::codeText() const {
    // Only the format, the ISO codes, the class value and the total counts feed the code string;
    // the stage counts are not used here.
    codes::Kvt2Result result;
    result.reportingFormat = set.result_format;
    result.isoCodes = iso_codes;
    result.classValue = nas_class;
    result.counts = total_counts;
    return codes::kvt2_code_string(codes::Kvt2Window::RemoteControl, result);
}

QString kvt2::climateText() const {
    // A negative rh_x100 marks a counter without RH. Otherwise both values are hundredths, so 4525
    // becomes 45.25.
    if (rh_x100 < 0)
        return {};
    return InstrumentTexts::climateText(rh_x100 / 100.0, temperature_x100 / 100.0);
}

QString kvt2::settingsListing() const {
    using InstrumentTexts::listingLine;
    // n lists a numeric field, l wraps a literal name as a Latin-1 view, and text turns a Latin-1
    // std::string into a QString.
    const auto n = [](const QString& name, std::int64_t v) { return listingLine(name, v); };
    const auto l = [](const char* name) { return QLatin1StringView(name); };
    const auto text = [](const std::string& s) { return QString::fromLatin1(s); };
    const Set& s = set;
    QString out = QStringLiteral("    KVT2 SETTINGS\n");
    out += n(l("test_type"), s.test_type) + n(l("continuous_test_log_all"), s.continuous_test_log_all)
           + n(l("continuous_test_confirm_target"), s.continuous_test_confirm_target)
           + n(l("simulate"), s.simulate) + n(l("result_format"), s.result_format)
           + n(l("test_interval_minutes"), s.test_interval_minutes)
           + n(l("NAS_target_class"), s.NAS_target_class) + n(l("test_number"), s.test_number);
    // The six time entries are named individually in year-to-second order, matching the order of
    // Set::time.
    const char* const timeNames[] = {"time.year", "time.month", "time.day",
                                     "time.hour", "time.minute", "time.second"};
    for (std::size_t i = 0; i < s.time.size(); ++i)
        out += n(l(timeNames[i]), s.time[i]);
    out += n(l("rh_test"), s.rh_test) + n(l("option_set"), s.option_set)
           + listingLine(l("test_reference"), text(s.test_reference))
           + listingLine(l("iso_target"), text(s.iso_target));
    for (std::size_t i = 0; i < s.as4059_target.size(); ++i)
        out += n(QStringLiteral("as4059_target[%1]").arg(i), s.as4059_target[i]);
    out += listingLine(l("dirty_alarm_level_iso"), text(s.dirty_alarm_level_iso))
           + n(l("dirty_alarm_level_nas"), s.dirty_alarm_level_nas);
    for (std::size_t i = 0; i < s.dirty_alarm_level_as4059.size(); ++i)
        out += n(QStringLiteral("dirty_alarm_level_as4059[%1]").arg(i), s.dirty_alarm_level_as4059[i]);
    out += n(l("alarm_mode"), s.alarm_mode) + n(l("test_time"), s.test_time);
    // threshold0 holds thresholds 0 to 7 and threshold8 holds 8 to 15, so these two loops print
    // them in numerical order even though Set declares threshold8 first.
    for (std::size_t i = 0; i < 8; ++i)
        out += n(QStringLiteral("threshold%1").arg(i), s.threshold0[i]);
    for (std::size_t i = 0; i < 8; ++i)
        out += n(QStringLiteral("threshold%1").arg(i + 8), s.threshold8[i]);
    // servoNames has four entries, the size of servo_position, which the loop indexing it by that
    // size relies on.
    const char* const servoNames[] = {"servo_position_1", "servo_position_2", "servo_position_3",
                                      "servo_position_1A"};
    out += n(l("line_noise_threshold"), s.line_noise_threshold)
           + n(l("spot_noise_threshold"), s.spot_noise_threshold) + n(l("test_auto"), s.test_auto)
           + n(l("pump_calibration_mode"), s.pump_calibration_mode)
           + n(l("correct_counts"), s.correct_counts) + n(l("service_mode"), s.service_mode)
           + n(l("pump_emptying_speed"), s.pump_emptying_speed)
           + n(l("pump_sampling_speed"), s.pump_sampling_speed);
    for (std::size_t i = 0; i < s.servo_position.size(); ++i)
        out += n(l(servoNames[i]), s.servo_position[i]);
    // Widening to std::int64_t lets one table carry both int and std::int32_t fields for
    // listingLine.
    const std::pair<const char*, std::int64_t> rest[] = {
        {"servo_ramp_time_ms", s.servo_ramp_time_ms}, {"line_sample_volume", s.line_sample_volume},
        {"spot_sample_volume", s.spot_sample_volume}, {"line_multiplier", s.line_multiplier},
        {"spot_multiplier", s.spot_multiplier}, {"pump_pulses_per_litre", s.pump_pulses_per_litre},
        {"serial_number", s.serial_number}, {"Language", s.Language},
        {"capabilities", s.capabilities}, {"CycleCount", s.CycleCount},
        {"TestToRetrieve", s.TestToRetrieve}, {"PrintCounts", s.PrintCounts},
        {"PrintTestRef", s.PrintTestRef}, {"AutoPrint", s.AutoPrint},
        {"PrintNotesSpace", s.PrintNotesSpace}, {"BatteryWarning", s.BatteryWarning},
        {"Contrast", s.Contrast}, {"hwRevision", s.hwRevision}, {"hwOptions", s.hwOptions},
        {"settingsBlank", s.settingsBlank}};
    for (const auto& [name, value] : rest)
        out += n(l(name), value);
    // passwd is listed by name only; its stored value is never output.
    out += listingLine(l("passwd"), QString());
    return out;
}

QString kvt2::header() { return InstrumentHeaders::write_kvt2_header(); }

QString kvt2::recordLine() const {
    const auto& d = result_date_time;
    // Small years are moved into the 2000s: a stored 23 gives 2023, while a value of 200 or more
    // is used unchanged.
    const int year = d[0] < 200 ? d[0] + 2000 : d[0];
    ExchangeRecordLine line;
    line.machine(serial)
        .testNumber(result_test_number)
        .type(record_type)
        .kvt2DateTime(year, d[1], d[2], d[3], d[4], d[5])
        .testRef(QString::fromLatin1(set.test_reference))
        .isoCodes(iso_codes[0], iso_codes[1], iso_codes[2])
        .integer(nas_class)
        .fixed(QStringLiteral("10"));
    // The counts go out as 32 integer columns: total, then stage 1, 2 and 3, eight channels each,
    // in that order.
    for (const auto* channels : {&total_counts, &stage1_counts, &stage2_counts, &stage3_counts}) {
        for (const auto c : *channels)
            line.integer(c);
    }
    // Without RH, both the RH and the temperature columns get no value.
    if (rh_x100 < 0)
        line.real(std::nullopt).real(std::nullopt);
    else
        line.real(rh_x100 / 100.0).real(temperature_x100 / 100.0);
    return line.text();
}

} // namespace corvane
