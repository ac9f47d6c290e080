/*
 * Converts calibration dates between QDateTime and OLE automation dates, and turns a header into
 * its 16-byte little-endian form and back. madeAt uses oleDate and then fromOleDate to check that
 * the date survives the round trip. bytes writes the serial number, the date status and the raw
 * bits of the double at offsets 0, 4 and 8, and read takes them from the same offsets. read
 * refuses a status or date outside its range.
 */
#include "calibration/CalibrationHeader.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace corvane::cal {

namespace {
const QDate oleEpoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;
// Dates beyond the years 100 ... 9999 are not dates of a calibration.
constexpr double oleDateLimit = 2958466.0;
} // namespace

// The whole days since the epoch give the integer part and the local time of day gives the
// fraction: 06:00 on 1899-12-31 gives 1 + 21600000 / 86400000 = 1.25.
double CalibrationHeader::oleDate(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    return double(oleEpoch.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / msPerDay;
}

QDateTime CalibrationHeader::fromOleDate(double date) {
    // floor keeps the fraction non-negative for dates before the epoch: -1.25 gives day -2 and
    // fraction 0.75, which is 18:00 on 1899-12-28.
    const double days = std::floor(date);
    const qint64 ms = std::llround((date - days) * msPerDay);
    return QDateTime(oleEpoch.addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

CalibrationHeader CalibrationHeader::madeAt(const QDateTime& when, qint32 serialNumber) {
    CalibrationHeader header;
    header.serial_number_ = serialNumber;
    header.date_ = oleDate(when);
    // A date that does not come back to the same whole second is still stored, but is marked
    // Invalid.
    const qint64 back = fromOleDate(header.date_).toSecsSinceEpoch();
    header.dateStatus = back == when.toSecsSinceEpoch() ? DateStatus::Valid : DateStatus::Invalid;
    return header;
}

QByteArray CalibrationHeader::bytes() const {
    QByteArray out(size, '\0');
    char* p = out.data();
    qToLittleEndian<qint32>(serial_number_, p);
    qToLittleEndian<qint32>(qint32(dateStatus), p + 4);
    quint64 bits = 0;
    // The double's bit pattern is copied into an integer so it can be stored little-endian without
    // reading the double through another type.
    std::memcpy(&bits, &date_, sizeof bits);
    qToLittleEndian<quint64>(bits, p + 8);
    return out;
}

std::optional<CalibrationHeader> CalibrationHeader::read(const QByteArray& bytes) {
    // Only the first 16 bytes are read; any bytes after them are left to the caller.
    if (bytes.size() < size)
        return std::nullopt;
    const char* p = bytes.constData();
    CalibrationHeader header;
    header.serial_number_ = qFromLittleEndian<qint32>(p);
    const qint32 status = qFromLittleEndian<qint32>(p + 4);
    const quint64 bits = qFromLittleEndian<quint64>(p + 8);
    std::memcpy(&header.date_, &bits, sizeof bits);
    // The status is checked against the range 0..2 before the cast, so no unnamed enum value is
    // ever made.
    if (status < qint32(DateStatus::Valid) || status > qint32(DateStatus::Null))
        return std::nullopt;
    header.dateStatus = DateStatus(status);
    // NaN, infinities and dates beyond the limit give no header at all, rather than a header that
    // holds them.
    if (!std::isfinite(header.date_) || std::abs(header.date_) > oleDateLimit)
        return std::nullopt;
    return header;
}

} // namespace corvane::cal
