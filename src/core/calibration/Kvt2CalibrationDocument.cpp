/*
 * Serializes the KVT2 calibration document and builds its plain-text export. The file block and
 * the export both take the four measured values through one helper, so the file order and the
 * export order always agree. The settings listing turns the settings record's fields into one line
 * each. exportText then adds the verification counts, the measured values, the header block and
 * the rig block after that listing.
 */
#include "calibration/Kvt2CalibrationDocument.h"

#include "calibration/CalibrationExport.h"
#include "codes/As4059Text.h"
#include "instruments/InstrumentTexts.h"

namespace corvane::cal {

namespace {
// The measured values, in the order of the file and of the export.
template <class Document>
auto measured(Document& d) {
    // Pointers let one helper serve both writeBlock (const document) and readBlock (mutable
    // document); a value added here is saved, loaded and exported at once.
    return std::array{&d.pump_current_sampling, &d.pump_current_emptying, &d.spot_laser_power,
                      &d.line_laser_power};
}
// These names pair by index with measured()'s pointers, so the two lists must keep the same order
// and length.
constexpr const char* measuredNames[] = {"pump_current_sampling", "pump_current_emptying",
                                         "spot_laser_power", "line_laser_power"};
} // namespace

// Settings come first, then the four measured values; readBlock must mirror this order or a saved
// file reads back shifted.
void Kvt2CalibrationDocument::writeBlock(ArchiveWriter& out) const {
    settings.write(out);
    for (const double* value : measured(*this))
        out.real(*value);
}

void Kvt2CalibrationDocument::readBlock(ArchiveReader& in) {
    settings.read(in);
    for (double* value : measured(*this))
        *value = in.real();
}

// Builds the listing line by line from the settings record; the order of the code below is the
// order of the lines.
QString Kvt2CalibrationDocument::settingsListing(const kvt2::Set& s) {
    using InstrumentTexts::listingLine;
    // Short helpers: n lists a whole number, l wraps a Latin-1 field name, text converts a
    // std::string, and classes renders the six AS4059 class codes.
    const auto n = [](const QString& name, std::int64_t v) { return listingLine(name, v); };
    const auto l = [](const char* name) { return QString::fromLatin1(name); };
    const auto text = [](const std::string& t) { return QString::fromLatin1(t); };
    const auto classes = [](const std::array<std::int8_t, 6>& c) { return codes::as4059_codes_text(c); };
    QString out = QStringLiteral("    KVT2 SETTINGS\n");
    out += listingLine(l("test_reference"), text(s.test_reference)) +
           listingLine(l("iso_target"), text(s.iso_target)) +
           listingLine(l("as4059_target"), classes(s.as4059_target));
    // threshold0 is split across two arrays; the second loop adds 8 so the names run threshold0 to
    // threshold15 without a gap.
    for (std::size_t i = 0; i < 8; ++i)
        out += n(QStringLiteral("threshold%1").arg(i), s.threshold0[i]);
    for (std::size_t i = 0; i < 8; ++i)
        out += n(QStringLiteral("threshold%1").arg(i + 8), s.threshold8[i]);
    // One table of name and value pairs keeps the scalar fields in listing order; servo positions
    // 0…3 are listed as 1, 2, 3 and 1A.
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"spot_noise_threshold", s.spot_noise_threshold}, {"line_noise_threshold", s.line_noise_threshold},
        {"test_type", s.test_type}, {"continuous_test_log_all", s.continuous_test_log_all},
        {"test_auto", s.test_auto}, {"continuous_test_confirm_target", s.continuous_test_confirm_target},
        {"pump_calibration_mode", s.pump_calibration_mode}, {"correct_counts", s.correct_counts},
        {"service_mode", s.service_mode}, {"simulate", s.simulate}, {"result_format", s.result_format},
        {"rh_test", s.rh_test}, {"pump_emptying_speed", s.pump_emptying_speed},
        {"pump_sampling_speed", s.pump_sampling_speed}, {"Language", s.Language},
        {"test_interval_minutes", s.test_interval_minutes}, {"NAS_target_class", s.NAS_target_class},
        {"servo_position_1", s.servo_position[0]}, {"servo_position_2", s.servo_position[1]},
        {"servo_position_3", s.servo_position[2]}, {"servo_position_1A", s.servo_position[3]},
        {"servo_ramp_time_ms", s.servo_ramp_time_ms}, {"line_sample_volume", s.line_sample_volume},
        {"spot_sample_volume", s.spot_sample_volume}, {"line_multiplier", s.line_multiplier},
        {"spot_multiplier", s.spot_multiplier}, {"pump_pulses_per_litre", s.pump_pulses_per_litre},
        {"option_set", s.option_set}, {"serial_number", s.serial_number}, {"test_number", s.test_number},
        {"CycleCount", s.CycleCount}, {"TestToRetrieve", s.TestToRetrieve}, {"capabilities", s.capabilities},
        {"alarm_mode", s.alarm_mode}, {"test_time", s.test_time}};
    for (const auto& [name, value] : numbers)
        out += n(l(name), value);
    // The alarm levels mix a text ISO level, a whole NAS level and AS4059 codes, so they are
    // listed one by one outside the tables.
    out += listingLine(l("dirty_alarm_level_iso"), text(s.dirty_alarm_level_iso)) +
           n(l("dirty_alarm_level_nas"), s.dirty_alarm_level_nas) +
           listingLine(l("dirty_alarm_level_as4059"), classes(s.dirty_alarm_level_as4059));
    const std::pair<const char*, std::int64_t> printer[] = {
        {"PrintCounts", s.PrintCounts}, {"PrintTestRef", s.PrintTestRef}, {"AutoPrint", s.AutoPrint},
        {"PrintNotesSpace", s.PrintNotesSpace}, {"BatteryWarning", s.BatteryWarning},
        {"Contrast", s.Contrast}, {"hwRevision", s.hwRevision}, {"hwOptions", s.hwOptions},
        {"settingsBlank", s.settingsBlank}};
    for (const auto& [name, value] : printer)
        out += n(l(name), value);
    // The password line is written with an empty value, so the export never shows the stored
    // password.
    out += listingLine(l("passwd"), QString());
    // timeNames is indexed by s.time's positions, pairing them with year through second in that
    // order.
    const char* const timeNames[] = {"time.year", "time.month", "time.day", "time.hour", "time.minute",
                                     "time.second"};
    for (std::size_t i = 0; i < s.time.size(); ++i)
        out += n(l(timeNames[i]), s.time[i]);
    return out;
}

// The export order is the settings listing, the verification counts, the measured values, the
// document header and the rig.
QString Kvt2CalibrationDocument::exportText(const RigParameters& rig) const {
    QString text = settingsListing(settings.set) + QStringLiteral("MEASURED PARAMETERS\n") +
                   verification_count_.exportLines(1) + QStringLiteral("Measured Counter Data\n");
    // Reuses the same pointer order as the file block, so the export lines match the stored order
    // and measuredNames.
    const auto values = measured(*this);
    for (std::size_t i = 0; i < values.size(); ++i)
        text += CalibrationExport::numberLine(QLatin1String(measuredNames[i]), *values[i]);
    return text + CalibrationExport::documentBlock(header) + CalibrationExport::rigBlock(rig);
}

} // namespace corvane::cal
