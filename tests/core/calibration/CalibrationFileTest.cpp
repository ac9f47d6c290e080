/*
 * Checks the calibration header and the files built from it: the day-count date the header
 * carries, its 16-byte little-endian layout, saving and loading it through Kvt3CalibrationFile,
 * the faults reported for unusable files, and the text export's file choices and CRLF blocks. Each
 * test gets its own TestEnvironment, whose path() and writeFile() place that test's files, and the
 * fixture's path is where saves go. save and write return no value on success and an error text
 * otherwise. load returns a Loaded that holds either a header or an error.
 */
#include "TestEnvironment.h"
#include "calibration/CalibrationExport.h"
#include "calibration/CalibrationHeader.h"
#include "calibration/Kvt3CalibrationFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;
using namespace corvane::cal;

namespace {
// Gives an empty array when the file cannot be opened, so a missing file never matches non-empty
// expected bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class CalibrationFileTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    // Declared after env because members are initialised in declaration order and this path is
    // taken from env.
    QString path = env.path(QStringLiteral("unit.kvt3cal"));
};

// Dates count days from 1899-12-30 at midnight, with the time of day as a fraction: 1900-01-01
// 06:00 is 2 whole days plus 6/24, so 2.25.
TEST_F(CalibrationFileTest, OleDatesCountDaysSince1899) {
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    EXPECT_DOUBLE_EQ(CalibrationHeader::oleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0);
    EXPECT_DOUBLE_EQ(CalibrationHeader::oleDate(QDateTime(QDate(1900, 1, 1), QTime(6, 0))), 2.25);
    EXPECT_DOUBLE_EQ(CalibrationHeader::oleDate(noon), 45356.5);
    // madeAt with a serial marks the date Valid, and fromOleDate brings the stored number back to
    // the same second.
    const CalibrationHeader header = CalibrationHeader::madeAt(QDateTime(QDate(2024, 3, 5), QTime(9, 41, 7)), 1234);
    EXPECT_EQ(header.dateStatus, CalibrationHeader::DateStatus::Valid);
    EXPECT_EQ(CalibrationHeader::fromOleDate(header.date_), QDateTime(QDate(2024, 3, 5), QTime(9, 41, 7)));
}

TEST_F(CalibrationFileTest, HeaderIsSixteenLittleEndianBytes) {
    // Bytes 0 to 3 hold the serial low byte first, bytes 4 to 7 the date status (Null is written
    // as 2 here), and bytes 8 to 15 the date as a little-endian double.
    CalibrationHeader header;
    header.serial_number_ = 0x01020304;
    header.dateStatus = CalibrationHeader::DateStatus::Null;
    header.date_ = 2.0; // 0x4000000000000000
    EXPECT_EQ(header.bytes(), QByteArray::fromHex("04030201" "02000000" "0000000000000040"));
}

TEST_F(CalibrationFileTest, Kvt3FileRoundTrips) {
    // Both a default header and one from madeAt must come back unchanged from save then load, and
    // each save overwrites the same path.
    const CalibrationHeader fresh; // no calibration completed yet
    for (const CalibrationHeader& header :
         {fresh, CalibrationHeader::madeAt(QDateTime(QDate(2025, 11, 30), QTime(23, 59, 59)), 981)}) {
        ASSERT_EQ(Kvt3CalibrationFile::save(path, header), std::nullopt);
        const Kvt3CalibrationFile::Loaded loaded = Kvt3CalibrationFile::load(path);
        ASSERT_TRUE(loaded.header.has_value()) << loaded.error.toStdString();
        EXPECT_EQ(*loaded.header, header);
    }
    // The saved file holds the header alone, with nothing before or after it.
    EXPECT_EQ(readAll(path).size(), CalibrationHeader::size);
}

TEST_F(CalibrationFileTest, ShortAndForeignFilesAreRefused) {
    // Each case starts from a good header and spoils one part: byte 4 begins the date status
    // field, and the 8 bytes from offset 8 are the date.
    const QByteArray good = CalibrationHeader::madeAt(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), 7).bytes();
    QByteArray badStatus = good;
    badStatus[4] = 3;
    QByteArray notANumber = good;
    notANumber.replace(8, 8, QByteArray::fromHex("000000000000f87f"));
    QByteArray farFuture = good;
    farFuture.replace(8, 8, QByteArray::fromHex("000000000000f07f").replace(6, 1, "\xe0")); // 2^127-ish
    struct Case { const char* name; QByteArray bytes; QString fault; };
    const Case cases[] = {
        {"empty", QByteArray(), QStringLiteral("ends early")},
        {"one byte short", good.left(15), QStringLiteral("ends early")},
        {"trailing bytes", good + QByteArray("\0", 1), QStringLiteral("is not a calibration file")},
        {"date status 3", badStatus, QStringLiteral("is not a calibration file")},
        {"date not a number", notANumber, QStringLiteral("is not a calibration file")},
        {"date out of range", farFuture, QStringLiteral("is not a calibration file")},
    };
    // Files shorter than a header report that they end early. A file of the wrong length, or with
    // a bad status or date, is reported as not a calibration file.
    for (const Case& c : cases) {
        // Every case reuses bad.kvt3cal, so each write replaces the previous case's bytes.
        env.writeFile(QStringLiteral("bad.kvt3cal"), c.bytes);
        const Kvt3CalibrationFile::Loaded loaded = Kvt3CalibrationFile::load(env.path(QStringLiteral("bad.kvt3cal")));
        EXPECT_FALSE(loaded.header.has_value()) << c.name;
        EXPECT_TRUE(loaded.error.contains(c.fault)) << c.name << ": " << loaded.error.toStdString();
    }
    // A file that does not exist fails at reading, before any length or content check.
    const Kvt3CalibrationFile::Loaded missing = Kvt3CalibrationFile::load(env.path(QStringLiteral("none.kvt3cal")));
    EXPECT_FALSE(missing.header.has_value());
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("Could not read the calibration file")));
}

// A save into a folder that does not exist must fail with a message and leave the header saved
// earlier at path intact, byte for byte.
TEST_F(CalibrationFileTest, AFailedSaveKeepsTheEarlierFile) {
    const CalibrationHeader header = CalibrationHeader::madeAt(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), 7);
    ASSERT_EQ(Kvt3CalibrationFile::save(path, header), std::nullopt);
    const auto fault = Kvt3CalibrationFile::save(env.path(QStringLiteral("no/such/folder/x.kvt3cal")), header);
    ASSERT_TRUE(fault.has_value());
    EXPECT_TRUE(fault->startsWith(QStringLiteral("Could not write the calibration file")));
    EXPECT_EQ(readAll(path), header.bytes());
}

// A default header, with no completed calibration, gives way to the other header. A header made
// with a serial is returned itself.
TEST_F(CalibrationFileTest, CompletedCalibrationsHeaderReplacesTheWindowsOwn) {
    const CalibrationHeader opened = CalibrationHeader::madeAt(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    const CalibrationHeader none;
    EXPECT_EQ(none.completedOr(opened), opened);
    const CalibrationHeader completed = CalibrationHeader::madeAt(QDateTime(QDate(2024, 3, 6), QTime(9, 0)), 1234);
    EXPECT_EQ(completed.completedOr(opened), completed);
}

// Filters are description and pattern pairs separated by '|'. The wqn name joins the serial, year,
// month and day with '-', so 1234 and 2024-03-05 give 1234-2024-03-05.
TEST_F(CalibrationFileTest, ExportOffersTheCalibrationExtension) {
    const CalibrationExport::FileChoice kvt = CalibrationExport::kvtChoice();
    EXPECT_EQ(kvt.defaultSuffix, QStringLiteral("kvtcal"));
    EXPECT_TRUE(kvt.filter.startsWith(QStringLiteral("KVT Calibration Data Files (*.kvtcal)|*.kvtcal|")));
    EXPECT_TRUE(kvt.proposedName.isEmpty());
    const CalibrationExport::FileChoice wqn = CalibrationExport::wqnChoice(1234, QDate(2024, 3, 5));
    EXPECT_EQ(wqn.defaultSuffix, QStringLiteral("wqncal"));
    EXPECT_EQ(wqn.proposedName, QStringLiteral("1234-2024-03-05"));
    // The year is four characters wide.
    EXPECT_EQ(CalibrationExport::wqnChoice(5, QDate(987, 12, 1)).proposedName, QStringLiteral("5- 987-12-01"));
}

// suffixFor takes the extension of the first pattern in the selected filter, so "*.dat *.txt"
// gives dat. A pattern without an extension, or an empty selection, falls back to kvtcal.
TEST_F(CalibrationFileTest, ExportNameGetsTheExtensionOfTheFileTypeChosen) {
    // A bare name gets the extension of the file type chosen in the dialog;
    // a type without one, the calibration extension, never ".kv2".
    const CalibrationExport::FileChoice kvt = CalibrationExport::kvtChoice();
    const struct {
        const char* selected;
        const char* suffix;
    } cases[] = {
        {"KVT Calibration Data Files (*.kvtcal)", "kvtcal"},
        {"Excel/Spreadsheet File (*.csv)", "csv"},
        {"Some Files (*.dat *.txt)", "dat"},
        {"All Files (*)", "kvtcal"},
        {"", "kvtcal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kvt.suffixFor(QLatin1String(c.selected)), QLatin1String(c.suffix)) << c.selected;
}

// apply() derives the calc_ fields, with volume = constant − multiplier × level. With −1 and 0 the
// levels 150 and 152.5 become 150 and 152.5 litres, and 2400 over 152.5 gives 15.7377. Numbers are
// written with six significant digits, so 45356.40355 appears as 45356.4, and every line ends in
// CR LF.
TEST_F(CalibrationFileTest, ExportWritesTheCommonBlocksWithCrLf) {
    RigParameters rig;
    rig.rig_param_volume_mult = -1;
    rig.meas_init_level = 150;
    rig.meas_final_level = 152.5;
    rig.meas_qty_add = 2400;
    rig.rig_param_identifier = QStringLiteral("Bench 7");
    rig.rig_cleanliness_count = 12;
    rig.apply();
    CalibrationHeader header;
    header.serial_number_ = 1234;
    header.date_ = 45356.40355;
    const QString text = CalibrationExport::documentBlock(header) + CalibrationExport::rigBlock(rig);
    const QString exportPath = env.path(QStringLiteral("cal.kvtcal"));
    ASSERT_EQ(CalibrationExport::write(exportPath, text), std::nullopt);
    EXPECT_EQ(readAll(exportPath),
              QByteArray("CALIBRATION DOCUMENT VALUES\r\n"
                         "date_,45356.4\r\n"
                         "serial_number_,1234\r\n"
                         "    RIG PARAMETERS\r\n"
                         "meas_init_level,150\r\n"
                         "calc_init_volume,150\r\n"
                         "desired_concentration,16\r\n"
                         "calc_qty_add,2400\r\n"
                         "meas_qty_add,2400\r\n"
                         "meas_final_level,152.5\r\n"
                         "calc_volume,152.5\r\n"
                         "calc_concentration,15.7377\r\n"
                         "rig_param_volume_mult,-1\r\n"
                         "rig_param_volume_constant,0\r\n"
                         "rig_param_identifier,Bench 7\r\n"
                         "rig_cleanliness_count,12\r\n"));
    // A write that cannot open its file returns the stream's failure text instead of no value.
    EXPECT_EQ(CalibrationExport::write(env.path(QStringLiteral("no/such/folder/x.kvtcal")), text),
              QStringLiteral("ios_base::failbit set"));
}
