/*
 * Derives what the windows show from a kvt3's fields: status, result and climate texts, a settings
 * listing, and exchange lines for the live result and for records read from the log. Feature
 * support compares firmware_revision with a table of minimum revisions. The two line builders
 * differ in how they write the ISO codes: the live line passes them to isoCodes, while the log
 * line writes a quoted a/b/c text followed by the three codes as integers.
 */
#include "instruments/kvt3.h"

#include "codes/CodeStrings.h"
#include "exchange/ExchangeRecordLine.h"
#include "exchange/InstrumentHeaders.h"
#include "instruments/InstrumentTexts.h"
#include "instruments/RecordValues.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <limits>
#include <utility>

namespace corvane {

namespace {

// Firmware revision from which each feature is offered; 0 always.
constexpr std::array<std::pair<int, unsigned>, 8> featureRevisions{{
    {0, 0}, {1, 0}, {3, 0}, {4, 0}, {6, 3067}, {7, 3070}, {8, 3088}, {9, 3088}}};

} // namespace

bool kvt3::supports(int feature) const {
    // SimulateCalibrations is not in the table, so it is checked first against its own revision; a
    // feature number found nowhere returns false.
    if (feature == SimulateCalibrations)
        return firmware_revision >= 4026;
    // Linear search over the table; for example, ConfirmTargetCount (4) needs revision 3067, so
    // revision 3066 returns false.
    for (const auto& [f, revision] : featureRevisions) {
        if (f == feature)
            return firmware_revision >= revision;
    }
    return false;
}

QString kvt3::statusText() const {
    // Codes with a text of their own are mapped here; any other code, such as 7 or 130, goes to
    // InstrumentTexts::faultText.
    switch (state) {
    case 0: return builtinText(Str::StatusNotReady);
    case 1: return builtinText(Str::StatusReady);
    case 2: return builtinText(Str::StatusSampling);
    case 3: return builtinText(Str::StatusWaiting);
    case 4: return builtinText(Str::StatusHoming);
    case 5: return builtinText(Str::StatusEmptying);
    case 6: return builtinText(Str::StatusFlushing);
    case 128: return builtinText(Str::StatusOpticalFault);
    case 129: return builtinText(Str::StatusLowPressure);
    case 132: return builtinText(Str::StatusWaterSensor);
    case 133: return builtinText(Str::StatusPumpStall);
    default: return InstrumentTexts::faultText(state);
    }
}

QString kvt3::codeText() const {
    // Only the ResultPresent bit is tested; ResultComplete and LogThisResult do not change the
    // text.
    return InstrumentTexts::resultCodeText(codes::ResultSource::Kvt3, (result_flags & ResultPresent) != 0,
                                           result_format, codes);
}

QString kvt3::climateText() const {
    // mirrored yields an optional, so a missing value gives an empty text; every call here passes
    // true for RH and false for temperature.
    const auto t = RecordValues::mirrored(temperature, false);
    // Without TMode the text needs both RH and temperature; with TMode only the temperature is
    // shown.
    if ((option_flags & TMode) == 0) {
        const auto h = RecordValues::mirrored(rh, true);
        return h && t ? InstrumentTexts::climateText(*h, *t) : QString();
    }
    return t ? printfFormat(builtinText(Str::TemperatureOnly), {*t}) : QString();
}

QString kvt3::settingsListing() const {
    using InstrumentTexts::listingLine;
    QString s = QStringLiteral("    KVT SETTINGS\n");
    s += listingLine(QStringLiteral("test_reference"), QString::fromLatin1(test_reference));
    for (std::size_t i = 0; i < threshold.size(); ++i)
        s += QStringLiteral("threshold%1, %2\n").arg(i).arg(threshold[i]);
    // Widening lets int fields and std::int64_t time fields share one table.
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"effective_slit_width", effective_slit_width},
        {"effective_slit_height", effective_slit_height},
        {"divergence_milliradians", divergence_milliradians},
        {"channel_depth", channel_depth},
        {"calibration_led_level_initial", calibration_led_level_initial}};
    for (const auto& [name, value] : numbers)
        s += listingLine(QLatin1StringView(name), value);
    // These two levels are doubles, so they stay out of the std::int64_t tables, which could not
    // hold their fractional part.
    s += listingLine(QStringLiteral("calibration_led_level_last"), calibration_led_level_last);
    s += listingLine(QStringLiteral("calibration_led_level_alarm"), calibration_led_level_alarm);
    const std::pair<const char*, std::int64_t> rest[] = {
        {"calibration_date_last", calibration_date_last},
        {"calibration_date_next", calibration_date_next},
        {"repeat_n", repeat_n},
        {"result_format", result_format},
        {"test_mode", test_mode},
        {"wait_time_s", wait_time_s},
        {"test_number", test_number},
        {"CycleCount", CycleCount},
        {"last_download", last_download},
        {"time_stamp", time_stamp},
        {"source_drive", source_drive},
        {"continous_mode_confirm_target_n", continous_mode_confirm_target_n},
        {"pump_target_flow_ml_min", pump_target_flow_ml_min},
        {"pump_flow_emptying_ml_min", pump_flow_emptying_ml_min},
        {"sample_volume_ml", sample_volume_ml},
        {"flush_time_s", flush_time_s},
        {"test_sequence", test_sequence}};
    for (const auto& [name, value] : rest)
        s += listingLine(QLatin1StringView(name), value);
    return s;
}

QString kvt3::header() { return InstrumentHeaders::write_kvt3_header(); }

QString kvt3::currentResultLine() const {
    // The ISO codes come from the eight counts, not from the codes field read from the instrument.
    const auto iso = RecordValues::isoCodes(counts);
    ExchangeRecordLine line;
    // `test_number` is the number of the next test: the result shown is the
    // one before it, under the number the instrument's log gives it.
    line.machine(serial_number)
        .testNumber(test_number - 1)
        .type(5)
        .localDateTime(InstrumentTexts::instrumentTime(result_time))
        .testRef(QString::fromLatin1(test_reference))
        .isoCodes(iso[0], iso[1], iso[2])
        .empty();
    // All eight counts follow the empty column, then RH and temperature, each with no value when
    // mirrored has none.
    for (const auto c : counts)
        line.integer(c);
    line.real(RecordValues::mirrored(rh, true)).real(RecordValues::mirrored(temperature, false));
    return line.text();
}

QString kvt3::logRecordLine(const LogRecord& record, std::uint32_t serial) {
    const auto iso = RecordValues::isoCodes(record.counts);
    ExchangeRecordLine line;
    line.machine(serial)
        .testNumber(record.testNumber)
        .type(5)
        .localDateTime(RecordValues::logRecordTime(record.time))
        .testRef(QString::fromLatin1(record.reference))
        .fixed(QStringLiteral("\" %1/%2/%3 \"").arg(iso[0]).arg(iso[1]).arg(iso[2]))
        .integer(iso[0])
        .integer(iso[1])
        .integer(iso[2])
        .empty();
    for (const auto c : record.counts)
        line.integer(c);
    // Stored log values use storedHundredths instead of mirrored, with the same true-for-RH flag.
    line.real(RecordValues::storedHundredths(record.rh, true))
        .real(RecordValues::storedHundredths(record.temperature, false));
    return line.text();
}

} // namespace corvane
