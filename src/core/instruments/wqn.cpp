/*
 * Holds the WQN logic that needs no link: feature checks by model code and firmware revision,
 * status and result texts, the settings and status listings, factory defaults and numbered
 * presets, and the exchange header and record lines. All of it reads or writes the plain fields
 * declared in the header and talks to no unit, so the fields must first be read (wqnmb's sync does
 * that) before the texts and lines reflect a unit. supports() ties the output together: header(),
 * currentResultLine() and logRecordLine() all ask it about SecondChannelSet, so the header and
 * every line agree on whether the second set of counts is present.
 */
#include "instruments/wqn.h"

#include "codes/CodeStrings.h"
#include "exchange/ExchangeRecordLine.h"
#include "exchange/InstrumentHeaders.h"
#include "instruments/InstrumentTexts.h"
#include "instruments/RecordValues.h"
#include "text/Str.h"

#include <QDateTime>

#include <limits>
#include <utility>

namespace corvane {

namespace {

// Marks a real reading or limit as having no value. climateText compares against it exactly, and
// setFactoryDefaults writes it into the last calibration LED level and the humidity and
// temperature limits.
constexpr double missingReal = std::numeric_limits<double>::min();
// The integer marker for no value; setFactoryDefaults writes it only into
// calibration_led_level_initial.
constexpr int missingInt = std::numeric_limits<int>::min();

// Index i names bit i of factory_options. settingsListing lists exactly as many bits as there are
// names, so a higher bit set in the value is not shown.
const char* const optionNames[] = {
    "SET_OPT_LOG", "SET_OPT_WATER", "SET_OPT_RELAYS", "SET_OPT_K_DISABLED", "SET_OPT_CAN",
    "SET_OPT_CAL_DUE_UNSET", "SET_OPT_START_SIGNAL_DELIMITS_TEST", "SET_OPT_USB_HOST",
    "SET_OPT_4_20mA", "SET_OPT_ISO4406_GTE", "SET_OPT_ENFORCE_COUNT_FLOOR",
    "SET_OPT_SIMULATED_CALIBRATIONS"};
// Names the test_mode bits, indexed by bit the same way as optionNames.
const char* const modeNames[] = {
    "SET_MODE_CYCLE_CONTINUOUS", "SET_MODE_START_TEST_AUTOMATICALLY",
    "SET_MODE_CONTINUOUS_STOP_WHEN_CLEAN", "SET_MODE_CONTINUOUS_LOG_EVERY_TEST",
    "SET_MODE_CONTINUOUS_CONFIRM_TARGET", "SET_MODE_START_SIGNAL_DELIMITS_TEST",
    "SET_MODE_AS4059E2_NO_4U", "SET_MODE_SIMULATE", "SET_MODE_LOW_FLOW_CLEAN_DISABLED",
    "SET_MODE_BUBBLE_MITIGATION"};

// The test_mode bits the presets combine. Their positions match modeNames: bit 0 is cycle
// continuous, bit 1 start automatically, bit 3 log every test and bit 8 low-flow clean disabled.
enum ModeBit : unsigned { CycleContinuous = 1u << 0, StartAutomatically = 1u << 1,
                          LogEveryTest = 1u << 3, LowFlowCleanDisabled = 1u << 8 };

} // namespace

// HWU revisions below 2000 form the old line and those from 2000 up the new, so a threshold such
// as rev >= 46 or rev < 3013 applies within one line. Example: an HWU at revision 3057 is newHwu,
// so feature 31 (SecondChannelSet) holds because 3057 > 3056; at 3056 only feature 30 of that
// group holds. An unknown feature number gives false.
bool wqn::supports(int feature) const {
    const unsigned rev = firmware_revision;
    const bool hwu = model_code == hwuModel;
    const bool oldHwu = hwu && rev < 2000;
    const bool newHwu = hwu && rev >= 2000;
    const bool yfe = model_code == yfeModel || model_code == yfe2Model;
    switch (feature) {
    // True for an old HWU from revision 42, every new HWU, and both YFE models.
    case 0: return (oldHwu && rev > 41) || newHwu || yfe;
    case 1: return (newHwu && rev > 2004) || yfe;
    // Holds for old and new HWU alike, since every new revision is at least 2000.
    case 2: return hwu && rev >= 44;
    // Log (3), LogFlaggedResults (4) and EditReference (6) are among these: every model code
    // except the two YFE ones passes, an unknown code included.
    case 3: case 4: case 6: case 10: case 11: case 13: case 17: return !yfe;
    case 5: return newHwu && rev >= 3016;
    case 7: return (oldHwu && rev >= 46) || (newHwu && rev >= 3045);
    // A window on each line: old HWU revisions 40 to 47 and new ones below 3013, so
    // CalibrationDueRepair goes away on later firmware.
    case 8: return (oldHwu && rev >= 40 && rev < 48) || (newHwu && rev < 3013);
    case 9: return newHwu && rev >= 3024;
    // These cases split the two YFE models, unlike case 27: 12 and 14 fail only on 54240, and 15
    // only on 54238.
    case 12: case 14: return model_code != yfe2Model;
    case 15: return model_code != yfeModel;
    case 16: case 25: case 26: return newHwu;
    case 18: return newHwu && rev >= 3027;
    case 19: case 20: return newHwu && rev >= 3030;
    case 21: return newHwu && rev >= 3035;
    case 22: return newHwu && rev > 3040;
    case 23: return newHwu && rev >= 3050;
    case 24: return oldHwu;
    case 27: return yfe;
    case 28: return model_code == yfeModel;
    case 29: return model_code == yfe2Model;
    case 30: return newHwu && rev >= 3056;
    case 31: case 32: return newHwu && rev > 3056;
    case 33: return newHwu && rev >= 3058;
    default: return false;
    }
}

// Unit states 0 to 6 share four texts, and 128 to 130 are named faults. Any other value, negative
// ones included, goes to the general fault text.
QString wqn::statusText() const {
    switch (state) {
    case 0: return builtinText(Str::StatusNotReady);
    case 1: case 4: return builtinText(Str::StatusReady);
    case 2: case 6: return builtinText(Str::StatusTesting);
    case 3: case 5: return builtinText(Str::StatusWaiting);
    case 128: return builtinText(Str::StatusOpticalFault);
    case 129: return builtinText(Str::StatusLowFlow);
    case 130: return builtinText(Str::StatusHighFlow);
    default: return InstrumentTexts::faultText(state);
    }
}

QString wqn::codeText() const {
    // Only the ResultPresent bit of result_flags decides whether a result is shown; the other two
    // flags play no part here.
    return InstrumentTexts::resultCodeText(codes::ResultSource::Wqn, (result_flags & ResultPresent) != 0,
                                           result_format, codes);
}

QString wqn::climateText() const {
    // If either reading is missing, both are hidden: the text is empty rather than half filled.
    if (rh == missingReal || temperature == missingReal)
        return {};
    return InstrumentTexts::climateText(rh, temperature);
}

QString wqn::settingsListing() const {
    using InstrumentTexts::listingLine;
    // These helpers keep each listing line to one call: n for integers widened to int64, r for
    // reals, bits for one line per named bit, and array for one line per element, named name[i].
    const auto n = [](const char* name, std::int64_t v) {
        return listingLine(QLatin1StringView(name), v);
    };
    const auto r = [](const char* name, double v) { return listingLine(QLatin1StringView(name), v); };
    // Example: three names and a value of 5 give lines of 1, 0 and 1.
    const auto bits = [](const char* const* names, std::size_t count, unsigned value) {
        QString s;
        for (std::size_t i = 0; i < count; ++i)
            s += listingLine(QLatin1StringView(names[i]), std::int64_t{(value >> i) & 1u});
        return s;
    };
    // Each element name, such as level[2], is passed on through Latin-1, so the names must stay
    // within Latin-1.
    const auto array = [&n](const char* name, const auto& values) {
        QString s;
        for (std::size_t i = 0; i < values.size(); ++i)
            s += n(QStringLiteral("%1[%2]").arg(QLatin1StringView(name)).arg(i).toLatin1().constData(),
                   values[i]);
        return s;
    };
    QString s = QStringLiteral("\nHWU SETTINGS\n");
    // user_pass gets a line with an empty value, not its number.
    s += n("time", time) + n("serial_number", serial_number) + n("hwRevision", hwRevision)
         + n("user_lock", user_lock) + listingLine(QStringLiteral("user_pass"), QString())
         + n("CycleCount", CycleCount) + n("last_download", last_download);
    s += QStringLiteral("FACTORY SET OPTIONS\n") + bits(optionNames, std::size(optionNames), factory_options);
    s += QStringLiteral("\nFLOW CELL PARAMETERS\n") + n("effective_slit_width", effective_slit_width)
         + n("effective_slit_height", effective_slit_height)
         + n("divergence_milliradians", divergence_milliradians) + n("channel_depth", channel_depth)
         + n("flow_multiplier", flow_multiplier)
         + n("calibration_led_level_initial", calibration_led_level_initial)
         + r("calibration_led_level_last", calibration_led_level_last)
         + r("calibration_led_level_alarm", calibration_led_level_alarm)
         + n("calibration_date_last", calibration_date_last)
         + n("calibration_date_next", calibration_date_next);
    s += QStringLiteral("\nTHRESHOLDS\n") + array("level", level) + n("source_drive", source_drive)
         + n("detection_threshold", detection_threshold) + n("tz_offset_seconds", tz_offset_seconds)
         + array("backlight_rgb", backlight_rgb);
    // ref is converted from Latin-1, the same way the record lines read it.
    s += QStringLiteral("\nUSER SETTINGS\n") + listingLine(QStringLiteral("ref"), QString::fromLatin1(ref))
         + n("continous_mode_confirm_target_n", continous_mode_confirm_target_n)
         + n("ignore_initial_n", ignore_initial_n) + n("result_format", result_format)
         + n("test_time", test_time) + n("test_number", test_number)
         + n("test_interval", test_interval) + n("log_interval", log_interval);
    s += QStringLiteral("\nTEST MODE\n") + bits(modeNames, std::size(modeNames), test_mode);
    s += QStringLiteral("\nSET LIMITS\n") + array("clean", clean) + array("dirty", dirty)
         + r("h2o_max", h2o_max) + r("h2o_min", h2o_min) + r("temperature_max", temperature_max)
         + r("temperature_min", temperature_min) + n("alarm_mode", alarm_mode)
         + n("alarm_mode_2", alarm_mode_2) + n("modbus_address", modbus_address)
         + n("can_base_address", can_base_address) + n("can_baud", can_baud)
         + n("com_options", com_options);
    return s;
}

// Lists only two values; firmware_revision goes through versionText rather than appearing as a
// bare number.
QString wqn::statusListing() const {
    return QStringLiteral("\nHWU STATUS\n")
           + InstrumentTexts::listingLine(QStringLiteral("firmware_revision"),
                                          InstrumentTexts::versionText(firmware_revision))
           + InstrumentTexts::listingLine(QStringLiteral("clock_battery_voltage_mV"),
                                          std::int64_t{clock_battery_voltage_mV});
}

// Sets the fields only, and the caller writes them to the unit. Fields it does not assign, such as
// tz_offset_seconds, continous_mode_confirm_target_n, user_pass, settings_access_code and
// hwRevision, keep what they held.
void wqn::setFactoryDefaults(std::int64_t now) {
    serial_number = 99999999;
    modbus_address = 4;
    level = {100, 200, 800, 1600, 3200, 6400, 12800, 25600};
    const bool hwu = model_code == hwuModel;
    // The factory options, reference and com options split only between HWU and any other model
    // code.
    factory_options = hwu ? 471 : 336;
    ref = hwu ? "UNCALIBRATED" : "YFE UNCAL";
    com_options = hwu ? 0 : 1;
    struct Cell { int width, height, depth; unsigned multiplier; };
    // Picks the flow cell geometry by model. The 54238 YFE is checked first, then an HWU below
    // revision 2000; everything else (a new HWU, 54240 or an unknown code) takes the last set.
    // Example: an HWU at revision 1500 gets width 100, height 100, depth 400 and multiplier 2835.
    const Cell cell = model_code == yfeModel                                ? Cell{70, 150, 900, 1450}
                      : (hwu && firmware_revision < 2000)                   ? Cell{100, 100, 400, 2835}
                                                                            : Cell{68, 160, 400, 1000};
    effective_slit_width = cell.width;
    effective_slit_height = cell.height;
    channel_depth = cell.depth;
    flow_multiplier = cell.multiplier;
    divergence_milliradians = 0;
    // No calibration has been measured yet, so both LED levels hold the missing markers; only the
    // alarm level gets a number.
    calibration_led_level_initial = missingInt;
    calibration_led_level_last = missingReal;
    calibration_led_level_alarm = 50.0;
    time = now;
    calibration_date_last = now;
    // The next calibration falls a fixed 31,536,000 seconds after now, while the last calibration
    // and last download are now itself.
    calibration_date_next = now + 31'536'000;
    last_download = now;
    source_drive = 4095;
    ignore_initial_n = 0;
    result_format = 0;
    test_time = 120;
    test_mode = 0;
    test_interval = 0;
    log_interval = 0;
    // noValue is the register value of an unset limit, so all eight clean and all eight dirty
    // entries read as unset.
    clean.fill(noValue);
    dirty.fill(noValue);
    h2o_max = h2o_min = temperature_max = temperature_min = missingReal;
    alarm_mode = 0;
    alarm_mode_2 = 0;
    test_number = 0;
    CycleCount = 0;
    user_lock = 0;
    can_base_address = 419'411'263;
    can_baud = 3;
    detection_threshold = 200;
    backlight_rgb = {15, 15, 12};
}

// Presets are numbered from 1, and zero or a negative number changes nothing. ref becomes
// CERTIFIED for any positive n, before the table bound is checked.
void wqn::applyPreset(int n) {
    if (n <= 0)
        return;
    ref = "CERTIFIED";
    struct Preset { unsigned modeBits; unsigned alarm; std::int64_t interval;
                    std::array<int, 3> dirty; int testTime; int address; };
    // Each entry gives the test_mode bits to add, the alarm mode, the test interval, the first
    // three dirty limits, the test time and the modbus address.
    static const Preset presets[] = {
        {0, 0, 0, {noValue, noValue, noValue}, 120, 4},
        {CycleContinuous | LogEveryTest | LowFlowCleanDisabled, 4, 0, {noValue, noValue, noValue}, 120, 4},
        {CycleContinuous | StartAutomatically | LogEveryTest | LowFlowCleanDisabled, 0, 0,
         {noValue, noValue, noValue}, 300, 17},
        {CycleContinuous | StartAutomatically, 6, 240, {22, 17, 13}, 120, 4}};
    if (n > static_cast<int>(std::size(presets)))
        return;
    const Preset& p = presets[n - 1];
    // Preset 1 clears test_mode; the others add their bits to whatever is already set. Example:
    // preset 4 on a test_mode of 8 gives 8 | 1 | 2 = 11.
    test_mode = n == 1 ? 0 : test_mode | p.modeBits;
    alarm_mode = p.alarm;
    test_interval = p.interval;
    // Only the first three of the eight dirty limits are written; the other five keep their
    // values.
    std::copy(p.dirty.begin(), p.dirty.end(), dirty.begin());
    test_time = p.testTime;
    modbus_address = p.address;
}

// The header gains the second set's columns exactly when the record lines do, since both ask about
// SecondChannelSet.
QString wqn::header() const {
    return InstrumentHeaders::write_wqn_header(supports(SecondChannelSet));
}

namespace {
// RH and temperature of a WQN line: two empty columns without RH, and an
// empty temperature column without a temperature.
void climate(ExchangeRecordLine& line, std::optional<double> rh, std::optional<double> t) {
    // When RH is present, the temperature column is written even if it is empty, so the line
    // always has both climate columns.
    if (rh)
        line.real(rh).real(t);
    else
        line.real(std::nullopt).real(std::nullopt);
}
} // namespace

QString wqn::currentResultLine(std::int64_t now) const {
    // The ISO codes are derived from the eight counts, and the first three go into the code
    // columns.
    const auto iso = RecordValues::isoCodes(counts);
    ExchangeRecordLine line;
    // A zero result_time falls back to the caller's now.
    const std::int64_t when = result_time != 0 ? result_time : now;
    // The unit counts `test_number` on as the result appears: the result is
    // the test before it, under the number the unit's log gives it.
    line.machine(serial_number)
        .testNumber(test_number - 1)
        .type(5)
        .localDateTime(QDateTime::fromSecsSinceEpoch(when, Qt::LocalTime))
        .testRef(QString::fromLatin1(ref))
        .isoCodes(iso[0], iso[1], iso[2])
        .empty();
    // The eight counts follow the empty column after the ISO codes, one integer column each.
    for (const auto c : counts)
        line.integer(c);
    // rh and temperature go through RecordValues::mirrored, with true for RH and false for
    // temperature; climate then empties both columns if RH comes back empty.
    climate(line, RecordValues::mirrored(rh, true), RecordValues::mirrored(temperature, false));
    if (supports(SecondChannelSet)) {
        for (const auto c : second_set_counts)
            line.integer(c);
    }
    return line.text();
}

QString wqn::logRecordLine(const LogRecord& record) const {
    // Uses the same column layout as currentResultLine, but every value comes from the stored
    // record: its own test number, time and reference, with nothing adjusted.
    const auto iso = RecordValues::isoCodes(record.counts);
    ExchangeRecordLine line;
    line.machine(serial_number)
        .testNumber(record.testNumber)
        .type(5)
        .localDateTime(RecordValues::logRecordTime(record.time))
        .testRef(QString::fromLatin1(record.reference))
        .isoCodes(iso[0], iso[1], iso[2])
        .empty();
    for (const auto c : record.counts)
        line.integer(c);
    // The record's RH and temperature are read through storedHundredths, not through mirrored as
    // the live fields are.
    climate(line, RecordValues::storedHundredths(record.rh, true),
            RecordValues::storedHundredths(record.temperature, false));
    // The second set goes with the header: both carry it or neither does.
    if (supports(SecondChannelSet)) {
        for (const auto c : record.secondSet)
            line.integer(c);
    }
    return line.text();
}

} // namespace corvane
