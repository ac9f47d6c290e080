#pragma once
// Reads the little-endian archive of the calibration files (see
// ArchiveWriter). A text may also come as 16-bit characters, marked by 0xFF
// and 0xFFFE before its length; it is read as Latin-1, as the fields it
// fills are. A read past the end, a length beyond the bytes that are left,
// or a value out of its field's range is a fault; the first one met is the
// reader's fault. After the end was met every read gives 0 or an empty
// text. The caller looks at the fault once, at the end.

#include "calibration/ArchiveRange.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <string>

namespace corvane::cal {

class ArchiveReader {
public:
    enum class Fault { None, EndsEarly, Malformed };

    explicit ArchiveReader(QByteArrayView bytes) : bytes_(bytes) {}

    std::int32_t int32();
    double real();
    std::string text();

    // A value was read but cannot be what the file claims to hold.
    void refuse();

    // The field forms of ArchiveWriter, checking what they read.
    template <class T>
    void number(T& value, ArchiveRange range) {
        const std::int32_t read = int32();
        if (!range.contains(read))
            refuse();
        value = T(read);
    }
    // A text no longer than `room` characters.
    void text(std::string& value, std::size_t room) {
        value = text();
        if (value.size() > room)
            refuse();
    }
    // Exactly N signed bytes.
    template <std::size_t N>
    void bytes(std::array<std::int8_t, N>& values) {
        const std::string read = text();
        if (read.size() != N) {
            refuse();
            return;
        }
        for (std::size_t i = 0; i < N; ++i)
            values[i] = std::int8_t(read[i]);
    }

    Fault fault() const { return fault_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    // The next `n` bytes, or none (and the fault) when fewer are left.
    const char* take(qsizetype n);
    std::uint8_t uint8();
    std::uint16_t uint16();
    std::uint32_t uint32();
    // The length of a 16-bit text, after its first byte `first`.
    std::uint32_t length(std::uint8_t first);

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
    bool ended_ = false;
    // The first fault met.
    Fault fault_ = Fault::None;
};

} // namespace corvane::cal
