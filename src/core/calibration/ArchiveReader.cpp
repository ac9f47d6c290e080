/*
 * Reads little-endian fields from a byte view through take(), which hands out the next bytes or
 * marks the end; once ended, every read returns 0 or an empty text, and the first fault recorded
 * is kept.
 */
#include "calibration/ArchiveReader.h"

#include <QString>
#include <QtEndian>

#include <bit>

namespace corvane::cal {

namespace {
constexpr std::uint16_t wideMarker = 0xFFFE;
}

const char* ArchiveReader::take(qsizetype n) {
    if (ended_)
        return nullptr;
    // Compared with the bytes left so that pos_ + n cannot overflow; an earlier Malformed fault is
    // kept over EndsEarly.
    if (n > bytes_.size() - pos_) {
        ended_ = true;
        if (fault_ == Fault::None)
            fault_ = Fault::EndsEarly;
        return nullptr;
    }
    const char* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
}

void ArchiveReader::refuse() {
    if (fault_ == Fault::None)
        fault_ = Fault::Malformed;
}

std::uint8_t ArchiveReader::uint8() {
    const char* p = take(1);
    return p ? std::uint8_t(*p) : 0;
}

std::uint16_t ArchiveReader::uint16() {
    const char* p = take(2);
    return p ? qFromLittleEndian<quint16>(p) : 0;
}

std::uint32_t ArchiveReader::uint32() {
    const char* p = take(4);
    return p ? qFromLittleEndian<quint32>(p) : 0;
}

std::int32_t ArchiveReader::int32() { return std::int32_t(uint32()); }

double ArchiveReader::real() {
    const char* p = take(8);
    return p ? std::bit_cast<double>(qFromLittleEndian<quint64>(p)) : 0.0;
}

std::uint32_t ArchiveReader::length(std::uint8_t first) {
    if (first < 0xFF)
        return first;
    const std::uint16_t n16 = uint16();
    return n16 < 0xFFFF ? n16 : uint32();
}

std::string ArchiveReader::text() {
    std::uint32_t n = uint8();
    bool wide = false;
    // 0xFF leads to a 16-bit length; 0xFFFE there marks 16-bit characters whose count follows as
    // length() reads it, and 0xFFFF a 32-bit length, so FF FE FF 03 is followed by three
    // characters in six bytes.
    if (n == 0xFF) {
        n = uint16();
        wide = n == wideMarker;
        if (wide)
            n = length(uint8());
        else if (n == 0xFFFF)
            n = uint32();
    }
    // Doubled in 64 bits so that a large 32-bit count cannot wrap.
    const char* p = take(wide ? qsizetype(n) * 2 : qsizetype(n));
    if (!p)
        return {};
    if (!wide)
        return std::string(p, n);
    QString decoded(qsizetype(n), Qt::Uninitialized);
    for (std::uint32_t i = 0; i < n; ++i)
        decoded[qsizetype(i)] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
    return decoded.toLatin1().toStdString();
}

} // namespace corvane::cal
