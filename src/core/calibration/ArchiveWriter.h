#pragma once
// Writes the little-endian archive of the calibration files: 32-bit
// integers, doubles, and texts as single-byte characters behind a length
// prefix that grows with the text (one byte below 255; 0xFF and 16 bits
// below 0xFFFE; otherwise 0xFF, 0xFFFF and 32 bits), without terminator.
// Numbers go out as they are; only the reader checks their ranges.

#include "calibration/ArchiveRange.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::cal {

class ArchiveWriter {
public:
    void int32(std::int32_t value);
    void real(double value);
    void text(std::string_view text);

    // The field forms a family's field list calls, the same calls that
    // ArchiveReader answers, so that one list gives both directions.
    template <class T>
    void number(const T& value, ArchiveRange) { int32(std::int32_t(value)); }
    void text(const std::string& value, std::size_t) { text(std::string_view(value)); }
    // Signed bytes (the six classes of an AS4059 set) as a text of as many bytes.
    template <std::size_t N>
    void bytes(const std::array<std::int8_t, N>& values) {
        text(std::string_view(reinterpret_cast<const char*>(values.data()), N));
    }

    const QByteArray& bytes() const { return bytes_; }

private:
    void uint16(std::uint16_t value);
    void uint32(std::uint32_t value);

    QByteArray bytes_;
};

} // namespace corvane::cal
