#pragma once
// One test as a KVT3 or WQN keeps it in its log. The instruments store it
// little-endian inside their log pages; the families differ in record size
// and field offsets (LogRecordLayout). Values are taken as they are stored;
// the record lines decide what counts as missing.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>

namespace corvane {

struct LogRecordLayout {
    std::size_t recordSize;       // the zeroed record a page record is copied into
    std::size_t referenceBytes;   // room for the test reference
    std::size_t countsOffset;
    std::size_t rhOffset;
    std::size_t temperatureOffset;
    std::size_t secondSetOffset;  // 0: the family has no second channel set

    static const LogRecordLayout kvt3;
    static const LogRecordLayout wqn;
};

struct LogRecord {
    std::uint32_t time = 0;   // seconds since 1970 (UTC); 0 ends the log
    std::uint32_t testNumber = 0;
    QByteArray reference;     // the stored bytes up to the first zero
    std::array<std::uint32_t, 8> counts{};
    std::uint32_t rh = 0;           // × 100, as stored
    std::uint32_t temperature = 0;  // × 100 (°C), as stored
    std::array<std::uint32_t, 8> secondSet{};

    // Copies `bytes` (at most the layout's record size of them) into a zeroed
    // record and takes the fields out of it.
    static LogRecord parse(const LogRecordLayout& layout, std::span<const std::uint8_t> bytes);
};

} // namespace corvane
