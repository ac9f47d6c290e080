/*
 * Writes and reads the FOJ document's block in one order: the first value, the settings record,
 * then the other six values.
 */
#include "calibration/FojCalibrationDocument.h"

namespace corvane::cal {

void FojCalibrationDocument::writeBlock(ArchiveWriter& out) const {
    out.real(values.front());
    settings.write(out);
    for (std::size_t i = 1; i < values.size(); ++i)
        out.real(values[i]);
}

void FojCalibrationDocument::readBlock(ArchiveReader& in) {
    // Reading must follow the write order exactly, or values and settings shift.
    values.front() = in.real();
    settings.read(in);
    for (std::size_t i = 1; i < values.size(); ++i)
        values[i] = in.real();
}

} // namespace corvane::cal
