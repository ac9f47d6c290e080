/*
 * The block's field order is written once in a template that both the writer and the reader run,
 * so saving and loading cannot drift apart. fileFieldsOnto uses the same path to copy only the
 * kept fields between units. exportText joins the measured values, header, rig, settings, RH
 * sensor calibration and status into one text.
 */
#include "calibration/WqnCalibrationDocument.h"

#include "calibration/CalibrationExport.h"
#include "calibration/RhSensorCalibration.h"

namespace corvane::cal {

namespace {

// The reference takes a fixed room of 16 in the block.
constexpr std::size_t referenceRoom = 16;
// Separates the sections of the exported text.
const QString gap = QStringLiteral("\n\n\n\n\n\n");

// The file's order, once, for writing and reading alike.
template <class Io, class Unit>
void fields(Io& io, Unit& u) {
    io.text(u.ref, referenceRoom);
    for (auto& level : u.level)
        io.number(level, unsigned16);
    io.number(u.ignore_initial_n, signed16);
    io.number(u.serial_number, any32);
    // Reordering these changes the layout, so files saved earlier would no longer read back.
    for (auto* f : {&u.channel_depth, &u.effective_slit_height, &u.effective_slit_width, &u.test_time})
        io.number(*f, signed16);
}

} // namespace

void WqnCalibrationDocument::writeBlock(ArchiveWriter& out) const { fields(out, unit); }

void WqnCalibrationDocument::readBlock(ArchiveReader& in) { fields(in, unit); }

// A round trip through bytes leaves `onto` as if it had been loaded from a file saved from `from`,
// with the same widths, and touches no other field.
void WqnCalibrationDocument::fileFieldsOnto(const wqn& from, wqn& onto) {
    ArchiveWriter out;
    fields(out, from);
    ArchiveReader in(out.bytes());
    fields(in, onto);
}

// The gaps split the text into measured values, document and rig, settings, and RH sensor plus
// status.
QString WqnCalibrationDocument::exportText(const RigParameters& rig) const {
    return QStringLiteral("CALIBRATION RESULTS\n") + verification_count_.exportLines(0) +
           CalibrationExport::numberLine(QStringLiteral("no_noise_threshold"), no_noise_threshold) +
           CalibrationExport::numberLine(QStringLiteral("led_level"), led_level) + gap +
           CalibrationExport::documentBlock(header) + CalibrationExport::rigBlock(rig) + gap +
           unit.settingsListing() + gap + RhSensorCalibration(unit.rh_sensor_calibration).listing() +
           QStringLiteral("\n\n") + unit.statusListing() + QStringLiteral("\n\n");
}

} // namespace corvane::cal
