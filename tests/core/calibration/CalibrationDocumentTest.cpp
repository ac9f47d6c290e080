/*
 * Checks the calibration files of the KVT2, FOJ and WQN families, and the KVT3 export. Each
 * document saves to a path, and its static load returns either a document or an error text. The
 * fixtures give a KVT2 record and a WQN unit distinct values, so an offset slip shows, and share
 * one header with serial 123456. Further tests cover each family's export text, keyed by the part
 * of a line before the first comma. They also cover CalibrationWriteBack, which decides whether a
 * file may go to the connected instrument and merges file fields into what was read from it.
 */
#include "TestEnvironment.h"
#include "calibration/CalibrationWriteBack.h"
#include "calibration/FojCalibrationDocument.h"
#include "calibration/Kvt2CalibrationDocument.h"
#include "calibration/Kvt3CalibrationDocument.h"
#include "calibration/Kvt3CalibrationFile.h"
#include "calibration/WqnCalibrationDocument.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::cal;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A KVT2 record in which every archived field differs from its neighbours.
kvt2::Set kvt2Settings() {
    kvt2::Set s;
    s.test_reference = "CAL RIG 7";
    s.iso_target = "18/16/13";
    s.as4059_target = {6, 7, 8, 9, 10, 11};
    // threshold0 counts up from 100 and threshold8 counts down from 65535. The layout test finds
    // these values at their offsets.
    for (unsigned i = 0; i < 8; ++i) {
        s.threshold0[i] = 100 + i;
        s.threshold8[i] = 65535 - i;
    }
    s.test_type = 1; s.continuous_test_log_all = 2; s.test_auto = 3; s.continuous_test_confirm_target = 4;
    s.pump_calibration_mode = 5; s.correct_counts = 1; s.service_mode = 7; s.simulate = 8; s.result_format = 2;
    s.rh_test = 1; s.pump_emptying_speed = -11; s.pump_sampling_speed = 12; s.Language = 13;
    s.test_interval_minutes = 14; s.NAS_target_class = 15; s.servo_position = {16, 17, 18, 19};
    s.servo_ramp_time_ms = 20; s.line_sample_volume = 21; s.spot_sample_volume = 22; s.line_multiplier = 23;
    s.spot_multiplier = 24; s.pump_pulses_per_litre = 25; s.option_set = 0x8001; s.serial_number = 123456;
    // test_number 70001 needs more than 16 bits, so a field stored narrower would not read back
    // equal.
    s.test_number = 70001; s.CycleCount = 28; s.TestToRetrieve = 29; s.alarm_mode = 30; s.test_time = 31;
    // The AS4059 alarm classes include negatives and zero; the export test shows the six target
    // classes with letters A to F appended.
    s.dirty_alarm_level_iso = "20/18/15"; s.dirty_alarm_level_nas = 9; s.dirty_alarm_level_as4059 = {-2, -1, 0, 1, 12, 15};
    s.PrintCounts = 32; s.PrintTestRef = 33; s.AutoPrint = 34; s.PrintNotesSpace = 35; s.BatteryWarning = 36;
    s.Contrast = 37; s.hwRevision = 38; s.hwOptions = 39; s.settingsBlank = 40;
    return s;
}

// The unnamed text is written after the six AS4059 target classes, at offset 42 of a saved KVT2
// file.
Kvt2SettingsArchive kvt2Archive() { return {kvt2Settings(), "spare text"}; }

// The archived fields of two records are the same.
bool sameArchive(const Kvt2SettingsArchive& a, const Kvt2SettingsArchive& b) {
    // Comparing the written bytes covers every archived field without naming them. Fields the
    // archive leaves out, such as spot_noise_threshold, are not compared.
    ArchiveWriter x;
    ArchiveWriter y;
    a.write(x);
    b.write(y);
    return x.bytes() == y.bytes();
}

DetachedFields<wqn> wqnUnit() {
    DetachedFields<wqn> u;
    u.ref = "CALIBRATED";
    u.level = {120, 240, 900, 1800, 3300, 6500, 13000, 65535};
    u.ignore_initial_n = 3;
    u.serial_number = 4000000000u; // above the signed range: kept as its 32 bits
    u.channel_depth = 400;
    u.effective_slit_height = 160;
    u.effective_slit_width = 68;
    u.test_time = 300;
    return u;
}

// The header shared by most tests. Header equality is checked after loading, and its serial 123456
// appears as serial_number_ in the export.
const CalibrationHeader calibrated =
    CalibrationHeader::madeAt(QDateTime(QDate(2025, 6, 1), QTime(14, 30, 5)), 123456);

} // namespace

class CalibrationDocumentTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    // Maps a bare name into the test folder; the round-trip test uses each case name as its file
    // name.
    QString file(const char* name) const { return env.path(QString::fromLatin1(name)); }
};

TEST_F(CalibrationDocumentTest, EachFamilysFileReadsBackAsItWasSaved) {
    Kvt2CalibrationDocument kvt;
    kvt.header = calibrated;
    kvt.settings = kvt2Archive();
    kvt.pump_current_sampling = 81.5;
    kvt.pump_current_emptying = -0.25;
    kvt.spot_laser_power = 1e-300;
    kvt.line_laser_power = 4321.125;
    // Left as constructed. After loading, its header serial reads back as -1, the mark of a
    // calibration that never completed.
    Kvt2CalibrationDocument blankKvt; // a calibration that never completed

    FojCalibrationDocument foj;
    foj.header = calibrated;
    foj.settings = kvt2Archive();
    foj.values = {1.5, 2.5, 3.5, 27.9, 5.5, 31.25, 7.5};

    WqnCalibrationDocument wqnDoc;
    wqnDoc.header = calibrated;
    wqnDoc.unit = wqnUnit();

    struct Case {
        const char* name;
        std::function<std::optional<QString>(const QString&)> save;
        std::function<bool(const QString&)> readsBackEqual;
    };
    // Each case pairs a family's save with a check that loads the same path through that family's
    // static load. The check compares what was set above.
    const Case cases[] = {
        {"kvt2", [&](const QString& p) { return kvt.save(p); },
         [&](const QString& p) {
             const auto l = Kvt2CalibrationDocument::load(p);
             return l.document && l.document->header == kvt.header && sameArchive(l.document->settings, kvt.settings) &&
                    l.document->settings.unnamedText == "spare text" &&
                    l.document->pump_current_sampling == 81.5 && l.document->pump_current_emptying == -0.25 &&
                    l.document->spot_laser_power == 1e-300 && l.document->line_laser_power == 4321.125;
         }},
        {"kvt2 blank", [&](const QString& p) { return blankKvt.save(p); },
         [&](const QString& p) {
             const auto l = Kvt2CalibrationDocument::load(p);
             return l.document && l.document->header.serial_number_ == -1 &&
                    sameArchive(l.document->settings, blankKvt.settings);
         }},
        {"foj", [&](const QString& p) { return foj.save(p); },
         [&](const QString& p) {
             const auto l = FojCalibrationDocument::load(p);
             return l.document && l.document->header == foj.header && sameArchive(l.document->settings, foj.settings) &&
                    l.document->values == foj.values;
         }},
        {"wqn", [&](const QString& p) { return wqnDoc.save(p); },
         [&](const QString& p) {
             const auto l = WqnCalibrationDocument::load(p);
             if (!l.document)
                 return false;
             // WQN units are compared field by field, limited to the fields wqnUnit sets.
             const wqn& u = l.document->unit;
             const wqn& w = wqnDoc.unit;
             return l.document->header == wqnDoc.header && u.ref == w.ref && u.level == w.level &&
                    u.ignore_initial_n == w.ignore_initial_n && u.serial_number == w.serial_number &&
                    u.channel_depth == w.channel_depth && u.effective_slit_height == w.effective_slit_height &&
                    u.effective_slit_width == w.effective_slit_width && u.test_time == w.test_time;
         }},
    };
    // ASSERT on the save stops the whole test at the first family that fails to write.
    for (const Case& c : cases) {
        const QString path = file(c.name);
        ASSERT_EQ(c.save(path), std::nullopt) << c.name;
        EXPECT_TRUE(c.readsBackEqual(path)) << c.name;
    }
}

TEST_F(CalibrationDocumentTest, FilesHaveTheFixedLayout) {
    Kvt2CalibrationDocument kvt;
    kvt.header = calibrated;
    kvt.settings = kvt2Archive();
    kvt.pump_current_sampling = 2.0;
    ASSERT_EQ(kvt.save(file("a.kvtcal")), std::nullopt);
    const QByteArray bytes = readAll(file("a.kvtcal"));
    // The header fills the first CalibrationHeader::size bytes. The fixed offsets below, starting
    // at 16, take that size to be 16.
    EXPECT_EQ(bytes.left(CalibrationHeader::size), calibrated.bytes());
    // The texts first: reference, ISO target, the six classes, the unnamed text.
    EXPECT_EQ(bytes.mid(16, 10), QByteArray("\x09" "CAL RIG 7"));
    EXPECT_EQ(bytes.mid(26, 9), QByteArray("\x08" "18/16/13"));
    EXPECT_EQ(bytes.mid(35, 7), QByteArray::fromHex("06" "060708090a0b"));
    EXPECT_EQ(bytes.mid(42, 11), QByteArray("\x0a" "spare text"));
    // Then threshold0 ... threshold15, each 32 bits.
    EXPECT_EQ(bytes.mid(53, 4), QByteArray::fromHex("64000000"));
    // threshold8 is the ninth 32-bit value after offset 53, and holds 65535.
    EXPECT_EQ(bytes.mid(53 + 8 * 4, 4), QByteArray::fromHex("ffff0000"));
    // 30 numbers after the thresholds, then alarm_mode, test_time, the dirty
    // alarm levels, nine numbers and the four measured doubles.
    const qsizetype afterThresholds = 53 + 16 * 4;
    // Counting from test_type, with both noise thresholds outside the archive, serial_number is
    // the 27th number. That puts it at offset 26 * 4 after the thresholds, holding 123456.
    EXPECT_EQ(bytes.mid(afterThresholds + 26 * 4, 4), QByteArray::fromHex("40e20100")); // serial_number
    // The 30 numbers plus alarm_mode and test_time make 32 values before the ISO dirty level.
    const qsizetype dirty = afterThresholds + 32 * 4;
    EXPECT_EQ(bytes.mid(dirty, 9), QByteArray("\x08" "20/18/15"));
    // The 9 bytes are the length byte plus "20/18/15". Then come 4 for the NAS level, 7 for the
    // class count and six classes, nine 32-bit values from PrintCounts to settingsBlank, and the
    // four doubles.
    EXPECT_EQ(bytes.size(), dirty + 9 + 4 + 7 + 9 * 4 + 4 * 8);
    // The four doubles end the file; pump_current_sampling comes first, and 2.0 is written as
    // little-endian IEEE bytes.
    EXPECT_EQ(bytes.mid(bytes.size() - 32, 8), QByteArray::fromHex("0000000000000040"));

    FojCalibrationDocument foj;
    foj.settings = kvt.settings;
    // Only the first value is non-zero, so its 8 bytes can be found right after the header.
    foj.values = {2.0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(foj.save(file("a.fojcal")), std::nullopt);
    const QByteArray fojBytes = readAll(file("a.fojcal"));
    // The first value comes before the record, the other six after it.
    EXPECT_EQ(fojBytes.mid(16, 8), QByteArray::fromHex("0000000000000040"));
    // Both sides exclude the header and KVT2's four doubles, leaving size - 48 bytes. The FOJ
    // record matches the KVT2 one byte for byte, shifted by the 8-byte first value.
    EXPECT_EQ(fojBytes.mid(24, bytes.size() - 32 - 16), bytes.mid(16, bytes.size() - 32 - 16));
    // The FOJ file swaps KVT2's four doubles (32 bytes) for seven values (56 bytes).
    EXPECT_EQ(fojBytes.size(), bytes.size() - 4 * 8 + 7 * 8);

    WqnCalibrationDocument wqnDoc;
    wqnDoc.unit = wqnUnit();
    ASSERT_EQ(wqnDoc.save(file("a.wqncal")), std::nullopt);
    // The reference as a length byte and ten characters comes first. Then 14 little-endian 32-bit
    // values follow: the eight levels, ignore_initial_n, serial_number, channel_depth, slit
    // height, slit width and test_time, in wqnUnit's order.
    EXPECT_EQ(readAll(file("a.wqncal")).mid(16),
              QByteArray("\x0a" "CALIBRATED") +
                  QByteArray::fromHex("78000000" "f0000000" "84030000" "08070000" "e40c0000" "64190000" "c8320000"
                                      "ffff0000" "03000000" "00286bee" "90010000" "a0000000" "44000000" "2c010000"));
}

TEST_F(CalibrationDocumentTest, ShortCorruptAndForeignFilesAreRefusedWithTheReason) {
    Kvt2CalibrationDocument kvt;
    kvt.header = calibrated;
    kvt.settings = kvt2Archive();
    ASSERT_EQ(kvt.save(file("good.kvtcal")), std::nullopt);
    const QByteArray good = readAll(file("good.kvtcal"));
    WqnCalibrationDocument wqnDoc;
    wqnDoc.unit = wqnUnit();
    ASSERT_EQ(wqnDoc.save(file("good.wqncal")), std::nullopt);
    const QByteArray goodWqn = readAll(file("good.wqncal"));

    QByteArray thresholdTooLarge = good;
    // Offset 53 is threshold0.
    thresholdTooLarge.replace(53, 4, QByteArray::fromHex("00000100")); // 65536
    QByteArray referenceTooLong = good;
    // The 10-byte reference is replaced by a 17-character one, which also makes the file 8 bytes
    // longer.
    referenceTooLong.replace(16, 10, QByteArray("\x11" "CAL RIG 7 TOO LON"));
    QByteArray fiveClasses = good;
    // The class count becomes 5 with five class bytes, so the file is one byte shorter.
    fiveClasses.replace(35, 7, QByteArray::fromHex("050607080a0b"));
    QByteArray wqnLevelNegative = goodWqn;
    // 27 is 16 for the header, plus 1 for the length byte, plus 10 for "CALIBRATED", which lands
    // on the first level; it is set to all one bits.
    wqnLevelNegative.replace(27, 4, QByteArray::fromHex("ffffffff"));

    const QString endsEarly = QStringLiteral("ends early");
    const QString notThisKind = QStringLiteral("is not a calibration file of this kind");
    struct Case { const char* name; QByteArray bytes; QString fault; };
    // Cuts anywhere give "ends early". A single extra byte is instead "not this kind", so a file
    // must end exactly after its last field. A WQN file is shorter than a KVT2 file and runs out
    // first.
    const Case kvtCases[] = {
        {"header only", good.left(16), endsEarly},
        {"one byte short", good.chopped(1), endsEarly},
        {"cut inside a text", good.left(20), endsEarly},
        {"a byte too many", good + QByteArray(1, '\0'), notThisKind},
        {"threshold beyond 16 bits", thresholdTooLarge, notThisKind},
        {"reference longer than the counter keeps", referenceTooLong, notThisKind},
        {"five AS4059 classes", fiveClasses, notThisKind},
        {"a WQN file", goodWqn, endsEarly},
        {"far too large", good + QByteArray(CalibrationFile::largestFile, '\0'), notThisKind},
    };
    for (const Case& c : kvtCases) {
        env.writeFile(QStringLiteral("bad.kvtcal"), c.bytes);
        const auto loaded = Kvt2CalibrationDocument::load(file("bad.kvtcal"));
        EXPECT_FALSE(loaded.document.has_value()) << c.name;
        EXPECT_TRUE(loaded.error.contains(c.fault)) << c.name << ": " << loaded.error.toStdString();
    }
    // Read as WQN, the longer KVT2 file is refused as not this kind, while a WQN file missing two
    // bytes ends early.
    const Case otherCases[] = {
        {"wqn: level below 0", wqnLevelNegative, notThisKind},
        {"wqn: a KVT2 file", good, notThisKind},
        {"wqn: cut short", goodWqn.chopped(2), endsEarly},
    };
    for (const Case& c : otherCases) {
        env.writeFile(QStringLiteral("bad.wqncal"), c.bytes);
        const auto loaded = WqnCalibrationDocument::load(file("bad.wqncal"));
        EXPECT_FALSE(loaded.document.has_value()) << c.name;
        EXPECT_TRUE(loaded.error.contains(c.fault)) << c.name << ": " << loaded.error.toStdString();
    }
    // Read as an FOJ file, a KVT2 file's reference falls where the FOJ record
    // has its first value; a KVT3 file has no block.
    EXPECT_TRUE(FojCalibrationDocument::load(file("good.kvtcal")).error.contains(notThisKind));
    EXPECT_TRUE(Kvt3CalibrationFile::load(file("good.kvtcal")).error.contains(notThisKind));
    // A path with no file fails at reading, with a different message from the layout faults.
    EXPECT_TRUE(Kvt2CalibrationDocument::load(file("missing.kvtcal"))
                    .error.startsWith(QStringLiteral("Could not read the calibration file")));
}

namespace {
// The keys of the text's lines in order; headings and blank lines as they are.
QStringList keys(const QString& text) {
    // line.section returns the whole line when it has no comma, so headings and blank lines become
    // keys as they are.
    QStringList out;
    for (const QString& line : text.split(u'\n'))
        out << line.section(u',', 0, 0);
    return out;
}
} // namespace

TEST_F(CalibrationDocumentTest, Kvt2ExportListsTheRecordThenTheMeasurementsThenTheDocumentAndTheRig) {
    Kvt2CalibrationDocument kvt;
    kvt.header = calibrated;
    kvt.settings = kvt2Archive();
    // A password is set so the export can be checked to leave it out: passwd is listed with an
    // empty value.
    kvt.settings.set.passwd = "4711";
    kvt.settings.set.spot_noise_threshold = 55;
    kvt.settings.set.time = {2025, 6, 1, 14, 30, 5};
    for (int run = 1; run <= 3; ++run) {
        std::array<std::int32_t, 16> counts{};
        for (int c = 0; c < 16; ++c)
            counts[std::size_t(c)] = run * 1000 + c;
        // The KVT2 export names these runs 1 to 3, unlike the WQN export, which names its rows 0
        // to 2.
        ASSERT_TRUE(kvt.verification_count_.record(run, counts));
    }
    kvt.pump_current_sampling = 81.5;
    RigParameters rig;
    const QString text = kvt.exportText(rig);

    // The heading keeps its four leading spaces. The keys follow the record's texts, then
    // threshold0 to threshold15.
    QStringList expected{QStringLiteral("    KVT2 SETTINGS"), QStringLiteral("test_reference"),
                         QStringLiteral("iso_target"), QStringLiteral("as4059_target")};
    for (int i = 0; i < 16; ++i)
        expected << QStringLiteral("threshold%1").arg(i);
    // The export lists capabilities and both noise thresholds, which the byte layout has no room
    // for, and ends the record with passwd and the six time fields.
    expected << QStringLiteral(
                    "spot_noise_threshold line_noise_threshold test_type continuous_test_log_all test_auto "
                    "continuous_test_confirm_target pump_calibration_mode correct_counts service_mode simulate "
                    "result_format rh_test pump_emptying_speed pump_sampling_speed Language test_interval_minutes "
                    "NAS_target_class servo_position_1 servo_position_2 servo_position_3 servo_position_1A "
                    "servo_ramp_time_ms line_sample_volume spot_sample_volume line_multiplier spot_multiplier "
                    "pump_pulses_per_litre option_set serial_number test_number CycleCount TestToRetrieve "
                    "capabilities alarm_mode test_time dirty_alarm_level_iso dirty_alarm_level_nas "
                    "dirty_alarm_level_as4059 PrintCounts PrintTestRef AutoPrint PrintNotesSpace BatteryWarning "
                    "Contrast hwRevision hwOptions settingsBlank passwd time.year time.month time.day time.hour "
                    "time.minute time.second")
                    .split(u' ');
    expected << QStringLiteral("MEASURED PARAMETERS");
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 16; ++c)
            expected << QStringLiteral("verification_count_%1_%2").arg(r).arg(c);
    // After the counts come a heading for the measured doubles, then the document block with date_
    // and serial_number_.
    expected << QStringLiteral("Measured Counter Data") << QStringLiteral("pump_current_sampling")
             << QStringLiteral("pump_current_emptying") << QStringLiteral("spot_laser_power")
             << QStringLiteral("line_laser_power") << QStringLiteral("CALIBRATION DOCUMENT VALUES")
             << QStringLiteral("date_") << QStringLiteral("serial_number_");
    // The rig block is built by the same CalibrationExport call, so only its keys and position are
    // checked here.
    const QStringList rigKeys = keys(CalibrationExport::rigBlock(rig));
    expected << rigKeys; // ends with the empty rest after the last line end
    EXPECT_EQ(keys(text), expected);

    EXPECT_TRUE(text.contains(QStringLiteral("\nas4059_target,6A/7B/8C/9D/10E/11F\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nthreshold8,65535\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nspot_noise_threshold,55\n")));
    // The empty passwd line is followed directly by time.year.
    EXPECT_TRUE(text.contains(QStringLiteral("\npasswd,\ntime.year,2025\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("4711")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nverification_count_1_0,1000\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nverification_count_3_15,3015\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\npump_current_sampling,81.5\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nserial_number_,123456\n")));
}

// The WQN counts are recorded as runs 1 to 3 and exported as rows 0 to 2.
TEST_F(CalibrationDocumentTest, WqnVerificationRunsFillRowsZeroToTwo) {
    WqnCalibrationDocument doc;
    doc.header = calibrated;
    doc.unit = wqnUnit();
    doc.unit.user_pass = 4711;
    for (int run = 1; run <= 3; ++run) {
        std::array<std::uint32_t, 8> counts{};
        for (int c = 0; c < 8; ++c)
            counts[std::size_t(c)] = std::uint32_t(run * 100 + c);
        ASSERT_TRUE(doc.verification_count_.record(run, counts)) << run;
    }
    // A fourth run, or a run numbered 0, has no row and changes none.
    const auto before = doc.verification_count_;
    // Out-of-range runs return false, and comparing against the copy shows no row was touched.
    EXPECT_FALSE(doc.verification_count_.record(4, {9, 9, 9, 9, 9, 9, 9, 9}));
    EXPECT_FALSE(doc.verification_count_.record(0, {9, 9, 9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(doc.verification_count_, before);
    doc.no_noise_threshold = 61;
    doc.led_level = 5120.5;

    const QString text = doc.exportText(RigParameters{});
    QString counts;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            counts += QStringLiteral("verification_count_%1_%2,%3\n").arg(r).arg(c).arg((r + 1) * 100 + c);
    // After the 24 count lines and two measured values, the line end of led_level is followed by
    // six empty lines before the document heading.
    EXPECT_TRUE(text.startsWith(QStringLiteral("CALIBRATION RESULTS\n") + counts +
                                QStringLiteral("no_noise_threshold,61\nled_level,5120.5\n\n\n\n\n\n\n"
                                               "CALIBRATION DOCUMENT VALUES\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("verification_count_3")));
    // The rig block ends with this 24-character line; the 20 characters after it are seven
    // newlines and the next heading.
    const qsizetype rigEnd = text.indexOf(QStringLiteral("rig_cleanliness_count,0\n"));
    ASSERT_GT(rigEnd, 0);
    EXPECT_EQ(text.mid(rigEnd + 24, 20), QStringLiteral("\n\n\n\n\n\n\nHWU SETTINGS\n"));
    // user_pass is exported empty, and the set value 4711 appears nowhere.
    EXPECT_TRUE(text.contains(QStringLiteral("\nuser_pass,\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("4711")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n\n\n\n\n\nRH SENSOR CALIBRATION\nversion,")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n\n\n\n\n\n\n\nHWU STATUS\n")));
    // The text ends with the HWU status line and two empty lines.
    EXPECT_TRUE(text.endsWith(QStringLiteral("clock_battery_voltage_mV,0\n\n\n")));
}

// The check takes the file's header, the serial in its settings and the serial read from the
// instrument, where nullopt means not read yet. A completed header's serial overrides the settings
// serial, as the second and fourth cases show. A settings serial of 0 names no instrument and
// leads to Ask, while an unread instrument or serial 0 leads to Refuse.
TEST_F(CalibrationDocumentTest, AFileIsWrittenOnlyToTheInstrumentItNamesUnlessTheUserAgrees) {
    CalibrationHeader blank; // serial -1: the calibration never completed
    struct Case {
        const char* name;
        CalibrationHeader header;
        std::uint32_t settingsSerial;
        std::optional<std::uint32_t> instrument;
        CalibrationWriteBack::Decision decision;
        QString message;
    };
    using D = CalibrationWriteBack::Decision;
    const Case cases[] = {
        {"same, named by the settings", blank, 123456, 123456u, D::Write, QString()},
        {"same, named by the header", calibrated, 999, 123456u, D::Write, QString()},
        {"another instrument", blank, 123456, 654321u, D::Ask,
         QStringLiteral("made for instrument 123456, but the instrument connected is 654321")},
        {"header names another", calibrated, 654321, 654321u, D::Ask, QStringLiteral("instrument 123456")},
        {"no instrument named", blank, 0, 654321u, D::Ask, QStringLiteral("names no instrument")},
        {"instrument not read yet", blank, 123456, std::nullopt, D::Refuse, QStringLiteral("only after")},
        {"instrument answered no serial", blank, 0, 0u, D::Refuse, QStringLiteral("only after")},
    };
    for (const Case& c : cases) {
        const CalibrationWriteBack check(c.header, c.settingsSerial, c.instrument);
        EXPECT_EQ(check.decision(), c.decision) << c.name;
        // An empty expected text matches any message, so this check is what requires Write to come
        // with no message.
        EXPECT_EQ(check.message().isEmpty(), c.message.isEmpty()) << c.name;
        EXPECT_TRUE(check.message().contains(c.message)) << c.name << ": " << check.message().toStdString();
    }
}

TEST_F(CalibrationDocumentTest, WritingAFileBackKeepsTheInstrumentsOwnSerialNumber) {
    const Kvt2SettingsArchive file = kvt2Archive();
    kvt2::Set read;
    read.serial_number = 654321;
    read.test_number = 5;
    read.spot_noise_threshold = 77; // not in the file: stays as read
    read.time = {2026, 1, 2, 3, 4, 5};
    read.threshold0.fill(1);
    // The result takes serial_number, test_number, time and fields the file lacks, such as
    // spot_noise_threshold, from the instrument. Thresholds, reference, alarm classes and
    // correct_counts come from the file.
    const kvt2::Set written = CalibrationWriteBack::settingsToWrite(file, read);
    EXPECT_EQ(written.serial_number, 654321);
    EXPECT_EQ(written.test_number, 5);
    EXPECT_EQ(written.spot_noise_threshold, 77u);
    EXPECT_EQ(written.time, read.time);
    EXPECT_EQ(written.threshold0, file.set.threshold0);
    EXPECT_EQ(written.threshold8, file.set.threshold8);
    EXPECT_EQ(written.test_reference, file.set.test_reference);
    EXPECT_EQ(written.dirty_alarm_level_as4059, file.set.dirty_alarm_level_as4059);
    EXPECT_EQ(written.correct_counts, file.set.correct_counts);

    const DetachedFields<wqn> fileUnit = wqnUnit();
    DetachedFields<wqn> unit;
    unit.serial_number = 777;
    unit.modbus_address = 17; // not in the file
    // Changes unit in place. It copies the file's calibration fields but keeps the instrument's
    // serial number and fields the file does not hold, such as modbus_address.
    CalibrationWriteBack::fileOntoUnit(fileUnit, unit);
    EXPECT_EQ(unit.serial_number, 777u);
    EXPECT_EQ(unit.modbus_address, 17);
    EXPECT_EQ(unit.level, fileUnit.level);
    EXPECT_EQ(unit.ref, fileUnit.ref);
    EXPECT_EQ(unit.test_time, fileUnit.test_time);
    EXPECT_EQ(unit.channel_depth, fileUnit.channel_depth);
}

TEST_F(CalibrationDocumentTest, Kvt3ExportListsTheInstrumentThenTheMeasurementsThenTheDocumentAndTheRig) {
    DetachedFields<kvt3> instrument;
    instrument.test_reference = "CALIBRATED";
    instrument.threshold = {30, 150, 400, 800, 1000, 2000, 3000, 5000};
    Kvt3CalibrationDocument doc;
    doc.header = calibrated;
    for (int run = 1; run <= 3; ++run)
        ASSERT_TRUE(doc.verification_count_.record(run, {std::uint32_t(run), 2, 3, 4, 5, 6, 7, std::uint32_t(80 + run)}));
    doc.pump_current_sampling = 120;
    doc.pump_current_emptying = 95.5;
    doc.led_level = 4100;
    doc.no_noise_threshold = 27.25;
    RigParameters rig;
    rig.rig_param_identifier = QStringLiteral("Bench 7");

    const QString text = doc.exportText(instrument, rig);
    const QString listing = instrument.settingsListing();
    // The KVT3 export opens with the instrument's own settings listing, whose heading is checked
    // below.
    ASSERT_TRUE(text.startsWith(listing));
    QString counts;
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 8; ++c)
            counts += QStringLiteral("verification_count_%1_%2,%3\n").arg(r).arg(c).arg(c == 0 ? r : c == 7 ? 80 + r : c + 1);
    // After the listing, the rest must match exactly: the measured block, then the shared document
    // and rig blocks.
    EXPECT_EQ(text.mid(listing.size()),
              QStringLiteral("MEASURED PARAMETERS\n") + counts +
                  QStringLiteral("Measured Counter Data\npump_current_sampling,120\npump_current_emptying,95.5\n"
                                 "led_level,4100\nno_noise_threshold,27.25\n") +
                  CalibrationExport::documentBlock(calibrated) + CalibrationExport::rigBlock(rig));
    EXPECT_TRUE(listing.startsWith(QStringLiteral("    KVT SETTINGS\ntest_reference,CALIBRATED\n")));
}
