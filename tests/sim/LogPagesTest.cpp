/*
 * Tests how a SimulatedLog, built from a test count, a seed and a start time, is served through
 * LogPages as fixed-size pages of register words. Each page holds a big-endian record-size word
 * followed by records whose 32-bit fields are little-endian. A repeated read of a page register
 * returns the same page, and rewind starts again at the first page.
 */
#include "sim/LogPages.h"

#include <gtest/gtest.h>

using namespace corvane::sim;

namespace {

// The test relies on these entries: page registers 65431 and 65432, 2048 registers (4096 bytes) a
// page, 316-byte records, counts at record offset 108 and rhX100 at offset 268.
constexpr LogLayout kvt3Layout{65431, 65432, 2048, 316, 32, 108, 268, 272};

// Turns register words back into the byte stream they carry, high byte first, so that record
// fields can be checked at byte offsets.
std::vector<std::uint8_t> bytesOf(const std::vector<std::uint16_t>& regs) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t r : regs) {
        bytes.push_back(static_cast<std::uint8_t>(r >> 8));
        bytes.push_back(static_cast<std::uint8_t>(r & 0xFF));
    }
    return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to uint32 before the shift by 24, so a byte of 0x80 or more does not
    // shift into the sign bit of int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

} // namespace

TEST(LogPages, TwelveKvt3RecordsAPageNewestFirst) {
    // Thirteen tests spill onto a second page: 2 + 12 * 316 = 3794 bytes fit in 4096, but a
    // thirteenth record would need 4110.
    const SimulatedLog log(13, 5, 1'700'000'000u);
    LogPages pages(kvt3Layout);
    const auto first = bytesOf(pages.read(65431, log));
    ASSERT_EQ(first.size(), 4096u);
    EXPECT_EQ((first[0] << 8) | first[1], 316) << "the size word is high byte first";
    const LoggedTest& newest = log.tests().front();
    EXPECT_EQ(le32(first, 2), newest.time);
    EXPECT_EQ(le32(first, 2 + 4), newest.testNumber);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[2 + 8])), newest.reference);
    EXPECT_EQ(le32(first, 2 + 108), newest.counts[0]);
    EXPECT_EQ(le32(first, 2 + 108 + 28), newest.counts[7]);
    EXPECT_EQ(static_cast<std::int32_t>(le32(first, 2 + 268)), newest.rhX100);
    // The twelfth record starts at byte 2 + 11 * 316 = 3478, the last whole record on page one.
    EXPECT_EQ(le32(first, 2 + 11 * 316), log.tests()[11].time);

    const auto second = bytesOf(pages.read(65432, log));
    EXPECT_EQ(le32(second, 2), log.tests()[12].time) << "the thirteenth test opens page two";
    EXPECT_EQ(le32(second, 2 + 316), 0u) << "a zero time ends the log";
    EXPECT_EQ(bytesOf(pages.read(65432, log)), second) << "a retried read gets the same page";
    pages.rewind();
    EXPECT_EQ(bytesOf(pages.read(65432, log)), first) << "prepare starts again at the first page";
}

TEST(LogPages, SeedMakesTheSameLog) {
    const SimulatedLog a(4, 9, 1'700'000'000u);
    const SimulatedLog b(4, 9, 1'700'000'000u);
    const SimulatedLog c(4, 10, 1'700'000'000u);
    ASSERT_EQ(a.tests().size(), 4u);
    EXPECT_EQ(a.tests()[3].counts, b.tests()[3].counts);
    EXPECT_NE(a.tests()[3].counts, c.tests()[3].counts);
    for (const auto& t : a.tests()) {
        for (std::size_t ch = 1; ch < t.counts.size(); ++ch)
            EXPECT_LE(t.counts[ch], t.counts[ch - 1]) << "cumulative counts fall with size";
    }
    // Tests are listed newest first, so their times fall along the vector.
    EXPECT_GT(a.tests()[0].time, a.tests()[1].time);
}
