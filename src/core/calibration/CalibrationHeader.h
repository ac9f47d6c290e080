#pragma once
// What every calibration file starts with: the serial number of the
// instrument calibrated (-1 until a calibration completed) and when the
// calibration was made, as an OLE automation date (days since 1899-12-30,
// local time) with its status. The header is 16 bytes, little-endian.

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace corvane::cal {

struct CalibrationHeader {
    enum class DateStatus : qint32 { Valid = 0, Invalid = 1, Null = 2 };
    static constexpr qsizetype size = 16;

    qint32 serial_number_ = -1;
    DateStatus dateStatus = DateStatus::Valid;
    double date_ = 0;

    // A header for a calibration made at `when` (local time); the date is
    // invalid when it does not convert back to the same second.
    static CalibrationHeader madeAt(const QDateTime& when, qint32 serialNumber = -1);

    static double oleDate(const QDateTime& when);
    static QDateTime fromOleDate(double date);

    // This header once a calibration completed (it names the instrument),
    // else `otherwise`: what a window shows and saves before its
    // calibration completes, the header of the file it was opened from or
    // of its own opening.
    const CalibrationHeader& completedOr(const CalibrationHeader& otherwise) const {
        return serial_number_ == -1 ? otherwise : *this;
    }

    QByteArray bytes() const;
    // The header at the start of `bytes`; nothing when the bytes are too
    // few or their date status or date cannot be.
    static std::optional<CalibrationHeader> read(const QByteArray& bytes);

    bool operator==(const CalibrationHeader&) const = default;
};

} // namespace corvane::cal
