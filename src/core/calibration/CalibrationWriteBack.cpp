/*
 * Decides whether a calibration file opened from disk is written to the instrument, asked about
 * first or refused, from the file's serial number and the serial number the instrument answered.
 * It also builds what is written: the file's fields laid over the values just read, with the
 * instrument's own serial number kept. The decision starts as Refuse, and only the constructor
 * changes it.
 */
#include "calibration/CalibrationWriteBack.h"

#include "calibration/WqnCalibrationDocument.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane::cal {

CalibrationWriteBack::CalibrationWriteBack(const CalibrationHeader& header, std::uint32_t settingsSerial,
                                           std::optional<std::uint32_t> instrumentSerial) {
    // An instrument answers with its serial number once it was read; 0 is
    // what a link answers before that.
    if (!instrumentSerial || *instrumentSerial == 0) {
        // The decision stays at its default, Refuse, with only this message.
        message_ = builtinText(Str::CalibrationFileBeforeRead);
        return;
    }
    // A header serial of -1 means no calibration completed, so the settings name the instrument.
    // For example, header -1, settings 1234, instrument 1234 gives Write.
    const std::uint32_t fileSerial = header.serial_number_ != -1 ? std::uint32_t(header.serial_number_) : settingsSerial;
    if (fileSerial == *instrumentSerial) {
        decision_ = Decision::Write;
        return;
    }
    decision_ = Decision::Ask;
    // A file serial of 0 names no instrument. The other message takes the instrument's serial
    // twice.
    message_ = fileSerial == 0 ? printfFormat(builtinText(Str::CalibrationFileNamesNoInstrument), {*instrumentSerial})
                               : printfFormat(builtinText(Str::CalibrationFileOfAnotherInstrument),
                                              {fileSerial, *instrumentSerial, *instrumentSerial});
}

kvt2::Set CalibrationWriteBack::settingsToWrite(const Kvt2SettingsArchive& file, const kvt2::Set& read) {
    kvt2::Set set = file.archivedOnto(read);
    // The instrument's serial and test numbers win over the file's, so the instrument's tests are
    // never numbered twice.
    set.serial_number = read.serial_number;
    set.test_number = read.test_number;
    return set;
}

void CalibrationWriteBack::fileOntoUnit(const wqn& file, wqn& unit) {
    const std::uint32_t serial = unit.serial_number;
    WqnCalibrationDocument::fileFieldsOnto(file, unit);
    // Whatever fileFieldsOnto left in serial_number is replaced by the unit's own.
    unit.serial_number = serial;
}

} // namespace corvane::cal
