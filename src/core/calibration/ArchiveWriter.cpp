/*
 * Appends little-endian integers, doubles and length-prefixed texts to one growing byte array,
 * which bytes() returns.
 */
#include "calibration/ArchiveWriter.h"

#include <QtEndian>

#include <bit>

namespace corvane::cal {

void ArchiveWriter::uint16(std::uint16_t value) {
    char raw[2];
    qToLittleEndian<quint16>(value, raw);
    bytes_.append(raw, sizeof raw);
}

void ArchiveWriter::uint32(std::uint32_t value) {
    char raw[4];
    qToLittleEndian<quint32>(value, raw);
    bytes_.append(raw, sizeof raw);
}

void ArchiveWriter::int32(std::int32_t value) { uint32(std::uint32_t(value)); }

void ArchiveWriter::real(double value) {
    char raw[8];
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), raw);
    bytes_.append(raw, sizeof raw);
}

void ArchiveWriter::text(std::string_view text) {
    const std::size_t n = text.size();
    if (n < 0xFF) {
        bytes_.append(char(n));
    } else {
        bytes_.append(char(0xFF));
        // A length of exactly 0xFFFE takes the 32-bit form, leaving 0xFFFE free as the reader's
        // marker of 16-bit characters; a text of 300 bytes starts FF 2C 01.
        if (n < 0xFFFE) {
            uint16(std::uint16_t(n));
        } else {
            uint16(0xFFFF);
            uint32(std::uint32_t(n));
        }
    }
    bytes_.append(text.data(), qsizetype(n));
}

} // namespace corvane::cal
