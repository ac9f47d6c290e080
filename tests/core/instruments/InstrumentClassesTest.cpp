// The instrument classes without a line: log records from byte fixtures,
// record lines, what each model supports, texts, listings, defaults and presets.

#include "QtPrinters.h"

#include "instruments/LogRecord.h"
#include "instruments/kvt2.h"
#include "instruments/kvt3.h"
#include "instruments/wqn.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace corvane {
namespace {

// The field classes leave the line to their Modbus-bound kin; these tests
// need the fields alone.
template <class T>
struct Offline final : T {
    // Each line call does nothing and isConnected always answers false, so the fields a test sets
    // are the only state the tested methods see.
    void sync(int) override {}
    void command(int) override {}
    bool isConnected() override { return false; }
    void forget() override {}
};

// Writes v low byte first, so 0x12345678 lands as 78 56 34 12 in bytes offset to offset+3, which
// must lie inside r because operator[] does no bounds check.
void putLe32(std::vector<std::uint8_t>& r, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        r[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// 200000, 50000 and 5000 per 100 ml are ISO codes 18, 16 and 13.
const std::array<std::uint32_t, 8> counts{200000, 50000, 5000, 900, 400, 60, 12, 3};

// Where the instruments store the fields of a log record, as their record
// layouts give them (not the program's own LogRecordLayout).
struct StoredLayout {
    // size is the whole record in bytes, counts the offset of eight consecutive 32-bit counts, and
    // rh and temperature the offsets of one 32-bit word each.
    std::size_t size, counts, rh, temperature;
};
// KVT3: the counts fill bytes 108 to 139, and RH and temperature sit at 268 and 272 in a 316-byte
// record.
constexpr StoredLayout kvt3Stored{316, 108, 268, 272};
// WQN: the counts fill bytes 28 to 59, so RH at 60 and temperature at 64 follow them directly in
// an 84-byte record.
constexpr StoredLayout wqnStored{84, 28, 60, 64};

std::vector<std::uint8_t> record(const StoredLayout& layout, std::uint32_t rh, std::uint32_t temperature) {
    std::vector<std::uint8_t> r(layout.size, 0);
    putLe32(r, 0, 1718000000);
    putLe32(r, 4, 42);
    const char ref[] = "LINE 4, \"B\"";
    std::copy(ref, ref + sizeof ref - 1, r.begin() + 8);
    for (std::size_t c = 0; c < 8; ++c)
        putLe32(r, layout.counts + 4 * c, counts[c]);
    putLe32(r, layout.rh, rh);
    putLe32(r, layout.temperature, temperature);
    return r;
}

// Formats a record time the way the record lines are expected to, in local time, so the
// expectations hold in any time zone.
QString localTime(std::uint32_t t) {
    return QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// RH 4550 and temperature 2125 are hundredths, expected as 45.500000 and 21.250000, and the KVT3
// code text carries a space on each side of 18/16/13.
TEST(Kvt3Records, LogRecordLineFromStoredBytes) {
    const auto bytes = record(kvt3Stored, 4550, 2125);
    const LogRecord r = LogRecord::parse(LogRecordLayout::kvt3, bytes);
    EXPECT_EQ(r.testNumber, 42u);
    EXPECT_EQ(kvt3::logRecordLine(r, 30001234),
              QStringLiteral("30001234,42,5,") + localTime(1718000000)
                  + QStringLiteral(",\"LINE 4   B \",\" 18/16/13 \",18,16,13,,200000,50000,5000,900,"
                                   "400,60,12,3,45.500000,21.250000\n"));
}

// rh and temperature are the raw 32-bit words stored in the record, and tail is how the KVT3
// record line must end, starting at the last count, 3.
struct Climate {
    std::uint32_t rh, temperature;
    const char* tail;
};

class Kvt3Climate : public ::testing::TestWithParam<Climate> {};

TEST_P(Kvt3Climate, MissingMarksGiveEmptyColumns) {
    const Climate c = GetParam();
    const LogRecord r =
        LogRecord::parse(LogRecordLayout::kvt3, record(kvt3Stored, c.rh, c.temperature));
    EXPECT_TRUE(kvt3::logRecordLine(r, 1).endsWith(QLatin1StringView(c.tail)))
        << kvt3::logRecordLine(r, 1).toStdString();
}

// 0x8000 and its sign-extended form 0xFFFF8000 each empty their column, and a negative RH empties
// only the RH column, while a negative temperature such as -550 is kept as -5.500000.
INSTANTIATE_TEST_SUITE_P(
    Marks, Kvt3Climate,
    ::testing::Values(Climate{0x8000, 2000, ",3,\"\",20.000000\n"},
                      Climate{0xFFFF8000, 0xFFFF8000, ",3,\"\",\"\"\n"},
                      Climate{static_cast<std::uint32_t>(-100), 2000, ",3,\"\",20.000000\n"},
                      Climate{1000, 0x8000, ",3,10.000000,\"\"\n"},
                      Climate{1000, static_cast<std::uint32_t>(-550), ",3,10.000000,-5.500000\n"}));

// Nine bytes, far short of 316: the first four read little-endian as 0x2710, which is 10000, the
// next four as 7, and every field past the data, up to the last count, parses as zero.
TEST(Kvt3Records, ShortRecordIsZeroFilled) {
    const std::vector<std::uint8_t> bytes{0x10, 0x27, 0, 0, 7, 0, 0, 0, 'A'};
    const LogRecord r = LogRecord::parse(LogRecordLayout::kvt3, bytes);
    EXPECT_EQ(r.time, 10000u);
    EXPECT_EQ(r.testNumber, 7u);
    EXPECT_EQ(r.reference, QByteArray("A"));
    EXPECT_EQ(r.counts[7], 0u);
}

// Counts fields as commas plus one and ignores quoting, so it only compares column counts of lines
// whose quoted text holds no comma.
std::size_t fields(const QString& line) { return static_cast<std::size_t>(line.count(u',')) + 1; }

// Revision 3057 adds eight columns, 28 against 20 at 3056, and the header, a logged record and a
// current result must all change together.
TEST(WqnRecords, HeaderAndLinesAgreeOnTheSecondChannelSet) {
    for (const unsigned rev : {3056u, 3057u}) {
        Offline<wqn> w;
        w.model_code = wqn::hwuModel;
        w.firmware_revision = rev;
        const LogRecord r =
            LogRecord::parse(LogRecordLayout::wqn, record(wqnStored, 3000, 2500));
        EXPECT_EQ(fields(w.header()), fields(w.logRecordLine(r))) << rev;
        EXPECT_EQ(fields(w.header()), fields(w.currentResultLine(1718000000))) << rev;
        EXPECT_EQ(fields(w.header()), rev == 3057 ? 28u : 20u);
    }
}

// Unlike the KVT3, a negative RH on a WQN empties the temperature column as well, and the WQN code
// text has no spaces around 18/16/13.
TEST(WqnRecords, NegativeRhEmptiesBothClimateColumns) {
    Offline<wqn> w;
    w.model_code = wqn::yfeModel;
    w.serial_number = 40000001;
    const LogRecord r = LogRecord::parse(LogRecordLayout::wqn,
                                         record(wqnStored, static_cast<std::uint32_t>(-1), 2500));
    EXPECT_EQ(w.logRecordLine(r),
              QStringLiteral("40000001,42,5,") + localTime(1718000000)
                  + QStringLiteral(",\"LINE 4   B \",\"18/16/13\",18,16,13,,200000,50000,5000,900,"
                                   "400,60,12,3,\"\",\"\"\n"));
}

// RH without a temperature: the temperature column stays empty, and the
// climate text is blank rather than showing the missing-value mark.
TEST(WqnRecords, MissingTemperatureStaysEmpty) {
    Offline<wqn> w;
    w.model_code = wqn::hwuModel;
    w.firmware_revision = 3050;
    const LogRecord r =
        LogRecord::parse(LogRecordLayout::wqn, record(wqnStored, 4550, 0x8000));
    EXPECT_TRUE(w.logRecordLine(r).endsWith(QStringLiteral(",3,45.500000,\"\"\n")))
        << w.logRecordLine(r).toStdString();
    w.rh = 45.5;
    // The smallest positive double marks a missing live temperature: the current result line
    // leaves its column empty, and climateText gives no text at all even though RH is known.
    w.temperature = std::numeric_limits<double>::min();
    EXPECT_TRUE(w.currentResultLine(1718000000).endsWith(QStringLiteral(",45.500000,\"\"\n")))
        << w.currentResultLine(1718000000).toStdString();
    EXPECT_EQ(w.climateText(), QString());
    w.temperature = 21.25;
    EXPECT_EQ(w.climateText(), QStringLiteral("RH 45.5% - Temperature 21.25 'C"));
}

// The two-digit year 24 is written as 2024. Month, day and hour are not padded, but minutes and
// seconds are. CR and LF in the reference each become a space, and an rh_x100 of -1 empties both
// climate columns.
TEST(Kvt2Records, ResultLineWithShortYearAndNoRh) {
    Offline<kvt2> k;
    k.serial = 20000007;
    k.result_test_number = 9;
    k.record_type = 1;
    k.result_date_time = {24, 3, 7, 9, 5, 4};
    k.set.test_reference = "OIL\r\nTANK";
    k.iso_codes = {18, 16, 13};
    k.nas_class = 7;
    k.total_counts = counts;
    k.rh_x100 = -1;
    const QString line = k.recordLine();
    EXPECT_TRUE(line.startsWith(QStringLiteral(
        "20000007,9,1,\"2024-3-7 9:05:04\",\"OIL  TANK\",\"18/16/13\",18,16,13,7,10,200000,")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(",0,0,\"\",\"\"\n")));
    EXPECT_EQ(fields(line), fields(kvt2::header()));
    k.result_date_time[0] = 2024;
    // With RH present, both climate columns are hundredths: 3550 and 2210 give 35.500000 and
    // 22.100000.
    k.rh_x100 = 3550;
    k.temperature_x100 = 2210;
    EXPECT_TRUE(k.recordLine().contains(QStringLiteral("\"2024-3-7 ")));
    EXPECT_TRUE(k.recordLine().endsWith(QStringLiteral(",35.500000,22.100000\n")));
}

// One row of the WQN support table: model code, firmware revision, feature number, and whether
// supports must answer true.
struct Support {
    unsigned model, rev;
    int feature;
    bool expected;
};

class WqnSupports : public ::testing::TestWithParam<Support> {};

TEST_P(WqnSupports, ByModelAndRevision) {
    const Support s = GetParam();
    Offline<wqn> w;
    w.model_code = s.model;
    w.firmware_revision = s.rev;
    EXPECT_EQ(w.supports(s.feature), s.expected);
}

// Most rows come in pairs on either side of a revision where a feature begins or ends. For
// example, feature 8 holds at 3012 and 45 but not at 3013 or 48, and feature 31 starts at 3057.
INSTANTIATE_TEST_SUITE_P(
    Table, WqnSupports,
    ::testing::Values(Support{54237, 3012, 8, true}, Support{54237, 3013, 8, false},
                      Support{54237, 45, 8, true}, Support{54237, 48, 8, false},
                      Support{54237, 3056, 31, false}, Support{54237, 3057, 31, true},
                      Support{54238, 9000, 3, false}, Support{54237, 3000, 3, true},
                      Support{54240, 2010, 12, false}, Support{54238, 2010, 15, false},
                      Support{54237, 42, 0, true}, Support{54237, 41, 0, false},
                      Support{54237, 1999, 24, true}, Support{54237, 3060, 34, false}));

// Each firmware threshold is checked from both sides: TModeFeature starts at 3067 and
// SimulateCalibrations at 4026, while feature 2 is still refused at 4026.
TEST(Kvt3, SupportsByFirmware) {
    Offline<kvt3> k;
    k.firmware_revision = 3066;
    EXPECT_TRUE(k.supports(kvt3::No4um));
    EXPECT_FALSE(k.supports(kvt3::TModeFeature));
    k.firmware_revision = 3067;
    EXPECT_TRUE(k.supports(kvt3::TModeFeature));
    EXPECT_FALSE(k.supports(kvt3::SimulateCalibrations));
    k.firmware_revision = 4026;
    EXPECT_TRUE(k.supports(kvt3::SimulateCalibrations));
    EXPECT_FALSE(k.supports(2));
}

// Known state codes map to fixed texts, and an unknown KVT3 code falls back to FAULT# with its
// number. A KVT2 gives no status text for state 3 but gives Unknown for the unlisted 12.
TEST(InstrumentTexts, StatusTexts) {
    Offline<kvt3> k;
    k.state = 133;
    EXPECT_EQ(k.statusText(), QStringLiteral("PUMP STALL"));
    k.state = 77;
    EXPECT_EQ(k.statusText(), QStringLiteral("FAULT# 77"));
    Offline<wqn> w;
    w.state = 6;
    EXPECT_EQ(w.statusText(), QStringLiteral("Testing"));
    w.state = 129;
    EXPECT_EQ(w.statusText(), QStringLiteral("Low Flow"));
    Offline<kvt2> old;
    old.state = 3;
    EXPECT_FALSE(old.statusText());
    old.state = 12;
    EXPECT_EQ(old.statusText(), QStringLiteral("Unknown"));
    old.set.result_format = 3;
    EXPECT_EQ(old.resultFormatName(), QStringLiteral("AS4059E-1"));
}

// A negative RH hides the whole climate text until the TMode option flag is set, which shows the
// temperature alone. The smallest positive double as temperature then hides it again.
TEST(InstrumentTexts, Kvt3ClimateFollowsTMode) {
    Offline<kvt3> k;
    k.rh = 45.5;
    k.temperature = 21.25;
    EXPECT_EQ(k.climateText(), QStringLiteral("RH 45.5% - Temperature 21.25 'C"));
    k.rh = -1;
    EXPECT_EQ(k.climateText(), QString());
    k.option_flags = kvt3::TMode;
    EXPECT_EQ(k.climateText(), QStringLiteral("Temperature 21.25 'C"));
    k.temperature = std::numeric_limits<double>::min();
    EXPECT_EQ(k.climateText(), QString());
}

// Password and access-code fields keep their name in the listing but have an empty value, so their
// numbers never appear; the KVT2 password is the last entry of its listing.
TEST(Listings, SecretsNeverListed) {
    Offline<wqn> w;
    w.user_pass = 4321;
    w.settings_access_code = 9876;
    const QString listing = w.settingsListing();
    EXPECT_TRUE(listing.contains(QStringLiteral("\nuser_pass,\n")));
    EXPECT_FALSE(listing.contains(QStringLiteral("4321")));
    EXPECT_FALSE(listing.contains(QStringLiteral("9876")));
    Offline<kvt2> k;
    k.set.passwd = "hunter";
    EXPECT_TRUE(k.settingsListing().endsWith(QStringLiteral("passwd,\n")));
    Offline<kvt3> k3;
    k3.service_access = 5555;
    EXPECT_FALSE(k3.settingsListing().contains(QStringLiteral("5555")));
}

// calibration_date_next is the given time plus 31,536,000 s, which is 365 days. The YFE defaults
// differ in reference and channel depth, and an HWU at revision 50 gets a flow multiplier of 2835
// instead of 1000.
TEST(WqnSettings, FactoryDefaultsByModel) {
    Offline<wqn> w;
    w.model_code = wqn::hwuModel;
    w.firmware_revision = 3060;
    w.setFactoryDefaults(1000);
    EXPECT_EQ(w.factory_options, 471u);
    EXPECT_EQ(w.ref, "UNCALIBRATED");
    EXPECT_EQ(w.effective_slit_width, 68);
    EXPECT_EQ(w.flow_multiplier, 1000u);
    EXPECT_EQ(w.calibration_date_next, 1000 + 31'536'000);
    EXPECT_EQ(w.dirty[5], wqn::noValue);
    w.model_code = wqn::yfeModel;
    w.setFactoryDefaults(1000);
    EXPECT_EQ(w.ref, "YFE UNCAL");
    EXPECT_EQ(w.channel_depth, 900);
    w.model_code = wqn::hwuModel;
    w.firmware_revision = 50;
    w.setFactoryDefaults(1000);
    EXPECT_EQ(w.flow_multiplier, 2835u);
}

// Preset 0 leaves the fields alone. Preset 2 ORs bits 0x1, 0x8 and 0x100 into test_mode and keeps
// the 0x10 already there, while preset 1 sets test_mode to 0. The presets are applied one after
// another, so each step checks only the fields that preset sets.
TEST(WqnSettings, Presets) {
    Offline<wqn> w;
    w.test_mode = 0x10;
    w.ref = "X";
    w.applyPreset(0);
    EXPECT_EQ(w.ref, "X");
    w.applyPreset(2);
    EXPECT_EQ(w.test_mode, 0x10u | 0x1u | 0x8u | 0x100u);
    EXPECT_EQ(w.alarm_mode, 4u);
    EXPECT_EQ(w.ref, "CERTIFIED");
    w.applyPreset(4);
    EXPECT_EQ(w.test_interval, 240);
    EXPECT_EQ((std::array<int, 3>{w.dirty[0], w.dirty[1], w.dirty[2]}), (std::array<int, 3>{22, 17, 13}));
    w.applyPreset(3);
    EXPECT_EQ(w.modbus_address, 17);
    EXPECT_EQ(w.test_time, 300);
    w.applyPreset(1);
    EXPECT_EQ(w.test_mode, 0u);
    w.applyPreset(5);
    EXPECT_EQ(w.test_time, 120);
}

} // namespace
} // namespace corvane
