#pragma once
// Whether, and what, a calibration file opened from disk may write to the
// connected instrument. The file is written only after the instrument was
// read: its serial number decides. When the file names another instrument
// (or none) the user is asked first; until the instrument's serial number
// is known nothing is written. What is written is the file's fields over
// the values just read, never the file's serial number: an instrument keeps
// its own serial number (and, on the portable counters, its own test
// number, so that its tests are never numbered twice).

#include "calibration/CalibrationHeader.h"
#include "calibration/Kvt2SettingsArchive.h"
#include "instruments/kvt2.h"
#include "instruments/wqn.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace corvane::cal {

class CalibrationWriteBack {
public:
    enum class Decision { Write, Ask, Refuse };

    // `header` and `settingsSerial` are the file's: the header names the
    // instrument once a calibration completed, the settings always name the
    // one they were read from. `instrumentSerial` is what the instrument
    // answered when it was read; none before that.
    CalibrationWriteBack(const CalibrationHeader& header, std::uint32_t settingsSerial,
                         std::optional<std::uint32_t> instrumentSerial);

    Decision decision() const { return decision_; }
    // The question to ask (Ask) or why nothing may be written (Refuse);
    // empty for Write.
    QString message() const { return message_; }

    // The KVT2/FOJ2 settings to write: the file's record over `read`.
    static kvt2::Set settingsToWrite(const Kvt2SettingsArchive& file, const kvt2::Set& read);
    // The WQN unit's fields to write: the file's fields over `unit`, which
    // holds what was read.
    static void fileOntoUnit(const wqn& file, wqn& unit);

private:
    Decision decision_ = Decision::Refuse;
    QString message_;
};

} // namespace corvane::cal
