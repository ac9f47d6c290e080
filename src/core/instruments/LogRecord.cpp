/*
 * Holds the KVT3 and WQN record layouts and turns one record of a log page into a LogRecord. parse
 * copies the bytes into a zeroed buffer of the layout's record size, so every fixed offset read
 * afterwards lies inside that buffer, and reads each field little-endian.
 */
#include "instruments/LogRecord.h"

#include <algorithm>
#include <vector>

namespace corvane {

const LogRecordLayout LogRecordLayout::kvt3{316, 32, 108, 268, 272, 0};
// A WQN record holds 84 bytes; it is copied into a 116-byte record whose
// second channel set (bytes 84 to 115) therefore stays 0.
const LogRecordLayout LogRecordLayout::wqn{116, 20, 28, 60, 64, 84};

namespace {
std::uint32_t le32(const std::vector<std::uint8_t>& r, std::size_t offset) {
    return static_cast<std::uint32_t>(r[offset]) | static_cast<std::uint32_t>(r[offset + 1]) << 8
           | static_cast<std::uint32_t>(r[offset + 2]) << 16
           | static_cast<std::uint32_t>(r[offset + 3]) << 24;
}
} // namespace

LogRecord LogRecord::parse(const LogRecordLayout& layout, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> r(layout.recordSize, 0);
    // Input longer than recordSize is cut (a 4094-byte KVT3 record keeps 316 bytes); shorter input
    // leaves the rest 0.
    std::copy_n(bytes.begin(), std::min(bytes.size(), r.size()), r.begin());
    LogRecord rec;
    rec.time = le32(r, 0);
    rec.testNumber = le32(r, 4);
    const auto refBegin = r.begin() + 8;
    // The reference stops at the first zero byte, or after referenceBytes (32 for a KVT3) when
    // none is found.
    const auto refEnd = std::find(refBegin, refBegin + static_cast<std::ptrdiff_t>(layout.referenceBytes),
                                  std::uint8_t{0});
    rec.reference = QByteArray(reinterpret_cast<const char*>(&*refBegin),
                               static_cast<qsizetype>(refEnd - refBegin));
    // Eight counts four bytes apart: for a KVT3, bytes 108 to 139.
    for (std::size_t c = 0; c < rec.counts.size(); ++c)
        rec.counts[c] = le32(r, layout.countsOffset + 4 * c);
    rec.rh = le32(r, layout.rhOffset);
    rec.temperature = le32(r, layout.temperatureOffset);
    // With offset 0 the second set keeps its zero initial values.
    if (layout.secondSetOffset != 0) {
        for (std::size_t c = 0; c < rec.secondSet.size(); ++c)
            rec.secondSet[c] = le32(r, layout.secondSetOffset + 4 * c);
    }
    return rec;
}

} // namespace corvane
