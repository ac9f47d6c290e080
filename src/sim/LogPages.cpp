/*
 * Serves the log one page at a time. read picks the page from the register the request was made
 * at. It packs as many encoded tests as fit after a two-byte record-size header and returns the
 * bytes as big-endian register words. encode lays out one test as a fixed-size little-endian
 * record at the LogLayout offsets. rewind forgets the last register, so the next read at either
 * register gets page 0.
 */
#include "LogPages.h"

#include <algorithm>

namespace corvane::sim {

namespace {
void putLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
} // namespace

void LogPages::rewind() {
    lastRegister_.reset();
    page_ = 0;
}

std::vector<std::uint8_t> LogPages::encode(const LoggedTest& test) const {
    std::vector<std::uint8_t> r(layout_.recordSize, 0);
    putLe32(r, 0, test.time);
    putLe32(r, 4, test.testNumber);
    // The reference is cut to referenceBytes - 1 characters, so the zero-filled record keeps a
    // terminating zero byte within the reference room.
    const std::size_t n = std::min<std::size_t>(test.reference.size(), layout_.referenceBytes - 1u);
    std::copy_n(test.reference.begin(), n, r.begin() + 8);
    for (std::size_t c = 0; c < test.counts.size(); ++c)
        putLe32(r, layout_.countsOffset + 4 * c, test.counts[c]);
    // Negative values and the missing marker go in as their two's-complement bits.
    putLe32(r, layout_.rhOffset, static_cast<std::uint32_t>(test.rhX100));
    putLe32(r, layout_.temperatureOffset, static_cast<std::uint32_t>(test.temperatureX100));
    return r;
}

std::vector<std::uint16_t> LogPages::read(std::uint16_t pageRegister, const SimulatedLog& log) {
    // Only a change of register moves on; a repeated read at the same register gets the same page
    // again.
    if (lastRegister_ && *lastRegister_ != pageRegister)
        ++page_;
    lastRegister_ = pageRegister;

    std::vector<std::uint8_t> bytes(2u * layout_.pageRegisters, 0);
    bytes[0] = static_cast<std::uint8_t>(layout_.recordSize >> 8);
    bytes[1] = static_cast<std::uint8_t>(layout_.recordSize & 0xFF);
    // Two bytes go to the size header. For example, 100 registers give 200 bytes, and with 64-byte
    // records three records fit (198 / 64), the leftover bytes staying zero.
    const std::size_t perPage = (bytes.size() - 2) / layout_.recordSize;
    const auto& tests = log.tests();
    for (std::size_t i = 0; i < perPage; ++i) {
        const std::size_t index = page_ * perPage + i;
        if (index >= tests.size())
            break; // the zeroed rest of the page is the end-of-log record
        const auto record = encode(tests[index]);
        std::copy(record.begin(), record.end(), bytes.begin() + 2 + i * layout_.recordSize);
    }
    std::vector<std::uint16_t> regs(layout_.pageRegisters);
    for (std::size_t i = 0; i < regs.size(); ++i)
        regs[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return regs;
}

} // namespace corvane::sim
