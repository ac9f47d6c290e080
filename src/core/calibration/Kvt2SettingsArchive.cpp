/*
 * Writes and reads the KVT2/FOJ2 settings record through one template, fields, which walks every
 * kept field in archive order and calls the same text, bytes and number operations on either an
 * ArchiveWriter or an ArchiveReader. Because both directions share that one walk, they cannot
 * disagree on order. archivedOnto round-trips this record through a writer and a reader onto
 * another Set, so the fields the walk leaves out keep their values from that Set.
 */
#include "calibration/Kvt2SettingsArchive.h"

namespace corvane::cal {

namespace {

// Room of the counter's text registers; the unnamed text has none.
constexpr std::size_t referenceRoom = 16;
constexpr std::size_t targetRoom = 9;
constexpr std::size_t unnamedRoom = std::string::npos;

// The archive's order, once, for writing and reading alike.
template <class Io, class Record>
void fields(Io& io, Record& r) {
    auto& s = r.set;
    io.text(s.test_reference, referenceRoom);
    io.text(s.iso_target, targetRoom);
    io.bytes(s.as4059_target);
    io.text(r.unnamedText, unnamedRoom);
    for (auto& t : s.threshold0)
        io.number(t, unsigned16);
    for (auto& t : s.threshold8)
        io.number(t, unsigned16);
    for (auto* f : {&s.test_type, &s.continuous_test_log_all, &s.test_auto, &s.continuous_test_confirm_target,
                    &s.pump_calibration_mode, &s.correct_counts, &s.service_mode, &s.simulate,
                    &s.result_format, &s.rh_test, &s.pump_emptying_speed, &s.pump_sampling_speed})
        io.number(*f, signed16);
    // The second argument picks the width and range rule for each field. signed16 and unsigned16
    // bind a field to a 16-bit register, whose range reading checks.
    io.number(s.Language, any32);
    io.number(s.test_interval_minutes, signed16);
    io.number(s.NAS_target_class, signed16);
    for (auto& p : s.servo_position)
        io.number(p, signed16);
    for (auto* f : {&s.servo_ramp_time_ms, &s.line_sample_volume, &s.spot_sample_volume, &s.line_multiplier,
                    &s.spot_multiplier, &s.pump_pulses_per_litre})
        io.number(*f, signed16);
    io.number(s.option_set, unsigned16);
    for (auto* f : {&s.serial_number, &s.test_number, &s.CycleCount, &s.TestToRetrieve})
        io.number(*f, any32);
    io.number(s.alarm_mode, signed16);
    io.number(s.test_time, signed16);
    io.text(s.dirty_alarm_level_iso, targetRoom);
    io.number(s.dirty_alarm_level_nas, signed16);
    io.bytes(s.dirty_alarm_level_as4059);
    for (auto* f : {&s.PrintCounts, &s.PrintTestRef, &s.AutoPrint, &s.PrintNotesSpace, &s.BatteryWarning,
                    &s.Contrast, &s.hwRevision, &s.hwOptions, &s.settingsBlank})
        io.number(*f, any32);
}

} // namespace

void Kvt2SettingsArchive::write(ArchiveWriter& out) const { fields(out, *this); }

void Kvt2SettingsArchive::read(ArchiveReader& in) { fields(in, *this); }

// Writing this record and reading the bytes into a copy of onto replaces exactly the fields that
// fields() visits. For example, onto's noise thresholds survive while its threshold0 values come
// from this record. The unnamedText given to merged is overwritten by the read.
kvt2::Set Kvt2SettingsArchive::archivedOnto(const kvt2::Set& onto) const {
    ArchiveWriter out;
    write(out);
    Kvt2SettingsArchive merged{onto, unnamedText};
    ArchiveReader in(out.bytes());
    merged.read(in);
    return merged.set;
}

} // namespace corvane::cal
